#pragma once

#include "mapped_ControlPins.h"

#include <control/control_KeyboardEvent.h>

namespace control
{
/** Carries one keyboard event; its text is the key press description. */
class KeyboardEventPin : public ControlEventPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const KeyboardEventPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override;
    bool print (juce::String& out) const override { out = event.getDescription (false); return true; }
    juce::String getDefaultText() const override { return {}; }

    void setEvent (const KeyboardEvent& e) { event = e; notifyValueChanged(); }
    const KeyboardEvent& getEvent() const noexcept { return event; }

private:
    KeyboardEvent event;
};

/** Whether keys are held right now, as the framework tells; tests put their
    own answers in. Message thread. */
struct KeyState
{
    using PressQuery = bool (*) (const juce::KeyPress&);
    using CodeQuery = bool (*) (int keyCode);
    /** Null restores the framework's answer. */
    static void setQueries (PressQuery press, CodeQuery code) noexcept;
    /** The key press is held with exactly its modifiers. */
    static bool isDown (const juce::KeyPress& key);
    static bool isKeyCodeDown (int keyCode);
    /** Until endForcedUp, the key code reads as up (its release is being sent
        though the framework missed it); 0 for none. */
    static void setForcedUp (int keyCode) noexcept;
};

/** The entry of a keyboard circuit: tells whether the event's key press is
    held down right now with exactly its own modifiers. */
class KeyboardEventSource : public mapping::Chip
{
public:
    KeyboardEventSource();
    void inputChanged (mapping::ChipPin&) override;

    void setPrototypeEvent (const KeyboardEvent& e) { prototype->setEvent (e); }
    const KeyboardEvent& getPrototypeEvent() const { return prototype->getEvent(); }
    void setInputEvent (const KeyboardEvent& e) { input->setEvent (e); }

    KeyboardEventPin* const input;
    KeyboardEventPin* const prototype;
    mapping::LogicPin* const output;
};
}
