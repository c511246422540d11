#pragma once

// A dataflow filter that writes a time as text with a restricted set of
// format codes: %%, %c, %y, %Y, %m, %b, %B, %d, %a, %A, %H, %I, %M and %S.
// Any other code is written as a literal percent sign.

#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_StringPort.h>
#include <pipes/pipes_TimePort.h>

namespace skarn
{
class TimeFormatter : public pipes::Filter
{
public:
    TimeFormatter();
    ~TimeFormatter() override;

    juce::String getFilterName() const override { return "TimeFormatter"; }
    void process() override;

    /** The format with unknown codes made literal: an empty format becomes
        "%c", "%" before a letter outside the allowed set becomes "%%" (the
        letter is dropped), and a "%" at the end becomes "%%". */
    static juce::String cleanFormat (const juce::String& format);

    /** The code letters allowed after "%". */
    static const juce::String allowedCodes;

    pipes::Input<pipes::TimePort> time { *this };
    /** "%c" until connected. */
    pipes::Input<pipes::StringPort> format { *this, juce::String ("%c") };
    pipes::Output<pipes::StringPort> usedFormat { *this };
    pipes::Output<pipes::StringPort> text { *this };
};
}
