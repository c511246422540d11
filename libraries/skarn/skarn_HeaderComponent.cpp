#include <skarn/skarn_HeaderComponent.h>

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

namespace skarn
{
HeaderComponent::HeaderComponent (const juce::String& t) : title (t) {}

void HeaderComponent::setTitle (const juce::String& newTitle)
{
    if (newTitle == title)
        return;
    title = newTitle;
    repaint();
}

void HeaderComponent::paint (juce::Graphics& g)
{
    const bool over = isMouseOver (false);
    if (auto* lf = dynamic_cast<SkarnBaseLookAndFeel*> (&getLookAndFeel()))
    {
        lf->drawHeaderBackground (g, getWidth(), getHeight(), over);
        lf->drawHeaderText (g, title, getWidth(), getHeight());
        return;
    }
    g.fillAll (over ? juce::Colours::grey : juce::Colours::darkgrey);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) getHeight() * 0.5f, juce::Font::bold));
    g.drawText (title, 4, 0, getWidth() - 8, getHeight(), juce::Justification::centredLeft, true);
}
}
