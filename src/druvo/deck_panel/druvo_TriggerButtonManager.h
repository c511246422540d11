#pragma once

// Makes buttons behave like a controller's pads: listeners hear a press the
// moment the mouse goes down on a managed button and exactly one release when
// it comes up, wherever the mouse is by then.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace druvo
{
class TriggerButtonListener
{
public:
    virtual ~TriggerButtonListener() = default;
    virtual void pressed (juce::Button* button) = 0;
    virtual void released (juce::Button* button) = 0;
};

class TriggerButtonManager : public juce::Button::Listener
{
public:
    TriggerButtonManager() = default;
    ~TriggerButtonManager() override = default;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* button) override;
    virtual void notifyReleased (juce::Button* button);
    virtual void notifyPressed (juce::Button* button);

    /** Listens to the button and makes it trigger on mouse-down. */
    void addButton (juce::Button* button);
    /** Ignores a button the manager does not hold. */
    void removeButton (juce::Button* button);
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    bool isPressed (juce::Button* button) const;

    void addListener (TriggerButtonListener* listener);
    void removeListener (TriggerButtonListener* listener);

private:
    struct Entry
    {
        juce::Button* button;
        bool pressed;
    };
    std::vector<Entry> buttons;
    std::vector<TriggerButtonListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerButtonManager)
};
}
