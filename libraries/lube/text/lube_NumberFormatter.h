#pragma once

#include <juce_core/juce_core.h>

namespace lube
{
/** Turns numbers into text and back for numeric editors and display texts.
    Not reference counted: whoever creates a formatter owns and deletes it. */
class NumberFormatter
{
public:
    virtual ~NumberFormatter() = default;

    virtual juce::String format (double number) const = 0;

    /** True when the text gave a number, which is then written to out;
        out is left alone otherwise. */
    virtual bool parse (const juce::String& text, double& out) const = 0;

    /** Whether parse would accept the text. */
    virtual bool isValid (const juce::String& text) const;
};

/** Fixed-decimal formatter with an optional unit.

    - decimals < 0: the framework's general number text, without the unit;
    - decimals > 0: exactly that many digits after the point, then the unit;
    - decimals = 0: the number rounded to the nearest integer (halves to even),
      then the unit.

    When emptyMeansUnknown is set, NaN is written as the empty text and an
    empty text (after cleaning) reads as NaN. */
class DecimalNumberFormatter : public NumberFormatter
{
public:
    DecimalNumberFormatter (int decimals, const juce::String& unit, bool emptyMeansUnknown);

    juce::String format (double number) const override;
    bool parse (const juce::String& text, double& out) const override;

    int getDecimals() const noexcept { return decimals; }
    const juce::String& getUnit() const noexcept { return unit; }
    bool isEmptyMeaningUnknown() const noexcept { return emptyMeansUnknown; }

private:
    int decimals;
    juce::String unit;
    bool emptyMeansUnknown;
};
}
