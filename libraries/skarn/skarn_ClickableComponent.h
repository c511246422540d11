#pragma once

// A component whose presses and double clicks fire dataflow triggers; its
// first child fills it and takes no clicks of its own.

#include <pipes/pipes_TriggerPort.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class ClickableComponent : public juce::Component
{
public:
    ClickableComponent();

    /** A press with the right button fires rightClicked only. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void resized() override;
    void childrenChanged() override { resized(); }

    pipes::TriggerPort clicked, rightClicked, doubleClicked;
};
}
