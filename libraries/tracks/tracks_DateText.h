#pragma once

// Dates as tag frames and other programs' libraries write them:
// "2009-05-21T07:00:00Z", or a shorter form of it ("2009-05-21", "2009").

#include <juce_core/juce_core.h>

namespace tracks
{
/** The local time the text names, with 0 milliseconds. The text is cut at
    fixed places: characters 0-3 the year, 5-6 the month, 8-9 the day, 11-12
    the hour, 14-15 the minute, 17-18 the second, each read as a leading
    integer; whatever follows the seconds (a zone letter or offset) is
    ignored. A part the text does not reach reads as its lowest value (month
    and day 1, the others 0), and a part out of its range as the nearest
    value in it. An empty text, or one whose year is not above 0, gives the
    zero time. */
juce::Time parseDateTime (const juce::String& text);
} // namespace tracks
