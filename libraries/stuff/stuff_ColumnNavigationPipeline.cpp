#include <stuff/stuff_ColumnNavigationPipeline.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_Row.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_Type.h>

#include <map>
#include <memory>

namespace stuff
{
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
                    // A void value is listed: only defined values with an
                    // empty text are left out.
                    if (skip && v.isDefined())
                    {
                        const auto text = v.getPresentationText();
                        if (text.isEmpty() || text == "\"\"")
                            continue;
                    }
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
    if (shownBefore)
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
