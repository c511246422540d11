#pragma once

// The six focus units of the session (two deck panels, two sampler panels,
// two effect sections) as the session's focus rules see them. A panel that
// takes part in the focus rules derives from SessionUnit; LayoutSessionUnit
// stands in for a panel that is not built yet.

#include <juce_gui_basics/juce_gui_basics.h>

namespace control { class Controllable; }

namespace druvo
{
/** A deck panel, a sampler panel or an effect section, as the focus rules
    see it. */
class SessionUnit
{
public:
    enum Kind { deckPanel = 0, samplerPanel = 1, fxSection = 2 };

    /** The skin block of a unit: "playerA"/"playerB", "sampler1"/"sampler2",
        "fx1Label"/"fx2Label" (index from 0). */
    static juce::String blockIdOf (Kind kind, int index);

    virtual ~SessionUnit() = default;

    /** The unit's skin block ("playerA", "sampler1", "fx1Label" ...), or null
        while the layout has none. */
    virtual juce::Component* findBlock() = 0;

    /** The focus indicator: the unit is on the active side, and it is the
        focused unit while the session block holds the keyboard focus. */
    virtual void updateFocus (bool active, bool focused) = 0;

    /** The unit's control target (registered with the control centre and
        the device mapper), or null. */
    virtual control::Controllable* getControllable() = 0;
};

/** The least unit: it finds its block by id in the skin layout and keeps the
    indicator state it was last given (0 other side, 1 active side, 2 active
    and focused). */
class LayoutSessionUnit : public SessionUnit
{
public:
    explicit LayoutSessionUnit (juce::String blockId) : id (std::move (blockId)) {}

    juce::Component* findBlock() override;
    void updateFocus (bool active, bool focused) override { state = active ? (focused ? 2 : 1) : 0; }
    control::Controllable* getControllable() override { return nullptr; }

    int getIndicatorState() const noexcept { return state; }
    const juce::String& getBlockId() const noexcept { return id; }

private:
    juce::String id;
    int state = 0;
};
} // namespace druvo
