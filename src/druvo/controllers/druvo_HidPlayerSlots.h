#pragma once

// The two HID player slots (slot 0 controls player A, slot 1 player B) and
// the small helpers of the CDJ drivers. The slots are set and read on the
// message thread and have no lock.

#include <juce_core/juce_core.h>

namespace druvo
{
/** The answer of the slot searches when no slot is free. */
constexpr int noFreeHidPlayerSlot = 3;

/** Stores the device (null: none) in slot 0 or 1; other indices are ignored. */
void setHidPlayerSlot (int index, const void* device) noexcept;
/** The device in slot 0 or 1, null otherwise. */
const void* getHidPlayerSlot (int index) noexcept;
/** True when index is 0 or 1 and its slot holds a device. */
bool isHidPlayerSlotUsed (int index) noexcept;
/** index itself when its slot is free, else the first free slot stepping up
    from index + 1 (modulo 2), else noFreeHidPlayerSlot. */
int nextFreeHidPlayerSlot (int index) noexcept;
/** The same, stepping down from index - 1. */
int previousFreeHidPlayerSlot (int index) noexcept;

/** a modulo b in 0 to b - 1, also for a negative a (b > 0). */
int positiveModulo (int a, int b) noexcept;

/** The text preceded by (width - length) / 2 blanks when it is shorter than
    width characters, else unchanged: a line centred on a player's display. */
juce::String formatDeviceTitle (const juce::String& text, int width);
} // namespace druvo
