#include <lube/table/lube_ColumnsView.h>

#include <lube/objects/lube_PropertyNames.h>

namespace lube
{
std::unique_ptr<juce::XmlElement> ViewableColumn::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("c");
    element->setAttribute ("id", id.isValid() ? getPropertyName (id) : juce::String());
    element->setAttribute ("label", label);
    return element;
}

void ViewableColumn::fromXml (const juce::XmlElement& element)
{
    id = getPropertyId (element.getStringAttribute ("id"));
    label = element.getStringAttribute ("label");
}

ViewableColumnFactory& ViewableColumnFactory::getInstance()
{
    static ViewableColumnFactory factory;
    return factory;
}

void ViewableColumnFactory::add (const juce::String& className, std::unique_ptr<ViewableColumn> prototype)
{
    const juce::ScopedLock sl (lock);
    prototypes[className] = std::move (prototype);
}

std::unique_ptr<ViewableColumn> ViewableColumnFactory::create (const juce::String& className) const
{
    if (className.isEmpty() || className == ViewableColumn().getClassName())
        return std::make_unique<ViewableColumn>();

    const juce::ScopedLock sl (lock);
    auto found = prototypes.find (className);
    return found == prototypes.end() ? nullptr : found->second->clone();
}

void ColumnsViewNotifier::notifyColumnsChanged (ColumnsView* view)
{
    columnsViewListeners.notify (view, FunctionNotification<ColumnsView, ColumnsViewListener> (
                                           [] (ColumnsView* v, ColumnsViewListener* l) { l->columnsChanged (v); }));
}

void ColumnsViewNotifier::notifyResetToDefault (ColumnsView* view)
{
    columnsViewListeners.notify (view, FunctionNotification<ColumnsView, ColumnsViewListener> (
                                           [] (ColumnsView* v, ColumnsViewListener* l) { l->resetToDefault (v); }));
}

ColumnsView::~ColumnsView() = default;

int ColumnsView::indexOf (Id id) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->id == id)
            return (int) i;
    return -1;
}

ViewableColumn* ColumnsView::findColumn (Id id) const
{
    const auto index = indexOf (id);
    return index < 0 ? nullptr : columns[(size_t) index].get();
}

std::vector<Id> ColumnsView::getColumnIds() const
{
    std::vector<Id> ids;
    for (auto& c : columns)
        ids.push_back (c->id);
    return ids;
}

void ColumnsView::addColumn (std::unique_ptr<ViewableColumn> column)
{
    columns.push_back (std::move (column));
}

void ColumnsView::moveColumn (Id id, int newIndex)
{
    const auto from = indexOf (id);
    if (from < 0 || newIndex < 0 || newIndex >= getNumColumns() || from == newIndex)
        return;

    auto column = std::move (columns[(size_t) from]);
    columns.erase (columns.begin() + from);
    columns.insert (columns.begin() + newIndex, std::move (column));
}

std::unique_ptr<juce::XmlElement> ColumnsView::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("ColumnsView");
    if (! columns.empty())
    {
        element->setAttribute ("class", columns.front()->getClassName());
        if (sortId.isValid())
        {
            element->setAttribute ("sortId", (int) (int32_t) (uint32_t) sortId.get());
            element->setAttribute ("sortForwards", sortForwards ? "1" : "0");
        }
    }

    for (auto& c : columns)
        element->addChildElement (c->toXml().release());
    return element;
}

void ColumnsView::fromXml (const juce::XmlElement& element, const ViewableColumnFactory& factory)
{
    columns.clear();
    const auto className = element.getStringAttribute ("class");
    sortId = Id ((uint64_t) (int64_t) element.getIntAttribute ("sortId", 0));
    sortForwards = element.getIntAttribute ("sortForwards", 0) == 1;

    for (auto* child : element.getChildIterator())
    {
        auto column = factory.create (className);
        if (column == nullptr)
            continue;
        column->fromXml (*child);
        if (column->id.isValid())
            columns.push_back (std::move (column));
    }
}

void ColumnsView::addMissingColumns (const ColumnsView& other)
{
    for (int p = 0; p < other.getNumColumns(); ++p)
    {
        const auto& column = *other.columns[(size_t) p];
        if (indexOf (column.id) >= 0)
            continue;

        if (p < getNumColumns())
            columns.insert (columns.begin() + p, column.clone());
        else
            columns.push_back (column.clone());
    }
}

void ColumnsView::removeColumnsNotIn (const ColumnsView& other)
{
    columns.erase (std::remove_if (columns.begin(), columns.end(), [&other] (auto& c) { return other.indexOf (c->id) < 0; }),
                   columns.end());
}

void ColumnsView::assign (const ColumnsView& other)
{
    columns.clear();
    for (auto& c : other.columns)
        columns.push_back (c->clone());
    sortId = other.sortId;
    sortForwards = other.sortForwards;
}

bool ColumnsView::compareLabels (const ColumnsView& view, Id a, Id b)
{
    auto* ca = view.findColumn (a);
    auto* cb = view.findColumn (b);
    if (ca == nullptr || cb == nullptr)
        return ca == nullptr && cb != nullptr;
    return ca->label.compare (cb->label) < 0;
}

const juce::String& ColumnsView::getClassName() const
{
    static const juce::String name ("ColumnsView");
    return name;
}
}
