#include "fx_TestEffects.h"

#include <fx/fx_Modulators.h>

#include <cmath>
#include <limits>

using namespace fx;

namespace
{
using fxtest::notANumber;
using fxtest::set;

/** Sets both channels of a curve setting to one value. */
void setBoth (Tweakable& t, int index, double value) { set (t, index, value, value); }
/** A target of n continuous parameters "P0", "P1", ... whose tweak 0 uses a
    chosen combinator. Counts its sets. */
class Target : public Tweakable
{
public:
    enum Combinator { mean, product, rms };

    explicit Target (int n, Combinator c = mean) : values (static_cast<std::size_t> (n)), combinator (c)
    {
        for (int i = 0; i < n; ++i)
            infos.push_back ({ "P" + std::to_string (i), TweakInfo::continuousKind, 0, 3, 0.5, 1, 0 });
    }

    int getNumTweaks() const override { return static_cast<int> (values.size()); }
    const TweakInfo& getTweakInfo (int index) const override { return infos.at (static_cast<std::size_t> (index)); }
    Tweak& getTweak (int index) override
    {
        if (index < 0 || index >= getNumTweaks())
            return InvalidTweak::instance;
        return values[static_cast<std::size_t> (index)];
    }
    void setTweak (int index, const Tweak& t) override
    {
        getTweak (index).copyFrom (t);
        ++sets;
        notifyChanged();
    }
    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }
    core::Ref<CombinableTweak::Combinator> createCombinator (int) override
    {
        if (combinator == product)
            return core::Ref<CombinableTweak::Combinator> (new DefaultTweakCombinator());
        if (combinator == rms)
            return core::Ref<CombinableTweak::Combinator> (new RMSTweakCombinator());
        return core::Ref<CombinableTweak::Combinator> (new MeanTweakCombinator());
    }

    std::vector<MultiTweak<1>> values;
    std::vector<TweakInfo> infos;
    Combinator combinator;
    int sets = 0;
};
}

TEST (Curves, InputScaling)
{
    InputScalingCurve<2> curve;
    setBoth (curve, 1, 0.3);
    setBoth (curve, 0, 0.3);
    for (const auto& [x, expected] : { std::pair { 0.3, 0.0 }, { 0.31, 1.0 }, { 0.29, 0.0 } })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (curve.apply (x, 0), expected);
    }

    InputScalingCurve<2> limits;
    setBoth (limits, 0, 0.5);
    setBoth (limits, 1, 0.2);
    EXPECT_EQ (limits.getTweak (1).getValue (0), 0.5); // End below Begin becomes Begin
    setBoth (limits, 0, -0.1);
    EXPECT_EQ (limits.getTweak (0).getValue (0), 0.0);
    setBoth (limits, 1, 1.7);
    EXPECT_EQ (limits.getTweak (1).getValue (0), 1.0);
    setBoth (limits, 0, 1.4); // Begin above End becomes End
    EXPECT_EQ (limits.getTweak (0).getValue (1), 1.0);
    EXPECT_EQ (limits.apply (0.25, 0), 0.0);
}

TEST (Curves, ShapesAtTheirEdgeCases)
{
    struct Case
    {
        const char* what;
        double invert, curvature, asymmetry, x, expected, tolerance;
    };
    // Inversion, then the log shape through the asymmetric pivot.
    const Case cases[] = {
        { "invert 0.5", 0.5, 0.0, 0.0, 0.3, 0.7, 1e-12 },
        { "invert 0.49", 0.49, 0.0, 0.0, 0.3, 0.3, 1e-12 },
        { "asymmetry 0, curvature 0.5, 0.25", 0.0, 0.5, 0.0, 0.25, 0.00335, 1e-5 },
        { "asymmetry 0, curvature 0.5, 0.75", 0.0, 0.5, 0.0, 0.75, 0.99665, 1e-5 },
        { "asymmetry -1, curvature 0.5", 0.0, 0.5, -1.0, 0.25, 0.918, 1e-3 },
        { "asymmetry 1, curvature 0.5", 0.0, 0.5, 1.0, 0.25, 0.000508, 1e-6 },
        { "dead zone at every pivot", 0.0, 0.04, 0.6, 0.3, 0.3, 1e-12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        InverseCurve<2> inverse;
        LogCurve<2> log;
        AsymmetricCurve<2> asymmetric (log);
        setBoth (inverse, 0, c.invert);
        setBoth (log, 0, c.curvature);
        setBoth (asymmetric, 0, c.asymmetry);
        EXPECT_NEAR (asymmetric.apply (inverse.apply (c.x, 1), 1), c.expected, c.tolerance);
    }

    LogCurve<2> log;
    for (const auto& [c, x, expected, tolerance] : { std::tuple { 0.04, 0.3, 0.3, 1e-15 },
                                                     { 1.0, 0.5, 4.54e-5, 1e-7 },
                                                     { 1.0, 0.25, 3.04e-7, 1e-9 },
                                                     { -1.0, 0.5, 0.99995, 1e-5 } })
    {
        SCOPED_TRACE (c);
        setBoth (log, 0, c);
        EXPECT_NEAR (log.apply (x, 0), expected, tolerance);
    }
    EXPECT_EQ (LogCurve<2>::shape (-0.5, 1.0), -LogCurve<2>::shape (0.5, 1.0)) << "odd";

    OutputScalingCurve<2> out;
    setBoth (out, 0, 0.6);
    setBoth (out, 1, 0.77);
    EXPECT_DOUBLE_EQ (out.apply (0.0, 0), 0.6);
    EXPECT_DOUBLE_EQ (out.apply (1.0, 1), 0.77);
}

TEST (Curves, DescriptionsIndexesAndBadValues)
{
    ModulatorCurve<2> curve;
    const char* names[] = { "Invert", "Min", "Max", "Begin", "End", "Curvature", "Asymmetry" };
    const int kinds[] = { 0, 1, 1, 1, 1, 2, 2 };
    const double defaults[] = { 0.0, 0.0, 1.0, 0.0, 1.0, 0.5, 0.5 };
    const double initial[] = { 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0 };
    ASSERT_EQ (curve.getNumTweaks(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto& info = curve.getTweakInfo (i);
        EXPECT_EQ (info.name, names[i]);
        EXPECT_EQ (info.kind, kinds[i]);
        EXPECT_EQ (info.defaultValue, defaults[i]);
        EXPECT_EQ (info.channels, 2);
        EXPECT_EQ (info.access, 3);
        EXPECT_EQ (curve.getTweak (i).getValue (1), initial[i]);
    }
    EXPECT_EQ (curve.getTweakInfo (7).kind, -1);
    EXPECT_EQ (curve.getTweakInfo (-1).name, "");
    EXPECT_EQ (&curve.getTweak (7), &InvalidTweak::instance);
    InputScalingCurve<2> alone;
    EXPECT_THROW (alone.getTweakInfo (2), std::out_of_range);

    fxtest::CountingListener heard;
    InverseCurve<2> inverse;
    inverse.addListener (&heard);
    setBoth (inverse, 3, 1.0);
    EXPECT_EQ (heard.calls.load(), 0) << "an unknown index changes nothing";
    MultiTweak<1> one (0.7);
    inverse.setTweak (0, one);
    EXPECT_EQ (inverse.getTweak (0).getValue (0), 0.7);
    EXPECT_EQ (inverse.getTweak (0).getValue (1), 0.7) << "a one-channel source sets both channels";
    inverse.removeListener (&heard);

    // Tweaks of -1, 2 and NaN: limited, or ignored, never out of range.
    for (const double bad : { -1.0, 2.0, notANumber })
    {
        SCOPED_TRACE (bad);
        ModulatorCurve<2> c;
        for (int i = 0; i < 7; ++i)
            setBoth (c, i, bad);
        for (int i = 0; i < 7; ++i)
        {
            const double v = c.getTweak (i).getValue (0);
            EXPECT_TRUE (std::isfinite (v));
            EXPECT_GE (v, -1.0);
            EXPECT_LE (v, 1.0);
        }
        for (const double x : { 0.0, 0.5, 1.0 })
            EXPECT_TRUE (std::isfinite (c.apply (x, 0)));
    }
}

TEST (StaticTweaksList, WalksItsChildren)
{
    // Children of 1, 2, 2, 1 and 1 tweaks.
    InverseCurve<2> a;
    InputScalingCurve<2> b;
    OutputScalingCurve<2> c;
    LogCurve<2> d;
    AsymmetricCurve<2> e (d);
    StaticTweaks<5> list ({ &a, &b, &c, &d, &e });
    EXPECT_EQ (list.getNumTweaks(), 7);
    EXPECT_EQ (&list.getTweak (0), &a.getTweak (0));
    EXPECT_EQ (&list.getTweak (1), &b.getTweak (0));
    EXPECT_EQ (&list.getTweak (6), &e.getTweak (0));
    EXPECT_EQ (list.getTweakInfo (7).name, "");
    EXPECT_EQ (list.getTweakInfo (7).kind, -1);
    EXPECT_EQ (&list.getTweak (7), &InvalidTweak::instance);

    fxtest::CountingListener heard;
    list.addListener (&heard);
    setBoth (list, 7, 0.5);
    EXPECT_EQ (heard.calls.load(), 0);
    setBoth (d, 0, 0.5); // directly on a child
    EXPECT_EQ (heard.calls.load(), 1);
    setBoth (list, 2, 0.25);
    EXPECT_EQ (b.getTweak (1).getValue (0), 0.25);
    EXPECT_EQ (heard.calls.load(), 2) << "the child notifies, the list passes it on once";
    list.removeListener (&heard);

    MultiCombinableTweak<2> positions;
    positions.set (0.3, 0);
    positions.set (0.6, 1);
    positions.clear();
    EXPECT_FALSE (positions.isActive (0));
    EXPECT_FALSE (positions.isActive (1));
    EXPECT_EQ (*positions.valueAt (1), 0.6);
}

TEST (Modulators, CurveModulatorCombinesTheActiveControls)
{
    struct Case
    {
        const char* what;
        Target::Combinator combinator;
        double active0, active1, expected; // expected < 0: the target is not touched
    };
    const Case cases[] = {
        { "no control on", Target::mean, 0.0, 0.0, -1.0 },
        { "0.999 is not on", Target::mean, 0.999, 0.0, -1.0 },
        { "channel 1 only", Target::mean, 0.0, 1.0, 0.8 },
        { "both, mean", Target::mean, 1.0, 1.0, 0.5 },
        { "both, product", Target::product, 1.0, 1.0, 0.16 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        core::Ref<Target> target (new Target (3, c.combinator));
        target->values[2].setValue (0.33);
        // The third parameter, merged by tweak 0's combinator.
        core::Ref<MultiCurveModulator<2>> m (new MultiCurveModulator<2> (*target, 2, new ModulatorCurve<2>()));
        set (*m, 1, c.active0, c.active1);
        set (*m, 0, 0.2, 0.8);
        if (c.expected < 0)
        {
            EXPECT_EQ (target->sets, 0);
            EXPECT_EQ (target->values[2].getValue(), 0.33);
        }
        else
        {
            EXPECT_NEAR (target->values[2].getValue(), c.expected, 1e-12);
        }
    }
}

TEST (Modulators, ACurveChangeReappliesTheStoredPositions)
{
    core::Ref<Target> target (new Target (1));
    core::Ref<MultiCurveModulator<2>> m (new MultiCurveModulator<2> (*target, 0, new ModulatorCurve<2>()));
    EXPECT_EQ (m->getNumTweaks(), 9);
    EXPECT_EQ (m->getTweakInfo (0).name, "Amount");
    EXPECT_EQ (m->getTweakInfo (1).name, "Active");
    EXPECT_EQ (m->getTweakInfo (4).name, "Max");
    set (*m, 1, 1.0, 0.0);
    set (*m, 0, 1.0, 0.0);
    EXPECT_EQ (target->values[0].getValue(), 1.0);
    setBoth (*m, 4, 0.4); // "Max"
    EXPECT_DOUBLE_EQ (target->values[0].getValue(), 0.4);

    // A position that is not finite is left out.
    set (*m, 0, notANumber, 0.0);
    EXPECT_DOUBLE_EQ (target->values[0].getValue(), 0.4);
}

TEST (Modulators, MicroModulatorListsAndFansOut)
{
    core::Ref<Target> target (new Target (5));
    core::Ref<MultiMicroModulator<2>> micro (new MultiMicroModulator<2> (*target));
    ASSERT_EQ (micro->getNumTweaks(), 46);
    EXPECT_EQ (micro->getTweakInfo (0).name, "Amount");
    const char* suffixes[] = { "Amount", "Active", "Invert", "Min", "Max", "Begin", "End", "Curvature", "Asymmetry" };
    for (int p = 0; p < 5; ++p)
        for (int s = 0; s < 9; ++s)
        {
            const auto& info = micro->getTweakInfo (1 + 9 * p + s);
            EXPECT_EQ (info.name, "P" + std::to_string (p) + suffixes[s]);
            EXPECT_EQ (info.channels, 2);
        }

    ASSERT_NE (micro->getCurveModulator (4), nullptr);
    EXPECT_EQ (micro->getCurveModulator (5), nullptr);
    EXPECT_EQ (micro->getCurveModulator (-1), nullptr);

    set (*micro, 1 + 9 * 3 + 1, 1.0, 0.0); // "P3Active" on control 0
    fxtest::CountingListener heard;
    micro->addListener (&heard);
    target->sets = 0;
    set (*micro, 0, 0.25, 0.9);
    EXPECT_EQ (target->sets, 1) << "only the switched-on parameter";
    EXPECT_EQ (target->values[3].getValue(), 0.25);
    EXPECT_GE (heard.calls.load(), 5);
    micro->removeListener (&heard);

    // Writes past the list are ignored.
    setBoth (*micro, 46, 1.0);
    setBoth (*micro, -3, 1.0);
    EXPECT_EQ (&micro->getTweak (46), &InvalidTweak::instance);
}
