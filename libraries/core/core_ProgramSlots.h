#pragma once

// The process-wide slots that the built program fills at start-up and
// empties at shut-down: a factory's creator, a hook, an installed object or
// question. Each slot registers itself where it is defined, with a
// ProgramSlot at namespace scope beside it, so that a check of the built
// program walks every slot of the pieces it links without a list kept by
// hand: a new slot that the program leaves empty fails that check.

#include <vector>

namespace core
{
struct ProgramSlotEntry
{
    /** The slot as the code names it ("druvo::LoadInPlayerCommandFactory"). */
    const char* name;
    /** Whether the slot is filled now. Message thread. */
    bool (*isFilled)();
};

/** Registers a slot for the life of the process. Make one at namespace
    scope in the source that defines the slot (static initialisation; it
    takes no lock and calls nothing). */
class ProgramSlot
{
public:
    ProgramSlot (const char* name, bool (*isFilled)()) noexcept;
};

/** Every registered slot, in the order of registration. */
const std::vector<ProgramSlotEntry>& registeredProgramSlots() noexcept;

/** The names of the registered slots that are empty now. Message thread. */
std::vector<const char*> emptyProgramSlots();
} // namespace core
