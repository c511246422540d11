#include <skarn/skarn_FrameworkLookAndFeel.h>
#include <skarn/skarn_TooltipWindow.h>

namespace skarn
{
juce::String translateTooltip (const juce::String& text)
{
    if (text.endsWith ("..."))
        return juce::translate (text.dropLastCharacters (3)) + "...";
    return juce::translate (text);
}

TooltipWindow::TooltipWindow (juce::Component* parent, int delay) : juce::TooltipWindow (parent, delay) {}

juce::String TooltipWindow::getTipFor (juce::Component& component)
{
    lastTip = translateTooltip (juce::TooltipWindow::getTipFor (component));
    return lastTip;
}

void TooltipWindow::paint (juce::Graphics& g)
{
    if (auto* lf = findFrameworkLookAndFeel (*this))
        lf->drawTooltipWithFont (g, lastTip, getWidth(), getHeight(), font);
    else
        getLookAndFeel().drawTooltip (g, lastTip, getWidth(), getHeight());
}
}
