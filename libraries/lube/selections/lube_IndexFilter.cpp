#include <lube/selections/lube_IndexFilter.h>

#include <lube/text/lube_TokenReaders.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_ValueScanner.h>

namespace lube
{
namespace
{
const char* const filteredItemsKey = "filteredItems";
}

IndexFilter::IndexFilter (Index rowCount) : hidden (rowCount)
{
}

IndexFilter::IndexFilter (const IndexFilter& other) : Object (other), Serializable (other), hidden (other.hidden)
{
}

IndexFilter& IndexFilter::operator= (const IndexFilter& other)
{
    hidden = other.hidden;
    return *this;
}

void IndexFilter::setSelection (const IndexSelection& visibleRows)
{
    hidden = visibleRows;
    hidden.invert();
}

void IndexFilter::addSelection (const IndexFilter& other)
{
    hidden.addAll (other.hidden);
}

void IndexFilter::intersectSelection (const IndexFilter& other)
{
    hidden.intersect (other.hidden);
}

Index IndexFilter::toFilteredIndex (Index sourceIndex) const
{
    const auto src = sourceIndex.get();
    int64_t visibleBefore = 0, position = 0;

    const auto numRanges = hidden.getNumRanges().get();
    for (int64_t i = 0; i < numRanges; ++i)
    {
        Index start, length;
        hidden.getRange (Index (i), start, length);
        const auto gap = start.get() - position;
        if (position <= src && src < position + gap)
            return Index (visibleBefore + (src - position));
        visibleBefore += gap;
        position = start.get() + length.get();
    }

    const auto gap = getSize().get() - position;
    if (position <= src && src < position + gap)
        return Index (visibleBefore + (src - position));
    return Index (-1);
}

Index IndexFilter::toSourceIndex (Index filteredIndex) const
{
    auto k = filteredIndex.get();
    if (k < 0)
        return Index (-1);

    int64_t position = 0;
    const auto numRanges = hidden.getNumRanges().get();
    for (int64_t i = 0; i < numRanges; ++i)
    {
        Index start, length;
        hidden.getRange (Index (i), start, length);
        const auto gap = start.get() - position;
        if (k < gap)
            return Index (position + k);
        k -= gap;
        position = start.get() + length.get();
    }

    if (k < getSize().get() - position)
        return Index (position + k);
    return Index (-1);
}

juce::String IndexFilter::serialize() const
{
    juce::String text ("#} n = ");
    text << juce::String ((juce::int64) getSize().get()) << "; " << filteredItemsKey << " = " << hidden.serialize() << "; }";
    return text;
}

bool IndexFilter::parse (TokenStream& stream)
{
    if (! stream.accept (tokenkinds::hashCloseBrace))
        return false;

    hidden.clear();

    int32_t rowCount = 0;
    if (! stream.accept (tokenkinds::letterN) || ! stream.accept (tokenkinds::equals)
        || ! tokenreaders::readInt32 (stream, rowCount) || ! stream.accept (tokenkinds::semicolon))
        return false;

    juce::String key;
    if (stream.peek (1) != tokenkinds::identifier)
        return false;
    stream.next (key);
    if (key != filteredItemsKey || ! stream.accept (tokenkinds::equals))
        return false;

    IndexSelection items;
    if (! items.parse (stream) || ! stream.accept (tokenkinds::semicolon) || ! stream.accept (tokenkinds::closeBrace))
        return false;

    hidden = items;
    hidden.setSize (Index (rowCount));
    return true;
}

bool IndexFilter::parseText (const juce::String& text)
{
    StringTextSource source (text, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());
    return parse (stream);
}
}
