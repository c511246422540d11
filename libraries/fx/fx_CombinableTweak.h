#pragma once

// A set of positions, one per control that contributes to a parameter, each
// present or absent with a value; and the combinators that merge the present
// ones into the one value set on the parameter.

#include <fx/fx_Tweak.h>

#include <core/core_RefCounted.h>

namespace fx
{
class CombinableTweak
{
public:
    virtual ~CombinableTweak() = default;

    virtual bool isSingleValued() const noexcept = 0;
    virtual int getCount() const noexcept = 0;
    virtual void clear() noexcept = 0;
    virtual void set (double x, int position) noexcept = 0;
    virtual bool isActive (int position) const noexcept = 0;
    virtual const double* valueAt (int position) const noexcept = 0;
    virtual double* valueAt (int position) noexcept = 0;
    virtual bool getBool (int position) const noexcept = 0;
    virtual const Tweak& valueTweak() const noexcept = 0;
    virtual Tweak& valueTweak() noexcept = 0;

    /** Merges the positions of a set into one value. */
    class Combinator : public core::RefCounted
    {
    public:
        /** Writes the merged value to out; false when no position was active. */
        virtual bool combine (const CombinableTweak& sources, double& out) const noexcept = 0;
    };
};

/** N positions over an N-channel value tweak, all absent at first. */
template <int N>
class MultiCombinableTweak final : public CombinableTweak
{
public:
    bool isSingleValued() const noexcept override { return N == 1; }
    int getCount() const noexcept override { return N; }
    void clear() noexcept override { active.fill (false); }

    void set (double x, int position) noexcept override
    {
        if (position < 0 || position >= N)
            return;
        active[static_cast<std::size_t> (position)] = true;
        tweak.setValue (x, position);
    }

    bool isActive (int position) const noexcept override
    {
        return position >= 0 && position < N && active[static_cast<std::size_t> (position)];
    }

    const double* valueAt (int position) const noexcept override { return tweak.valueAt (position); }
    double* valueAt (int position) noexcept override { return tweak.valueAt (position); }
    bool getBool (int position) const noexcept override { return tweak.getValue (position) == 1.0; }
    const Tweak& valueTweak() const noexcept override { return tweak; }
    Tweak& valueTweak() noexcept override { return tweak; }

private:
    std::array<bool, static_cast<std::size_t> (N)> active {};
    MultiTweak<N> tweak;
};

/** 1.0 when an active position reads true, else 0.0. */
class BoolTweakCombinator final : public CombinableTweak::Combinator
{
public:
    bool combine (const CombinableTweak& sources, double& out) const noexcept override;
};

/** The mean of the active values; 0.0 when none is active. */
class MeanTweakCombinator final : public CombinableTweak::Combinator
{
public:
    bool combine (const CombinableTweak& sources, double& out) const noexcept override;
};

/** The root mean square of the active values; 0.0 when none is active. */
class RMSTweakCombinator final : public CombinableTweak::Combinator
{
public:
    bool combine (const CombinableTweak& sources, double& out) const noexcept override;
};

/** The product of the active values; 1.0 when none is active. */
class DefaultTweakCombinator final : public CombinableTweak::Combinator
{
public:
    bool combine (const CombinableTweak& sources, double& out) const noexcept override;
};

/** Position 0's value when it is active, else out unchanged; always true. */
class FakeTweakCombinator final : public CombinableTweak::Combinator
{
public:
    bool combine (const CombinableTweak& sources, double& out) const noexcept override;
};

/** The choice of the effects by a description's kind: the bool combinator
    for a switch, the mean one for a continuous or bipolar value, null for
    any other kind. */
core::Ref<CombinableTweak::Combinator> combinatorForKind (int kind);
}
