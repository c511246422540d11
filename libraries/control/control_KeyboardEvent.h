#pragma once

#include "control_Event.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace control
{
/** A key press of the computer keyboard as a device event. */
class KeyboardEvent : public Event
{
public:
    KeyboardEvent() = default;
    explicit KeyboardEvent (const juce::KeyPress& k) : keyPress (k) {}

    Event* clone() const override { return new KeyboardEvent (*this); }

    /** The modifier flags times 2^24 plus the key code, in 32-bit arithmetic;
        cursor and function keys come after every character code, and a
        letter is the same key in either case. */
    int getKey() const override;
    /** The key code within 24 bits (see getKey). */
    static juce::uint32 foldKeyCode (int keyCode) noexcept;
    juce::String getName (bool pretty) const override { return getDescription (pretty); }
    /** The framework's description of the key press; with pretty, the modifier
        parts translated and joined with " + ". */
    juce::String getDescription (bool pretty) const override;
    juce::XmlElement* toXml() const override;
    bool fromXml (const juce::XmlElement* element) override;

    const juce::KeyPress& getKeyPress() const noexcept { return keyPress; }
    void setKeyPress (const juce::KeyPress& k) { keyPress = k; }

    /** The display form of a key press description. */
    static juce::String makePretty (const juce::String& description);

private:
    juce::KeyPress keyPress;
};
}
