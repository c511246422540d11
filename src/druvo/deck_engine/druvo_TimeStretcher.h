#pragma once

// Key lock: tempo changes without pitch changes, and transposition by
// semitones, through one time-stretching engine.
//
// StretchEngine is the engine's operations as the stretcher uses them; the
// program's engine runs over Rubber Band (createRubberBandEngine). The
// stretcher owns one engine, re-creates it outside its lock when the rate or
// block size changes, hands it tempo and pitch only when they changed, lets
// the audio thread only ever try its lock, hides the engine's start with a
// short crossfade from the dry input, and counts the input frames consumed.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace druvo
{
class StretchEngine
{
public:
    virtual ~StretchEngine() = default;

    /** Consumes the input frames the last getFramesNeeded announced and fills the
        output block it fixed. 0 on success. */
    virtual int process (const float* const* input, int inputFrames, float* const* output) = 0;
    /** Fixes the next output length; returns the input frames that call consumes. */
    virtual int getFramesNeeded (int outputFrames) = 0;
    /** The input frames one block would consume at these factors (current factors kept). */
    virtual int getFramesNeededAt (float stretch, float pitch) const = 0;
    /** The pitch may be rounded to a value the engine supports. */
    virtual void setFactors (float stretch, float& pitch, bool flag) = 0;
    /** Drops all buffered audio and history. */
    virtual void reset() = 0;
    /** The input position that the delivered output has reached, in frames. */
    virtual int getPosition() const = 0;
};

/** Creates an engine: 0 and the engine, or a non-zero status and none. The
    mode is TimeStretcher::anyRatio or TimeStretcher::fixedRatio. */
using StretchEngineFactory = std::function<int (int blockSize, int channels, float sampleRate, int mode,
                                                std::unique_ptr<StretchEngine>& engine)>;

/** The program's engine over Rubber Band's real-time stretcher. */
int createRubberBandEngine (int blockSize, int channels, float sampleRate, int mode, std::unique_ptr<StretchEngine>& engine);

/** A phase vocoder for one ratio at a time (1/4 to 4; a new one starts the
    stream again) that never shifts the pitch: the captures' fixed ratio. */
int createPhaseVocoderEngine (int blockSize, int channels, float sampleRate, int mode, std::unique_ptr<StretchEngine>& engine);
/** Plans the phase vocoder's transforms for a rate ahead of its first engine
    (planning takes milliseconds, once per program and size). Not the audio thread. */
void preparePhaseVocoderEngines (float sampleRate);

class TimeStretcher
{
public:
    static constexpr int fadeFrames = 256;
    /** The decks' mode: tempo and pitch change at any time, on the audio thread. */
    static constexpr int anyRatio = 0;
    /** One tempo, given before configure and kept (a capture's transposition):
        the engine prepares for no other and the stretcher makes room for
        that tempo only. Over Rubber Band it resets phases at transients only
        above the range of fundamentals and treats every bin on its own,
        which keeps steady tones at their pitch and level. */
    static constexpr int fixedRatio = 1;

    explicit TimeStretcher (int numChannels, StretchEngineFactory factory = createRubberBandEngine);
    ~TimeStretcher();

    /** (Re)creates the engine when the rate or block size changed (not the audio thread). */
    void configure (double sampleRate, int blockSize);
    /** Before configure: anyRatio (the default) or fixedRatio. */
    void setMode (int m) noexcept { mode = m; }
    int getMaxFramesNeeded() const noexcept { return maxFramesNeeded; }

    void setTempo (float tempo) noexcept;
    void setPitch (float pitch) noexcept;
    void setPitchSemitones (int semitones) noexcept;
    float getTempo() const noexcept { return tempo.load(); }
    float getPitch() const noexcept { return pitch.load(); }

    /** The input frames the next process consumes for this many output frames (0 without an engine). */
    int getFramesNeeded (int outputFrames);
    void reset();

    /** Brackets one audio block; never waits. */
    void tryLock();
    void unlock();
    int takeAdvancedFrames() noexcept;

    void process (const juce::AudioSourceChannelInfo& input, const juce::AudioSourceChannelInfo& output);

    /** 2^(1/12) in float, the factor of one semitone. */
    static float semitoneStep() noexcept;
    static float pitchForSemitones (int semitones) noexcept;

    bool hasEngine() const noexcept { return engine != nullptr; }

private:
    void giveFactors();

    bool lockHeld = false;
    int positionAtLock = 0;
    // Reset by a configure, which may run while the audio thread takes them.
    std::atomic<int> advancedFrames { 0 };
    juce::CriticalSection lock;
    bool fresh = false;
    std::atomic<bool> factorsDirty { true };
    std::unique_ptr<StretchEngine> engine;
    const float* inputChannels[3] {};
    float* outputChannels[3] {};
    float appliedPitch = 1.0f;
    std::atomic<float> pitch { 1.0f };
    std::atomic<float> tempo { 1.0f };
    double sampleRate = 44100.0;
    int numChannels = 2;
    int blockSize = 0;
    int maxFramesNeeded = 0;
    int mode = 0;
    juce::AudioSampleBuffer fadeBuffer { 2, fadeFrames };
    int fadePosition = 0, fadeLength = 0;
    StretchEngineFactory factory;
};

/** The deck's time-stretch stage: pulls what the stretcher needs from its input. */
class ElastiqueAudioSource : public juce::AudioSource
{
public:
    explicit ElastiqueAudioSource (StretchEngineFactory factory = createRubberBandEngine);
    ~ElastiqueAudioSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    /** A stage made on demand has no engine (and renders silence) until
        prepareEngine() asks for one; its prepareToPlay only notes the rate
        and block size until then. Set before the first prepareToPlay. */
    void setEngineOnDemand (bool onDemand) noexcept { engineOnDemand = onDemand; }
    /** Makes the engine for the prepared rate and block size, or, before any
        prepareToPlay, has the next one make it. Not the audio thread: it may
        run while the audio thread renders, which uses the engine only from
        the block after it is complete. */
    void prepareEngine();
    bool isEngineReady() const noexcept { return engineReady.load (std::memory_order_acquire); }

    void setTempo (float t) noexcept { tempo = t; }
    void setPitch (float p) noexcept { pitch = p; }
    void setInput (juce::AudioSource* source, bool owned);
    juce::AudioSource* getInput() const noexcept { return input; }

    void resetStretcher() { stretcher->reset(); }
    void lockStretcher() { stretcher->tryLock(); }
    void unlockStretcher() { stretcher->unlock(); }
    int takeAdvancedFrames() noexcept { return stretcher->takeAdvancedFrames(); }
    TimeStretcher& getStretcher() noexcept { return *stretcher; }

private:
    void makeEngine();

    std::atomic<float> pitch { 1.0f }, tempo { 1.0f };
    bool ownsInput = false;
    bool prepared = false;
    bool engineOnDemand = false, engineWanted = false;
    std::atomic<bool> engineReady { false };
    int preparedBlockSize = 0;
    double preparedRate = 0.0;
    juce::AudioSource* input = nullptr;
    std::unique_ptr<TimeStretcher> stretcher;
    juce::AudioSampleBuffer inputBuffer { 2, 2048 };
};
} // namespace druvo
