#pragma once

// Repaints a component when the keyboard focus enters or leaves it (or its
// children), so that it can draw its focused and unfocused states.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class FocusChangeRefresher : public juce::FocusChangeListener
{
public:
    explicit FocusChangeRefresher (juce::Component& watched) : component (watched)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }
    ~FocusChangeRefresher() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    void globalFocusChanged (juce::Component*) override
    {
        const bool now = component.hasKeyboardFocus (true);
        if (now != hadFocus)
        {
            hadFocus = now;
            component.repaint();
        }
    }

private:
    juce::Component& component;
    bool hadFocus = false;
};
}
