#pragma once

// The part of the quit question that holds the "don't ask again" toggle: a
// text and, at its right, the toggle. A text too wide for the part widens
// the part instead of being cut. The text takes the colour of the question
// box's text. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvel
{
class QuitWindowQueryComponent : public juce::Component
{
public:
    /** The toggle is shown beside the text; it is not owned (the quit
        procedure deletes it after this part). */
    QuitWindowQueryComponent (const juce::String& text, juce::Component* toggle);
    ~QuitWindowQueryComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::Label& getLabel() noexcept { return label; }

private:
    juce::Label label { "QuitWindowQueryComponentText" };
    juce::Component* toggle;
    juce::Font font { 15.0f };
};
}
