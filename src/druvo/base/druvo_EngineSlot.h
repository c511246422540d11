#pragma once

// Where the accessors of the engine's process-wide objects find them. The
// druvo::Engine (druvo_Engine.h, above every folder) owns one object of each
// kind: it fills the object's slot as soon as the object is made and empties
// it just before the object goes. A class's getInstance() answers its slot,
// so the folders below the engine answer for it without including it; while
// no engine runs, the slot is empty and getInstance() answers null.
//
// Reading a slot is one atomic load (no lock, no allocation): any thread may
// read one, the audio thread too. What it answers lives as long as the
// engine, which goes after every caller (see druvo_Engine.h).

#include <atomic>

namespace druvo
{
class Engine;

template <class Object>
class EngineSlot
{
public:
    /** The running engine's object, or null. Any thread. */
    static Object* get() noexcept { return slot.load (std::memory_order_acquire); }

private:
    friend class Engine;

    /** Fills the empty slot; a slot that another engine's object holds stays as it is. */
    static void fill (Object& object) noexcept
    {
        Object* none = nullptr;
        slot.compare_exchange_strong (none, &object, std::memory_order_acq_rel);
    }

    /** Empties the slot if it holds the object. */
    static void empty (Object& object) noexcept
    {
        Object* held = &object;
        slot.compare_exchange_strong (held, nullptr, std::memory_order_acq_rel);
    }

    inline static std::atomic<Object*> slot { nullptr };
};
} // namespace druvo
