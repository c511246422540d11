#include <xfx/xfx_Lfo.h>

#include <atomic>
#include <ctime>

namespace xfx
{
namespace
{
std::atomic<std::uint32_t> instances { 0 };
}

RandomLfoGenerator::RandomLfoGenerator() noexcept
{
    const auto seconds = static_cast<std::uint32_t> (std::time (nullptr));
    state = seconds ^ (0x9E3779B9u * (instances.fetch_add (1, std::memory_order_relaxed) + 1));
    if (state == 0)
        state = 0x6D2B79F5u;
    held = static_cast<double> (next() % 1000u) / 1000.0;
}

std::uint32_t RandomLfoGenerator::next() noexcept
{
    // xorshift32
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}
}
