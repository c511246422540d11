#pragma once

// The value holders of the effect layer. A tweak holds one value per channel
// of its control (one or two), normally in 0..1, stored without clamping.
// Values may be written by the control side while the audio thread reads
// them, so getValue and setValue go through relaxed atomic accesses.

#include <array>
#include <atomic>
#include <string>

namespace fx
{
class Tweak
{
public:
    virtual ~Tweak() = default;

    virtual int channelCount() const noexcept = 0;
    virtual bool isSingleValued() const noexcept = 0;

    /** The value of the channel; a single-valued tweak ignores the channel. */
    virtual const double* valueAt (int channel) const noexcept = 0;
    virtual double* valueAt (int channel) noexcept = 0;

    virtual void copyFrom (const Tweak& other) noexcept = 0;
    virtual void setAll (double x) noexcept = 0;

    /** True exactly when the value is 1.0. */
    virtual bool getBool (int channel = 0) const noexcept = 0;
    virtual void setBool (bool b, int channel = 0) noexcept = 0;

    virtual double getValue (int channel = 0) const noexcept = 0;
    virtual void setValue (double x, int channel = 0) noexcept = 0;

    virtual double firstValue() const noexcept = 0;
    virtual const double* values() const noexcept = 0;
};

/** Reads and writes a double shared between threads, without ordering. */
inline double loadRelaxed (const double& v) noexcept
{
    return std::atomic_ref<double> (const_cast<double&> (v)).load (std::memory_order_relaxed);
}

inline void storeRelaxed (double& v, double x) noexcept
{
    std::atomic_ref<double> (v).store (x, std::memory_order_relaxed);
}

inline float loadRelaxed (const float& v) noexcept
{
    return std::atomic_ref<float> (const_cast<float&> (v)).load (std::memory_order_relaxed);
}

inline void storeRelaxed (float& v, float x) noexcept
{
    std::atomic_ref<float> (v).store (x, std::memory_order_relaxed);
}

/** The standard value tweak of N channels (1 or 2), 0.0 in each at first.
    A channel outside 0..N-1 of a two-channel tweak is ignored by the setters,
    reads as 0.0, and valueAt gives the nearest channel. */
template <int N>
class MultiTweak final : public Tweak
{
    static_assert (N == 1 || N == 2, "tweaks hold one or two values");

public:
    MultiTweak() noexcept = default;
    explicit MultiTweak (double initial) noexcept { v.fill (initial); }
    MultiTweak (const MultiTweak& other) noexcept : Tweak() { copyFrom (other); }
    MultiTweak& operator= (const MultiTweak& other) noexcept { copyFrom (other); return *this; }

    int channelCount() const noexcept override { return N; }
    bool isSingleValued() const noexcept override { return N == 1; }

    const double* valueAt (int channel) const noexcept override { return &v[slot (channel)]; }
    double* valueAt (int channel) noexcept override { return &v[slot (channel)]; }

    void copyFrom (const Tweak& other) noexcept override
    {
        if (&other == this)
            return;
        for (int c = 0; c < N; ++c)
            storeRelaxed (v[static_cast<std::size_t> (c)], other.getValue (c));
    }

    void setAll (double x) noexcept override
    {
        for (auto& value : v)
            storeRelaxed (value, x);
    }

    bool getBool (int channel = 0) const noexcept override { return getValue (channel) == 1.0; }
    void setBool (bool b, int channel = 0) noexcept override { setValue (b ? 1.0 : 0.0, channel); }

    double getValue (int channel = 0) const noexcept override
    {
        if (! known (channel))
            return 0.0;
        return loadRelaxed (v[slot (channel)]);
    }

    void setValue (double x, int channel = 0) noexcept override
    {
        if (known (channel))
            storeRelaxed (v[slot (channel)], x);
    }

    double firstValue() const noexcept override { return loadRelaxed (v[0]); }
    const double* values() const noexcept override { return v.data(); }

private:
    static bool known (int channel) noexcept { return N == 1 || (channel >= 0 && channel < N); }
    static std::size_t slot (int channel) noexcept
    {
        if constexpr (N == 1)
            return 0;
        else
            return channel <= 0 ? 0u : static_cast<std::size_t> (N - 1);
    }

    std::array<double, static_cast<std::size_t> (N)> v {};
};

/** The stand-in for a parameter that does not exist: reads 0.0, ignores
    writes. One shared instance; lookups by an unknown index answer it. */
class InvalidTweak final : public Tweak
{
public:
    static InvalidTweak instance;

    int channelCount() const noexcept override { return 1; }
    bool isSingleValued() const noexcept override { return true; }
    const double* valueAt (int) const noexcept override;
    double* valueAt (int) noexcept override;
    void copyFrom (const Tweak&) noexcept override {}
    void setAll (double) noexcept override {}
    bool getBool (int = 0) const noexcept override { return false; }
    void setBool (bool, int = 0) noexcept override {}
    double getValue (int = 0) const noexcept override { return 0.0; }
    void setValue (double, int = 0) noexcept override {}
    double firstValue() const noexcept override { return 0.0; }
    const double* values() const noexcept override;
};

/** The description of one tweak of a tweakable. */
struct TweakInfo
{
    enum Kind { switchKind = 0, continuousKind = 1, bipolarKind = 2 };

    std::string name;
    int kind = continuousKind;
    int flag = 0;
    int access = 3; // 3 read and write, 1 read only
    double defaultValue = 0.0;
    int channels = 1;
    int reserved = 0;
};

/** Formatters writing into a buffer of at least formatBufferSize characters. */
constexpr int formatBufferSize = 64;
void formatBool (double x, char* text) noexcept;    // "false" below 0.5, else "true"
void formatInt (int n, char* text) noexcept;        // "%d"
void formatHz (double x, char* text) noexcept;      // "%5.2fHz"
void formatMs (double x, char* text) noexcept;      // "%5.2fms"
void formatPercent (double x, char* text) noexcept; // "%3.2f%%" of x * 100
}
