#include <lube/selections/lube_IndexSelection.h>

#include <lube/selections/lube_IndexFilter.h>
#include <lube/text/lube_TokenReaders.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_ValueScanner.h>

#include <algorithm>
#include <limits>

namespace lube
{
namespace
{
constexpr int64_t maxIndex = std::numeric_limits<int64_t>::max();
}

IndexSelection::IndexSelection (Index rowCount) : size (rowCount)
{
}

IndexSelection::IndexSelection (const IndexFilter& filter) : size (filter.getSize())
{
    const auto rowCount = filter.getSize().get();
    const auto numHidden = filter.getNumRanges().get();

    if (numHidden == 0)
    {
        selectAll();
        return;
    }

    int64_t position = 0;
    for (int64_t i = 0; i < numHidden; ++i)
    {
        Index first, length;
        filter.getRange (Index (i), first, length);
        if (first.get() > position)
            addRange (Index (position), Index (first.get() - 1));
        position = first.get() + length.get();
    }

    if (position < rowCount)
        addRange (Index (position), Index (rowCount - 1));
}

IndexSelection::IndexSelection (const IndexSelection& other)
    : Object (other), Serializable (other), size (other.size), runs (other.runs)
{
}

IndexSelection& IndexSelection::operator= (const IndexSelection& other)
{
    size = other.size;
    runs = other.runs;
    return *this;
}

bool IndexSelection::operator== (const IndexSelection& other) const
{
    return size == other.size && runs == other.runs;
}

bool IndexSelection::contains (Index index) const
{
    const auto i = index.get();
    // The first run that starts after i; the one before it is the only candidate.
    auto it = std::upper_bound (runs.begin(), runs.end(), i, [] (int64_t v, const Run& r) { return v < r.start; });
    if (it == runs.begin())
        return false;
    --it;
    return i < it->end;
}

Index IndexSelection::getFirst() const
{
    return runs.empty() ? Index (-1) : Index (runs.front().start);
}

Index IndexSelection::getSelected (Index n) const
{
    if (size.get() == 0)
        return Index (-1);

    if (runs.empty())
        return n;

    auto k = n.get();
    if (k < 0)
        return Index (-1);

    for (const auto& r : runs)
    {
        const auto length = r.end - r.start;
        if (k < length)
            return Index (r.start + k);
        k -= length;
    }

    return Index (-1);
}

Index IndexSelection::getNumSelected() const
{
    int64_t total = 0;
    for (const auto& r : runs)
        total += r.end - r.start;
    return Index (total);
}

Index IndexSelection::getNumUnselected() const
{
    if (runs.empty())
        return size;
    return Index (size.get() - getNumSelected().get());
}

bool IndexSelection::isEmpty() const
{
    return size.get() == 0 || runs.empty();
}

void IndexSelection::getRange (Index i, Index& first, Index& length) const
{
    const auto k = i.get();
    if (k < 0 || k >= (int64_t) runs.size())
    {
        first = Index (-1);
        length = Index (0);
        return;
    }

    first = Index (runs[(size_t) k].start);
    length = Index (runs[(size_t) k].end - runs[(size_t) k].start);
}

IndexRange IndexSelection::getIndexRange (Index i) const
{
    const auto k = i.get();
    if (k < 0 || k >= (int64_t) runs.size())
        return IndexRange (-1, -1);
    return IndexRange (runs[(size_t) k].start, runs[(size_t) k].end);
}

void IndexSelection::setSize (Index rowCount)
{
    const auto previous = size;
    size = rowCount;
    if (rowCount < previous)
        removeRun (rowCount.get(), maxIndex);
}

void IndexSelection::clear()
{
    runs.clear();
}

void IndexSelection::add (Index index)
{
    if (index.get() < maxIndex)
        addRun (index.get(), index.get() + 1);
}

bool IndexSelection::toggle (Index index)
{
    if (contains (index))
    {
        removeRun (index.get(), index.get() + 1);
        return false;
    }

    add (index);
    return true;
}

void IndexSelection::addRange (Index first, Index last)
{
    if (last < first || last.get() == maxIndex)
        return;
    addRun (first.get(), last.get() + 1);
}

void IndexSelection::selectAll()
{
    const auto rowCount = std::max<int64_t> (0, size.get());
    addRun (0, rowCount);
}

void IndexSelection::invert()
{
    const auto rowCount = std::max<int64_t> (0, size.get());
    if (rowCount == 0)
        return;

    std::vector<Run> result;
    result.reserve (runs.size() + 1);

    int64_t position = 0; // start of the next gap inside [0, count[
    for (const auto& r : runs)
    {
        if (r.end <= 0 || r.start >= rowCount)
            continue;
        const auto start = std::max<int64_t> (r.start, 0);
        if (start > position)
            result.push_back ({ position, start });
        position = std::min (r.end, rowCount);
    }
    if (position < rowCount)
        result.push_back ({ position, rowCount });

    // Rows outside [0, count[ keep their state.
    std::vector<Run> outside;
    for (const auto& r : runs)
    {
        if (r.start < 0)
            outside.push_back ({ r.start, std::min<int64_t> (r.end, 0) });
        if (r.end > rowCount)
            outside.push_back ({ std::max (r.start, rowCount), r.end });
    }

    runs = std::move (result);
    for (const auto& r : outside)
        addRun (r.start, r.end);
}

void IndexSelection::addAll (const IndexSelection& other)
{
    if (&other != this && ! other.runs.empty())
    {
        // One pass over both sorted lists, merging runs that overlap or touch.
        std::vector<Run> result;
        result.reserve (runs.size() + other.runs.size());

        size_t i = 0, j = 0;
        while (i < runs.size() || j < other.runs.size())
        {
            const bool takeOwn = j == other.runs.size() || (i < runs.size() && runs[i].start <= other.runs[j].start);
            const auto& r = takeOwn ? runs[i++] : other.runs[j++];

            if (! result.empty() && r.start <= result.back().end)
                result.back().end = std::max (result.back().end, r.end);
            else
                result.push_back (r);
        }

        runs = std::move (result);
    }

    size = std::max (size, other.size);
}

void IndexSelection::intersect (const IndexSelection& other)
{
    if (&other != this)
    {
        std::vector<Run> result;
        size_t i = 0, j = 0;
        while (i < runs.size() && j < other.runs.size())
        {
            const auto& a = runs[i];
            const auto& b = other.runs[j];
            const auto start = std::max (a.start, b.start);
            const auto end = std::min (a.end, b.end);
            if (start < end)
                result.push_back ({ start, end });
            if (a.end < b.end)
                ++i;
            else
                ++j;
        }
        runs = std::move (result);
    }

    size = std::min (size, other.size);
}

void IndexSelection::toSparseSet (juce::SparseSet<int>& target) const
{
    target.clear();
    const auto clampToInt = [] (int64_t v)
    {
        return (int) std::clamp<int64_t> (v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    };
    for (const auto& r : runs)
        target.addRange ({ clampToInt (r.start), clampToInt (r.end) });
}

void IndexSelection::addRun (int64_t start, int64_t end)
{
    if (start >= end)
        return;

    // The first run that ends at or after start touches or overlaps the new one
    // when it also starts at or before end.
    auto first = std::lower_bound (runs.begin(), runs.end(), start, [] (const Run& r, int64_t v) { return r.end < v; });
    auto last = first;
    while (last != runs.end() && last->start <= end)
    {
        start = std::min (start, last->start);
        end = std::max (end, last->end);
        ++last;
    }

    if (first == last)
    {
        runs.insert (first, Run { start, end });
        return;
    }

    *first = { start, end };
    runs.erase (first + 1, last);
}

void IndexSelection::removeRun (int64_t start, int64_t end)
{
    if (start >= end)
        return;

    auto first = std::lower_bound (runs.begin(), runs.end(), start, [] (const Run& r, int64_t v) { return r.end <= v; });
    if (first == runs.end() || first->start >= end)
        return;

    std::vector<Run> keep;
    auto last = first;
    while (last != runs.end() && last->start < end)
    {
        if (last->start < start)
            keep.push_back ({ last->start, start });
        if (last->end > end)
            keep.push_back ({ end, last->end });
        ++last;
    }

    const auto at = runs.erase (first, last);
    runs.insert (at, keep.begin(), keep.end());
}

juce::String IndexSelection::serialize() const
{
    // A stream grows its buffer geometrically; appending to a string would
    // copy the whole text for every range.
    juce::MemoryOutputStream text;
    text << "#{ n = " << juce::String ((juce::int64) size.get()) << "; { ";

    for (size_t i = 0; i < runs.size(); ++i)
    {
        if (i > 0)
            text << ", ";
        text << "[ " << juce::String ((juce::int64) runs[i].start) << ", " << juce::String ((juce::int64) (runs[i].end - 1))
             << " ]";
    }

    text << " } }";
    return text.toString();
}

bool IndexSelection::parseRange (TokenStream& stream)
{
    int32_t first = 0, last = 0;
    if (! stream.accept (tokenkinds::openBracket) || ! tokenreaders::readInt32 (stream, first)
        || ! stream.accept (tokenkinds::comma) || ! tokenreaders::readInt32 (stream, last)
        || ! stream.accept (tokenkinds::closeBracket))
        return false;

    addRange (Index (first), Index (last));
    return true;
}

bool IndexSelection::parse (TokenStream& stream)
{
    if (! stream.accept (tokenkinds::hashOpenBrace))
        return false;

    clear();

    int32_t rowCount = 0;
    if (! stream.accept (tokenkinds::letterN) || ! stream.accept (tokenkinds::equals)
        || ! tokenreaders::readInt32 (stream, rowCount))
        return false;

    setSize (Index (rowCount));

    if (! stream.accept (tokenkinds::semicolon) || ! stream.accept (tokenkinds::openBrace))
        return false;

    // An empty range list is "{ }"; a list that starts must hold whole ranges.
    if (stream.peek (1) != tokenkinds::closeBrace)
    {
        if (! parseRange (stream))
            return false;

        while (stream.accept (tokenkinds::comma))
            if (! parseRange (stream))
                return false;
    }

    return stream.accept (tokenkinds::closeBrace) && stream.accept (tokenkinds::closeBrace);
}

bool IndexSelection::parseText (const juce::String& text)
{
    StringTextSource source (text, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());
    return parse (stream);
}
}
