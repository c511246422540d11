#include <stuff/stuff_ColumnNavigationPipeline.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_Row.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_Type.h>

#include <algorithm>
#include <map>
#include <memory>

namespace stuff
{
//==============================================================================
namespace
{
uint64_t mix (uint64_t h, uint64_t v) noexcept
{
    // Every bit of the input reaches the low bits that pick a slot.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool isLeftOut (const lube::Value& v)
{
    // A void value is listed: only defined values with an empty text are
    // left out.
    if (! v.isDefined())
        return false;
    const auto text = v.getPresentationText();
    return text.isEmpty() || text == "\"\"";
}
}

void ColumnValueGroups::clear()
{
    rows = nullptr;
    column = {};
    rowCount = 0;
    groupOfRow.clear();
    groups.clear();
    texts.clear();
    slots.clear();
    kinds.clear();
}

bool ColumnValueGroups::kindFits (const lube::Type* type, Kind kind)
{
    // Keys of one type are all numbers or all texts, else they do not order.
    for (auto& k : kinds)
        if (k.first == type)
            return k.second == kind;
    kinds.emplace_back (type, kind);
    return true;
}

bool ColumnValueGroups::makeKey (const lube::Value& v, Key& key, std::vector<juce::juce_wchar>& scratch) const
{
    const auto& type = v.getType();
    key = {};
    key.type = &type;
    uint64_t h = mix (0, (uint64_t) reinterpret_cast<uintptr_t> (&type));
    if (v.isVoid())
    {
        key.hash = h;
        return true;
    }
    if (! type.canCompare (v.getData(), v.getData()))
        return false;
    if (type.getSortKey (v.getData(), key.number))
    {
        key.kind = Kind::number;
        key.hash = mix (h, (uint64_t) key.number);
        return true;
    }
    scratch.clear();
    if (! type.appendSortText (v.getData(), scratch))
        return false;
    key.kind = Kind::text;
    key.text = scratch.data();
    key.length = (uint32_t) scratch.size();
    for (auto c : scratch)
        h = (h ^ (uint32_t) c) * 0x100000001b3ull;
    key.hash = mix (h, key.length);
    return true;
}

bool ColumnValueGroups::equal (const Group& g, const Key& key) const noexcept
{
    if (g.hash != key.hash || g.type != key.type || g.kind != key.kind)
        return false;
    switch (key.kind)
    {
        case Kind::empty: return true;
        case Kind::number: return g.number == key.number;
        case Kind::text:
            return g.textLength == key.length && std::equal (key.text, key.text + key.length, texts.begin() + g.textStart);
    }
    return false;
}

uint32_t ColumnValueGroups::lookUp (const Key& key) const noexcept
{
    if (slots.empty())
        return noGroup;
    const size_t mask = slots.size() - 1;
    for (size_t i = key.hash & mask;; i = (i + 1) & mask)
    {
        const auto slot = slots[i];
        if (slot == 0)
            return noGroup;
        if (equal (groups[slot - 1], key))
            return slot - 1;
    }
}

void ColumnValueGroups::place (uint32_t g) noexcept
{
    const size_t mask = slots.size() - 1;
    size_t i = groups[g].hash & mask;
    while (slots[i] != 0)
        i = (i + 1) & mask;
    slots[i] = g + 1;
}

void ColumnValueGroups::grow()
{
    slots.assign (juce::jmax<size_t> (64, slots.size() * 2), 0);
    for (uint32_t g = 0; g < (uint32_t) groups.size(); ++g)
        place (g);
}

bool ColumnValueGroups::build (const core::Ref<Rows>& source, lube::Id id, bool skipEmpty)
{
    clear();
    if (source == nullptr)
        return false;
    const auto size = source->getSize().get();
    groupOfRow.assign ((size_t) juce::jmax<int64_t> (0, size), noGroup);
    std::vector<juce::juce_wchar> scratch;
    bool keyed = true;
    source->forEachValue (id, [&] (int64_t position, const lube::Value& v) {
        if (! keyed || position < 0 || position >= size)
            return;
        Key key;
        if (! makeKey (v, key, scratch) || ! kindFits (key.type, key.kind))
        {
            keyed = false;
            return;
        }
        auto g = lookUp (key);
        if (g == noGroup)
        {
            if ((groups.size() + 1) * 2 > slots.size())
                grow();
            g = (uint32_t) groups.size();
            groups.push_back ({ key.type, key.kind, key.number, (uint32_t) texts.size(), key.length, key.hash, nullptr });
            texts.insert (texts.end(), key.text, key.text + key.length);
            place (g);
        }
        groupOfRow[(size_t) position] = g;
        // The group's value is its first member that is not left out.
        auto& group = groups[g];
        if (group.value == nullptr && ! (skipEmpty && isLeftOut (v)))
            group.value = std::make_unique<lube::Value> (v);
    });
    if (! keyed)
    {
        clear();
        return false;
    }
    rows = source;
    column = id;
    rowCount = size;
    return true;
}

bool ColumnValueGroups::isFor (const Rows* r, lube::Id id) const
{
    return r != nullptr && r == rows.get() && id == column && r->getSize().get() == rowCount;
}

lube::Values ColumnValueGroups::getSortedValues() const
{
    std::vector<uint32_t> order;
    order.reserve (groups.size());
    for (uint32_t g = 0; g < (uint32_t) groups.size(); ++g)
        if (groups[g].value != nullptr)
            order.push_back (g);
    std::sort (order.begin(), order.end(), [this] (uint32_t a, uint32_t b) {
        const auto& x = groups[a];
        const auto& y = groups[b];
        if (x.type != y.type)
            return std::less<const lube::Type*>() (x.type, y.type);
        if (x.kind != y.kind)
            return x.kind < y.kind; // a void value's own type has no other values
        if (x.kind == Kind::number)
            return x.number < y.number;
        const auto* tx = texts.data() + x.textStart;
        const auto* ty = texts.data() + y.textStart;
        return std::lexicographical_compare (tx, tx + x.textLength, ty, ty + y.textLength);
    });
    lube::Values list;
    for (auto g : order)
        list.add (*groups[g].value);
    return list;
}

uint32_t ColumnValueGroups::find (const lube::Value& value) const
{
    std::vector<juce::juce_wchar> scratch;
    Key key;
    return makeKey (value, key, scratch) ? lookUp (key) : noGroup;
}

//==============================================================================
ColumnValuesExtractor::ColumnValuesExtractor()
{
    column.setValue (juce::String());
    active.setValue (false);
    withAll.setValue (false);
    skipEmpty.setValue (true);
    sorted.setValue (true);
    unique.setValue (true);
}

void ColumnValuesExtractor::process()
{
    groupsValid = false;
    lube::Values list;
    auto source = rows.getReference();
    if (active.getValue() && source != nullptr)
    {
        const auto id = lube::getPropertyId (column.getValue());
        const auto size = source->getSize().get();
        if (id.isValid() && size > 0)
        {
            const auto first = source->getRow (lube::Index (0));
            const auto& probe = first != nullptr ? first->getValue (id) : lube::Values().get (0);
            if (probe.getType().isClassifiable (probe.getData()))
            {
                std::unique_ptr<lube::Classifier> classifier (probe.getType().getClassifier (probe.getData()));
                for (int64_t i = 0; i < size; ++i)
                    if (auto row = source->getRow (lube::Index (i)))
                        classifier->addValue (row->getValue (id));
                list = classifier->getClasses();
            }
            else if (sorted.getValue() && unique.getValue() && groups.build (source, id, skipEmpty.getValue()))
            {
                groupsValid = true;
                list = groups.getSortedValues();
            }
            else
            {
                const bool skip = skipEmpty.getValue();
                // Values are collected by address and sorted and joined
                // there; the list gets each kept value once.
                std::vector<core::Ref<Row>> held;
                std::vector<const lube::Value*> found;
                held.reserve ((size_t) size);
                found.reserve ((size_t) size);
                for (int64_t i = 0; i < size; ++i)
                {
                    auto row = source->getRow (lube::Index (i));
                    if (row == nullptr)
                        continue;
                    const auto& v = row->getValue (id);
                    if (skip && isLeftOut (v))
                        continue;
                    found.push_back (&v);
                    held.push_back (std::move (row));
                }
                const auto less = [] (const lube::Value* a, const lube::Value* b) { return a->compare (*b) < 0; };
                if (sorted.getValue())
                    std::stable_sort (found.begin(), found.end(), less);
                const bool join = unique.getValue();
                const lube::Value* previous = nullptr;
                for (auto* v : found)
                {
                    if (join && previous != nullptr && previous->compare (*v) == 0)
                        continue;
                    list.add (*v);
                    previous = v;
                }
            }
            if (withAll.getValue())
                list.insertFirst (lube::Value ("All (" + juce::String (list.size()) + " )"));
        }
    }
    values.setValue (list);
}

//==============================================================================
ColumnValuesSelectionFilter::ColumnValuesSelectionFilter()
{
    hasAllEntry.setValue (false);
    clickedEntry.setValue (-1);
}

void ColumnValuesSelectionFilter::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &listSelection || port == &clickedEntry)
        userChanged = true;
    pipes::Filter::portChanged (port);
}

void ColumnValuesSelectionFilter::process()
{
    if (firstUpdate)
    {
        listSelection.getValue();
        clickedEntry.getValue();
        firstUpdate = false;
        userChanged = false;
    }
    if (userChanged)
    {
        userChanged = false;
        onUserSelection();
    }
    else
    {
        onEntriesChanged();
    }
    lastEntries = entries.getValue();
}

void ColumnValuesSelectionFilter::onUserSelection()
{
    auto s = listSelection.getValue();
    const bool all = hasAllEntry.getValue();
    if (all)
    {
        if (! s.isEmpty())
        {
            const int clicked = clickedEntry.getValue();
            if (clicked != 0 && s.contains (0))
                s.removeRange ({ 0, 1 });
            else if (clicked == 0)
            {
                s.clear();
                s.addRange ({ 0, 1 });
            }
        }
        if (s.isEmpty())
            s.addRange ({ 0, 1 });
    }
    publishValues (s);
}

void ColumnValuesSelectionFilter::onEntriesChanged()
{
    const auto current = entries.getValue();
    const bool all = hasAllEntry.getValue();
    juce::SparseSet<int> s;
    if (shownBefore && ! lastShown.isEmpty())
    {
        std::map<lube::Value, int> indexOf;
        for (int i = 0; i < current.size(); ++i)
            indexOf.emplace (current.get (i), i);
        for (int r = 0; r < lastShown.getNumRanges(); ++r)
        {
            const auto range = lastShown.getRange (r);
            for (int k = range.getStart(); k < range.getEnd(); ++k)
            {
                if (k == 0 && all)
                    continue;
                if (k >= lastEntries.size())
                    continue;
                auto it = indexOf.find (lastEntries.get (k));
                if (it != indexOf.end())
                    s.addRange ({ it->second, it->second + 1 });
            }
        }
    }
    if (all && s.isEmpty())
        s.addRange ({ 0, 1 });
    publishValues (s);
}

void ColumnValuesSelectionFilter::publishValues (const juce::SparseSet<int>& s)
{
    const auto list = entries.getValue();
    const int n = list.size();
    const int c = s.size();
    lube::Values chosen;
    bool everything = false;
    if (hasAllEntry.getValue())
        everything = s.contains (0) || c == n - 1;
    else
        everything = c == 0 || c == n;
    if (! everything)
        for (int r = 0; r < s.getNumRanges(); ++r)
        {
            const auto range = s.getRange (r);
            for (int k = range.getStart(); k < range.getEnd(); ++k)
                chosen.add (list.get (k));
        }
    allChosen.setValue (everything);
    chosenValues.setValue (chosen);
    shownSelection.setValue (s);
    lastShown = s;
    shownBefore = true;
}

//==============================================================================
RowsColumnFilter::RowsColumnFilter()
{
    enabled.setValue (false);
    allChosen.setValue (false);
    columnName.setValue (juce::String());
}

void RowsColumnFilter::process()
{
    auto source = rowsIn.getReference();
    if (source == nullptr || ! enabled.getValue() || allChosen.getValue() || source->getSize().get() == 0)
    {
        rowsOut.setReference (source);
        return;
    }
    const auto chosen = chosenValues.getValue();
    if (chosen.isEmpty())
    {
        rowsOut.setReference (source);
        return;
    }
    core::Ref<FilteredRows> filtered (new FilteredRows (source.get()));
    const auto id = lube::getPropertyId (columnName.getValue());
    const auto size = source->getSize().get();
    auto first = source->getRow (lube::Index (0));
    const auto& probe = first != nullptr ? first->getValue (id) : lube::Values().get (0);
    auto& hidden = filtered->getFilter();
    if (probe.getType().isClassifiable (probe.getData()))
    {
        std::unique_ptr<lube::Classifier> classifier (probe.getType().getClassifier (probe.getData()));
        classifier->setClasses (chosen);
        for (int64_t i = 0; i < size; ++i)
            if (auto row = source->getRow (lube::Index (i)); row == nullptr || ! classifier->contains (row->getValue (id)))
                hidden.add (lube::Index (i));
    }
    else if (const auto* groups = groupsFrom != nullptr ? groupsFrom->getGroups() : nullptr;
             groups != nullptr && groups->isFor (source.get(), id))
    {
        filterByGroups (*groups, chosen, hidden);
    }
    else
    {
        std::vector<lube::Value> sortedChosen;
        for (int i = 0; i < chosen.size(); ++i)
            sortedChosen.push_back (chosen.get (i));
        std::sort (sortedChosen.begin(), sortedChosen.end());
        for (int64_t i = 0; i < size; ++i)
        {
            auto row = source->getRow (lube::Index (i));
            if (row == nullptr || ! std::binary_search (sortedChosen.begin(), sortedChosen.end(), row->getValue (id)))
                hidden.add (lube::Index (i));
        }
    }
    rowsOut.setReference (filtered.get());
}

void RowsColumnFilter::filterByGroups (const ColumnValueGroups& groups, const lube::Values& chosen, lube::IndexFilter& hidden) const
{
    // The rows of the chosen values' groups pass, found from the rows'
    // groups: the rows are not read again.
    std::vector<bool> passes (groups.getNumGroups(), false);
    for (int i = 0; i < chosen.size(); ++i)
        if (const auto g = groups.find (chosen.get (i)); g != ColumnValueGroups::noGroup)
            passes[g] = true;
    const auto n = groups.getNumRows();
    lube::IndexSelection visible ((lube::Index (n)));
    int64_t runStart = -1;
    for (int64_t i = 0; i <= n; ++i)
    {
        const auto g = i < n ? groups.getGroupOfRow (i) : ColumnValueGroups::noGroup;
        const bool pass = g != ColumnValueGroups::noGroup && passes[g];
        if (pass && runStart < 0)
            runStart = i;
        else if (! pass && runStart >= 0)
        {
            visible.addRange (lube::Index (runStart), lube::Index (i - 1));
            runStart = -1;
        }
    }
    hidden.setSelection (visible);
}

//==============================================================================
ColumnNavigationPipeline::ColumnNavigationPipeline()
{
    enabled.setValue (true);
    terminal.connect (&rowsInput, true);
}

ColumnNavigationPipeline::~ColumnNavigationPipeline()
{
    clearStages();
}

void ColumnNavigationPipeline::clearStages()
{
    terminal.disconnect();
    for (auto& s : stages)
    {
        for (auto* f : std::initializer_list<pipes::Filter*> { s.extractor.get(), s.selection.get(), s.filter.get() })
            for (auto* in : f->getInputs())
                in->disconnect();
    }
    stages.clear();
}

void ColumnNavigationPipeline::setInput (const core::Ref<lube::ColumnsView>& view)
{
    clearStages();
    if (view != nullptr)
    {
        ColumnsViewRef ref (view);
        for (int i = 0; i < view->getNumColumns(); ++i)
        {
            const auto id = view->getColumnId (i);
            if (! ref.isColumnVisible (id))
                continue;
            const auto name = lube::getPropertyName (id);
            Stage s { new ColumnValuesExtractor(), new ColumnValuesSelectionFilter(), new RowsColumnFilter() };
            s.extractor->active.connect (&enabled, true);
            s.extractor->withAll.setValue (false);
            s.extractor->skipEmpty.setValue (true);
            s.extractor->column.setValue (name);
            s.selection->hasAllEntry.setValue (false);
            s.selection->entries.connect (&s.extractor->values, true);
            s.filter->enabled.connect (&enabled, true);
            s.filter->allChosen.connect (&s.selection->allChosen, true);
            s.filter->chosenValues.connect (&s.selection->chosenValues, true);
            s.filter->columnName.setValue (name);
            s.filter->setExtractor (s.extractor.get());
            stages.push_back (std::move (s));
        }
    }
    rewire();
}

void ColumnNavigationPipeline::rewire()
{
    pipes::ConnectionPortBase* source = &rowsInput;
    for (auto& s : stages)
    {
        s.extractor->rows.connect (source, true);
        s.filter->rowsIn.connect (source, true);
        source = &s.filter->rowsOut;
    }
    terminal.connect (source, true);
}

int ColumnNavigationPipeline::moveStage (int from, int to)
{
    const int n = (int) stages.size();
    if (from < 0 || from >= n)
        return from;
    to = juce::jlimit (0, n - 1, to);
    if (from == to)
        return to;
    auto moved = std::move (stages[(size_t) from]);
    stages.erase (stages.begin() + from);
    stages.insert (stages.begin() + to, std::move (moved));
    rewire();
    return to;
}

bool ColumnNavigationPipeline::hasStage (const juce::String& columnName)
{
    for (auto& s : stages)
        if (s.extractor->column.getValue() == columnName)
        {
            s.extractor->invalidate();
            return true;
        }
    return false;
}

juce::String ColumnNavigationPipeline::getColumnName (int index)
{
    return index >= 0 && index < (int) stages.size() ? stages[(size_t) index].extractor->column.getValue() : juce::String();
}
}
