// The sample pad's message-thread side: notifications raised off the message
// thread, the values kept before a processor is bound, the loop sizes and
// the play modes over a rendered processor.

#include <druvo/sampler_panel/druvo_SampleStripView.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>
#include <druvo/waveform/druvo_RotaryClockMeter.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/session_view/druvo_SamplerCommands.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session/druvo_SamplerBeatClock.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include "EngineTestSupport.h"
#include "ScopedEngine.h"
#include "SessionTestSupport.h"
#include "SourceChainTestSupport.h"
#include "TestRates.h"
#include "TestSupport.h"

#include <RealtimeCheck.h>

#include <control/control_Control.h>
#include <control/control_ControlCenter.h>
#include <control/control_StateChangeListener.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <services/services_Services.h>

#include <gtest/gtest.h>

#include <thread>

using namespace druvo;

namespace
{
struct PadHeard : PartialSamplePlayerListener
{
    void playbackStateChanged (SamplePlayer*, int s, bool) override { states.push_back (s); }
    void activeLoopChanged (SamplePlayer*, LoopRange l) override { loop = l; }
    void volumeChanged (SamplePlayer*, float v) override { volumes.push_back (v); }
    void syncChanged (SamplePlayer*, bool on) override { syncs.push_back (on); }
    void loopSizeChanged (SamplePlayer*, int size) override { sizes.push_back (size); }
    std::vector<int> states, sizes;
    std::vector<float> volumes;
    std::vector<bool> syncs;
    LoopRange loop;
};

struct PadFixture : ::testing::Test
{
    PadFixture() { processor.prepareToPlay (druvo::test::testRate, druvo::test::blockSize); }
    ~PadFixture() override
    {
        pad->setAudioProcessor (nullptr);
        processor.releaseResources();
    }
    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
            processor.processBlock (block, midi);
    }
    /** A second of a 120 BPM sample. */
    void loadOneSecond()
    {
        auto* source = druvo::test::memorySource (new druvo::test::RampReader (44100, druvo::test::testRate)).release();
        druvo::test::loadSample (processor, source, tracks::StraightBeatGrid (120.0, 0.0, 1000.0, 0.0), druvo::test::blockSize);
    }

    druvo::test::ScopedEngine engine;
    SamplePlayerAudioProcessor processor;
    int samplerNumber = 1;
    core::Ref<SamplePlayer> pad { new SamplePlayer (samplerNumber, 1) };
    juce::AudioBuffer<float> block { 2, druvo::test::blockSize };
    juce::MidiBuffer midi;
    PadHeard heard;
};
} // namespace

TEST (SampleNotificationSlots, TenPostsOfOneKindWaitOnceWithTheLastArgumentsInFirstPostedOrder)
{
    SampleNotificationSlots slots;
    std::thread other ([&]
    {
        slots.post (SamplePlayer::syncKind, 1.0);
        for (int i = 1; i <= 10; ++i)
            slots.post (SamplePlayer::volumeKind, i / 10.0);
        slots.post (SamplePlayer::loopSizeKind, 4.0);
        slots.post (SamplePlayer::syncKind, 0.0);
    });
    other.join();
    std::array<SampleNotificationSlots::Posted, SampleNotificationSlots::numKinds> taken;
    ASSERT_EQ (slots.take (taken), 3);
    EXPECT_EQ (taken[0].kind, SamplePlayer::syncKind);
    EXPECT_EQ (taken[0].words[0], 0.0);
    EXPECT_EQ (taken[1].kind, SamplePlayer::volumeKind);
    EXPECT_DOUBLE_EQ (taken[1].words[0], 1.0);
    EXPECT_EQ (taken[2].kind, SamplePlayer::loopSizeKind);
    EXPECT_TRUE (slots.isEmpty());
    EXPECT_EQ (slots.take (taken), 0);
}

TEST_F (PadFixture, ValuesSetBeforeBindingReachTheProcessorAndPostedOnesArriveAtTheDrain)
{
    pad->setVolume (0.25f);
    pad->setMute (true);
    pad->setSync (false);
    pad->setGain (std::nanf (""));
    pad->setAudioProcessor (&processor);
    EXPECT_FLOAT_EQ (processor.getVolume(), 0.25f);
    EXPECT_TRUE (processor.isMuted());
    EXPECT_FALSE (processor.isSynced());
    EXPECT_NEAR (processor.getGainDb(), 0.0, 1e-5);

    pad->addListener (&heard);
    std::thread other ([&]
    {
        for (int i = 1; i <= 10; ++i)
            pad->postFromOtherThread (SamplePlayer::volumeKind, i / 10.0);
    });
    other.join();
    EXPECT_TRUE (heard.volumes.empty());
    pad->drainNotifications();
    ASSERT_EQ (heard.volumes.size(), 1u);
    EXPECT_FLOAT_EQ (heard.volumes[0], 1.0f);
    pad->removeListener (&heard);
}

TEST_F (PadFixture, TogglePlaysAndStopsTriggerNeverLoopsHoldStopsOnRelease)
{
    pad->setAudioProcessor (&processor);
    loadOneSecond();
    pad->setLoopSize (SamplePlayer::fullLoop);

    struct Case { int mode; bool loops; bool secondPressStops; bool releaseStops; };
    const Case cases[] = { { SamplePlayer::toggle, true, true, false },
                           { SamplePlayer::trigger, false, false, false },
                           { SamplePlayer::hold, true, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        pad->stop();
        render();
        pad->setPlayMode (c.mode);
        pad->triggerPad();
        render (2);
        EXPECT_TRUE (pad->isPlaying());
        EXPECT_EQ (pad->isSourceLooping(), c.loops);
        pad->releasePad();
        render();
        EXPECT_EQ (pad->isPlaying(), ! c.releaseStops);
        if (! c.releaseStops)
        {
            pad->triggerPad();
            render();
            EXPECT_EQ (pad->isPlaying(), ! c.secondPressStops);
        }
    }
    EXPECT_EQ (pad->getPlayMode(), SamplePlayer::hold);
    pad->setPlayMode (7); // out of range: ignored
    EXPECT_EQ (pad->getPlayMode(), SamplePlayer::hold);
}

TEST_F (PadFixture, LoopSizesFollowTheClockTempoAndFullIsTheWholeSample)
{
    pad->setAudioProcessor (&processor);
    loadOneSecond();
    pad->addListener (&heard);
    druvo::SamplerBeatClock clock;
    clock.setTempo (120.0);
    pad->setSync (false);
    pad->beatClockChanged (clock, 0);

    struct Case { int size; double lengthMs; };
    const Case cases[] = { { 5, 500.0 }, { 4, 250.0 }, { 0, 500.0 / 32 }, { SamplePlayer::fullLoop, 1000.0 }, { -1, 1000.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        pad->setLoopSize (c.size);
        EXPECT_EQ (heard.sizes.back(), c.size);
        EXPECT_NEAR (heard.loop.range.length, c.lengthMs, 1e-6);
    }
    pad->removeListener (&heard);
}

TEST_F (PadFixture, APadOfASamplerFollowsItsClocksTempoUntilItLeavesTheSampler)
{
    SamplerAudioProcessor sampler;
    sampler.prepareToPlay (druvo::test::testRate, druvo::test::blockSize);
    auto& slot = *sampler.getSamplePlayerProcessor (0);
    core::Ref<SamplePlayer> onSampler (new SamplePlayer (samplerNumber, 1));
    onSampler->setAudioProcessor (&slot);
    auto* source = druvo::test::memorySource (new druvo::test::RampReader (44100, druvo::test::testRate)).release();
    druvo::test::loadSample (slot, source, tracks::StraightBeatGrid (120.0, 0.0, 1000.0, 0.0), druvo::test::blockSize);
    onSampler->addListener (&heard);
    onSampler->setSync (false);
    onSampler->setLoopSize (5); // one beat
    EXPECT_NEAR (heard.loop.range.length, 1000.0, 1e-6) << "no clock yet: the whole sample";

    onSampler->setSampler (&sampler);
    EXPECT_EQ (onSampler->getClockTempo(), 120.0);
    EXPECT_NEAR (heard.loop.range.length, 500.0, 1e-6);

    // A tempo typed for the clock reaches the pad at its next refresh, the
    // new loop the audio at its next block.
    struct Case { double bpm; double beatMs; };
    for (auto c : { Case { 100.0, 600.0 }, Case { 150.0, 400.0 } })
    {
        SCOPED_TRACE (c.bpm);
        sampler.getClock().requestTempo (c.bpm);
        juce::AudioBuffer<float> out (2, druvo::test::blockSize);
        sampler.processBlock (out, midi);
        onSampler->refresh (20.0);
        EXPECT_EQ (onSampler->getClockTempo(), c.bpm);
        sampler.processBlock (out, midi);
        onSampler->refresh (20.0);
        EXPECT_NEAR (heard.loop.range.length, c.beatMs, 1e-6);
        EXPECT_NEAR (slot.getSource()->getLoopRange().length, c.beatMs, 1e-6);
    }

    onSampler->setSampler (nullptr);
    sampler.getClock().requestTempo (120.0);
    juce::AudioBuffer<float> out (2, druvo::test::blockSize);
    sampler.processBlock (out, midi);
    sampler.getClock().dispatchTempoChange (120.0);
    EXPECT_EQ (onSampler->getClockTempo(), 150.0) << "a pad that left the sampler hears its clock no more";
    onSampler->removeListener (&heard);
    onSampler->setAudioProcessor (nullptr);
    onSampler = nullptr;
    sampler.releaseResources();
}

TEST_F (PadFixture, TheStripStretchesTheWholeSampleAcrossItAndMarksTheActiveLoop)
{
    pad->setAudioProcessor (&processor);
    StripView strip (pad.get(), juce::Colours::yellow);
    strip.setSize (100, 20);
    EXPECT_FALSE (strip.arePeaksShown()) << "nothing loaded: no peaks";
    EXPECT_FALSE (strip.getLoopMarker().getShownRange().valid);

    loadOneSecond();
    strip.sampleChanged (pad.get());
    EXPECT_TRUE (strip.arePeaksShown());
    EXPECT_DOUBLE_EQ (strip.getTimeScale(), 10.0) << "1000 ms in 100 pixels";
    strip.setSize (200, 20);
    EXPECT_DOUBLE_EQ (strip.getTimeScale(), 5.0);
    EXPECT_FALSE (strip.isProgressShown());

    struct Case { const char* what; std::function<void()> act; bool shown; double length; };
    LoopRange loop;
    loop.set (0.0, 250.0);
    loop.active = true;
    LoopRange invalid;
    const Case cases[] = { { "a loop", [&] { strip.getLoopMarker().activeLoopChanged (pad.get(), loop); }, true, 250.0 },
                           { "switched off", [&] { strip.getLoopMarker().loopSwitchedOff (pad.get()); }, false, 0.0 },
                           { "again", [&] { strip.getLoopMarker().activeLoopChanged (pad.get(), loop); }, true, 250.0 },
                           { "an invalid range", [&] { strip.getLoopMarker().activeLoopChanged (pad.get(), invalid); }, false, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        EXPECT_EQ (strip.getLoopMarker().getShownRange().valid, c.shown);
        if (c.shown)
        {
            EXPECT_DOUBLE_EQ (strip.getLoopMarker().getShownRange().range.length, c.length);
        }
    }
    EXPECT_FLOAT_EQ (strip.getLoopMarker().getMarker().opacity, 0.7f);

    strip.taskProgressChanged (nullptr, 40.0f);
    EXPECT_TRUE (strip.isProgressShown());
    EXPECT_EQ (strip.getProgressBar().getHeight(), 3);
    EXPECT_DOUBLE_EQ (strip.getProgressBar().getProgress(), 0.4);
    strip.taskFinished (nullptr);
    EXPECT_FALSE (strip.isProgressShown());
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    juce::Graphics g (image);
    strip.paintEntireComponent (g, false);
}

TEST_F (PadFixture, ThePadsSyncMasterTempoAndPitchControlsDriveItAndShowItsState)
{
    pad->setAudioProcessor (&processor);
    loadOneSecond();
    pad->setSync (true);
    pad->setPitchMode (1);
    SamplePlayerComponent panel (*pad, 1, 0);
    EXPECT_TRUE (panel.getSyncButton().getToggleState());
    EXPECT_TRUE (panel.getMasterTempoButton().getToggleState());
    EXPECT_EQ (panel.getMasterTempoButton().getButtonText(), "MT");
    EXPECT_EQ (panel.getSyncButton().getName(), "Sync");
    EXPECT_EQ (panel.getPitchSlider().getName(), "pitchSlider");
    EXPECT_EQ (panel.skinId ("-Sync"), "S1P1-Sync");

    struct Case { juce::Button* button; bool sync; int pitchMode; };
    const Case cases[] = { { &panel.getSyncButton(), false, 1 }, { &panel.getMasterTempoButton(), false, 0 },
                           { &panel.getSyncButton(), true, 0 }, { &panel.getMasterTempoButton(), true, 1 } };
    for (const auto& c : cases)
    {
        c.button->triggerClick();
        tandro::test::runPendingMessages();
        render();
        pad->refresh (20.0);
        EXPECT_EQ (pad->getSyncState(), c.sync);
        EXPECT_EQ (pad->getPitchMode(), c.pitchMode);
        EXPECT_EQ (panel.getSyncButton().getToggleState(), c.sync);
        EXPECT_EQ (panel.getMasterTempoButton().getToggleState(), c.pitchMode == 1);
    }

    panel.getPitchSlider().setValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getParameter (SamplePlayerAudioProcessor::pitchValue), 0.7f);

    maquillage::StylableImageButtonComponent menu;
    SamplePlayerComponent::fillLoopSizeBox (menu);
    juce::StringArray texts;
    for (const auto& option : menu.getOptions())
        texts.add (juce::String (option->id) + ":" + option->text);
    EXPECT_EQ (texts.joinIntoString (" "), "1:1/32 2:1/16 3:1/8 4:1/4 5:1/2 6:1 7:2 8:4 9:8 10:16 11:32 12:FULL");
}

//==============================================================================
namespace
{
/** Eight unbound pads of sampler 2 with their controllers and the sampler's control target. */
struct SamplerControls
{
    SamplerControls()
    {
        for (int i = 0; i < 8; ++i)
        {
            players.push_back (core::Ref<SamplePlayer> (new SamplePlayer (samplerNumber, i + 1)));
            controllers.push_back (std::make_unique<SamplePlayerComponent> (*players.back(), samplerNumber, i));
            pads.push_back (controllers.back().get());
        }
        sampler = std::make_unique<SamplerComponent> (pads, 1, nullptr);
        sampler->attach();
    }
    control::ControlEntry& entry (int id)
    {
        auto* found = sampler->getControlTable().find (control::ControlAddress (control::SamplerFamily, 2, 0, (juce::uint8) id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }
    void write (int id, const control::ControlValue& value)
    {
        dynamic_cast<control::InputControlBase&> (*entry (id).control).set (value);
    }
    control::ControlValue read (int id)
    {
        control::ControlValue v;
        dynamic_cast<control::OutputControlBase&> (*entry (id).control).get (v);
        return v;
    }

    druvo::test::ScopedEngine engine;
    int samplerNumber = 2;
    std::vector<core::Ref<SamplePlayer>> players;
    std::vector<std::unique_ptr<SamplePlayerComponent>> controllers;
    std::vector<SamplePlayerComponent*> pads;
    std::unique_ptr<SamplerComponent> sampler;
};
} // namespace

TEST (SamplerComponent, TheControlTableHoldsItsHundredAndTwelveControlsInOrder)
{
    SamplerControls s;
    auto& table = s.sampler->getControlTable();
    ASSERT_EQ (table.size(), 112);
    const int firstIds[] = { 1, 2, 3, 4, 5, 6, 8, 7, 10, 11, 12, 9, 13, 14, 15, 16, 17, 22, 18, 19, 21, 20, 23, 24 };
    for (int row = 0; row < (int) std::size (firstIds); ++row)
        EXPECT_EQ (table.at (row).info.address.getControl(), firstIds[row]) << row;
    EXPECT_EQ (table.at (111).info.address.getControl(), 112);

    struct Case { int id; const char* name; const char* label; };
    const Case cases[] = { { 1, "ClockLink", "Clock Link" }, { 13, "PadActiveControl", "Pad Active Control" },
                           { 50, "Pad3RollingFrequency", "Pad 3 Rolling Frequency" }, { 111, "Pad8NeedleSearch", "Pad 8 Needle Search" },
                           { 112, "syncSamplerFeedback", "Output -- Sync with Player" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (s.entry (c.id).info.name, juce::String (c.name));
        EXPECT_EQ (s.entry (c.id).info.label, juce::String (c.label));
    }
    EXPECT_FALSE (s.read (112).getLogic());
}

TEST (SamplerComponent, TheClockMeterModeControlWritesTheSamplersMeterSetting)
{
    SamplerControls s;
    settings::SettingsManager manager;
    QuorvelSettingsProvider provider (1, true, {});
    manager.addProvider (provider);
    program::setSettings (&manager);
    EXPECT_TRUE (s.read (7).getLogic()) << "the cycle by default";
    for (bool cycle : { false, true, false })
    {
        s.write (7, control::ControlValue::logic (cycle));
        EXPECT_EQ (program::getSettings()->getValue ((std::int32_t) 0xff02004c).getInt(), cycle ? 6 : 5);
        EXPECT_EQ (s.read (7).getLogic(), cycle);
    }
    program::setSettings (nullptr);
    manager.removeProvider (provider);
}

TEST (SamplerComponent, PadControlsWrapTheirValuesAndActOnTheirPad)
{
    SamplerControls s;
    struct Case { int id; int value; int pad; int mode; int loopSize; };
    const Case cases[] = { { 36, 4, 1, SamplePlayer::toggle, -2 },  // Pad2Mode 4: toggle
                           { 36, 0, 1, SamplePlayer::hold, -2 },    // Pad2Mode 0: hold
                           { 36, 2, 1, SamplePlayer::trigger, -2 },
                           { 28, 12, 0, -2, 0 },                    // Pad1RollingFrequency 12: 1/32 beat
                           { 28, -1, 0, -2, SamplePlayer::fullLoop } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id * 100 + c.value);
        s.write (c.id, control::ControlValue::integer (c.value));
        if (c.mode != -2)
        {
            EXPECT_EQ (s.players[(size_t) c.pad]->getPlayMode(), c.mode);
        }
        if (c.loopSize != -2)
        {
            EXPECT_EQ (s.players[(size_t) c.pad]->getLoopSize(), c.loopSize);
        }
    }
    // The active pad's controls follow whichever pad is active.
    s.write (10, control::ControlValue::integer (9));
    EXPECT_EQ (s.sampler->getActivePadIndex(), 0);
    s.write (10, control::ControlValue::integer (0));
    EXPECT_EQ (s.sampler->getActivePadIndex(), 7);
    EXPECT_EQ (s.read (10).getInteger(), 8);
    s.write (16, control::ControlValue::normal (0.3));
    EXPECT_FLOAT_EQ (s.players[7]->getVolume(), 0.3f);
    EXPECT_FLOAT_EQ (s.players[0]->getVolume(), 1.0f);
    EXPECT_EQ (s.sampler->padControlId (13, s.pads[7]), 101);
    EXPECT_EQ (s.controllers[2]->skinId ("-Pad"), "S2P3-Pad");
}

TEST (LoadSamplerCommand, ThePadIndexWrapsAndWithoutASessionTheCommandFails)
{
    struct Case { int index; int pad; };
    for (const Case c : { Case { 11, 3 }, Case { -1, 0 }, Case { 7, 7 }, Case { 8, 0 } })
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (LoadSamplerCommand::padFor (c.index, 8), c.pad);
    }
    LoadSamplerCommand command (stuff::Uri(), 0, 0);
    EXPECT_EQ (command.getName(), "load");
    auto result = command.execute();
    EXPECT_FALSE (lube::succeeded (result.get()));
    LoadSampleBankCommand bank (stuff::Uri(), 1);
    EXPECT_EQ (bank.getName(), "load-samplebank");
    EXPECT_FALSE (lube::succeeded (bank.execute().get()));
}

TEST_F (PadFixture, SixteenPlayingPadsRenderWithoutAllocatingAndTheirChangesWaitInTheSlots)
{
    // Two samplers of eight pads, every pad playing a looped sample.
    std::array<std::unique_ptr<SamplerAudioProcessor>, 2> samplers;
    std::vector<core::Ref<SamplePlayer>> players;
    for (int s = 0; s < 2; ++s)
    {
        samplers[(size_t) s] = std::make_unique<SamplerAudioProcessor>();
        samplers[(size_t) s]->prepareToPlay (druvo::test::testRate, druvo::test::blockSize);
        for (int p = 0; p < 8; ++p)
        {
            auto* slot = samplers[(size_t) s]->getSamplePlayerProcessor (p);
            auto* source = druvo::test::memorySource (new druvo::test::RampReader (22050, druvo::test::testRate)).release();
            druvo::test::loadSample (*slot, source, tracks::EmptyBeatGrid(), druvo::test::blockSize);
            const int number = s + 1;
            players.push_back (core::Ref<SamplePlayer> (new SamplePlayer (number, p + 1)));
            players.back()->setAudioProcessor (slot);
            players.back()->setPortLoadOptions (false, nullptr);
            players.back()->triggerPad();
        }
    }
    players[0]->addListener (&heard);
    bool allocationFree = false;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> out (2, druvo::test::blockSize);
        juce::MidiBuffer none;
        tandro::test::ScopedRealtimeCheck check;
        for (int i = 0; i < 200; ++i)
        {
            for (auto& sampler : samplers)
                sampler->processBlock (out, none);
            // Parameter changes heard on the audio thread only post.
            players[0]->audioProcessorParameterChanged (players[0]->getAudioProcessor(), SamplePlayerAudioProcessor::volume, 0.5f);
            players[0]->audioProcessorParameterChanged (players[0]->getAudioProcessor(), SamplePlayerAudioProcessor::sync, 0.0f);
        }
        allocationFree = check.allocationFree();
    });
    audio.join();
    EXPECT_TRUE (allocationFree);
    for (auto& p : players)
        EXPECT_TRUE (p->isPlaying());
    EXPECT_TRUE (heard.volumes.empty());
    players[0]->drainNotifications();
    ASSERT_EQ (heard.volumes.size(), 1u);
    EXPECT_FLOAT_EQ (heard.volumes[0], 0.5f);
    ASSERT_EQ (heard.syncs.size(), 1u);
    EXPECT_FALSE (heard.syncs[0]);
    players[0]->removeListener (&heard);
    for (auto& p : players)
        p->setAudioProcessor (nullptr);
    for (auto& sampler : samplers)
        sampler->releaseResources();
}

TEST_F (PadFixture, ATogglePadPressedWhileItsStartWaitsCancelsIt)
{
    pad->setAudioProcessor (&processor);
    loadOneSecond();
    druvo::SamplerBeatClock clock;
    clock.setSampleRate (druvo::test::testRate);
    clock.setTempo (120.0);
    clock.start (200.0); // well past a beat: a start waits for the next
    processor.setSyncClock (&clock);
    render();
    pad->triggerPad(); // quantized to the clock's next boundary
    render();
    ASSERT_TRUE (processor.isActionPending() || pad->isWaiting());
    pad->triggerPad();
    render (2);
    EXPECT_FALSE (pad->isPlaying());
    EXPECT_FALSE (processor.isActionPending());
}

TEST (SamplePlayerComponent, TheLoopSizeBoxHoldsTheTwelveSizesUpperCased)
{
    juce::ComboBox box;
    SamplePlayerComponent::fillLoopSizeBox (box);
    ASSERT_EQ (box.getNumItems(), 12);
    const char* texts[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "FULL" };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (box.getItemText (i), juce::String (texts[i]));
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
}

TEST (SamplePlayerComponent, ThePlayModeButtonCyclesAndTheSampleNameShowsOnThePad)
{
    SamplerControls s;
    auto& button = s.controllers[0]->getPlayModeButton();
    const char* texts[] = { "TRIGGER", "HOLD", "TOGGLE" };
    for (const char* text : texts)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (button.getButtonText(), juce::String (text));
    }
    EXPECT_EQ (s.players[0]->getPlayMode(), SamplePlayer::toggle);
    EXPECT_TRUE (s.controllers[0]->getPad().getPadName().isEmpty());
    EXPECT_TRUE (s.controllers[0]->getPad().isActive()); // the first pad is the active one
    EXPECT_FALSE (s.controllers[1]->getPad().isActive());
}

//==============================================================================
namespace
{
struct ClockEditorFixture : ::testing::Test
{
    ClockEditorFixture() { sampler.prepareToPlay (druvo::test::testRate, druvo::test::blockSize); }
    ~ClockEditorFixture() override { sampler.releaseResources(); }
    double tempoAfterBlock()
    {
        juce::AudioBuffer<float> out (2, druvo::test::blockSize);
        juce::MidiBuffer none;
        sampler.processBlock (out, none);
        return sampler.getClock().getTempo (false);
    }
    druvo::test::ScopedEngine engine;
    SamplerAudioProcessor sampler;
    BeatClockEditor editor { 0, &sampler, nullptr };
};
} // namespace

TEST_F (ClockEditorFixture, ABendMovesTheTempoByTheBendValueAndAnOverlappingBendStillReturns)
{
    ASSERT_DOUBLE_EQ (tempoAfterBlock(), 120.0);
    editor.startBendUp();
    EXPECT_NEAR (tempoAfterBlock(), 121.2, 1e-9);
    EXPECT_EQ (editor.getBendDirection(), 1);
    editor.endBend();
    EXPECT_NEAR (tempoAfterBlock(), 120.0, 1e-9);

    // The second bend begins while the first is held: the tempo saved first comes back.
    editor.startBendUp();
    tempoAfterBlock();
    editor.startBendDown();
    EXPECT_NEAR (tempoAfterBlock(), 118.8, 1e-9);
    editor.endBend();
    EXPECT_NE (tempoAfterBlock(), 120.0); // one is still held
    editor.endBend();
    EXPECT_NEAR (tempoAfterBlock(), 120.0, 1e-9);
    EXPECT_EQ (editor.getBendDirection(), 0);
}

TEST_F (ClockEditorFixture, AReleasedBendShowsTheSavedTempoWhileNoBlockHasTakenItYet)
{
    ASSERT_DOUBLE_EQ (tempoAfterBlock(), 120.0);
    editor.startBendUp();
    ASSERT_NEAR (tempoAfterBlock(), 121.2, 1e-9);
    // The bent tempo has been told: nothing is pending but the release's request.
    sampler.getClock().dispatchTempoChange (sampler.getClock().getTempo (false));
    editor.endBend();
    ASSERT_TRUE (sampler.getClock().isTempoRequestPending());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (350); // the editor's tempo timer looks
    EXPECT_EQ (editor.getBpmLabel().getText(), "120.00");
    EXPECT_NEAR (tempoAfterBlock(), 120.0, 1e-9);
    EXPECT_FALSE (sampler.getClock().isTempoRequestPending());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    EXPECT_EQ (editor.getBpmLabel().getText(), "120.00");
}

TEST_F (ClockEditorFixture, TypedTempiAreClampedAndTextThatIsNoNumberIsZero)
{
    struct Case { const char* typed; double tempo; const char* shown; };
    const Case cases[] = { { "128", 128.0, "128.00" }, { "999", 999.0, "999.00" }, { "1200", 999.0, "999.00" },
                           { "-5", 0.0, "0.00" }, { "fast", 0.0, "0.00" }, { "97.456", 97.456, "97.46" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        editor.getBpmLabel().setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (tempoAfterBlock(), c.tempo, 1e-9);
        EXPECT_EQ (editor.getBpmLabel().getText(), c.shown);
    }
}

TEST_F (ClockEditorFixture, AStepMovesOneBpmAndRepeatsWhileHeldAndTheLinkRunsTheClock)
{
    editor.startStepUp();
    EXPECT_NEAR (tempoAfterBlock(), 121.0, 1e-9);
    EXPECT_EQ (editor.getStepDirection(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (350);
    EXPECT_GE (tempoAfterBlock(), 122.0);
    editor.stopTimers();
    EXPECT_EQ (editor.getStepDirection(), 0);
    const double held = tempoAfterBlock();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    EXPECT_EQ (tempoAfterBlock(), held);

    EXPECT_FALSE (editor.isClockRunning());
    editor.setLinked (true);
    EXPECT_TRUE (editor.isClockRunning());
    editor.setLinked (false);
    EXPECT_FALSE (editor.isClockRunning());
    EXPECT_FALSE (editor.syncWithPlayer()); // a clock that is not starting is not synced
}

TEST (SamplerClockLink, ALinkMadeWhileTheDeckStandsAndAPadPlaysMatchesTheDeckToTheSampler)
{
    druvo::test::ScopedEngine engine;
    druvo::test::EngineSettings settings;
    SessionAudioProcessor session (PlayerSessionDeck::createFactory(), &settings.manager);
    session.prepareToPlay (druvo::test::testRate, druvo::test::blockSize);
    auto* sampler = session.getSampler (0);
    ASSERT_NE (sampler, nullptr);
    juce::AudioBuffer<float> block (12, druvo::test::blockSize);
    juce::MidiBuffer midi;
    auto render = [&] (int blocks) { for (int i = 0; i < blocks; ++i) { block.clear(); session.processBlock (block, midi); } };

    std::vector<int> matched;
    struct Case { const char* what; bool padPlays; std::vector<int> expected; };
    for (const auto& c : { Case { "no pad plays", false, {} }, Case { "a pad plays, the deck stands", true, { 0 } } })
    {
        SCOPED_TRACE (c.what);
        auto& slot = *sampler->getSamplePlayerProcessor (0);
        int samplerNumber = 1;
        core::Ref<SamplePlayer> pad (new SamplePlayer (samplerNumber, 1));
        pad->setAudioProcessor (&slot);
        auto* source = druvo::test::memorySource (new druvo::test::RampReader (44100, druvo::test::testRate)).release();
        druvo::test::loadSample (slot, source, tracks::StraightBeatGrid (120.0, 0.0, 1000.0, 0.0), druvo::test::blockSize);
        if (c.padPlays)
        {
            pad->triggerPad();
            render (4);
            ASSERT_TRUE (slot.isPlaying());
        }
        BeatClockEditor editor (0, sampler, nullptr);
        editor.matchDeckToSampler = [&] (int side) { matched.push_back (side); };
        matched.clear();
        editor.setLinked (true);
        EXPECT_EQ (matched, c.expected);
        render (2);
        editor.setLinked (false);
        render (2);
        pad->stop();
        render (2);
        pad->unloadSample (nullptr, true, false);
        pad->setAudioProcessor (nullptr);
    }
    session.releaseResources();
}

TEST (SamplerBarMeter, TheBarsClockMeterIsNamedForItsSamplerAndFollowsItsSetting)
{
    druvo::test::ScopedEngine engine;
    SamplerAudioProcessor sampler;
    sampler.prepareToPlay (druvo::test::testRate, druvo::test::blockSize);
    settings::SettingsManager manager;
    QuorvelSettingsProvider provider (1, true, {});
    manager.addProvider (provider);
    {
        SamplerControlComponent bar (1, &sampler, &manager);
        auto& meter = bar.getMeter();
        EXPECT_EQ (meter.getName(), "syncMeterSampler2");
        bar.setMeterMode (false);
        EXPECT_EQ (meter.getMode(), RotaryClockMeter::barMode);
        bar.setMeterMode (true);
        EXPECT_EQ (meter.getMode(), RotaryClockMeter::cycleMode);
        EXPECT_TRUE (bar.getMeterMode());

        // The meter's own toggle writes the same setting.
        meter.getToggle().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (bar.getMeterMode());
        bar.getEditor().setLinked (true);
        EXPECT_TRUE (bar.getEditor().isClockRunning());
        bar.getEditor().setLinked (false);
    }
    manager.removeProvider (provider);
    sampler.releaseResources();
}

namespace
{
/** A sampler processor rendering offline, its bar over the catalogue's settings. */
struct SamplerBarFixture : ::testing::Test
{
    SamplerBarFixture()
    {
        sampler.prepareToPlay (druvo::test::testRate, druvo::test::blockSize);
        manager.addProvider (provider);
    }
    ~SamplerBarFixture() override
    {
        manager.removeProvider (provider);
        sampler.releaseResources();
    }
    void render (int blocks)
    {
        juce::AudioBuffer<float> out (2, druvo::test::blockSize);
        juce::MidiBuffer none;
        for (int i = 0; i < blocks; ++i)
            sampler.processBlock (out, none);
    }
    /** Lets the bar's timers run until the condition holds (false at the deadline). */
    static bool waitFor (const std::function<bool()>& condition) { return tandro::test::runMessageLoopUntil (condition); }
    static bool scriptRan (const juce::String& text)
    {
        return maquillage::LayoutManager::getInstance()->getEvaluatedScripts().contains (text);
    }

    druvo::test::ScopedEngine engine;
    SamplerAudioProcessor sampler;
    settings::SettingsManager manager;
    QuorvelSettingsProvider provider { 1, true, {} };
};

/** Every control state the program's centre broadcasts. */
struct BroadcastRecorder : control::StateChangeListener
{
    BroadcastRecorder() { program::setControlCenter (&centre); centre.addStateChangeListener (this); }
    ~BroadcastRecorder() override { centre.removeStateChangeListener (this); program::setControlCenter (nullptr); }
    void stateChanged (const control::ControlState& state) override { states.push_back (state); }
    /** The logic values broadcast for a sampler's control, oldest first. */
    std::vector<bool> values (int samplerNumber, int controlId) const
    {
        std::vector<bool> found;
        for (const auto& s : states)
            if (s.address.getFamily() == control::SamplerFamily && s.address.getIndex() == samplerNumber && s.address.getControl() == controlId)
                found.push_back (s.value.getLogic());
        return found;
    }
    control::ControlCenter centre;
    std::vector<control::ControlState> states;
};
} // namespace

TEST_F (SamplerBarFixture, TheBarsMeterTurnsAsTheSamplersClockAdvances)
{
    SamplerControlComponent bar (0, &sampler, &manager);
    bar.setMeterMode (false); // the bar of 4 beats: a quarter turn a beat
    auto& meter = bar.getMeter();
    meter.setBounds (0, 0, 32, 32);
    const auto standing = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (meter.getShownValue (1), 0);

    // Another of the clock's listeners (the beat matcher's meter, linked).
    struct Counting : BeatClockListener
    {
        void beatClockChanged (BeatClock&, int) override { ++changes; }
        void beatClockTicked (BeatClock&, int, double, double) override {}
        int changes = 0;
    } other;
    sampler.getClock().addListener (&other);

    bar.getEditor().startClock();
    render (1);
    ASSERT_TRUE (sampler.getClock().isRunning());
    // 120 BPM: half a beat (an eighth of the bar) is 11025 frames at 44.1 kHz.
    const int halfBeat = (int) std::lround (druvo::test::testRate * 0.25 / druvo::test::blockSize);
    render (halfBeat);
    ASSERT_TRUE (waitFor ([&] { return meter.getShownValue (1) > 0; })) << "the bar's timer reads the running clock";
    const int first = meter.getShownValue (1);
    EXPECT_NEAR (first, 50, 4) << "an eighth of the turn, in quarter percents";
    const auto turned = meter.createComponentSnapshot (meter.getLocalBounds());

    render (2 * halfBeat);
    ASSERT_TRUE (waitFor ([&] { return meter.getShownValue (1) > first + 50; }));
    EXPECT_NEAR (meter.getShownValue (1), 150, 6);
    const auto further = meter.createComponentSnapshot (meter.getLocalBounds());

    auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT (differingPixels (standing, turned), 20) << "the clock's face and its sector";
    EXPECT_GT (differingPixels (turned, further), 20) << "the sector grew by a quarter turn";
    EXPECT_GE (other.changes, 2) << "the clock's other listeners hear it move";
    sampler.getClock().removeListener (&other);

    bar.getEditor().stopClock();
    render (1);
    ASSERT_FALSE (sampler.getClock().isRunning());
    EXPECT_TRUE (waitFor ([&] { return meter.getShownValue (1) == 0; })) << "a stopped clock shows 0";
}

TEST_F (SamplerBarFixture, ALinkTellsTheSkinsScriptAndMovesTheMatchersMeterWhileTheDeckStands)
{
    SamplerControlComponent bar (0, &sampler, &manager);
    struct Move { BeatClock* clock; bool linked; int side; };
    std::vector<Move> moves;
    bar.moveMatcherMeter = [&] (BeatClock* clock, bool linked, int side) { moves.push_back ({ clock, linked, side }); };
    EXPECT_TRUE (scriptRan ("toggleBeatClock(1,0)")) << "the script hears the state the bar starts with";

    bar.getEditor().setLinked (true);
    const int linkedState = sampler.getClockState();
    ASSERT_NE (linkedState, 0);
    EXPECT_TRUE (scriptRan ("toggleBeatClock(1," + juce::String (linkedState) + ")"));
    ASSERT_EQ (moves.size(), 1u) << "no deck runs: the matcher's meter of side 0 moves onto the sampler's clock";
    EXPECT_EQ (moves[0].clock, &sampler.getClock());
    EXPECT_TRUE (moves[0].linked);
    EXPECT_EQ (moves[0].side, 0);

    // The same link state again moves nothing.
    bar.broadcastClockControls();
    bar.getEditor().setLinked (true);
    EXPECT_EQ (moves.size(), 1u);

    maquillage::LayoutManager::getInstance()->evaluateScript ("marker()");
    bar.getEditor().setLinked (false);
    ASSERT_EQ (moves.size(), 2u);
    EXPECT_FALSE (moves[1].linked);
    const auto& scripts = maquillage::LayoutManager::getInstance()->getEvaluatedScripts();
    EXPECT_EQ (scripts[scripts.indexOf ("marker()") + 1], "toggleBeatClock(1,0)") << "back to stopped";
}

TEST_F (SamplerBarFixture, AMeterModeChangedAnywhereIsBroadcastForEveryMeterShowingIt)
{
    BroadcastRecorder heard;
    std::vector<core::Ref<SamplePlayer>> players;
    std::vector<std::unique_ptr<SamplePlayerComponent>> controllers;
    std::vector<SamplePlayerComponent*> pads;
    for (int i = 0; i < 8; ++i)
    {
        players.push_back (core::Ref<SamplePlayer> (new SamplePlayer (2, i + 1)));
        controllers.push_back (std::make_unique<SamplePlayerComponent> (*players.back(), 2, i));
        pads.push_back (controllers.back().get());
    }
    SamplerComponent panel (pads, 1, &sampler, &manager);
    auto& bar = panel.getControlBar();

    // Without its sampler panel the bar broadcasts no mode.
    manager.setValue ((std::int32_t) 0xff02004c, settings::PropertyValue ((std::int32_t) RotaryClockMeter::barMode));
    EXPECT_TRUE (heard.values (2, 7).empty());
    panel.attach();

    // Expected: the mode broadcast (1 cycle, 0 bar) or -1 for none.
    struct Case { const char* how; std::function<void()> change; int heard; };
    const Case cases[] = {
        { "the setting written elsewhere", [&] { manager.setValue ((std::int32_t) 0xff02004c, settings::PropertyValue ((std::int32_t) 6)); }, 1 },
        { "the meter's own toggle", [&] { bar.getMeter().getToggle().triggerClick(); juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }, 0 },
        { "the ClockMeterMode control", [&] { bar.setMeterMode (true); }, 1 },
        { "the other sampler's setting", [&] { manager.setValue ((std::int32_t) 0xff02004b, settings::PropertyValue ((std::int32_t) 5)); }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        heard.states.clear();
        c.change();
        const auto values = heard.values (2, 7);
        if (c.heard < 0)
        {
            EXPECT_TRUE (values.empty());
            continue;
        }
        ASSERT_EQ (values.size(), 1u);
        EXPECT_EQ (values[0], c.heard == 1);
        EXPECT_EQ (bar.getMeter().getMode(), c.heard == 1 ? RotaryClockMeter::cycleMode : RotaryClockMeter::barMode);
    }
}
