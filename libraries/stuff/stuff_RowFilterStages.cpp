#include <stuff/stuff_RowFilterStages.h>

#include <stuff/stuff_ComposedQuery.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RowsCommandProvider.h>

#include <lube/objects/lube_PropertyNames.h>

#include <algorithm>

namespace stuff
{
ExtractNodeRows::ExtractNodeRows() = default;

void ExtractNodeRows::process()
{
    auto n = node.getReference();
    rows.setReference (n != nullptr ? n->getRows() : core::Ref<Rows>());
}

//==============================================================================
InvalidateRows::InvalidateRows() = default;

InvalidateRows::~InvalidateRows()
{
    cancelPendingUpdate();
    hearListBeneath (*this, heard, nullptr);
}

void InvalidateRows::invalidateSoon()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        cancelPendingUpdate();
        rowsIn.trigger();
    }
    else
        triggerAsyncUpdate();
}

void InvalidateRows::process()
{
    auto rows = rowsIn.getReference();
    hearListBeneath (*this, heard, rows.get());
    held = rows;
    rowsOut.setReference (rows);
}

//==============================================================================
NodeSettingsProfile::NodeSettingsProfile() = default;

void NodeSettingsProfile::process()
{
    auto n = node.getReference();
    juce::String name;
    if (n != nullptr)
        if (auto provider = NodeCommandProvider::getInstance())
            name = provider->getSettingsProfile (n->getUri());
    profile.setValue (name);
}

//==============================================================================
RowsIndexFilter::RowsIndexFilter() = default;

void RowsIndexFilter::process()
{
    auto rows = rowsIn.getReference();
    if (rows == nullptr)
        return passThrough();
    // Exactly the selected indices below the selection's own row count.
    const auto chosen = selection.getValue();
    lube::IndexSelection kept (chosen.getSize());
    forEachSelected (chosen, [&] (lube::Index i) {
        if (i.get() >= 0 && i < chosen.getSize())
            kept.add (i);
    });
    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    view->getFilter().setSelection (kept);
    rowsOut.setReference (view.get());
}

//==============================================================================
UriIndexFilter::UriIndexFilter() = default;

void UriIndexFilter::process()
{
    auto list = rows.getReference();
    const auto selected = selection.getValue();
    auto* own = dynamic_cast<NodeRows*> (list.get());
    if (own == nullptr || selected.isEmpty())
        return uri.setValue (Uri());
    uri.setValue (Uri (own->getUri(), new IndexSelectionQuery (selected)));
}

//==============================================================================
RowsCacheFilter::RowsCacheFilter() = default;

void RowsCacheFilter::process()
{
    auto rows = rowsIn.getReference();
    if (rows == nullptr || ! enabled.getValue())
        return passThrough();
    rowsOut.setReference (new CachedRows (rows.get()));
}

//==============================================================================
RowsCountFilter::RowsCountFilter() = default;

void RowsCountFilter::process()
{
    auto list = rows.getReference();
    count.setValue (list != nullptr ? juce::String (list->getSize().get()) : juce::String());
}

//==============================================================================
FilteredRowsReducer::FilteredRowsReducer() = default;

std::vector<const FilteredRows*> FilteredRowsReducer::collectChain (const Rows* rows)
{
    std::vector<const FilteredRows*> chain;
    while (auto* filtered = dynamic_cast<const FilteredRows*> (rows))
    {
        chain.push_back (filtered);
        rows = filtered->getSource();
    }
    return chain;
}

lube::IndexFilter FilteredRowsReducer::composeFilters (const std::vector<const FilteredRows*>& chain)
{
    if (chain.empty())
        return lube::IndexFilter();
    auto folded = chain.front()->getFilter();
    for (size_t k = 1; k < chain.size(); ++k)
    {
        const auto& inner = chain[k]->getFilter();
        auto next = inner;
        // The source positions that the inner view shows, in order: the
        // folded set's view indices are places among them.
        std::vector<int64_t> shown;
        shown.reserve ((size_t) std::max<int64_t> (inner.getNumVisible().get(), 0));
        const auto& hidden = inner.getHidden();
        const auto size = inner.getSize().get();
        int64_t position = 0;
        for (int64_t r = 0; r <= hidden.getNumRanges().get(); ++r)
        {
            lube::Index start (size), length (0);
            if (r < hidden.getNumRanges().get())
                hidden.getRange (lube::Index (r), start, length);
            for (; position < start.get(); ++position)
                shown.push_back (position);
            position = start.get() + length.get();
        }
        for (int64_t r = 0; r < folded.getNumRanges().get(); ++r)
        {
            lube::Index first, length;
            folded.getRange (lube::Index (r), first, length);
            for (int64_t i = first.get(); i < first.get() + length.get(); ++i)
                if (i >= 0 && i < (int64_t) shown.size())
                    next.add (lube::Index (shown[(size_t) i]));
        }
        folded = next;
    }
    return folded;
}

void FilteredRowsReducer::process()
{
    auto rows = rowsIn.getReference();
    const auto chain = collectChain (rows.get());
    if (chain.size() < 2)
        return passThrough();
    core::Ref<FilteredRows> view (new FilteredRows (chain.back()->getSource()));
    view->getFilter() = composeFilters (chain);
    rowsOut.setReference (view.get());
}

//==============================================================================
SpotlightFilter::SpotlightFilter() = default;

juce::StringArray SpotlightFilter::splitWords (const juce::String& text)
{
    juce::StringArray words;
    juce::String word;
    bool quoted = false;
    const auto flush = [&] {
        if (word.trim().isNotEmpty())
        {
            bool seen = false;
            for (const auto& w : words)
                seen = seen || w.equalsIgnoreCase (word);
            if (! seen)
                words.add (word);
        }
        word.clear();
    };
    const auto trimmed = text.trim();
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
            quoted = ! quoted;
        if (! quoted && (c == ' ' || c == '\n' || c == '\r' || c == '\t'))
            flush();
        else
            word += juce::String::charToString (c);
    }
    flush();
    return words;
}

juce::StringArray SpotlightFilter::makePatterns (const juce::StringArray& words)
{
    std::vector<juce::String> patterns;
    for (const auto& w : words)
        patterns.push_back ("*" + w + "*");
    std::sort (patterns.begin(), patterns.end(), compareLength);
    juce::StringArray out;
    for (const auto& p : patterns)
        out.add (p);
    return out;
}

bool SpotlightFilter::matchesRow (const Row& row, const juce::StringArray& patterns, const std::vector<lube::Id>& columns)
{
    for (const auto& pattern : patterns)
    {
        bool found = false;
        for (const auto& column : columns)
            if (row.getValue (column).getPresentationText().matchesWildcard (pattern, true))
            {
                found = true;
                break;
            }
        if (! found)
            return false;
    }
    return true;
}

void SpotlightFilter::process()
{
    const auto names = searchColumns.getValue();
    const auto text = searchText.getValue().trim();
    auto rows = rowsIn.getReference();
    if (text.isEmpty() || names.empty() || rows == nullptr)
        return passThrough();

    const auto patterns = makePatterns (splitWords (text));
    if (patterns.isEmpty())
        return passThrough();
    std::vector<lube::Id> columns;
    for (const auto& name : names)
        columns.push_back (lube::getPropertyId (name));

    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    auto& filter = view->getFilter();
    const auto visit = [&] (int64_t i, const Row* row) {
        if (row == nullptr || ! matchesRow (*row, patterns, columns))
            filter.add (lube::Index (i));
    };
    if (! rows->forEachRow (visit))
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            visit (i, rows->getRow (lube::Index (i)).get());
    rowsOut.setReference (view.get());
}
}
