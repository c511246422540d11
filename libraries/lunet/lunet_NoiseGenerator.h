#pragma once

// Noise generators: fill float buffers with pseudo-random samples of a uniform
// or a Gaussian distribution. A generator belongs to one unit and is used by
// the thread that processes it; generate() neither allocates nor locks,
// setDescription() allocates and belongs to the unit's set-up.

#include <cstdint>
#include <memory>

namespace lunet
{
/** Distribution (0 uniform, 1 Gaussian) and its two parameters. */
class NoiseGeneratorDesc
{
public:
    enum Distribution : std::int32_t { none = -1, uniform = 0, gaussian = 1 };

    NoiseGeneratorDesc() = default;
    NoiseGeneratorDesc (std::int32_t dist, float a, float b) : distribution (dist), first (a), second (b) {}
    virtual ~NoiseGeneratorDesc() = default;
    NoiseGeneratorDesc (const NoiseGeneratorDesc&) = default;
    NoiseGeneratorDesc& operator= (const NoiseGeneratorDesc&) = default;

    std::int32_t distribution = none;
    float first = 0.0f;  // uniform: low bound; Gaussian: mean
    float second = 0.0f; // uniform: high bound; Gaussian: standard deviation
};

/** Uniform samples in [low, high). */
class UniformNoiseGeneratorDesc : public NoiseGeneratorDesc
{
public:
    UniformNoiseGeneratorDesc (float low = -1.0f, float high = 1.0f) : NoiseGeneratorDesc (uniform, low, high) {}
    float low() const noexcept { return first; }
    float high() const noexcept { return second; }
};

/** Gaussian samples with a mean and a standard deviation. */
class GaussianNoiseGeneratorDesc : public NoiseGeneratorDesc
{
public:
    GaussianNoiseGeneratorDesc (float mean = 0.0f, float standardDeviation = 1.0f)
        : NoiseGeneratorDesc (gaussian, mean, standardDeviation) {}
    float mean() const noexcept { return first; }
    float standardDeviation() const noexcept { return second; }
};

class NoiseGenerator
{
public:
    virtual ~NoiseGenerator() = default;

    /** Writes n samples; leaves the buffer unchanged without an implementation. */
    virtual void generate (float* buffer, int n) = 0;

    /** 0, 1, or -1 when there is no implementation. */
    virtual std::int32_t distribution() const = 0;

    /** Writes the current distribution and parameters; false without an implementation. */
    virtual bool getDescription (NoiseGeneratorDesc& description) const = 0;

    /** Keeps the implementation when it matches the description, else replaces
        it (reseeded) by one for the description. */
    virtual void setDescription (const NoiseGeneratorDesc& description) = 0;

    /** Frees the implementation. */
    virtual void release() = 0;

    /** A new generator when the accelerated kernel set is in force, else null
        (the callers then do without noise). */
    static std::unique_ptr<NoiseGenerator> create();

    /** The seed of a new implementation: the calendar time in seconds, mixed
        with a process-wide sequence number so that generators made in the same
        second do not produce the same sequence. */
    static std::uint32_t nextSeed() noexcept;
};

/** The implementation behind a generator: a distribution, its parameters, the
    seed and the random-number state. */
class NoiseGeneratorIppImpl
{
public:
    explicit NoiseGeneratorIppImpl (std::int32_t dist, std::uint32_t seedValue) : distribution (dist), seed (seedValue) {}
    virtual ~NoiseGeneratorIppImpl() = default;

    virtual bool init (const NoiseGeneratorDesc& description);
    virtual void free() {}
    virtual void getDescription (NoiseGeneratorDesc& description) const;
    virtual bool matches (const NoiseGeneratorDesc& description) const;
    virtual void generate (float* buffer, int n) = 0;

    const std::int32_t distribution;
    const std::uint32_t seed;
    float first = 0.0f, second = 0.0f;

protected:
    // Four interleaved xoshiro128+ streams, seeded from `seed`.
    void seedState() noexcept;
    void nextBlock (std::uint32_t out[4]) noexcept;

    std::uint32_t state[4][4] {};
};

class UniformImpl final : public NoiseGeneratorIppImpl
{
public:
    explicit UniformImpl (std::uint32_t seedValue) : NoiseGeneratorIppImpl (NoiseGeneratorDesc::uniform, seedValue) {}
    void generate (float* buffer, int n) override;
};

class GaussianImpl final : public NoiseGeneratorIppImpl
{
public:
    explicit GaussianImpl (std::uint32_t seedValue) : NoiseGeneratorIppImpl (NoiseGeneratorDesc::gaussian, seedValue) {}
    bool init (const NoiseGeneratorDesc& description) override;
    void generate (float* buffer, int n) override;

private:
    bool hasSpare = false;
    float spare = 0.0f;
};

/** The generator the system uses. */
class NoiseGeneratorIpp final : public NoiseGenerator
{
public:
    NoiseGeneratorIpp() = default;
    ~NoiseGeneratorIpp() override { release(); }

    void generate (float* buffer, int n) override;
    std::int32_t distribution() const override;
    bool getDescription (NoiseGeneratorDesc& description) const override;
    void setDescription (const NoiseGeneratorDesc& description) override;
    void release() override;

    /** The seed of the implementation (0 without one). */
    std::uint32_t seed() const noexcept { return impl != nullptr ? impl->seed : 0u; }

private:
    std::unique_ptr<NoiseGeneratorIppImpl> impl;
};
}
