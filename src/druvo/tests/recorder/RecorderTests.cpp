#include "EngineTestSupport.h"
#include "SessionTestSupport.h"
#include "TestRates.h"

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/mixer_panel/druvo_RecorderComponent.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <CaseTable.h>
#include <GuiTestSupport.h>
#include <RealtimeCheck.h>

using namespace druvo;

namespace
{
/** The recording settings over a scratch recordings folder. */
struct RecordingSettings
{
    RecordingSettings()
    {
        QuorvelSettingsProvider::Options options;
        options.collectionFolder = [this] { return collection.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, options);
        manager.addProvider (*provider);
        setText (SettingIds::recBasePath, recordings.getFile().getChildFile ("Recordings").getFullPathName());
    }
    ~RecordingSettings() { manager.removeProvider (*provider); }

    void setText (int32_t id, const juce::String& text) { manager.setValue (id, settings::PropertyValue (text)); }
    void setInt (int32_t id, int value) { manager.setValue (id, settings::PropertyValue ((int32_t) value)); }
    juce::File folder() const { return recordings.getFile().getChildFile ("Recordings"); }
    juce::Array<juce::File> files() const { return folder().findChildFiles (juce::File::findFiles, false, "*.wav"); }

    tandro::test::TempFolder collection, recordings;
    settings::SettingsManager manager;
    std::unique_ptr<QuorvelSettingsProvider> provider;
};

/** Stands in for the session graph: every block hands the recorder's tap
    twelve channels, channel c of frame f carrying (c + 1) / 16 × (f mod 1000) / 1000. */
struct TapFeeder final : juce::AudioIODeviceCallback
{
    explicit TapFeeder (Recorder& r) : recorder (r) {}
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], n);
        for (int c = 0; c < 12; ++c)
            for (int i = 0; i < n; ++i)
                channels.setSample (c, i, expected (c, frame + i));
        frame += n;
        auto& tap = recorder.getTap();
        if (tap.isRecording())
            tap.audioDeviceIOCallback (channels.getArrayOfReadPointers(), 12, channels.getArrayOfWritePointers(), 12, n);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    static float expected (int c, juce::int64 f) { return (float) (c + 1) / 16.0f * (float) (f % 1000) / 1000.0f; }

    Recorder& recorder;
    juce::AudioBuffer<float> channels { 12, 4096 };
    juce::int64 frame = 0;
};

struct RecordingEngine
{
    RecordingSettings settings;
    druvo::test::OfflineEngine engine { &settings.manager };
    Recorder& recorder() { return *engine.engine.getRecorder(); }
};
} // namespace

TEST (Recorder, TheEngineMakesItAndTheAudioInterfaceDrivesIt)
{
    RecordingEngine r;
    ASSERT_NE (r.engine.engine.getRecorder(), nullptr);
    EXPECT_EQ (Recorder::getInstance(), r.engine.engine.getRecorder());
    EXPECT_EQ (r.recorder().recorderThread().getFolder(), r.settings.folder());

    TapFeeder feeder (r.recorder());
    tandro::test::RealtimeCallbackCheck guard (feeder);
    r.engine.io().setCallback (&guard);
    auto& device = r.engine.device();
    ASSERT_TRUE (device.renderBlocks (4)); // before the recording: not kept
    const auto startFrame = feeder.frame;
    ASSERT_TRUE (r.engine.io().startRecording());
    EXPECT_TRUE (r.recorder().isRecording());
    ASSERT_TRUE (device.renderBlocks (100)); // 51200 frames: three blocks and a tail
    EXPECT_EQ (r.recorder().getRecordedSeconds(), 1); // 1.16 s
    r.engine.io().stopRecording();
    EXPECT_FALSE (r.recorder().isRecording());
    r.engine.io().setCallback (nullptr);
    EXPECT_TRUE (guard.allBlocksRealtimeSafe());

    const auto files = r.settings.files();
    ASSERT_EQ (files.size(), 1);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (files[0].createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 100 * device.getCurrentBufferSizeSamples());
    const int frames = (int) reader->lengthInSamples;
    std::vector<int> left ((size_t) frames), right ((size_t) frames);
    int* pair[] = { left.data(), right.data() };
    ASSERT_TRUE (reader->read (pair, 2, 0, frames, false));
    // The master mix (channels 4 and 5), every frame, as x × 32767 rounded.
    for (int f = 0; f < frames; ++f)
    {
        ASSERT_EQ (left[(size_t) f] >> 16, (int) std::lround (TapFeeder::expected (4, startFrame + f) * 32767.0f)) << f;
        ASSERT_EQ (right[(size_t) f] >> 16, (int) std::lround (TapFeeder::expected (5, startFrame + f) * 32767.0f)) << f;
    }
}

TEST (Recorder, AnOfflineSessionRecordsThePreLimiterMasterAsTheWriterConvertsIt)
{
    using druvo::test::blockSize;
    RecordingEngine r;
    r.settings.setInt (SettingIds::routingMode, 1); // "Dual Stereo": the master on the first output pair
    druvo::test::ClickSession s (&r.settings.manager, 480.0); // a click every 5512.5 frames
    auto& session = s.session;
    session.setRecorderTap (&r.recorder().getTap());
    session.prepareToPlay (druvo::test::testRate, blockSize);
    auto& mixer = session.getMixer();
    mixer.setInputPairs (0, { 2, 3 }, 1); // deck A on channel 1, as its channel strip sets it
    mixer.setInputMode (0, 1);
    mixer.setCrossfader (1.0f, 0.0f, 0.0f, 0); // channel 1's side open
    s.a->play (true);

    ASSERT_TRUE (r.engine.io().startRecording()); // the master alone (the default input)
    constexpr int blocks = 400; // 102400 frames: less than the recorder's ring holds
    juce::AudioBuffer<float> master (2, blocks * blockSize);
    juce::AudioBuffer<float> block (12, blockSize);
    juce::MidiBuffer midi;
    long violations = 0;
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        {
            tandro::test::ScopedRealtimeCheck check;
            session.processBlock (block, midi);
            if (! check.realtimeSafe())
                ++violations;
        }
        // The session's output before the interface's limiter.
        master.copyFrom (0, b * blockSize, block, 0, 0, blockSize);
        master.copyFrom (1, b * blockSize, block, 1, 0, blockSize);
    }
    r.engine.io().stopRecording(); // writes what the ring holds
    EXPECT_EQ (violations, 0);
    EXPECT_EQ (r.recorder().recorderThread().getOverflowCount(), 0);
    ASSERT_GT (master.getMagnitude (0, 0, master.getNumSamples()), 0.1f);
    ASSERT_GT (master.getMagnitude (1, 0, master.getNumSamples()), 0.1f);

    const auto files = r.settings.files();
    ASSERT_EQ (files.size(), 1);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (files[0].createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    ASSERT_EQ (reader->lengthInSamples, master.getNumSamples());
    const int frames = master.getNumSamples();
    std::vector<int> left ((size_t) frames), right ((size_t) frames);
    int* pair[] = { left.data(), right.data() };
    ASSERT_TRUE (reader->read (pair, 2, 0, frames, false));
    // x × 32767, clamped to ±32767, rounded half away from zero: every frame exactly.
    const auto converted = [] (float x) { return (int) std::lround (juce::jlimit (-32767.0f, 32767.0f, x * 32767.0f)); };
    for (int f = 0; f < frames; ++f)
    {
        ASSERT_EQ (left[(size_t) f] >> 16, converted (master.getSample (0, f))) << f;
        ASSERT_EQ (right[(size_t) f] >> 16, converted (master.getSample (1, f))) << f;
    }
    session.setRecorderTap (nullptr);
}

TEST (Recorder, TheInputMaskIsNeverNothing)
{
    RecordingEngine r;
    EXPECT_EQ (r.recorder().getInputs(), 4u);
    r.settings.setInt (SettingIds::recInput, 5);
    EXPECT_EQ (r.recorder().getInputs(), 5u);
    r.settings.setInt (SettingIds::recInput, 0);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (r.recorder().getInputs(), 5u);
    EXPECT_EQ (r.settings.manager.getValue (SettingIds::recInput).getInt(), 5); // written back
}

TEST (Recorder, AnUnknownFormatKeepsThePreviousOne)
{
    RecordingEngine r;
    struct Case { int value; const char* format; };
    const Case cases[] = { { 3, "FLAC file" }, { 9, "FLAC file" }, { 1, "AIFF file" }, { -1, "AIFF file" }, { 0, "WAV file" } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        r.settings.setInt (SettingIds::recAudioFormat, c.value);
        ASSERT_NE (r.recorder().recorderThread().getFormat(), nullptr);
        EXPECT_EQ (r.recorder().recorderThread().getFormat()->getFormatName(), juce::String (c.format));
    }
}

TEST (Recorder, AFolderThatCannotBeMadeRefusesTheStartAndSaysWhy)
{
    RecordingEngine r;
    const auto blocker = r.settings.recordings.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    r.settings.setText (SettingIds::recBasePath, blocker.getChildFile ("Recordings").getFullPathName());
    EXPECT_FALSE (r.engine.io().startRecording());
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_TRUE (r.recorder().getProblem().contains (blocker.getFullPathName()));
}

TEST (Recorder, WithAutoStartAndNothingPlayingTheRecordingWaits)
{
    RecordingEngine r;
    struct States final : RecorderListener
    {
        void recorderStateChanged (RecorderState s) override { seen.push_back (s); }
        std::vector<RecorderState> seen;
    } states;
    r.recorder().addRecorderListener (&states);
    ASSERT_EQ (states.seen.size(), 1u); // told the present state at once
    EXPECT_FALSE (states.seen[0].recording);
    r.settings.manager.setValue (SettingIds::recAutoStart, settings::PropertyValue (true));
    ASSERT_TRUE (r.engine.io().startRecording());
    EXPECT_TRUE (r.recorder().isWaitingForAutoStart());
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_TRUE (states.seen.back().waitingForAutoStart);
    EXPECT_FALSE (states.seen.back().recording);
    r.engine.io().stopRecording();
    EXPECT_FALSE (r.recorder().isWaitingForAutoStart());
    EXPECT_FALSE (states.seen.back().waitingForAutoStart);
    r.recorder().removeRecorderListener (&states);
}

//==============================================================================
TEST (RecorderComponent, TheTimeReadsMinutesAndSecondsThenHours)
{
    struct Case { int seconds; const char* text; };
    const Case cases[] = { { 0, "00:00" }, { 465, "07:45" }, { 3599, "59:59" }, { 3600, "1:00:00" },
                           { 3723, "1:02:03" }, { 36000, "10:00:00" }, { 43200, "12:00:00" } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (RecorderComponent::formatTime (c.seconds), juce::String (c.text));
    }
}

TEST (RecorderComponent, TheTimeTakesTheColourOfTheOneRecordedSide)
{
    struct Case { uint32_t inputs; juce::Colour colour; };
    const Case cases[] = { { 1, juce::Colour (240, 200, 48) }, { 8, juce::Colour (240, 200, 48) },
                           { 2, juce::Colour (240, 70, 48) }, { 16, juce::Colour (240, 70, 48) },
                           { 3, juce::Colour (240, 135, 48) }, { 4, juce::Colour (240, 135, 48) } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (RecorderComponent::timeColour (c.inputs), c.colour);
    }
}

TEST (RecorderComponent, TheButtonStartsAndStopsAndAFailureIsShown)
{
    RecordingEngine r;
    juce::StringArray alerts;
    std::vector<bool> switched;
    RecorderComponent::Options options;
    options.recorder = &r.recorder();
    options.settings = &r.settings.manager;
    options.switchRecording = [&] (bool on)
    {
        switched.push_back (on);
        if (on)
            return r.engine.io().startRecording();
        r.engine.io().stopRecording();
        return true;
    };
    options.showAlert = [&] (const juce::String& text) { alerts.add (text); };
    std::unique_ptr<RecorderComponent> panel;
    {
        DefaultRecorderSkin skin; // gone before the panel is used
        panel = std::make_unique<RecorderComponent> (skin, options);
    }
    auto& button = panel->getRecordButton();
    EXPECT_EQ (button.getTooltip(), "Start/Stop recording");
    EXPECT_FALSE (panel->getTimeLabel().isVisible());

    button.triggerClick();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (switched.size(), 1u);
    EXPECT_TRUE (r.recorder().isRecording());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (panel->getTimeLabel().isVisible());
    button.triggerClick();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_FALSE (switched.back());
    EXPECT_FALSE (r.recorder().isRecording());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_TRUE (panel->getTimeLabel().isVisible()); // the last recording's time stays
    EXPECT_TRUE (alerts.isEmpty());

    const auto blocker = r.settings.recordings.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    r.settings.setText (SettingIds::recBasePath, blocker.getChildFile ("Recordings").getFullPathName());
    button.triggerClick();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_TRUE (alerts[0].contains (blocker.getFullPathName()));
    EXPECT_FALSE (button.getToggleState());

    // Waiting for the automatic start blinks the button.
    r.settings.setText (SettingIds::recBasePath, r.settings.folder().getFullPathName());
    r.settings.manager.setValue (SettingIds::recAutoStart, settings::PropertyValue (true));
    button.triggerClick();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (panel->isBlinking());
    button.triggerClick();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_FALSE (panel->isBlinking());
    EXPECT_FALSE (r.recorder().isWaitingForAutoStart());
}
