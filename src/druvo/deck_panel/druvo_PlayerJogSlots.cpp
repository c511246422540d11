#include <druvo/deck_panel/druvo_PlayerJogSlots.h>

#include <core/core_MessageThread.h>

namespace druvo
{
ControllerState PlayerJogSlots::makeEvent (Slot slot, const control::ControlValue::ScratchRecord& scratch) noexcept
{
    static constexpr int kinds[numSlots] { scratchKind, cdKind, comboKind, pitchBendKind };

    ControllerState event;
    event.positionMs = scratch.position;
    event.speed = scratch.speed;
    event.hasPosition = scratch.usePosition;
    event.touched = scratch.touch;
    event.moving = scratch.move;
    event.timestampMs = scratch.timeStamp;
    event.mode = scratch.shouldPitchBend ? pitchBendKind : kinds[juce::jlimit (0, numSlots - 1, (int) slot)];
    return event;
}

void PlayerJogSlots::merge (Slot slot, const ControllerState& incoming) noexcept
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (slot < 0 || slot >= numSlots)
        return;

    auto& s = slots[(size_t) slot];
    const juce::SpinLock::ScopedLockType hold (s.lock);

    auto event = incoming;
    double weight = 0.0;

    if (! s.empty && event.mode == s.event.mode)
    {
        const auto r = juce::jmax (1.0, event.timestampMs - s.lastTime);
        if (event.moving == s.event.moving)
        {
            const auto pendingSpeed = s.event.speed;
            event.speed = s.weight == 0.0 ? (r * event.speed + pendingSpeed) / (r + 1.0)
                                          : (s.weight * pendingSpeed + r * event.speed) / (s.weight + r);
            weight = s.weight + r;
        }
        else
        {
            weight = r;
        }
    }
    else if (s.pending.load() != 0 && event.mode == pitchBendKind)
    {
        return; // a pitch bend never displaces another kind of event
    }

    s.weight = weight;
    auto expected = 0;
    s.pending.compare_exchange_strong (expected, 1);
    s.event = event;
    s.empty = false;
    s.lastTime = event.timestampMs;
}

bool PlayerJogSlots::fetch (ControllerState& out) noexcept
{
    for (auto& s : slots)
    {
        if (s.pending.load() == 0 || ! s.lock.tryEnter())
            continue;

        auto expected = 1;
        const bool taken = s.pending.compare_exchange_strong (expected, 0);
        if (taken)
        {
            out = s.event;
            s.weight = 0.0;
        }
        s.lock.exit();

        if (taken)
            return true;
    }
    return false;
}

bool PlayerJogSlots::fetchPendingJog (void* data, ControllerState& out) noexcept
{
    return data != nullptr && static_cast<PlayerJogSlots*> (data)->fetch (out);
}

ControllerState PlayerJogSlots::getEvent (Slot slot) const noexcept
{
    CORE_ASSERT_MESSAGE_THREAD;
    const auto& s = slots[(size_t) slot];
    const juce::SpinLock::ScopedLockType hold (s.lock);
    return s.event;
}

double PlayerJogSlots::getWeight (Slot slot) const noexcept
{
    CORE_ASSERT_MESSAGE_THREAD;
    const auto& s = slots[(size_t) slot];
    const juce::SpinLock::ScopedLockType hold (s.lock);
    return s.weight;
}
} // namespace druvo
