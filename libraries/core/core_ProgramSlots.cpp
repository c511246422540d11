#include <core/core_ProgramSlots.h>

namespace core
{
namespace
{
// Made on first use, so that a slot registered during another source's
// static initialisation finds it.
std::vector<ProgramSlotEntry>& slotList() noexcept
{
    static std::vector<ProgramSlotEntry> slots;
    return slots;
}
} // namespace

ProgramSlot::ProgramSlot (const char* name, bool (*isFilled)()) noexcept
{
    slotList().push_back ({ name, isFilled });
}

const std::vector<ProgramSlotEntry>& registeredProgramSlots() noexcept { return slotList(); }

std::vector<const char*> emptyProgramSlots()
{
    std::vector<const char*> empty;
    for (const auto& slot : slotList())
        if (slot.isFilled == nullptr || ! slot.isFilled())
            empty.push_back (slot.name);
    return empty;
}
} // namespace core
