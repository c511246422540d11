#pragma once

// The curves that bend a control position (normally 0..1) on its way to a
// parameter. Each curve holds its settings once per control (channel) as
// two-channel tweaks and evaluates for one channel at a time.

#include <fx/fx_Tweakable.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fx
{
class Curve : public Tweakable
{
public:
    /** The curve's value at x for the control of that channel. */
    virtual double apply (double x, int channel) const = 0;

    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }
};

namespace curves
{
/** A description of a curve setting. */
inline TweakInfo info (const char* name, int kind, double defaultValue)
{
    return { name, kind, 0, 3, defaultValue, 2, 0 };
}

inline double limit (double d, double low, double high) noexcept
{
    return d < low ? low : d > high ? high : d;
}
}

/** Two settings, a low and a high end with low <= high kept by setTweak. */
template <int N>
class ScalingCurve : public Curve
{
public:
    int getNumTweaks() const override { return 2; }
    const TweakInfo& getTweakInfo (int index) const override
    {
        if (index < 0 || index > 1)
            throw std::out_of_range ("curve setting");
        return infos[index];
    }
    Tweak& getTweak (int index) override
    {
        if (index == 0)
            return low;
        if (index == 1)
            return high;
        return InvalidTweak::instance;
    }
    void setTweak (int index, const Tweak& source) override
    {
        if (index != 0 && index != 1)
            return;
        for (int c = 0; c < N; ++c)
        {
            const double d = source.getValue (c);
            if (d != d)
                continue; // NaN keeps the setting
            if (index == 0)
                low.setValue (d < 0.0 ? 0.0 : std::min (d, high.getValue (c)), c);
            else
            {
                const double b = low.getValue (c);
                high.setValue (b > d ? b : std::min (d, 1.0), c);
            }
        }
        notifyChanged();
    }

protected:
    ScalingCurve (const char* lowName, const char* highName)
        : infos { curves::info (lowName, TweakInfo::continuousKind, 0.0), curves::info (highName, TweakInfo::continuousKind, 1.0) }
    {
        low.setAll (0.0);
        high.setAll (1.0);
    }

    MultiTweak<N> low, high;

private:
    const TweakInfo infos[2];
};

/** 0 below Begin, 1 above End, linear between. */
template <int N>
class InputScalingCurve final : public ScalingCurve<N>
{
public:
    InputScalingCurve() : ScalingCurve<N> ("Begin", "End") {}

    double apply (double x, int channel) const override
    {
        const double b = this->low.getValue (channel), e = this->high.getValue (channel);
        if (x < b)
            return 0.0;
        if (x > e)
            return 1.0;
        const double factor = e == b ? 0.0 : 1.0 / (e - b);
        return (x - b) * factor;
    }
};

/** (Max - Min) x + Min. */
template <int N>
class OutputScalingCurve final : public ScalingCurve<N>
{
public:
    OutputScalingCurve() : ScalingCurve<N> ("Min", "Max") {}

    double apply (double x, int channel) const override
    {
        const double m = this->low.getValue (channel), top = this->high.getValue (channel);
        return (top - m) * x + m;
    }
};

/** One setting kept within [low, high]. */
template <int N>
class SingleSettingCurve : public Curve
{
public:
    int getNumTweaks() const override { return 1; }
    const TweakInfo& getTweakInfo (int index) const override
    {
        if (index != 0)
            throw std::out_of_range ("curve setting");
        return description;
    }
    Tweak& getTweak (int index) override
    {
        if (index == 0)
            return setting;
        return InvalidTweak::instance;
    }
    void setTweak (int index, const Tweak& source) override
    {
        if (index != 0)
            return;
        for (int c = 0; c < N; ++c)
            if (const double d = source.getValue (c); d == d) // NaN keeps the setting
                setting.setValue (curves::limit (d, lowest, highest), c);
        notifyChanged();
    }

protected:
    SingleSettingCurve (const TweakInfo& info, double low, double high) : description (info), lowest (low), highest (high) {}

    MultiTweak<N> setting;

private:
    const TweakInfo description;
    const double lowest, highest;
};

/** 1 - x when Invert is 0.5 or more. */
template <int N>
class InverseCurve final : public SingleSettingCurve<N>
{
public:
    InverseCurve() : SingleSettingCurve<N> (curves::info ("Invert", TweakInfo::switchKind, 0.0), 0.0, 1.0) {}

    double apply (double x, int channel) const override { return this->setting.getValue (channel) >= 0.5 ? 1.0 - x : x; }
};

/** An exponential bend of strength k = 20 c, odd around 0, the identity
    for |c| < 0.05. */
template <int N>
class LogCurve final : public SingleSettingCurve<N>
{
public:
    LogCurve() : SingleSettingCurve<N> (curves::info ("Curvature", TweakInfo::bipolarKind, 0.5), -1.0, 1.0) {}

    static double shape (double x, double c) noexcept
    {
        if (! (std::abs (c) >= 0.05))
            return x;
        const double k = 20.0 * c;
        const double scale = std::expm1 (k);
        if (x > 0.0)
            return std::expm1 (k * x) / scale;
        return -std::expm1 (-k * x) / scale;
    }

    double apply (double x, int channel) const override { return shape (x, this->setting.getValue (channel)); }
};

/** The log shape squeezed below a pivot (a + 1) / 2 and point-mirrored above it. */
template <int N>
class AsymmetricCurve final : public SingleSettingCurve<N>
{
public:
    explicit AsymmetricCurve (const LogCurve<N>& linked)
        : SingleSettingCurve<N> (curves::info ("Asymmetry", TweakInfo::bipolarKind, 0.5), -1.0, 1.0), log (&linked)
    {
    }

    double apply (double x, int channel) const override
    {
        const double p = (this->setting.getValue (channel) + 1.0) / 2.0;
        if (x < p)
            return p * log->apply (p <= 0.0 ? 0.0 : x / p, channel);
        if (x > p)
            return 1.0 - (1.0 - p) * log->apply (1.0 - (p >= 1.0 ? 0.0 : (x - p) / (1.0 - p)), channel);
        return x;
    }

private:
    const LogCurve<N>* log;
};
}
