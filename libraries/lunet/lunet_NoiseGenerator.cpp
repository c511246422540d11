#include <lunet/lunet_NoiseGenerator.h>

#include <lunet/lunet_Library.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <new>

namespace lunet
{
namespace
{
    inline std::uint32_t rotl (std::uint32_t x, int k) noexcept { return (x << k) | (x >> (32 - k)); }

    inline std::uint64_t splitMix (std::uint64_t& x) noexcept
    {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // 24 random bits as a float in [0, 1).
    inline float unit (std::uint32_t r) noexcept { return static_cast<float> (r >> 8) * (1.0f / 16777216.0f); }

    std::atomic<std::uint32_t> seedSequence { 0 };
}

std::unique_ptr<NoiseGenerator> NoiseGenerator::create()
{
    if (! Library::acceleratedInForce())
        return nullptr;
    return std::unique_ptr<NoiseGenerator> (new (std::nothrow) NoiseGeneratorIpp());
}

std::uint32_t NoiseGenerator::nextSeed() noexcept
{
    const auto seconds = static_cast<std::uint32_t> (static_cast<std::uint64_t> (std::time (nullptr)));
    const std::uint32_t sequence = seedSequence.fetch_add (1, std::memory_order_relaxed);
    return seconds ^ (sequence * 0x9e3779b9u);
}

//==============================================================================
bool NoiseGeneratorIppImpl::init (const NoiseGeneratorDesc& d)
{
    first = d.first;
    second = d.second;
    seedState();
    return true;
}

void NoiseGeneratorIppImpl::getDescription (NoiseGeneratorDesc& d) const
{
    d.distribution = distribution;
    d.first = first;
    d.second = second;
}

bool NoiseGeneratorIppImpl::matches (const NoiseGeneratorDesc& d) const
{
    return d.distribution == distribution && d.first == first && d.second == second;
}

void NoiseGeneratorIppImpl::seedState() noexcept
{
    std::uint64_t x = seed;
    for (int lane = 0; lane < 4; ++lane)
    {
        const std::uint64_t a = splitMix (x), b = splitMix (x);
        state[0][lane] = static_cast<std::uint32_t> (a);
        state[1][lane] = static_cast<std::uint32_t> (a >> 32);
        state[2][lane] = static_cast<std::uint32_t> (b);
        state[3][lane] = static_cast<std::uint32_t> (b >> 32) | 1u; // never all zero
    }
}

void NoiseGeneratorIppImpl::nextBlock (std::uint32_t out[4]) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
    {
        std::uint32_t* s0 = &state[0][lane];
        std::uint32_t* s1 = &state[1][lane];
        std::uint32_t* s2 = &state[2][lane];
        std::uint32_t* s3 = &state[3][lane];
        out[lane] = *s0 + *s3;
        const std::uint32_t t = *s1 << 9;
        *s2 ^= *s0;
        *s3 ^= *s1;
        *s1 ^= *s2;
        *s0 ^= *s3;
        *s2 ^= t;
        *s3 = rotl (*s3, 11);
    }
}

void UniformImpl::generate (float* buffer, int n)
{
    const float low = first, range = second - first;
    std::uint32_t r[4];
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        nextBlock (r);
        for (int k = 0; k < 4; ++k)
            buffer[i + k] = low + range * unit (r[k]);
    }
    if (i < n)
    {
        nextBlock (r);
        for (int k = 0; i < n; ++i, ++k)
            buffer[i] = low + range * unit (r[k]);
    }
}

bool GaussianImpl::init (const NoiseGeneratorDesc& d)
{
    hasSpare = false;
    return NoiseGeneratorIppImpl::init (d);
}

// Box-Muller: two uniform values give two independent normal values.
void GaussianImpl::generate (float* buffer, int n)
{
    constexpr float twoPi = 6.28318530717958647692f;
    const float mean = first, deviation = second;
    int i = 0;
    if (hasSpare && n > 0)
    {
        buffer[i++] = mean + deviation * spare;
        hasSpare = false;
    }
    std::uint32_t r[4];
    while (i < n)
    {
        nextBlock (r);
        for (int pair = 0; pair < 2 && i < n; ++pair)
        {
            const float u1 = 1.0f - unit (r[2 * pair]); // (0, 1]
            const float u2 = unit (r[2 * pair + 1]);
            const float radius = std::sqrt (-2.0f * std::log (u1));
            const float angle = twoPi * u2;
            buffer[i++] = mean + deviation * radius * std::cos (angle);
            const float other = radius * std::sin (angle);
            if (i < n)
                buffer[i++] = mean + deviation * other;
            else
            {
                spare = other;
                hasSpare = true;
            }
        }
    }
}

//==============================================================================
void NoiseGeneratorIpp::generate (float* buffer, int n)
{
    if (impl != nullptr && buffer != nullptr && n > 0)
        impl->generate (buffer, n);
}

std::int32_t NoiseGeneratorIpp::distribution() const
{
    return impl != nullptr ? impl->distribution : NoiseGeneratorDesc::none;
}

bool NoiseGeneratorIpp::getDescription (NoiseGeneratorDesc& d) const
{
    if (impl == nullptr)
        return false;
    impl->getDescription (d);
    return true;
}

void NoiseGeneratorIpp::setDescription (const NoiseGeneratorDesc& d)
{
    if (impl != nullptr && impl->matches (d))
        return;

    release();

    const std::uint32_t seedValue = nextSeed();
    switch (d.distribution)
    {
        case NoiseGeneratorDesc::uniform: impl.reset (new (std::nothrow) UniformImpl (seedValue)); break;
        case NoiseGeneratorDesc::gaussian: impl.reset (new (std::nothrow) GaussianImpl (seedValue)); break;
        default: return;
    }
    if (impl != nullptr && ! impl->init (d))
        impl.reset();
}

void NoiseGeneratorIpp::release()
{
    if (impl != nullptr)
        impl->free();
    impl.reset();
}
}
