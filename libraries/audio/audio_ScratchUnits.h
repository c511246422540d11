#pragma once

// Units that replay what they have just recorded: the brake slows its
// recording down to a standstill over a set time, the way a turntable whose
// motor is switched off runs down; the loop roll repeats the first stretch of
// its recording with a short crossfade at every wrap. Both record their own
// input from the moment they are switched on.
//
// Everything is sized in prepare (at most eight channels for the brake);
// process allocates nothing and takes no lock.

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_ScratchGain.h>
#include <audio/audio_SincResampler.h>
#include <audio/audio_Unit.h>

#include <array>
#include <atomic>

namespace audio
{
/** A ring of recorded frames with a write and a read position. */
class RecordingBuffer
{
public:
    /** Zero-filled; false when it cannot be allocated (then empty). */
    bool allocate (int channels, int capacity);
    void free();

    /** Positions and fill 0; the samples stay. */
    void reset() noexcept;

    /** n frames at the write position, wrapping; the oldest are dropped when full. */
    void writeWrapping (const float* const* source, int channels, int n) noexcept;

    /** n frames at the write position without wrapping (what does not fit is dropped). */
    void writeLinear (const float* const* source, int channels, int n) noexcept;

    /** n frames from the read position, wrapping; consuming moves it on. */
    void read (float* const* destination, int channels, int n, bool consume) noexcept;

    void setReadPosition (int p) noexcept;
    void advanceRead (int n) noexcept;

    int getCapacity() const noexcept { return length; }
    int getFill() const noexcept { return fill; }
    int getWritePosition() const noexcept { return writePosition; }
    int getReadPosition() const noexcept { return readPosition; }
    int getNumChannels() const noexcept { return samples.getNumChannels(); }
    const float* getChannel (int c) const noexcept { return samples.getChannel (c); }

private:
    ChannelsBuffer<float> samples;
    int length = 0, writePosition = 0, readPosition = 0, fill = 0;
};

/** Reads a recording at a varying speed with band-limited interpolation, a
    linear speed ramp and a speed-dependent gain. */
class ScratchProcessor
{
public:
    static constexpr int margin = 64001;
    static constexpr int bufferFrames = 320 + 2 * margin;
    static constexpr double maxSpeed = 20.0;
    static constexpr int subBlock = 16;
    static constexpr int maxChannels = SincResampler::maxChannels;

    ScratchProcessor();

    /** Sizes and clears the buffers; false (and released) for more than eight
        channels or when a buffer cannot be allocated. */
    bool prepare (int channels, RecordingBuffer& source, double sampleRate);
    void release();
    bool isPrepared() const noexcept { return source != nullptr; }

    /** Heads for the speed (at most 20) over rampMs; 0 ms jumps there. */
    void setTarget (double speed, double rampMs) noexcept;
    void setRampTime (double ms) noexcept { rampTime = ms; }

    /** n frames into the channels (as many as prepared). */
    void render (float* const* destination, int n) noexcept;

    double getCurrentSpeed() const noexcept { return currentSpeed; }
    double getTargetSpeed() const noexcept { return targetSpeed; }
    double getTotalAdvance() const noexcept { return totalAdvance; }
    float getCurrentGain() const noexcept { return gain.getCurrentGain(); }

private:
    void renderSubBlock (float* const* destination, int n) noexcept;

    SincResampler resampler;
    ScratchGain gain;
    double sampleRate = 0.0;
    RecordingBuffer* source = nullptr;
    ChannelsBuffer<float> temporary, history;
    int channels = 0;
    double rampTime = 0.0, startSpeed = 1.0, previousSpeed = 1.0, currentSpeed = 1.0, targetSpeed = 1.0;
    int rampCounter = 0;
    double position = margin, totalAdvance = 0.0;
    int tapMargin = 0;
};

/** What the brake and the loop roll share: a length, an on switch read at
    the next block, and the recording of their own input while on. */
class RecordingUnit : public BusUnit
{
public:
    static constexpr double recordingMs = 6000.0;

    void setLength (double ms) noexcept { lengthMs.store (ms, std::memory_order_relaxed); }
    double getLength() const noexcept { return lengthMs.load (std::memory_order_relaxed); }
    void switchOn() noexcept { requested.store (true, std::memory_order_relaxed); }
    void switchOff() noexcept { requested.store (false, std::memory_order_relaxed); }
    bool isRunning() const noexcept { return running; }

protected:
    explicit RecordingUnit (int channelCount);

    /** Frees everything and takes the rate; then sizes the recording for 6 s
        and the extra frames. False when there is nothing to play with. */
    bool prepareRecording (const ProcessSetup& setup, int extraFrames);
    void releaseRecording();

    /** Records what of the block still fits (wrapping or not); false for a
        block the unit cannot record (fewer channels, no frames). */
    bool record (juce::AudioSampleBuffer& block, bool wrapping) noexcept;

    /** Frames of ms at the prepared rate, truncated; 0 for none. */
    int framesOf (double ms) const noexcept;

    double sampleRate = 0.0;
    std::atomic<double> lengthMs { 250.0 };
    std::atomic<bool> requested { false };
    bool running = false;
    int counter = 0;
    RecordingBuffer recording;
};

/** Slows the recorded input from speed 1 to 0 over the length, then silence. */
class BrakeUnit : public RecordingUnit
{
public:
    explicit BrakeUnit (int channelCount);
    ~BrakeUnit() override;

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    /** False after a prepare that could not size the unit (it then passes blocks). */
    bool isPrepared() const noexcept { return scratch.isPrepared(); }
    const ScratchProcessor& getScratchProcessor() const noexcept { return scratch; }

private:
    ScratchProcessor scratch;
};

/** Plays a recording's first loop-length frames over and over, crossfading
    over 256 frames from what followed the loop's end into its start. */
class LoopRollPlayer
{
public:
    static constexpr int fadeFrames = 256;
    enum State { playing = 1, crossfading = 2 };

    LoopRollPlayer();

    void bind (const RecordingBuffer* recording) noexcept;
    void setLoopLength (int frames) noexcept { loopLength = frames; }
    int getLoopLength() const noexcept { return loopLength; }
    void restart (int offset) noexcept;

    /** n frames into the channels; loops shorter than one frame are refused by the caller. */
    void render (float* const* destination, int channels, int n) noexcept;

    float fadeIn (int i) const noexcept { return fadeInTable[(std::size_t) i]; }

private:
    const RecordingBuffer* recording = nullptr;
    int loopIndex = 0, continuationIndex = 0;
    int loopLength = 0, position = 0, startOffset = 0, counter = 0;
    int state = playing;
    std::array<float, fadeFrames> fadeInTable {}, fadeOutTable {};
};

class LoopRollUnit : public RecordingUnit
{
public:
    explicit LoopRollUnit (int channelCount);
    ~LoopRollUnit() override;

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    bool isPrepared() const noexcept { return recording.getCapacity() > 0; }
    const LoopRollPlayer& getPlayer() const noexcept { return player; }

private:
    LoopRollPlayer player;
};
} // namespace audio
