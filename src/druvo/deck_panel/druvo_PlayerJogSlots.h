#pragma once

// The pending jog events of one deck panel: one slot per jog control, written
// on the message thread as Scratch commands arrive and taken by the deck's
// audio processor while it renders. A merge keeps the latest event and
// averages its speed, weighted by time, with the events it replaces.

#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <control/control_ControlValue.h>

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace druvo
{
class PlayerJogSlots
{
public:
    /** The slots in the order the audio thread looks at them. */
    enum Slot : int { scratchSlot = 0, cdSlot, comboSlot, pitchBendSlot, numSlots };

    /** The event kinds of the deck's controller record. */
    enum Kind : int { comboKind = ControllerState::defaultMode, scratchKind = ControllerState::scratchMode,
                      cdKind = ControllerState::searchMode, pitchBendKind = ControllerState::bendMode };

    PlayerJogSlots() = default;

    /** The event a Scratch value gives on a slot: position first, speed
        second, the flags (position used, touched, moving), the time stamp and
        the kind of the slot (pitch bend whenever the value asks for it). */
    static ControllerState makeEvent (Slot slot, const control::ControlValue::ScratchRecord& scratch) noexcept;

    /** Merges the event into the slot (message thread). */
    void merge (Slot slot, const ControllerState& event) noexcept;

    /** Copies the first pending event, in slot order, into out and answers
        true; false when none waits. Never waits: a slot that the message
        thread holds is left for the next call. Allocates nothing. Audio thread. */
    bool fetch (ControllerState& out) noexcept;

    /** The deck processor's callback form of fetch (data is the slots). */
    static bool fetchPendingJog (void* data, ControllerState& out) noexcept;

    bool isPending (Slot slot) const noexcept { return slots[(size_t) slot].pending.load() != 0; }
    /** The slot's stored event and weight (message thread, for inspection). */
    ControllerState getEvent (Slot slot) const noexcept;
    double getWeight (Slot slot) const noexcept;

private:
    struct PendingSlot
    {
        mutable juce::SpinLock lock;
        ControllerState event;
        double lastTime = 0.0;
        double weight = 0.0;
        bool empty = true;
        std::atomic<juce::int32> pending { 0 };
    };

    std::array<PendingSlot, numSlots> slots;

    JUCE_DECLARE_NON_COPYABLE (PlayerJogSlots)
};
} // namespace druvo
