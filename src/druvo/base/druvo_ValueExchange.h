#pragma once

// Hands a plain value from the message thread to the audio thread whole: the
// writer fills its own slot and publishes it, the reader adopts the newest
// published slot at the start of its block. Three slots, one atomic index
// word; neither side waits, nothing allocates after construction.

#include <array>
#include <atomic>

namespace druvo
{
template <typename Value>
class ValueExchange
{
public:
    ValueExchange() = default;
    explicit ValueExchange (const Value& initial) { slots.fill (initial); }

    /** Writer (one thread): the slot to fill before publish(). */
    Value& back() noexcept { return slots[(size_t) backIndex]; }

    /** Writer: makes the filled slot the newest value. */
    void publish() noexcept
    {
        backIndex = middle.exchange (backIndex | dirtyBit, std::memory_order_acq_rel) & indexMask;
    }

    /** Reader (one thread): true when a value was published since the last
        call; it is then in front(). */
    bool adopt() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & dirtyBit) == 0)
            return false;
        frontIndex = middle.exchange (frontIndex, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    /** Reader: the adopted value. */
    const Value& front() const noexcept { return slots[(size_t) frontIndex]; }

private:
    static constexpr int dirtyBit = 4;
    static constexpr int indexMask = 3;
    std::array<Value, 3> slots {};
    int frontIndex = 0;
    int backIndex = 1;
    std::atomic<int> middle { 2 };
};
} // namespace druvo
