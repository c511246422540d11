#include <druvo/controllers/druvo_HidPlayerSlots.h>

namespace druvo
{
namespace
{
const void* slots[2] = { nullptr, nullptr };

int walk (int index, int step) noexcept
{
    if (! isHidPlayerSlotUsed (positiveModulo (index, 2)) && (index == 0 || index == 1))
        return index;
    for (int i = index + step; positiveModulo (i, 2) != positiveModulo (index, 2); i += step)
        if (! isHidPlayerSlotUsed (positiveModulo (i, 2)))
            return positiveModulo (i, 2);
    return noFreeHidPlayerSlot;
}
} // namespace

void setHidPlayerSlot (int index, const void* device) noexcept
{
    if (index == 0 || index == 1)
        slots[index] = device;
}

const void* getHidPlayerSlot (int index) noexcept
{
    return index == 0 || index == 1 ? slots[index] : nullptr;
}

bool isHidPlayerSlotUsed (int index) noexcept
{
    return getHidPlayerSlot (index) != nullptr;
}

int nextFreeHidPlayerSlot (int index) noexcept
{
    return walk (index, 1);
}

int previousFreeHidPlayerSlot (int index) noexcept
{
    return walk (index, -1);
}

int positiveModulo (int a, int b) noexcept
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

juce::String formatDeviceTitle (const juce::String& text, int width)
{
    const int length = text.length();
    if (length >= width)
        return text;
    return juce::String::repeatedString (" ", (width - length) / 2) + text;
}
} // namespace druvo
