#include "fx_TestEffects.h"

#include <fx/fx_ChannelFilter.h>

#include <GoldenBuffer.h>
#include <TestSupport.h>

#include <lunet/lunet_Library.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace fx;

namespace
{
using fxtest::notANumber;
using fxtest::rate;
using fxtest::set;

constexpr int filterBlockSize = 512;
struct ChannelFilter : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

/** Deterministic white noise in -0.5..0.5. */
juce::AudioSampleBuffer noise (int channels, int frames, juce::Random& random)
{
    juce::AudioSampleBuffer b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, random.nextFloat() - 0.5f);
    return b;
}

void render (Fx& fx, juce::AudioSampleBuffer& block)
{
    audio::ProcessContext context { &block };
    fx.process (context);
}

bool finite (const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

bool identical (const juce::AudioSampleBuffer& a, const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<std::size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

core::Ref<BiFilterFx> makeFilter()
{
    core::Ref<BiFilterFx> f (new BiFilterFx (std::make_unique<audio::BiFilterUnit> (2)));
    f->prepare ({ rate, filterBlockSize });
    return f;
}

BiFilterFx& innerFilter (MultiMicroFx<2>& holder)
{
    return static_cast<BiFilterFx&> (holder.getMultiMacroFx().getInnerFx());
}
}

TEST_F (ChannelFilter, ParametersAndTexts)
{
    auto f = makeFilter();
    ASSERT_EQ (f->getNumParameters(), 8);
    EXPECT_EQ (f->getName(), "BiFilter");
    EXPECT_EQ (f->getNumTweaks(), 8) << "time options without entries";
    const char* names[] = { "Wet/Dry", "Active filter", "Low filter cutoff", "Low filter q",
                            "Low filter gain", "High filter cutoff", "High filter q", "High filter gain" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (f->getTweakInfo (i).name, names[i]);
        EXPECT_EQ (f->getTweakInfo (i).defaultValue, 0.5);
    }
    EXPECT_THROW (f->getParameterInfo (8), std::out_of_range);

    struct Case
    {
        double x;
        int section;
        const char* text;
        double readBack;
    };
    for (const auto& c : { Case { 0.449, 1, "LPF", 0.0 }, Case { 0.45, 0, "None", 0.5 }, Case { 0.55, 0, "None", 0.5 },
                           Case { 0.551, 2, "HPF", 1.0 }, Case { 0.0, 1, "LPF", 0.0 }, Case { 1.0, 2, "HPF", 1.0 } })
    {
        SCOPED_TRACE (c.x);
        set (*f, BiFilterFx::activeFilter, c.x);
        EXPECT_EQ (f->getFilterUnit().getActiveSection(), c.section);
        EXPECT_EQ (f->getTweakText (BiFilterFx::activeFilter, 0), c.text);
        EXPECT_EQ (f->getTweak (BiFilterFx::activeFilter).getValue(), c.readBack);
    }

    set (*f, BiFilterFx::lowCutoff, 0.0);
    EXPECT_NEAR (f->getFilterUnit().getLowPassFrequency(), 80.0, 1e-9);
    EXPECT_EQ (f->getTweakText (BiFilterFx::lowCutoff, 0), "80.00Hz");
    set (*f, BiFilterFx::highCutoff, 1.0);
    EXPECT_NEAR (f->getFilterUnit().getHighPassFrequency(), 8000.0, 1e-6);
    set (*f, BiFilterFx::lowGain, 0.5);
    EXPECT_NEAR (f->getFilterUnit().getLowPassGain(), 1.0, 1e-12);
    EXPECT_EQ (f->getTweakText (BiFilterFx::lowGain, 0), "0.0dBFS");
    set (*f, BiFilterFx::highGain, 0.0);
    EXPECT_EQ (f->getTweakText (BiFilterFx::highGain, 0), "-24.0dBFS");
    set (*f, BiFilterFx::lowQ, 0.5);
    EXPECT_NEAR (f->getFilterUnit().getLowPassQ(), 12.55, 1e-12);
    EXPECT_EQ (f->getTweakText (BiFilterFx::lowQ, 0), "50%");
    set (*f, BiFilterFx::wetDry, 0.25);
    EXPECT_EQ (f->getTweakText (BiFilterFx::wetDry, 0), "25.00%");
    for (const auto& [index, expected] : { std::pair { 0, 0.25 }, { 2, 0.0 }, { 3, 0.5 }, { 4, 0.5 }, { 5, 1.0 }, { 7, 0.0 } })
        EXPECT_NEAR (f->getTweak (index).getValue(), expected, 1e-9) << index;
}

TEST_F (ChannelFilter, SwitchingOnFadesFromDryToFilteredInOneBlock)
{
    // Two filters on the same input: one never switched (its unit filters
    // every block), one switched on at block 4.
    auto plain = makeFilter();
    auto switched = makeFilter();
    for (auto* f : { plain.get(), switched.get() })
    {
        set (*f, BiFilterFx::wetDry, 1.0);
        set (*f, BiFilterFx::activeFilter, 0.2);
        set (*f, BiFilterFx::lowCutoff, 0.2);
        set (*f, BiFilterFx::lowGain, 0.1);
    }
    juce::Random random (7);
    for (int block = 0; block < 6; ++block)
    {
        SCOPED_TRACE (block);
        auto dry = noise (2, filterBlockSize, random);
        auto a = dry, b = dry;
        render (*plain, a);
        if (block == 4)
        {
            switched->setState (Fx::on);
            tandro::test::ScopedRealtimeCheck check;
            render (*switched, b);
            EXPECT_TRUE (check.realtimeSafe()) << check.summary();
            EXPECT_EQ (switched->getState(), Fx::on);
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_EQ (b.getSample (c, 0), dry.getSample (c, 0)) << "starts dry";
                for (int i = 0; i < filterBlockSize; ++i)
                {
                    const float g = static_cast<float> (i) / filterBlockSize;
                    ASSERT_NEAR (b.getSample (c, i), dry.getSample (c, i) * (1.0f - g) + a.getSample (c, i) * g, 1e-6f) << i;
                }
                EXPECT_NEAR (b.getSample (c, filterBlockSize - 1), a.getSample (c, filterBlockSize - 1),
                             std::abs (a.getSample (c, filterBlockSize - 1) - dry.getSample (c, filterBlockSize - 1)) / filterBlockSize + 1e-6f)
                    << "ends filtered";
            }
        }
        else
        {
            render (*switched, b);
            EXPECT_TRUE (identical (a, b)) << "the unit filters in every state";
        }
    }

    // Switching off fades the other way.
    auto dry = noise (2, filterBlockSize, random);
    auto a = dry, b = dry;
    render (*plain, a);
    switched->setState (Fx::off);
    render (*switched, b);
    EXPECT_EQ (switched->getState(), Fx::off);
    EXPECT_NEAR (b.getSample (0, 0), a.getSample (0, 0), 1e-6f) << "starts filtered";
    EXPECT_NEAR (b.getSample (0, filterBlockSize - 1), dry.getSample (0, filterBlockSize - 1),
                 std::abs (a.getSample (0, filterBlockSize - 1) - dry.getSample (0, filterBlockSize - 1)) / filterBlockSize + 1e-6f);
}

TEST_F (ChannelFilter, ABlockLargerThanPreparedSwitchesWithoutTheFade)
{
    struct Case
    {
        const char* what;
        int channels, frames;
    };
    for (const auto& c : { Case { "longer than prepared", 2, 2 * filterBlockSize }, Case { "four channels", 4, filterBlockSize } })
    {
        SCOPED_TRACE (c.what);
        auto plain = makeFilter();
        auto switched = makeFilter();
        for (auto* f : { plain.get(), switched.get() })
            set (*f, BiFilterFx::activeFilter, 0.9), set (*f, BiFilterFx::wetDry, 1.0);
        juce::Random random (3);
        auto dry = noise (c.channels, c.frames, random);
        auto a = dry, b = dry;
        render (*plain, a);
        switched->setState (Fx::on);
        {
            tandro::test::ScopedRealtimeCheck check;
            render (*switched, b);
            EXPECT_TRUE (check.realtimeSafe()) << check.summary();
        }
        EXPECT_EQ (switched->getState(), Fx::on);
        EXPECT_EQ (switched->getFadeCapacity(), filterBlockSize);
        EXPECT_TRUE (identical (a, b));
    }
}

TEST_F (ChannelFilter, BadValuesNeverGiveNaN)
{
    for (const double bad : { -1.0, 2.0, notANumber, std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto f = makeFilter();
        for (const double active : { 0.2, 0.8 })
        {
            set (*f, BiFilterFx::activeFilter, active);
            for (int i = 0; i < 8; ++i)
                if (i != BiFilterFx::activeFilter)
                    set (*f, i, bad);
            f->setState (Fx::on);
            juce::Random random (1);
            for (int block = 0; block < 30; ++block)
            {
                auto b = noise (2, filterBlockSize, random);
                render (*f, b);
                ASSERT_TRUE (finite (b)) << block;
            }
            for (int i = 0; i < 8; ++i)
                EXPECT_FALSE (f->getTweakText (i, 0).empty());
        }
    }
}

TEST_F (ChannelFilter, Leveller)
{
    auto f = makeFilter();
    core::Ref<LevellerFx> leveller (new LevellerFx (*f));
    EXPECT_EQ (leveller->getName(), "BiFilterModulator");
    ASSERT_EQ (leveller->getNumTweaks(), 2);
    EXPECT_EQ (leveller->getTweakInfo (0).name, "Input gain");
    EXPECT_EQ (leveller->getTweakInfo (1).name, "Output gain");
    EXPECT_EQ (leveller->getTweakInfo (1).defaultValue, 1.0);
    EXPECT_EQ (leveller->getStage (0).getChannelCount(), 2);
    EXPECT_EQ (leveller->getStage (1).getChannelCount(), 2);

    set (*leveller, 0, 0.6);
    EXPECT_NEAR (leveller->getStage (0).getTargetGain(), 1.0, 1e-12);
    EXPECT_EQ (leveller->getTweakText (0, 0), "0.0dB");
    set (*leveller, 1, 0.0);
    EXPECT_EQ (leveller->getTweakText (1, 0), "-9.0dB");
    EXPECT_NEAR (leveller->getTweak (1).getValue(), 0.0, 1e-12);
    set (*leveller, 1, notANumber);
    EXPECT_EQ (leveller->getTweakText (1, 0), "-9.0dB") << "NaN is ignored";

    // The RMS of 0.2 and 0.8 for every parameter.
    MultiCombinableTweak<2> positions;
    positions.set (0.2, 0);
    positions.set (0.8, 1);
    for (int i = 0; i < 2; ++i)
    {
        double out = 0.0;
        ASSERT_TRUE (leveller->createCombinator (i)->combine (positions, out));
        EXPECT_NEAR (out, std::sqrt ((0.04 + 0.64) / 2.0), 1e-12);
    }

    leveller->prepare ({ rate, filterBlockSize });
    leveller->setState (Fx::on);
    EXPECT_EQ (f->getPendingRequest(), Fx::requestOn);
    juce::AudioSampleBuffer b (2, filterBlockSize);
    b.clear();
    audio::ProcessContext context { &b };
    leveller->process (context);
    EXPECT_EQ (leveller->getState(), Fx::on);
    EXPECT_EQ (f->getState(), Fx::on) << "switched in the same block";
}

TEST_F (ChannelFilter, HoldersListTheWholeChain)
{
    core::Ref<Fx> f (makeFilter().get());
    core::Ref<MultiMicroFx<2>> micro (new MultiMicroFx<2> (*f));
    auto& macro = micro->getMultiMacroFx();
    EXPECT_EQ (micro->getName(), "MicroBiFilter");
    EXPECT_EQ (macro.getName(), "MacroBiFilter");
    ASSERT_EQ (micro->getNumTweaks(), 2);
    EXPECT_EQ (micro->getTweakInfo (0).name, "Power");
    EXPECT_EQ (micro->getTweakInfo (1).name, "Amount");
    EXPECT_EQ (micro->getTweakInfo (1).channels, 2);

    // 2 + 9 x 8 + 8 + 18.
    ASSERT_EQ (macro.getNumTweaks(), 100);
    for (const auto& [index, name] : { std::pair { 0, "Power" }, { 1, "Amount" }, { 2, "Wet/DryAmount" },
                                       { 3, "Wet/DryActive" }, { 10, "Wet/DryAsymmetry" }, { 11, "Active filterAmount" },
                                       { 73, "High filter gainAsymmetry" }, { 74, "Wet/Dry" }, { 81, "High filter gain" },
                                       { 82, "Input gainAmount" }, { 91, "Output gainAmount" }, { 99, "Output gainAsymmetry" } })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (macro.getTweakInfo (index).name, name);
    }
    EXPECT_EQ (macro.getInnerModulator().getNumTweaks(), 73);
    EXPECT_EQ (macro.getLevellerModulator().getNumTweaks(), 19);
}

TEST_F (ChannelFilter, AFreshHolderPassesTheBlockUntilPowerIsSet)
{
    core::Ref<Fx> f (makeFilter().get());
    core::Ref<MultiMicroFx<2>> micro (new MultiMicroFx<2> (*f));
    auto& macro = micro->getMultiMacroFx();
    EXPECT_TRUE (micro->getTweak (0).getBool());
    EXPECT_EQ (micro->getTweak (1).getValue (0), 0.5);
    EXPECT_EQ (micro->getTweak (1).getValue (1), 0.5);
    micro->prepare ({ rate, filterBlockSize });

    // "Wet/Dry" and "Active filter" on control 0, identity curves.
    set (macro, 3, 1.0, 0.0);
    set (macro, 12, 1.0, 0.0);
    set (macro, 74, 1.0);
    juce::Random random (5);
    for (int block = 0; block < 4; ++block)
    {
        auto dry = noise (2, filterBlockSize, random);
        auto b = dry;
        render (*micro, b);
        EXPECT_TRUE (identical (dry, b)) << "state 0 passes the block";
    }
    EXPECT_EQ (macro.getState(), Fx::off);

    // While Power is off, positions are stored, not applied.
    set (*micro, 0, 0.0);
    set (*micro, 1, 0.5, 0.0);
    EXPECT_EQ (innerFilter (*micro).getFilterUnit().getActiveSection(), 0);
    set (*micro, 1, 0.1, 0.0);
    EXPECT_EQ (innerFilter (*micro).getFilterUnit().getActiveSection(), 0);
    set (*micro, 0, 1.0);
    EXPECT_EQ (innerFilter (*micro).getFilterUnit().getActiveSection(), 1) << "Power applies the stored positions";

    bool changed = false;
    for (int block = 0; block < 4; ++block)
    {
        auto dry = noise (2, filterBlockSize, random);
        auto b = dry;
        render (*micro, b);
        changed = changed || ! identical (dry, b);
    }
    EXPECT_TRUE (changed);
    EXPECT_EQ (macro.getState(), Fx::on);
    EXPECT_EQ (macro.getLeveller().getState(), Fx::on);
    EXPECT_EQ (f->getState(), Fx::on);

    // Power off: one switching-off block, then the block passes.
    set (*micro, 0, 0.0);
    auto dry = noise (2, filterBlockSize, random);
    auto b = dry;
    render (*micro, b);
    EXPECT_FALSE (identical (dry, b));
    EXPECT_EQ (macro.getState(), Fx::off);
    EXPECT_EQ (macro.getLeveller().getState(), Fx::off);
    dry = noise (2, filterBlockSize, random);
    b = dry;
    render (*micro, b);
    EXPECT_TRUE (identical (dry, b));
}

TEST_F (ChannelFilter, TheSheetBytes)
{
    const auto& sheet = channelFilterSheet();
    ASSERT_EQ (sheet.size(), 15312u);
    auto word = [&sheet] (std::size_t at) {
        auto byte = [&sheet] (std::size_t i) { return static_cast<std::uint32_t> (sheet[i]); };
        return byte (at) | byte (at + 1) << 8 | byte (at + 2) << 16 | byte (at + 3) << 24;
    };
    EXPECT_EQ (word (0), 15312u);
    EXPECT_EQ (word (4), 24u);
    EXPECT_EQ (word (8), 256u);
    EXPECT_EQ (word (12), 2u);
    EXPECT_EQ (word (16), 191u);
    EXPECT_EQ (word (20), 15280u);
    EXPECT_EQ (word (15304), 8u);
    EXPECT_EQ (word (15308), tweakSheetChecksum (sheet.data() + 24, 15280));
    EXPECT_EQ (word (15308), 0x6AFBu) << "the checksum of these exact records";

    // The order: Power, Amount twice, 8 x 9 x 2 modulator settings, 8 plain
    // values, then 2 x 9 x 2 for the leveller.
    std::vector<std::pair<std::string, int>> order { { "Power", 0 }, { "Amount", 0 }, { "Amount", 1 } };
    const char* parameters[] = { "Wet/Dry", "Active filter", "Low filter cutoff", "Low filter q",
                                 "Low filter gain", "High filter cutoff", "High filter q", "High filter gain" };
    const char* suffixes[] = { "Amount", "Active", "Invert", "Min", "Max", "Begin", "End", "Curvature", "Asymmetry" };
    for (const char* p : parameters)
        for (const char* s : suffixes)
            for (int c = 0; c < 2; ++c)
                order.push_back ({ std::string (p) + s, c });
    for (const char* p : parameters)
        order.push_back ({ p, 0 });
    for (const char* p : { "Input gain", "Output gain" })
        for (const char* s : suffixes)
            for (int c = 0; c < 2; ++c)
                order.push_back ({ std::string (p) + s, c });
    ASSERT_EQ (order.size(), 191u);

    juce::MemoryInputStream stream (sheet.data(), sheet.size(), false);
    core::Ref<TweakSheetModel> model (new TweakSheetModel());
    ASSERT_TRUE (model->read (stream));
    const auto& records = model->getRecords();
    ASSERT_EQ (records.size(), 191u);
    const std::map<std::string, double> preset = {
        { "Active filterActive", 1.0 }, { "Low filter cutoffActive", 1.0 }, { "Low filter cutoffEnd", 0.71641791 },
        { "Low filter cutoffCurvature", -0.0597014925 }, { "Low filter cutoffAsymmetry", 1.0 },
        { "Low filter qActive", 1.0 }, { "Low filter qMin", 0.0373134328 }, { "Low filter qMax", 0.0671641791 },
        { "Low filter qCurvature", 0.47761194 }, { "Low filter qAsymmetry", -1.0 }, { "Low filter gainActive", 1.0 },
        { "Low filter gainInvert", 1.0 }, { "Low filter gainMin", 0.268656716 }, { "Low filter gainMax", 0.358208955 },
        { "Low filter gainCurvature", -0.179104478 }, { "Low filter gainAsymmetry", -1.0 },
        { "High filter cutoffActive", 1.0 }, { "High filter cutoffMin", 0.00746268657 },
        { "High filter cutoffMax", 0.888059701 }, { "High filter cutoffBegin", 0.470149254 },
        { "High filter cutoffCurvature", 0.10769230769230775 }, { "High filter cutoffAsymmetry", 1.0 },
        { "High filter qActive", 1.0 }, { "High filter qInvert", 1.0 }, { "High filter qMin", 0.0373134328 },
        { "High filter qMax", 0.0671641791 }, { "High filter qCurvature", -0.447761194 },
        { "High filter qAsymmetry", 1.0 }, { "High filter gainActive", 1.0 }, { "High filter gainMin", 0.268656716 },
        { "High filter gainMax", 0.268656716 }, { "Output gainActive", 1.0 }, { "Output gainMin", 0.5230769230769231 },
        { "Output gainMax", 0.9384615384615385 }, { "Output gainBegin", 0.5 },
        { "Output gainCurvature", 0.1384615384615384 }, { "Output gainAsymmetry", 0.2923076923076924 },
        { "Power", 1.0 }, { "Wet/Dry", 1.0 }, { "Active filter", 0.5 }, { "Low filter cutoff", 0.8111907868249888 },
        { "Low filter q", 0.06691468072576512 }, { "Low filter gain", 0.28145773198264606 },
        { "High filter cutoff", 0.02237591762016796 }, { "High filter q", 0.06682886868463742 },
        { "High filter gain", 0.268656716 },
    };
    auto neutral = [] (const std::string& name) {
        for (const auto& [suffix, value] : { std::pair { "Amount", 0.5 }, { "Max", 1.0 }, { "End", 1.0 } })
            if (name.size() >= std::strlen (suffix) && name.compare (name.size() - std::strlen (suffix), std::string::npos, suffix) == 0)
                return value;
        return 0.0;
    };
    for (std::size_t i = 0; i < 191; ++i)
    {
        SCOPED_TRACE (order[i].first);
        EXPECT_EQ (records[i].name, order[i].first);
        EXPECT_EQ (records[i].channel, order[i].second);
        EXPECT_EQ (records[i].marker, 0xDEADBEEFu);
        const auto it = preset.find (records[i].name);
        EXPECT_EQ (records[i].value, it != preset.end() && records[i].channel == 0 ? it->second : neutral (records[i].name));
    }
}

TEST_F (ChannelFilter, TheKnobLowPassesBelowTheMiddleAndHighPassesAbove)
{
    auto holder = createChannelFilter();
    auto& filter = innerFilter (*holder);
    EXPECT_EQ (holder->getMultiMacroFx().getTweak (findTweakByName (holder->getMultiMacroFx(), "Low filter qMin")).getValue (0), 0.0373134328);
    holder->prepare ({ rate, filterBlockSize });

    // The gain of a 10 kHz tone over that of a 50 Hz tone.
    auto measure = [&] (double knob) {
        set (*holder, 1, knob, 0.0);
        double gains[2] {};
        for (int tone = 0; tone < 2; ++tone)
        {
            const double hz = tone == 0 ? 50.0 : 10000.0;
            double in = 0.0, out = 0.0;
            for (int block = 0; block < 40; ++block) // the 250 ms fades end after 22 blocks
            {
                juce::AudioSampleBuffer b (2, filterBlockSize);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < filterBlockSize; ++i)
                        b.setSample (c, i, static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (block * filterBlockSize + i) / rate)));
                const double before = b.getRMSLevel (0, 0, filterBlockSize);
                render (*holder, b);
                EXPECT_TRUE (finite (b));
                if (block >= 30)
                    in += before, out += b.getRMSLevel (0, 0, filterBlockSize);
            }
            gains[tone] = out / in;
        }
        return gains[1] / gains[0];
    };
    for (const double knob : { 0.0, 0.2, 0.4 })
    {
        SCOPED_TRACE (knob);
        EXPECT_LT (measure (knob), 0.5) << "low-passed";
        EXPECT_EQ (filter.getFilterUnit().getActiveSection(), 1);
    }
    EXPECT_NEAR (measure (0.5), 1.0, 0.02) << "no filter in the middle";
    for (const double knob : { 0.6, 0.8, 1.0 })
    {
        SCOPED_TRACE (knob);
        EXPECT_GT (measure (knob), 2.0) << "high-passed";
        EXPECT_EQ (filter.getFilterUnit().getActiveSection(), 2);
    }

    // The cut-offs follow the knob steadily.
    double last = 0.0;
    for (double knob = 0.0; knob < 0.45; knob += 0.01)
    {
        set (*holder, 1, knob, 0.0);
        const double hz = filter.getFilterUnit().getLowPassFrequency();
        EXPECT_GE (hz, last) << knob;
        last = hz;
    }
    last = 0.0;
    for (double knob = 0.56; knob <= 1.0; knob += 0.01)
    {
        set (*holder, 1, knob, 0.0);
        const double hz = filter.getFilterUnit().getHighPassFrequency();
        EXPECT_GE (hz, last) << knob;
        last = hz;
    }
}

TEST_F (ChannelFilter, KnobMovesAllocateNothingAndBadKnobsStayFinite)
{
    auto holder = createChannelFilter();
    holder->prepare ({ rate, filterBlockSize });
    MultiTweak<2> knob;
    {
        tandro::test::ScopedRealtimeCheck check;
        for (int i = 0; i <= 100; ++i)
        {
            knob.setValue (i / 100.0, 0);
            holder->setTweak (1, knob);
        }
        EXPECT_EQ (check.allocations(), 0) << check.summary();
    }

    juce::Random random (2);
    for (const double bad : { -1.0, 2.0, notANumber })
    {
        SCOPED_TRACE (bad);
        set (*holder, 1, bad, bad);
        for (int block = 0; block < 30; ++block)
        {
            auto b = noise (2, filterBlockSize, random);
            render (*holder, b);
            ASSERT_TRUE (finite (b)) << block;
        }
    }

    // A damaged sheet changes nothing.
    auto sheet = channelFilterSheet();
    sheet[500] ^= 0x40;
    set (holder->getMacroFx(), findTweakByName (holder->getMacroFx(), "Wet/Dry"), 0.25);
    EXPECT_FALSE (loadTweakSheet (sheet.data(), sheet.size(), holder->getMacroFx()));
    EXPECT_EQ (innerFilter (*holder).getFilterUnit().getMix(), 0.25);
}

TEST_F (ChannelFilter, AKnobSweepMatchesItsGoldenRender)
{
    // Noise through the filter while the knob moves from 0 to 1 in 48
    // blocks: low-pass closing open, the dead middle, then high-pass closing.
    auto holder = createChannelFilter();
    holder->prepare ({ rate, filterBlockSize });
    juce::Random random (2024);
    constexpr int blocks = 48;
    juce::AudioSampleBuffer rendered (2, blocks * filterBlockSize);
    bool realtime = true;
    for (int block = 0; block < blocks; ++block)
    {
        set (*holder, 1, block / static_cast<double> (blocks - 1), 0.0);
        auto b = noise (2, filterBlockSize, random);
        {
            tandro::test::ScopedRealtimeCheck check;
            render (*holder, b);
            realtime = realtime && check.realtimeSafe();
        }
        for (int c = 0; c < 2; ++c)
            rendered.copyFrom (c, block * filterBlockSize, b, c, 0, filterBlockSize);
    }
    EXPECT_TRUE (realtime);
    EXPECT_TRUE (finite (rendered));
    EXPECT_TRUE (tandro::test::matchesGolden (rendered, rate, tandro::test::testDataFolder().getChildFile ("golden/channel-filter-sweep.wav")));
}
