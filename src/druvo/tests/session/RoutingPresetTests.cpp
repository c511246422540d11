#include "EngineTestSupport.h"

#include <druvo/session/druvo_SessionRoutingAudioProcessor.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/device/druvo_VirtualAudioIO.h>

#include <GoldenBuffer.h>

using namespace druvo;
using druvo::test::EngineSettings;

namespace
{
/** Twelve constant channels: channel c holds values[c]. */
juce::AudioBuffer<float> graphOutputs (std::array<float, 12> values, int frames = 256)
{
    juce::AudioBuffer<float> b (12, frames);
    for (int c = 0; c < 12; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), values[(std::size_t) c], frames);
    return b;
}

void setPreset (SessionRoutingAudioProcessor& p, int number)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p.setParameter (p.getRoutingPresetIndex(), (float) number / 7.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
} // namespace

TEST (RoutingPresets, NamesMappingsAndMixingModes)
{
    const char* names[] = { "Simple Stereo", "Dual Stereo", "Split Mono", "External Mixer Cue", "External Mixer Sampler" };
    const int modes[] = { 2, 0, 0, 1, 1 };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (RoutingPresets::name (i), names[i]);
        EXPECT_EQ (AudioIO::outputConfigurationName (i), names[i]);
        EXPECT_TRUE (AudioIO::isOutputConfigurationAvailable (i));
        EXPECT_EQ (RoutingPresets::mixingMode (i), modes[i]);
    }
    EXPECT_EQ (RoutingPresets::name (5), "");
    EXPECT_EQ (RoutingPresets::mixingMode (6), 0);
    EXPECT_EQ (AudioIO::outputConfigurationCount(), 5);
    EXPECT_EQ (SessionRoutingAudioProcessor::presetMapping (3).getDestination (9), 1);
    EXPECT_EQ (SessionRoutingAudioProcessor::presetMapping (9), core::IndexMapping (12, 6, true));
}

TEST (RoutingPresets, FirstAvailableSkipsUnavailablePresetsCyclically)
{
    RoutingPresets::Profile profile;
    profile.available = { true, false, false, true, false };
    profile.displayName[3] = "Booth";
    RoutingPresets::setProfile (profile);
    EXPECT_EQ (AudioIO::firstAvailableOutputConfiguration (1), 3);
    EXPECT_EQ (AudioIO::firstAvailableOutputConfiguration (4), 0);
    EXPECT_EQ (AudioIO::firstAvailableOutputConfiguration (3), 3);
    EXPECT_EQ (AudioIO::outputConfigurationName (3), "Booth");
    EXPECT_EQ (AudioIO::outputConfigurationCount(), 2);
    RoutingPresets::setProfile ({});
}

TEST (RoutingPresets, SlotLabels)
{
    const char* labels[] = { "MASTER", "CUE", "A", "B", "C", "D" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (routingSlotName (i), labels[i]);
    EXPECT_EQ (routingSlotName (6), "??");
    EXPECT_EQ (routingSlotName (-1), "??");
}

TEST (SessionRouting, PresetNumbersRoundTripThroughSevenths)
{
    SessionRoutingAudioProcessor p (nullptr);
    for (int n = 0; n <= 7; ++n)
    {
        setPreset (p, n);
        EXPECT_EQ (p.getPreset(), n);
    }
}

TEST (SessionRouting, PresetsRouteTheMixerOutputs)
{
    // monitor L/R, master L/R, A L/R ... D L/R
    const std::array<float, 12> in { 0.01f, 0.02f, 0.1f, 0.2f, 1, 2, 3, 4, 5, 6, 7, 8 };
    const struct
    {
        int preset;
        std::array<float, 6> out;
    } cases[] = {
        { 0, { 0.11f, 0.22f, 0, 0, 0, 0 } },
        { 1, { 0.1f, 0.2f, 0.01f, 0.02f, 0, 0 } },
        { 2, { 0.15f, 0.015f, 0, 0, 0, 0 } },
        { 3, { 1 + 5, 2 + 6, 3 + 7, 4 + 8, 0.01f, 0.02f } },
        { 4, { 1, 2, 3, 4, 5 + 7, 6 + 8 } },
        { 6, { 0, 0, 0, 0, 0, 0 } },
        { 7, { 0.01f, 0.02f, 0.1f, 0.2f, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        SessionRoutingAudioProcessor p (nullptr);
        p.prepareToPlay (44100.0, 256);
        juce::MidiBuffer midi;
        setPreset (p, c.preset);
        auto block = graphOutputs (in);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_NEAR (block.getSample (ch, 200), c.out[(std::size_t) ch], 1e-6f) << "channel " << ch;
        for (int ch = 6; ch < 12; ++ch)
            EXPECT_EQ (block.getMagnitude (ch, 0, 256), 0.0f);
    }
}

TEST (SessionRouting, SplitMonoOfAFullScaleMasterIsOne)
{
    SessionRoutingAudioProcessor p (nullptr);
    p.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;
    setPreset (p, RoutingPresets::splitMono);
    auto block = graphOutputs ({ 0, 0, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0 });
    p.processBlock (block, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), 1.0f) << i;
    for (int ch = 1; ch < 6; ++ch)
        EXPECT_EQ (block.getMagnitude (ch, 0, 256), 0.0f);
}

TEST (SessionRouting, APresetTakesEffectAtTheNextBlock)
{
    SessionRoutingAudioProcessor p (nullptr);
    p.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;
    const std::array<float, 12> in { 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0 };

    setPreset (p, 6);
    setPreset (p, 6);
    auto silent = graphOutputs (in);
    p.processBlock (silent, midi);
    EXPECT_EQ (silent.getMagnitude (0, 256), 0.0f);

    setPreset (p, 1);
    auto dual = graphOutputs (in);
    tandro::test::ScopedRealtimeCheck check;
    p.processBlock (dual, midi);
    EXPECT_TRUE (check.realtimeSafe());
    EXPECT_EQ (dual.getSample (0, 0), 0.5f);
}

TEST (SessionRouting, RoutingModeIsClampedAndWrittenBack)
{
    EngineSettings settings;
    SessionRoutingAudioProcessor p (&settings.manager);
    const struct { int written, preset; } cases[] = { { 9, 4 }, { -2, 0 }, { 2, 2 }, { 3, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written);
        settings.setInt (SettingIds::routingMode, c.written);
        EXPECT_EQ (settings.getInt (SettingIds::routingMode), c.preset);
        EXPECT_EQ (p.getPreset(), c.preset);
    }
}

//==============================================================================
// Golden renders: a twelve-channel test signal through each preset, the
// limiters and the output order, on an offline device at 44100 Hz.
namespace
{
struct SignalGraph : DruvoAudioProcessor
{
    explicit SignalGraph (SessionRoutingAudioProcessor& r) : DruvoAudioProcessor ("Session", 12, 12), routing (r) {}
    void prepareToPlay (double rate, int block) override { routing.prepareToPlay (rate, block); }
    void releaseResources() override { routing.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (int c = 0; c < 12; ++c)
        {
            // Different tones per channel; the master pair goes up to 1.6 so
            // that the limiter works.
            const double amplitude = (c == 2 || c == 3) ? 1.6 : 0.3 + 0.05 * c;
            const double step = juce::MathConstants<double>::twoPi * (110.0 * (c + 1)) / 44100.0;
            float* out = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                out[i] = (float) (amplitude * std::sin (step * (double) (position + i)));
        }
        position += buffer.getNumSamples();
        routing.processBlock (buffer, midi);
    }
    SessionRoutingAudioProcessor& routing;
    juce::int64 position = 0;
};
} // namespace

TEST (OutputStage, GoldenRendersOfEveryPresetWithAndWithoutLimiters)
{
    for (int preset = 0; preset < RoutingPresets::numPresets; ++preset)
        for (bool limited : { true, false })
        {
            const auto name = "preset" + juce::String (preset) + (limited ? "-limited" : "-unlimited") + ".wav";
            SCOPED_TRACE (name);
            EngineSettings settings;
            settings.setInt (SettingIds::routingMode, preset);
            settings.setBool (SettingIds::limiterEnabled, limited);
            settings.setInt (SettingIds::outputChannelOrder, 2);
            SessionRoutingAudioProcessor routing (&settings.manager);
            SignalGraph graph (routing);
            VirtualAudioIO vio (&settings.manager);
            vio.setProcessor (&graph);

            tandro::test::OfflineDeviceSpec spec;
            spec.blockSizes = { 1000 };
            tandro::test::OfflineAudioIODeviceType type ("Offline", { spec });
            std::unique_ptr<tandro::test::OfflineAudioIODevice> device (
                static_cast<tandro::test::OfflineAudioIODevice*> (type.createDevice (spec.name, spec.name)));
            ASSERT_EQ (device->open (63, 63, 44100.0, 1000), "");
            tandro::test::RealtimeCallbackCheck guard (vio);
            device->start (&guard);
            ASSERT_TRUE (device->renderBlocks (3));
            device->stop();
            EXPECT_TRUE (guard.allBlocksRealtimeSafe());
            EXPECT_TRUE (tandro::test::matchesGolden (device->getRecording(), 44100.0,
                                                      tandro::test::testDataFolder().getChildFile ("golden/" + name)));
        }
}

//==============================================================================
#include <druvo/widgets/druvo_SlotComponent.h>

TEST (StereoSlot, HalvesHighlightUnderTheMouseAndChildrenTakeNoClicks)
{
    StereoSlotComponent slot ("MASTER", juce::Colours::orange);
    slot.addChildren();
    ASSERT_EQ (slot.getNumChildComponents(), 3);
    EXPECT_EQ (slot.getChildComponent (0), &slot.getLeft());
    EXPECT_EQ (slot.getChildComponent (1), &slot.getRight());
    EXPECT_EQ (slot.getChildComponent (2), &slot.getLabel());
    EXPECT_EQ (slot.getLeft().getText(), "L");
    EXPECT_EQ (slot.getRight().getText(), "R");
    EXPECT_TRUE (slot.getLabel().getJustificationType() == juce::Justification::centred);
    for (int i = 0; i < 3; ++i)
    {
        bool self = true, children = true;
        slot.getChildComponent (i)->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
    slot.setBounds (0, 0, 100, 40); // label on top, halves below

    const auto move = [&] (float x, float y) {
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &slot, &slot, juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 0, false);
        slot.mouseMove (e);
    };
    move (10, 30);
    EXPECT_TRUE (slot.getLeft().isHighlighted());
    EXPECT_FALSE (slot.getRight().isHighlighted());
    EXPECT_EQ (slot.getLeft().fillColour().getAlpha(), 255);
    EXPECT_EQ (slot.getRight().fillColour().getAlpha(), 178);
    move (50, 5);
    EXPECT_TRUE (slot.getLeft().isHighlighted());
    EXPECT_TRUE (slot.getRight().isHighlighted());
    slot.mouseExit ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slot, &slot,
                      juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false });
    EXPECT_FALSE (slot.getLeft().isHighlighted());
    EXPECT_FALSE (slot.getRight().isHighlighted());
}
