#pragma once

// The root of the real-time audio graph: one processor that owns the two
// decks, the two samplers, the previewer, the DJ mixer with its two effect
// slots, the input and output routing, and renders them per block in a fixed
// order (input routing and gain, external-control frames, the message
// thread's queued requests, decks and samplers in clock order, effect tempo
// sources, previewer, mixer, output routing, recorder tap).
//
// Threads: built, set up and asked on the message thread; rendered on the
// audio thread. The message thread writes plain flags and values that the
// next block reads; the one queue the two threads share, the clock-alignment
// queue, is a pair: the message thread appends to the back one, the audio
// thread swaps the pair at the start of its block and drains the front one.
// Appends and the swap exclude each other through a flag the audio thread
// only tries; a block that finds it taken leaves the requests for the next.

#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/mixer/druvo_GainStageAudioProcessor.h>
#include <druvo/mixer/druvo_InputRoutingAudioProcessor.h>
#include <druvo/mixer/druvo_MiniFx.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/session/druvo_SessionDeck.h>
#include <druvo/session/druvo_SessionRoutingAudioProcessor.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>
#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <settings/settings_SettingsManager.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace druvo
{
/** One request of the beat-clock matcher: make the target clock align with the source. */
struct ClockAlignmentRequest
{
    BeatClock* target = nullptr;
    BeatClock* source = nullptr;
    bool tempoOnly = false;
    int resolution = 0;
    void (*callback) (void*) = nullptr; // called on the audio thread once the request ran
    void* argument = nullptr;
};

/** Where the session hands the twelve recorded channels of each block. */
class RecorderTap
{
public:
    virtual ~RecorderTap() = default;
    virtual bool isRecording() const = 0;
    virtual void audioDeviceIOCallback (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                        int numSamples) = 0;
};

/** Hears which input an effect section is fed from (message thread). */
class FxInputChangeListener
{
public:
    virtual ~FxInputChangeListener() = default;
    /** input: -1 master, 0 or 1 deck A or B, 2 or 3 sampler C or D; section: 1 or 2. */
    virtual void fxInputChanged (int input, int section) = 0;
};

/** The deck colour an input meter shows: deck A's, deck B's, or the colour
    of an input that both decks read. */
enum class MeterTint { deckA, deckB, both };

class SessionAudioProcessor : public DruvoAudioProcessor, public settings::SettingsListener
{
public:
    static constexpr int numRecorderChannels = 12;
    static constexpr int mixerChannels = 18;
    enum Input { leftInput = 0, rightInput = 1, auxInput = 2 };

    /** The decks come from the factory; settings may be none (tests without settings). */
    SessionAudioProcessor (SessionDeckFactory decks, settings::SettingsManager* settings,
                           StretchEngineFactory engines = createRubberBandEngine, MediaFormatManager* media = nullptr);
    ~SessionAudioProcessor() override;

    // Parts
    SessionDeck* getDeck (int index) const noexcept;
    SamplerAudioProcessor* getSampler (int index) const noexcept;
    TrackPreviewerAudioProcessor& getPreviewer() noexcept { return previewer; }
    DJMixerAudioProcessor& getMixer() noexcept { return mixer; }
    SessionRoutingAudioProcessor& getOutputRouter() noexcept { return outputRouter; }
    InputRoutingAudioProcessor& getInputRouter() noexcept { return inputRouter; }
    MiniFx* getFxSlot (int index) const noexcept;
    VuMeterAudioProcessor& getInputMeter (int input) noexcept { return *inputMeters[(size_t) input]; }
    PhonoPreampAudioProcessor& getPreamp (int input) noexcept { return *preamps[(size_t) input]; }

    // Message thread
    void requestDeckCopy (bool enable, bool copyIntoA) noexcept;
    int getPendingDeckCopy() const noexcept { return pendingDeckCopy.load(); }
    void requestDeckTempoFromSampler (int samplerIndex) noexcept;
    void setFxTempoSource (int slot, int kind);
    int getFxTempoSource (int slot) const noexcept;
    /** The input an effect section is fed from (-1 master, 0 or 1 deck A or
        B, 2 or 3 sampler C or D): the slot follows that source's tempo. */
    void setFxInput (int section, int input) { setFxTempoSource (section, input); }
    void addFxInputListener (FxInputChangeListener* listener);
    void removeFxInputListener (FxInputChangeListener* listener);
    /** Tells the listener both sections' inputs as they are. */
    void sendFxInputs (FxInputChangeListener& listener) const;
    void queueClockAlignment (BeatClock* target, BeatClock* source, bool tempoOnly, int resolution,
                              void (*callback) (void*), void* argument);
    /** Requests waiting for the next block (message thread). */
    int getQueuedAlignmentCount();
    void setLeftInputMeter (VuMeterListener* display) { setInputMeterDisplay (leftInput, display); }
    void setRightInputMeter (VuMeterListener* display) { setInputMeterDisplay (rightInput, display); }
    void setAuxInputMeterDisplay (VuMeterListener* display) { setInputMeterDisplay (auxInput, display); }
    /** Which deck's colour the input's meter shows: it follows the "deck
        controls" settings (the mixer panel turns it into the colour). */
    MeterTint getInputMeterTint (int input) const noexcept { return meterTints[(size_t) input]; }
    void setRecorderTap (RecorderTap* tap) noexcept { recorder.store (tap, std::memory_order_release); }
    /** The external-control engine (the session's, made on the message thread;
        before prepareToPlay). Without one the graph runs without control media. */
    void setControlMediaManager (ControlMediaManager* manager) noexcept { controlMedia.store (manager, std::memory_order_release); }
    /** The mixer's buffer: its inputs before the mixer runs, its outputs after. */
    const juce::AudioBuffer<float>& getMixerBuffer() const noexcept { return mixerBuffer; }
    const juce::AudioBuffer<float>& getAuxiliaryCopy() const noexcept { return auxCopy; }

    float getInputGain (int input) const noexcept { return inputGains[(size_t) input].load (std::memory_order_relaxed); }
    int getInputLevelDb (int input) const noexcept { return inputLevels[(size_t) input].load (std::memory_order_relaxed); }
    bool isRiaaOn (int input) const noexcept { return riaa[(size_t) input].load (std::memory_order_relaxed); }
    bool areInputsCrossed() const noexcept { return crossed.load (std::memory_order_relaxed); }

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    // Audio thread
    /** The clock of the loudest playing source (deck A when all are silent). */
    BeatClock* findLoudestClock() const noexcept;
    void applyFxTempoSource (int slot, int kind) noexcept;
    /** The clock an effect slot follows this block. */
    BeatClock* getFxTempoClock (int slot) const noexcept;
    /** Pointers to the recorder's twelve channels of the last block. */
    const std::array<float*, numRecorderChannels>& getRecorderChannels() const noexcept { return recorderChannels; }

    // Framework
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    struct ClockTempo final : MiniFx::TempoSource
    {
        double getTempoBpm() const override
        {
            auto* c = clock.load (std::memory_order_acquire);
            return c != nullptr ? c->getTempo (false) : 0.0;
        }
        std::atomic<BeatClock*> clock { nullptr };
    };

    void setInputMeterDisplay (int input, VuMeterListener* display);
    void applyDeckCopy() noexcept;
    void exchangeControlFrames (int n, bool a, bool b) noexcept;
    void runAlignmentQueue() noexcept;
    void fillMixerBuffer (int n, bool crossedNow) noexcept;
    float weightOf (int channel, bool active) const noexcept;
    void rebuildFxSlots (bool depth, bool initial);

    settings::SettingsManager* settingsManager;

    std::array<std::unique_ptr<SessionDeck>, 2> decks;
    std::array<juce::AudioBuffer<float>, 2> deckBuffers;
    std::array<std::unique_ptr<SamplerAudioProcessor>, 2> samplers;
    std::array<juce::AudioBuffer<float>, 2> samplerBuffers;
    TrackPreviewerAudioProcessor previewer;
    juce::AudioBuffer<float> previewBuffer;
    DJMixerAudioProcessor mixer;
    juce::AudioBuffer<float> mixerBuffer;
    SessionRoutingAudioProcessor outputRouter;
    InputRoutingAudioProcessor inputRouter;

    juce::AudioBuffer<float> leftView, rightView, leftControl, rightControl, auxCopy, silence;
    std::array<std::unique_ptr<GainStageAudioProcessor>, 3> inputStages;
    std::array<std::unique_ptr<PhonoPreampAudioProcessor>, 3> preamps;
    std::array<std::atomic<bool>, 3> riaa {};
    std::array<std::atomic<float>, 3> inputGains {};
    std::array<std::atomic<int>, 3> inputLevels {};
    std::atomic<bool> crossed { false };
    double sampleRate = 0.0;
    int blockSize = 0;
    std::array<std::unique_ptr<VuMeterAudioProcessor>, 3> inputMeters;
    std::array<MeterTint, 3> meterTints { MeterTint::deckA, MeterTint::deckB, MeterTint::deckA };

    std::atomic<int> pendingDeckCopy { 0 };

    std::vector<ClockAlignmentRequest> queues[2];
    std::atomic<std::vector<ClockAlignmentRequest>*> backQueue { &queues[0] };
    std::vector<ClockAlignmentRequest>* frontQueue = &queues[1];
    std::atomic<bool> queueBusy { false };

    std::array<std::atomic<bool>, 2> deckTempoRequests {};

    std::array<std::unique_ptr<MiniFx>, 2> fxSlots;
    std::array<std::atomic<int>, 2> fxTempoSources {};
    std::vector<FxInputChangeListener*> fxInputListeners;
    std::array<ClockTempo, 2> fxTempo;

    std::atomic<ControlMediaManager*> controlMedia { nullptr };
    std::array<ControlFrames, 2> controlFrames;
    ControlFrame emptyFrame;

    std::atomic<RecorderTap*> recorder { nullptr };
    std::array<float*, numRecorderChannels> recorderChannels {};

    bool masterVolumeApplied = false;
    bool deckSettings[6] {};
};

/** The running session's parts, for the other subsystems (any thread after construction). */
struct Session
{
    static SessionAudioProcessor* graph() noexcept;
    static SessionRoutingAudioProcessor* routingConfig() noexcept;
    static TrackPreviewerAudioProcessor* previewer() noexcept;
    static DJMixerAudioProcessor* mixerProcessor() noexcept;
    static SessionDeck* deckProcessorAt (int index) noexcept;
    static SamplerAudioProcessor* samplerAt (int index) noexcept;
    static MiniFx* fxSlotAt (int index) noexcept;
    static int fxSlotCount() noexcept { return 2; }
};
} // namespace druvo
