#include "skarn_TimeFormatter.h"

namespace skarn
{
const juce::String TimeFormatter::allowedCodes ("%cyYmbBdaAHIMS");

TimeFormatter::TimeFormatter()
{
    usedFormat.setValue ("%c");
}

TimeFormatter::~TimeFormatter()
{
    removeInput (&time, true);
    removeInput (&format, true);
}

juce::String TimeFormatter::cleanFormat (const juce::String& requested)
{
    if (requested.isEmpty())
        return "%c";

    juce::String cleaned;
    for (auto p = requested.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c != '%')
        {
            cleaned << juce::String::charToString (c);
            continue;
        }

        if (p.isEmpty())
        {
            cleaned << "%%";
            break;
        }

        const auto code = p.getAndAdvance();
        if (allowedCodes.containsChar (code))
            cleaned << "%" << juce::String::charToString (code);
        else
            cleaned << "%%";
    }
    return cleaned;
}

void TimeFormatter::process()
{
    const auto cleaned = cleanFormat (format.getValue());
    usedFormat.setValue (cleaned);
    text.setValue (time.getValue().formatted (cleaned));
}
}
