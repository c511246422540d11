#include <stuff/stuff_ColumnKinds.h>

namespace stuff
{
namespace
{
bool readFlag (const juce::XmlElement& e, const char* name, bool fallback)
{
    return e.hasAttribute (name) ? e.getIntAttribute (name) == 1 : fallback;
}
}

std::unique_ptr<juce::XmlElement> SpotlightColumn::toXml() const
{
    auto e = lube::ViewableColumn::toXml();
    e->setAttribute ("active", active ? 1 : 0);
    return e;
}

void SpotlightColumn::fromXml (const juce::XmlElement& e)
{
    lube::ViewableColumn::fromXml (e);
    active = readFlag (e, "active", false);
}

std::unique_ptr<juce::XmlElement> TableHeaderColumn::toXml() const
{
    auto e = lube::ViewableColumn::toXml();
    e->setAttribute ("headerSize", headerSize);
    e->setAttribute ("headerLabel", headerLabel);
    e->setAttribute ("headerVisible", headerVisible ? 1 : 0);
    e->setAttribute ("headerResizable", headerResizable ? 1 : 0);
    e->setAttribute ("headerSortable", headerSortable ? 1 : 0);
    return e;
}

void TableHeaderColumn::fromXml (const juce::XmlElement& e)
{
    lube::ViewableColumn::fromXml (e);
    headerSize = e.getIntAttribute ("headerSize", 0);
    headerLabel = e.getStringAttribute ("headerLabel");
    headerVisible = readFlag (e, "headerVisible", false);
    headerResizable = readFlag (e, "headerResizable", true);
    headerSortable = readFlag (e, "headerSortable", true);
}

std::unique_ptr<juce::XmlElement> NavigatorColumn::toXml() const
{
    auto e = lube::ViewableColumn::toXml();
    e->setAttribute ("multipleLabel", multipleLabel);
    e->setAttribute ("allLabel", allLabel);
    e->setAttribute ("visible", visible ? 1 : 0);
    return e;
}

void NavigatorColumn::fromXml (const juce::XmlElement& e)
{
    lube::ViewableColumn::fromXml (e);
    multipleLabel = e.getStringAttribute ("multipleLabel");
    allLabel = e.getStringAttribute ("allLabel");
    visible = readFlag (e, "visible", false);
}

void registerColumnKinds()
{
    auto& factory = lube::ViewableColumnFactory::getInstance();
    factory.add ("SpotlightColumn", std::make_unique<SpotlightColumn>());
    factory.add ("TableHeaderColumn", std::make_unique<TableHeaderColumn>());
    factory.add ("NavigatorColumn", std::make_unique<NavigatorColumn>());
}

bool ColumnsViewRef::isColumnVisible (lube::Id id) const
{
    if (auto* c = find<TableHeaderColumn> (id))
        return c->headerVisible;
    if (auto* c = find<NavigatorColumn> (id))
        return c->visible;
    return false;
}

void ColumnsViewRef::setColumnVisible (lube::Id id, bool visible)
{
    if (auto* c = find<TableHeaderColumn> (id))
        c->headerVisible = visible;
    else if (auto* n = find<NavigatorColumn> (id))
        n->visible = visible;
}

int ColumnsViewRef::getHeaderSize (lube::Id id) const
{
    auto* c = find<TableHeaderColumn> (id);
    return c == nullptr ? 0 : c->headerSize;
}

void ColumnsViewRef::setHeaderSize (lube::Id id, int pixels)
{
    if (auto* c = find<TableHeaderColumn> (id))
        c->headerSize = pixels;
}

juce::String ColumnsViewRef::getHeaderLabel (lube::Id id) const
{
    auto* c = find<TableHeaderColumn> (id);
    return c == nullptr ? juce::String() : c->headerLabel;
}

bool ColumnsViewRef::isHeaderResizable (lube::Id id) const
{
    auto* c = find<TableHeaderColumn> (id);
    return c != nullptr && c->headerResizable;
}

bool ColumnsViewRef::isHeaderSortable (lube::Id id) const
{
    auto* c = find<TableHeaderColumn> (id);
    return c != nullptr && c->headerSortable;
}

juce::String ColumnsViewRef::getMenuLabel (lube::Id id) const
{
    auto* c = find<TableHeaderColumn> (id);
    if (c == nullptr)
        return {};
    const auto label = juce::translate (c->label);
    const auto shortLabel = juce::translate (c->headerLabel);
    return label == shortLabel ? label : label + " (" + shortLabel + ")";
}

juce::String ColumnsViewRef::getAllLabel (lube::Id id) const
{
    auto* c = find<NavigatorColumn> (id);
    return c == nullptr ? juce::String() : c->allLabel;
}

juce::String ColumnsViewRef::getMultipleLabel (lube::Id id) const
{
    auto* c = find<NavigatorColumn> (id);
    return c == nullptr ? juce::String() : c->multipleLabel;
}

int ColumnsViewRef::countActive() const
{
    int count = 0;
    if (view != nullptr)
        for (int i = 0; i < view->getNumColumns(); ++i)
            if (auto* c = dynamic_cast<SpotlightColumn*> (view->getColumn (i)); c != nullptr && c->active)
                ++count;
    return count;
}

bool ColumnsViewRef::isActive (lube::Id id) const
{
    auto* c = find<SpotlightColumn> (id);
    return c != nullptr && c->active;
}

void ColumnsViewRef::toggleActive (lube::Id id)
{
    if (auto* c = find<SpotlightColumn> (id))
        c->active = ! c->active;
}

int ColumnsViewRef::activateAll()
{
    if (view == nullptr)
        return 0;
    for (int i = 0; i < view->getNumColumns(); ++i)
        if (auto* c = dynamic_cast<SpotlightColumn*> (view->getColumn (i)))
            c->active = true;
    return view->getNumColumns();
}
}
