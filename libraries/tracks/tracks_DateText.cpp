#include <tracks/tracks_DateText.h>

namespace tracks
{
juce::Time parseDateTime (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    const auto part = [&text] (int from, int lowest, int highest)
    {
        if (text.length() <= from)
            return lowest;
        return juce::jlimit (lowest, highest, text.substring (from, from + 2).getIntValue());
    };
    const int year = text.substring (0, 4).getIntValue();
    if (year <= 0)
        return {};
    return juce::Time (year, part (5, 1, 12) - 1, part (8, 1, 31), part (11, 0, 23), part (14, 0, 59), part (17, 0, 59), 0, true);
}
} // namespace tracks
