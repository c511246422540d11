#include "fx_TestEffects.h"

#include <fx/fx_Tweaks.h>

#include <cmath>
#include <stdexcept>

using namespace fx;

TEST (Tweaks, ValueTweaksStoreWithoutClampingAndReadBoolsOnlyAtOne)
{
    MultiTweak<1> one;
    EXPECT_EQ (one.channelCount(), 1);
    EXPECT_TRUE (one.isSingleValued());
    EXPECT_EQ (one.getValue(), 0.0);

    one.setValue (7.5);
    EXPECT_EQ (one.getValue(), 7.5);
    one.setValue (-3.0, 1); // a single-valued tweak ignores the channel
    EXPECT_EQ (one.getValue (0), -3.0);
    EXPECT_EQ (*one.valueAt (5), -3.0);

    struct Case { double value; bool expected; };
    for (const Case c : { Case { 0.9999, false }, Case { 1.0, true }, Case { 1.0000001, false }, Case { 0.0, false } })
    {
        SCOPED_TRACE (c.value);
        one.setValue (c.value);
        EXPECT_EQ (one.getBool(), c.expected);
    }
    one.setBool (true);
    EXPECT_EQ (one.getValue(), 1.0);
    one.setBool (false);
    EXPECT_EQ (one.getValue(), 0.0);

    MultiTweak<2> two;
    EXPECT_FALSE (two.isSingleValued());
    two.setValue (0.25, 0);
    two.setValue (0.75, 1);
    EXPECT_EQ (two.firstValue(), 0.25);
    EXPECT_EQ (two.values()[1], 0.75);
    two.setValue (9.0, 2); // outside the tweak: ignored
    two.setValue (9.0, -1);
    EXPECT_EQ (two.getValue (0), 0.25);
    EXPECT_EQ (two.getValue (1), 0.75);
    EXPECT_EQ (two.getValue (2), 0.0);

    MultiTweak<1> copy;
    copy.copyFrom (two);
    EXPECT_EQ (copy.getValue(), 0.25);
    MultiTweak<2> both;
    both.copyFrom (two);
    EXPECT_EQ (both.getValue (1), 0.75);
    both.copyFrom (copy); // from one value: every channel takes it
    EXPECT_EQ (both.getValue (1), 0.25);
    both.setAll (0.5);
    EXPECT_EQ (both.getValue (0), 0.5);
    EXPECT_EQ (both.getValue (1), 0.5);
}

TEST (Tweaks, TheInvalidTweakReadsZeroAndIgnoresWrites)
{
    auto& t = InvalidTweak::instance;
    MultiTweak<1> one (1.0);
    t.setValue (5.0);
    t.setBool (true);
    t.setAll (3.0);
    t.copyFrom (one);
    *t.valueAt (0) = 4.0; // a write through the pointer is not seen either
    EXPECT_EQ (t.getValue(), 0.0);
    EXPECT_EQ (t.firstValue(), 0.0);
    EXPECT_EQ (*t.valueAt (0), 0.0);
    EXPECT_EQ (*static_cast<const Tweak&> (t).valueAt (0), 0.0);
    EXPECT_FALSE (t.getBool());
    EXPECT_EQ (t.channelCount(), 1);
    EXPECT_TRUE (t.isSingleValued());
}

TEST (Tweaks, Formatters)
{
    struct Case { std::string got, expected; };
    auto run = [] (auto format, auto value) {
        char text[formatBufferSize];
        format (value, text);
        return std::string (text);
    };
    const Case cases[] = {
        { run (formatBool, 0.5), "true" },
        { run (formatBool, 0.49), "false" },
        { run (formatInt, -12), "-12" },
        { run (formatHz, 2.0), " 2.00Hz" },
        { run (formatHz, 1234.5678), "1234.57Hz" },
        { run (formatMs, 5.0), " 5.00ms" },
        { run (formatPercent, 0.5), "50.00%" },
        { run (formatPercent, 0.0), "0.00%" },
        { run (formatHz, 1e300).size() < formatBufferSize ? "fits" : "overflow", "fits" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (c.got, c.expected);
    }
}

TEST (Tweaks, Combinators)
{
    struct Case
    {
        const char* name;
        core::Ref<CombinableTweak::Combinator> combinator;
        bool active0, active1;
        double v0, v1;
        bool expectedResult;
        double expected;
    };
    const double untouched = -42.0;
    const Case cases[] = {
        { "mean, none", new MeanTweakCombinator(), false, false, 0.2, 0.4, false, 0.0 },
        { "mean, both", new MeanTweakCombinator(), true, true, 0.2, 0.4, true, 0.3 },
        { "mean, second", new MeanTweakCombinator(), false, true, 0.2, 0.4, true, 0.4 },
        { "product, none", new DefaultTweakCombinator(), false, false, 0.2, 0.4, false, 1.0 },
        { "product, both", new DefaultTweakCombinator(), true, true, 0.5, 0.4, true, 0.2 },
        { "rms, none", new RMSTweakCombinator(), false, false, 0.3, 0.4, false, 0.0 },
        { "rms, both", new RMSTweakCombinator(), true, true, 0.3, 0.4, true, std::sqrt ((0.09 + 0.16) / 2) },
        { "bool, none", new BoolTweakCombinator(), false, false, 1.0, 1.0, false, 0.0 },
        { "bool, not one", new BoolTweakCombinator(), true, true, 0.9999, 0.5, true, 0.0 },
        { "bool, second true", new BoolTweakCombinator(), true, true, 0.0, 1.0, true, 1.0 },
        { "fake, first active", new FakeTweakCombinator(), true, true, 0.7, 0.1, true, 0.7 },
        { "fake, first absent", new FakeTweakCombinator(), false, true, 0.7, 0.1, true, untouched },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MultiCombinableTweak<2> sources;
        sources.set (c.v0, 0);
        sources.set (c.v1, 1);
        sources.clear();
        EXPECT_FALSE (sources.isActive (0));
        EXPECT_EQ (*sources.valueAt (0), c.v0); // clearing keeps the values
        if (c.active0)
            sources.set (c.v0, 0);
        if (c.active1)
            sources.set (c.v1, 1);
        double out = untouched;
        EXPECT_EQ (c.combinator->combine (sources, out), c.expectedResult);
        EXPECT_NEAR (out, c.expected, 1e-12);
    }
}

namespace
{
// A tweakable of n plain continuous tweaks named "T0", "T1", ...
class PlainTweakable : public Tweakable
{
public:
    explicit PlainTweakable (int n) : tweaks (static_cast<std::size_t> (n))
    {
        for (int i = 0; i < n; ++i)
            infos.push_back ({ "T" + std::to_string (i), TweakInfo::continuousKind, 0, 3, 0.0, 1, 0 });
    }

    int getNumTweaks() const override { return static_cast<int> (tweaks.size()); }
    const TweakInfo& getTweakInfo (int index) const override { return infos.at (static_cast<std::size_t> (index)); }
    Tweak& getTweak (int index) override
    {
        if (index < 0 || index >= getNumTweaks())
            return InvalidTweak::instance;
        return tweaks[static_cast<std::size_t> (index)];
    }
    void setTweak (int index, const Tweak& t) override
    {
        if (index < 0 || index >= getNumTweaks())
            return;
        tweaks[static_cast<std::size_t> (index)].copyFrom (t);
        notifyChanged();
    }
    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    std::vector<MultiTweak<1>> tweaks;
    std::vector<TweakInfo> infos;
};
}

TEST (Tweaks, TheContainerRepublishesUnderPrefixesAndSubscribesOncePerSource)
{
    PlainTweakable a (2), b (3);
    fxtest::CountingListener listener;
    {
        Tweaks container;
        container.addListener (&listener);
        container.addAllTweaks (a, true, "A ");
        container.addAllTweaks (a, true, "Again ");
        container.addTweaks (b, 1, -1, false, "B");

        ASSERT_EQ (container.getNumTweaks(), 2 + 2 + 2);
        EXPECT_EQ (container.getTweakInfo (0).name, "A T0");
        EXPECT_EQ (container.getTweakInfo (3).name, "Again T1");
        EXPECT_EQ (container.getTweakInfo (4).name, "BT1");
        EXPECT_EQ (a.getNumListeners(), 1); // listed twice, subscribed once
        EXPECT_EQ (b.getNumListeners(), 0); // not listened to
        EXPECT_TRUE (container.isSubscribedTo (b));
        EXPECT_THROW (container.getTweakInfo (6), std::out_of_range);
        EXPECT_EQ (&container.getTweak (6), &InvalidTweak::instance);

        MultiTweak<1> t (0.25);
        container.setTweak (5, t); // b's T2, through the source
        EXPECT_EQ (b.tweaks[2].getValue(), 0.25);
        EXPECT_EQ (&container.getTweak (5), &b.tweaks[2]);
        EXPECT_EQ (container.getTweakText (5, 0), "0.250");
        EXPECT_EQ (listener.calls.load(), 1);

        a.setTweak (0, t); // a change made on a listened source
        EXPECT_EQ (listener.calls.load(), 2);
        b.setTweak (0, t); // not listened: unheard
        EXPECT_EQ (listener.calls.load(), 2);
        container.removeListener (&listener);
    }
    EXPECT_EQ (a.getNumListeners(), 0);
}
