#pragma once

// A tooltip window with its own font whose tips are translated when shown: a
// tip ending in "..." is looked up without the dots, which are added back.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
/** The translation of a tooltip text, with a trailing "..." kept outside the lookup. */
juce::String translateTooltip (const juce::String& text);

class TooltipWindow : public juce::TooltipWindow
{
public:
    explicit TooltipWindow (juce::Component* parent = nullptr, int millisecondsBeforeTipAppears = 700);

    void setFont (const juce::Font& newFont) { font = newFont; }
    const juce::Font& getFont() const noexcept { return font; }

    juce::String getTipFor (juce::Component& component) override;

    /** The last tip handed out by getTipFor. */
    const juce::String& getLastTip() const noexcept { return lastTip; }

private:
    void paint (juce::Graphics& g) override;

    juce::Font font { 12.0f, juce::Font::bold };
    juce::String lastTip;
};
}
