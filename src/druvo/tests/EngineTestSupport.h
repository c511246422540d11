#pragma once

// Shared pieces of the engine tests: the engine's settings in a settings
// manager, an audio interface over the offline device type, and an engine
// whose audio interface it is.

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/druvo_Engine.h>
#include <druvo/settings/druvo_EngineSettings.h>

#include <OfflineAudioDevice.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <settings/settings_SettingsManager.h>

#include <gtest/gtest.h>

#include <vector>

namespace druvo::test
{
/** Delivers every change announced so far: the updates waiting for the
    draining timer, then the messages posted for them. Shows that no further
    announcement comes, instead of waiting for a while. */
inline bool deliverPendingChanges()
{
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    return tandro::test::runPendingMessages();
}

struct EngineSettings
{
    EngineSettings() { manager.addProvider (provider); }
    ~EngineSettings() { manager.removeProvider (provider); }

    void setInt (int32_t id, int value) { manager.setValue (id, settings::PropertyValue ((int32_t) value)); }
    void setBool (int32_t id, bool value) { manager.setValue (id, settings::PropertyValue (value)); }
    int getInt (int32_t id) const { return manager.getValue (id).getInt(); }
    bool getBool (int32_t id) const { return manager.getValue (id).getBool(); }

    settings::SettingsManager manager;
    EngineSettingsProvider provider;
};

/** Options of an audio interface whose only device type is an offline one,
    and no warning box (the text is kept). */
struct OfflineAudio
{
    explicit OfflineAudio (std::vector<tandro::test::OfflineDeviceSpec> specs = { {} }, juce::String typeName = "Offline")
    {
        options.deviceTypes = [this, specs, typeName] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
            type = new tandro::test::OfflineAudioIODeviceType (typeName, specs);
            types.add (type);
        };
        options.showWarning = [this] (const juce::String& title, const juce::String& text) {
            warningTitle = title;
            warnings.add (text);
        };
    }

    ConcreteAudioIO::Options options;
    tandro::test::OfflineAudioIODeviceType* type = nullptr;
    juce::String warningTitle;
    juce::StringArray warnings;
};

/** Makes ConcreteAudioIOs with the options it was given (and the engine's
    recorder when the options name none). */
struct ConcreteAudioFactory final : AudioIOFactory
{
    explicit ConcreteAudioFactory (ConcreteAudioIO::Options o) : options (std::move (o)) {}
    std::unique_ptr<AudioIO> createAudioIO() override
    {
        auto made = options;
        if (made.recorder == nullptr)
            made.recorder = recorder;
        return std::make_unique<ConcreteAudioIO> (made);
    }
    ConcreteAudioIO::Options options;
};

/** The engine's process-wide objects for one test, its audio interface over
    the offline device (made before the engine, gone after it). */
struct OfflineEngine
{
    explicit OfflineEngine (settings::SettingsManager* settings = nullptr) : engine (optionsFor (audio, settings)) {}

    static Engine::Options optionsFor (OfflineAudio& offline, settings::SettingsManager* settings)
    {
        Engine::Options options;
        options.audio = std::make_unique<ConcreteAudioFactory> (offline.options);
        options.settings = settings;
        return options;
    }

    tandro::test::OfflineAudioIODevice& device() const { return *audio.type->getOpenDevice(); }
    AudioIO& io() const { return *engine.getAudioIO(); }

    OfflineAudio audio;
    Engine engine;
};

/** A processor that records the sizes it was prepared and called with (room
    for 4096 calls, so that recording does not allocate) and writes a ramp
    into every channel: channel c, frame i of the whole run gets (c + 1) / 100. */
class ProbeProcessor : public DruvoAudioProcessor
{
public:
    ProbeProcessor() : DruvoAudioProcessor ("Probe", 12, 12) { calls.reserve (4096); }

    void prepareToPlay (double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
        ++prepares;
    }
    void releaseResources() override { ++releases; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (calls.size() < calls.capacity())
            calls.push_back (buffer.getNumSamples());
        channelsSeen = buffer.getNumChannels();
        if (writeLevels)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), (float) (c + 1) / 100.0f, buffer.getNumSamples());
    }

    std::vector<int> calls;
    double preparedRate = 0.0;
    int preparedBlock = 0, prepares = 0, releases = 0, channelsSeen = 0;
    bool writeLevels = true;
};

/** What the session graph does with a control pair's blocks: each under the
    engine's lock, which it only tries (a block that finds it taken is not
    handed over). With alternate the blocks go to sides 0 and 1 in turn. */
inline void feedControlBlocks (ControlMediaManager& engine, ControlFrames& frames, const juce::AudioBuffer<float>& block,
                               int count, bool alternate = false)
{
    for (int i = 0; i < count; ++i)
    {
        const juce::ScopedTryLock sl (engine.getLock());
        if (sl.isLocked())
            engine.decodeFrames (frames, alternate ? i % 2 : 0, block);
    }
}
} // namespace druvo::test
