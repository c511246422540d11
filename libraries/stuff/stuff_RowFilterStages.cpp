#include <stuff/stuff_RowFilterStages.h>

#include <core/core_MessageThread.h>

#include <stuff/stuff_RowValuesAhead.h>

#include <string>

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
    if (mm != nullptr && core::isMessageThread())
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
    // One flag a position, folded inward level by level; the ranges are
    // written once, in order, at the end.
    const auto markRanges = [] (const lube::IndexSelection& set, std::vector<uint8_t>& marks, const std::vector<int64_t>* placed)
    {
        for (int64_t r = 0; r < set.getNumRanges().get(); ++r)
        {
            lube::Index first, length;
            set.getRange (lube::Index (r), first, length);
            for (int64_t i = std::max<int64_t> (first.get(), 0); i < first.get() + length.get(); ++i)
            {
                const auto at = placed != nullptr ? (i < (int64_t) placed->size() ? (*placed)[(size_t) i] : -1) : i;
                if (at >= 0 && at < (int64_t) marks.size())
                    marks[(size_t) at] = 1;
            }
        }
    };
    const auto& outer = chain.front()->getFilter();
    std::vector<uint8_t> removed ((size_t) std::max<int64_t> (outer.getSize().get(), 0), 0);
    markRanges (outer.getHidden(), removed, nullptr);
    for (size_t k = 1; k < chain.size(); ++k)
    {
        const auto& inner = chain[k]->getFilter();
        std::vector<uint8_t> next ((size_t) std::max<int64_t> (inner.getSize().get(), 0), 0);
        markRanges (inner.getHidden(), next, nullptr);
        // The folded set's indices are places among the inner view's shown
        // positions.
        int64_t place = 0;
        for (size_t position = 0; position < next.size(); ++position)
            if (next[position] == 0)
            {
                if (place < (int64_t) removed.size() && removed[(size_t) place] != 0)
                    next[position] = 1;
                ++place;
            }
        removed.swap (next);
    }
    lube::IndexFilter folded (lube::Index ((int64_t) removed.size()));
    for (size_t i = 0; i < removed.size();)
    {
        if (removed[i] == 0)
        {
            ++i;
            continue;
        }
        auto end = i;
        while (end < removed.size() && removed[end] != 0)
            ++end;
        for (auto j = i; j < end; ++j)
            folded.add (lube::Index ((int64_t) j));
        i = end;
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

namespace
{
/** A pattern "*" + word + "*": a word without wildcards is looked for as
    it is, ignoring case; any other matches as a wildcard pattern. */
struct SpotlightPattern
{
    explicit SpotlightPattern (const juce::String& text)
        : pattern (text), word (text.substring (1, text.length() - 1)), plain (! word.containsAnyOf ("*?"))
    {
        asciiWord = plain && word.isNotEmpty();
        for (auto p = word.getCharPointer(); ! p.isEmpty() && asciiWord; ++p)
            asciiWord = *p < 0x80;
        if (asciiWord)
            lowerWord = word.toLowerCase().toStdString();
    }

    bool matches (const juce::String& text) const
    {
        if (! plain)
            return text.matchesWildcard (pattern, true);
        if (asciiWord)
        {
            // Most texts are plain ASCII: their bytes are compared folded to
            // lower case. A text with other letters goes the general way,
            // where case folding also knows them.
            bool otherLetters = false;
            if (containsAscii (text.toRawUTF8(), otherLetters))
                return true;
            if (! otherLetters)
                return false;
        }
        return text.containsIgnoreCase (word);
    }

    /** A to Z as a to z, whatever the locale says. */
    static char lowerAscii (unsigned char c) noexcept { return (char) (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

    /** Whether the ASCII word is in the text, ignoring case; otherLetters
        tells whether the text holds any byte beyond ASCII. */
    bool containsAscii (const char* text, bool& otherLetters) const
    {
        const auto first = lowerWord[0];
        const auto length = lowerWord.size();
        for (const char* t = text; *t != 0; ++t)
        {
            const auto c = (unsigned char) *t;
            if (c >= 0x80)
            {
                otherLetters = true;
                continue;
            }
            if (lowerAscii (c) != first)
                continue;
            size_t k = 1;
            while (k < length && t[k] != 0 && (unsigned char) t[k] < 0x80 && lowerAscii ((unsigned char) t[k]) == lowerWord[k])
                ++k;
            if (k == length)
                return true;
        }
        return false;
    }

    juce::String pattern, word;
    bool plain;
    bool asciiWord = false;
    std::string lowerWord;
};

/** Each searched column's text of one row, made when first asked; one
    object serves row after row. */
struct RowTexts
{
    explicit RowTexts (size_t numColumns) : texts (numColumns), made (numColumns, 0) {}

    /** Moves on to another row's values, one for each column. */
    void reset (const lube::Value* const* rowValues)
    {
        values = rowValues;
        std::fill (made.begin(), made.end(), (uint8_t) 0);
    }

    size_t size() const noexcept { return texts.size(); }

    const juce::String& get (size_t k)
    {
        if (made[k] == 0)
        {
            texts[k] = values[k]->getPresentationText();
            made[k] = 1;
        }
        return texts[k];
    }

    const lube::Value* const* values = nullptr;
    std::vector<juce::String> texts;
    std::vector<uint8_t> made;
};

bool matchesEveryPattern (RowTexts& texts, const std::vector<SpotlightPattern>& patterns)
{
    for (const auto& pattern : patterns)
    {
        bool found = false;
        for (size_t k = 0; k < texts.size() && ! found; ++k)
            found = pattern.matches (texts.get (k));
        if (! found)
            return false;
    }
    return true;
}

std::vector<SpotlightPattern> compiled (const juce::StringArray& patterns)
{
    std::vector<SpotlightPattern> out;
    for (const auto& p : patterns)
        out.emplace_back (p);
    return out;
}
} // namespace

bool SpotlightFilter::matchesRow (const Row& row, const juce::StringArray& patterns, const std::vector<lube::Id>& columns)
{
    std::vector<const lube::Value*> values;
    for (const auto column : columns)
        values.push_back (&row.getValue (column));
    RowTexts texts (columns.size());
    texts.reset (values.data());
    return matchesEveryPattern (texts, compiled (patterns));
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
    const auto compiledPatterns = compiled (patterns);
    RowTexts texts (columns.size());
    RowValuesAhead ahead (*rows, columns);
    ahead.forEach ([&] (int64_t i, const lube::Value* const* values) {
        if (ahead.rowAt (i) == nullptr)
            return filter.add (lube::Index (i));
        texts.reset (values);
        if (! matchesEveryPattern (texts, compiledPatterns))
            filter.add (lube::Index (i));
    });
    rowsOut.setReference (view.get());
}
}
