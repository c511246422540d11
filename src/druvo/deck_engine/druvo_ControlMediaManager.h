#pragma once

// The external-control manager's interface (timecode media played into the
// sound card's inputs steering the decks) and the fake manager of this
// program, which decodes nothing. The session graph and the external-control
// views share one manager, made on first use by the external-control factory.

#include <druvo/base/druvo_ControlSinks.h>
#include <druvo/deck_engine/druvo_ControlFrame.h>
#include <settings/settings_ManagerWatcher.h>
#include <settings/settings_SettingsManager.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace druvo
{
/** The frames decoded from one input block. */
struct ControlFrames
{
    std::vector<ControlFrame> frames;
    bool framesPresent = false;
};

/** The state of a control channel. */
struct ControlChannelStatus
{
    double values[5] {};
};

class ControlMediaManager : public juce::DeletedAtShutdown,
                            public settings::SettingsListener,
                            public juce::MultiTimer,
                            public juce::AsyncUpdater
{
public:
    ~ControlMediaManager() override = default;

    virtual bool areChannelsSwapped() = 0;
    virtual void decodeFrames (ControlFrames& result, int controlChannel, const juce::AudioBuffer<float>& input) = 0;
    virtual void prepare (double sampleRate, int blockSize) = 0;
    virtual void release() = 0;
    virtual void setInputLevel (float) = 0;
    virtual void setMediaKind (int) = 0;
    virtual void setLeadIn (double) = 0;
    virtual void setCalibration (double) = 0;
    virtual void setEnabled (bool) = 0;
    virtual void setDeckPosition (int channel, double position, double length) = 0;
    virtual void setDeckSpeed (int channel, double speed, double pitch) = 0;
    virtual void setAbsoluteMode (bool) = 0;
    virtual bool isMediaKindSupported (int) = 0;
    virtual juce::String getStatusText() = 0;
    virtual juce::CriticalSection& getLock() = 0;
    virtual void setDeckLoaded (bool) = 0;
    virtual ControlChannelStatus getChannelStatus (int controlChannel) = 0;
    virtual void setDeckCue (int channel, double position) = 0;
    virtual int getLeftChannelFor (bool swapped) = 0;
    virtual int getRightChannelFor (bool swapped) = 0;
    virtual void setChannelOptions (int channel, int options, bool enabled) = 0;
    virtual bool isChannelCalibrating (int channel) = 0;
    virtual void resetChannel (int channel) = 0;
    virtual bool isChannelInUse (int channel) = 0;
    virtual int getChannelState (int channel) = 0;
    virtual int getChannelIdleState (int channel) = 0;

    // What the control decks' views hand over (message thread, under
    // getLock, which the audio side only tries); a side is 0 (left) or 1
    // (right). The sinks stay the caller's; each is withdrawn before it goes.
    virtual void addPhaseMeter (ControlScopeSink* meter, int side) = 0;
    virtual void removePhaseMeter (ControlScopeSink* meter, int side) = 0;
    /** None withdraws the side's meter. */
    virtual void setLevelMeter (ControlLevelSink* meter, int side) = 0;
    virtual void setDeckView (ControlDeckValues* view, int side) = 0;
    /** The quality gauge (0 to 1); none withdraws it. */
    virtual void setQualityDisplay (SettableValue<double>* gauge, int side) = 0;

    // What the "Vinyl/CD" page uses (message thread): its scopes, fed like
    // the decks' phase meters, and a deck's calibration.
    virtual void addSignalDisplay (ControlScopeSink* scope, int side) = 0;
    virtual void removeSignalDisplay (ControlScopeSink* scope, int side) = 0;
    /** Starts measuring the side's timecode signal; nothing while it measures. */
    virtual void calibrate (int side) = 0;
    virtual bool isCalibrating (int side) = 0;
    /** What the side's last calibration found (empty before the first). */
    virtual juce::String getCalibrationMessage (int side) = 0;
};

class FakeControlMediaManager : public ControlMediaManager,
                                public settings::SettingsManagerWatcher
{
public:
    /** Registers with the settings manager (when given) and has it replay every
        setting; forgets the manager when it goes first. */
    explicit FakeControlMediaManager (settings::SettingsManager* settings);
    ~FakeControlMediaManager() override;

    bool areChannelsSwapped() override { return true; }
    void decodeFrames (ControlFrames& result, int, const juce::AudioBuffer<float>&) override
    {
        result.frames.clear();
        result.framesPresent = false;
    }
    void prepare (double, int) override {}
    void release() override {}
    void setInputLevel (float) override {}
    void setMediaKind (int) override {}
    void setLeadIn (double) override {}
    void setCalibration (double) override {}
    void setEnabled (bool) override {}
    void setDeckPosition (int, double, double) override {}
    void setDeckSpeed (int, double, double) override {}
    void setAbsoluteMode (bool) override {}
    bool isMediaKindSupported (int) override { return false; }
    juce::String getStatusText() override { return {}; }
    juce::CriticalSection& getLock() override { return lock; }
    void setDeckLoaded (bool) override {}
    ControlChannelStatus getChannelStatus (int) override { return { { 0.0, 0.0, 1.0, 0.0, 0.0 } }; }
    void setDeckCue (int, double) override {}
    int getLeftChannelFor (bool swapped) override { return swapped ? 0 : 1; }
    int getRightChannelFor (bool swapped) override { return swapped ? 0 : 1; }
    void setChannelOptions (int, int, bool) override {}
    bool isChannelCalibrating (int) override { return false; }
    void resetChannel (int) override {}
    bool isChannelInUse (int) override { return false; }
    int getChannelState (int) override { return 3; }
    int getChannelIdleState (int) override { return 0; }
    void addPhaseMeter (ControlScopeSink*, int) override {}
    void removePhaseMeter (ControlScopeSink*, int) override {}
    void setLevelMeter (ControlLevelSink*, int) override {}
    void setDeckView (ControlDeckValues*, int) override {}
    void setQualityDisplay (SettableValue<double>*, int) override {}
    void addSignalDisplay (ControlScopeSink*, int) override {}
    void removeSignalDisplay (ControlScopeSink*, int) override {}
    void calibrate (int) override {}
    bool isCalibrating (int) override { return false; }
    juce::String getCalibrationMessage (int) override { return {}; }

    /** Keeps the four deck-assignment switches consistent. */
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    void timerCallback (int) override {}
    void handleAsyncUpdate() override {}

    void settingsManagerDeleted (settings::SettingsManager&) override { settingsManager = nullptr; }

private:
    juce::CriticalSection lock;
    settings::SettingsManager* settingsManager;
};

/** Makes the external-control manager. */
class ExternalControlFactory
{
public:
    virtual ~ExternalControlFactory() = default;
    virtual bool isAvailable() const = 0;
    virtual ControlMediaManager* createControlMediaManager (settings::SettingsManager* settings) = 0;

    /** The shared manager, made on first use by the installed factory (the
        fake one unless another was installed); deleted at shut-down. */
    static ControlMediaManager& getManager (settings::SettingsManager* settings);
    /** Whether the shared manager has been made (and not yet deleted). */
    static bool hasManager() noexcept;
    /** Deletes the shared manager now (its owner's shut-down); the next
        getManager makes a new one. Message thread. */
    static void deleteManager();
    static void setFactory (std::unique_ptr<ExternalControlFactory> factory);
    static ExternalControlFactory& getFactory();
};

class FakeExternalControlFactory : public ExternalControlFactory
{
public:
    bool isAvailable() const override { return false; }
    ControlMediaManager* createControlMediaManager (settings::SettingsManager* settings) override
    {
        return new FakeControlMediaManager (settings);
    }
};
} // namespace druvo
