#include <lube/text/lube_TextSource.h>

namespace lube
{
StringTextSource::StringTextSource (const juce::String& t, int start, int e)
    : text (t), cursor (text.getCharPointer())
{
    const int length = text.length();
    end = (e < 0 || e > length) ? length : e;
    position = juce::jlimit (0, end, start);
    cursor += position;
}

unsigned int StringTextSource::next()
{
    if (position >= end)
        return 0;

    ++position;
    return (unsigned int) cursor.getAndAdvance();
}
} // namespace lube
