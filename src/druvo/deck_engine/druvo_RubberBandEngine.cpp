// The time-stretching engine over Rubber Band's real-time stretcher (R2).
//
// Rubber Band takes and gives audio in chunks of its own, while the stretcher
// wants each call to consume exactly the input it announced and to deliver
// exactly the output asked. Two preallocated FIFOs sit in between: input
// waits in one until Rubber Band asks for it, output waits in the other until
// it is delivered. Input is requested so that what has been consumed stays a
// fixed look-ahead in front of the position that the delivered output has
// reached; that position advances by tempo × frames delivered, so the play
// position derived from it never drifts from the audio. After a reset the
// stretcher is primed with its preferred start pad of silence and its start
// delay of output is dropped, so output begins at once at the new position.

#include <druvo/deck_engine/druvo_TimeStretcher.h>

#include <lunet/lunet_Primitives.h>

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace druvo
{
namespace
{
class ChannelFifo
{
public:
    void allocate (int channels, int frames)
    {
        data.setSize (channels, frames);
        data.clear();
        start = count = 0;
    }
    int size() const noexcept { return count; }
    int space() const noexcept { return data.getNumSamples() - count; }
    void clear() noexcept { start = count = 0; }

    /** Appends n frames (null source: silence). */
    void write (const float* const* src, int n) noexcept
    {
        n = std::min (n, space());
        const int cap = data.getNumSamples();
        int pos = (start + count) % cap;
        int done = 0;
        while (done < n)
        {
            const int run = std::min (n - done, cap - pos);
            for (int c = 0; c < data.getNumChannels(); ++c)
            {
                if (src != nullptr)
                    lunet::copyFloat (data.getWritePointer (c, pos), src[c] + done, run);
                else
                    lunet::zeroFloat (data.getWritePointer (c, pos), run);
            }
            done += run;
            pos = (pos + run) % cap;
        }
        count += n;
    }

    /** Removes n frames into dst (null: dropped). */
    void read (float* const* dst, int n) noexcept
    {
        n = std::min (n, count);
        const int cap = data.getNumSamples();
        int done = 0;
        while (done < n)
        {
            const int run = std::min (n - done, cap - start);
            if (dst != nullptr)
                for (int c = 0; c < data.getNumChannels(); ++c)
                    lunet::copyFloat (dst[c] + done, data.getReadPointer (c, start), run);
            done += run;
            start = (start + run) % cap;
        }
        count -= n;
    }

    /** Pointers to up to n contiguous frames at the front; returns how many. */
    int peek (const float** ptrs, int n) const noexcept
    {
        n = std::min ({ n, count, data.getNumSamples() - start });
        for (int c = 0; c < data.getNumChannels(); ++c)
            ptrs[c] = data.getReadPointer (c, start);
        return n;
    }

private:
    juce::AudioSampleBuffer data;
    int start = 0, count = 0;
};

// Rubber Band reports through a logger; its notes (such as the window
// allocations made while the engine is built) are not for the user.
struct QuietLogger final : RubberBand::RubberBandStretcher::Logger
{
    void log (const char*) override {}
    void log (const char*, double) override {}
    void log (const char*, double, double) override {}
};

class RubberBandEngine final : public StretchEngine
{
public:
    RubberBandEngine (int blockSizeToUse, int channelsToUse, float rate, bool fixedRatio)
        : blockSize (std::max (1, blockSizeToUse)), channels (channelsToUse),
          lookAhead (4096 * std::max (1, (int) std::ceil (rate / 50000.0f)))
    {
        using RB = RubberBand::RubberBandStretcher;
        auto options = RB::OptionProcessRealTime | RB::OptionEngineFaster | RB::OptionThreadingNever;
        if (fixedRatio)
            options |= RB::OptionTransientsMixed | RB::OptionPhaseIndependent;
        stretcher = std::make_unique<RB> ((size_t) std::lround (rate), (size_t) channels, std::make_shared<QuietLogger>(), options);
        stretcher->setMaxProcessSize ((size_t) maxFeed);
        // Rubber Band grows its buffers when a ratio first needs more room;
        // the room needed is not monotonic in the ratio, so the whole range
        // (stretch 0.5 to 10) is visited here, where allocating is allowed.
        // Pitch factors other than 1 are not visited: once the stretcher has
        // shifted pitch it stays on its slower resampling path. A fixed
        // ratio is given once, before the first block, off the audio thread.
        if (! fixedRatio)
            for (int i = 0; i <= 160; ++i)
                stretcher->setTimeRatio (0.5 * std::pow (20.0, i / 160.0));
        stretcher->setTimeRatio (1.0);
        stretcher->setPitchScale (1.0);
        stretcher->reset();
        // Room for the look-ahead plus the largest block at tempo 10, and its output at tempo 0.1.
        input.allocate (channels, lookAhead + blockSize * 10 + maxFeed);
        output.allocate (channels, blockSize * 2 + maxFeed * 12 + 8192);
        scratch.setSize (channels, std::max (maxFeed, 4096));
        needsPriming = true;
    }

    int process (const float* const* in, int inputFrames, float* const* out) override
    {
        if (needsPriming)
            prime();

        inputFrames = std::max (0, std::min (inputFrames, input.space()));
        input.write (in, inputFrames);
        consumed += inputFrames;

        const int wanted = pendingOutput;
        while (output.size() < wanted)
        {
            if (pull() > 0)
                continue;
            if (input.size() == 0)
                break;
            const int required = std::max (1, (int) stretcher->getSamplesRequired());
            const float* ptrs[2] {};
            const int n = input.peek (ptrs, std::min (required, maxFeed));
            stretcher->process (ptrs, (size_t) n, false);
            input.read (nullptr, n);
        }

        const int have = std::min (wanted, output.size());
        output.read (out, have);
        if (have < wanted)
        {
            underrun += wanted - have;
            for (int c = 0; c < channels; ++c)
                lunet::zeroFloat (out[c] + have, wanted - have);
        }
        heardPosition += wanted * (double) currentTempo;
        pendingOutput = 0;
        return 0;
    }

    int getFramesNeeded (int outputFrames) override
    {
        pendingOutput = std::max (0, outputFrames);
        const auto target = (long long) std::ceil (heardPosition + pendingOutput * (double) currentTempo) + lookAhead;
        return (int) std::max (0LL, target - consumed);
    }

    int getFramesNeededAt (float stretch, float) const override
    {
        return (int) std::ceil (blockSize / (double) stretch) + lookAhead;
    }

    void setFactors (float stretch, float& pitch, bool) override
    {
        if (stretch > 0.0f)
        {
            currentTempo = 1.0f / stretch;
            if (stretcher->getTimeRatio() != (double) stretch)
                stretcher->setTimeRatio ((double) stretch);
        }
        if (pitch > 0.0f && stretcher->getPitchScale() != (double) pitch)
            stretcher->setPitchScale ((double) pitch);
    }

    void reset() override
    {
        stretcher->reset();
        input.clear();
        output.clear();
        consumed = 0;
        heardPosition = 0.0;
        needsPriming = true;
    }

    int getPosition() const override { return (int) std::llround (heardPosition); }

    long long getUnderrunFrames() const noexcept { return underrun; }

private:
    void prime()
    {
        needsPriming = false;
        int pad = (int) stretcher->getPreferredStartPad();
        scratch.clear();
        while (pad > 0)
        {
            const int n = std::min (pad, scratch.getNumSamples());
            const float* ptrs[2] { scratch.getReadPointer (0), scratch.getReadPointer (std::min (1, channels - 1)) };
            stretcher->process (ptrs, (size_t) n, false);
            pad -= n;
        }
        toDrop = (int) stretcher->getStartDelay();
    }

    // Moves what Rubber Band has ready into the output FIFO; the frames moved.
    int pull()
    {
        int moved = 0;
        for (;;)
        {
            const int available = stretcher->available();
            if (available <= 0)
                break;
            const int n = std::min ({ available, scratch.getNumSamples(), toDrop > 0 ? available : output.space() });
            if (n <= 0)
                break;
            float* ptrs[2] { scratch.getWritePointer (0), scratch.getWritePointer (std::min (1, channels - 1)) };
            const int got = (int) stretcher->retrieve (ptrs, (size_t) n);
            if (got <= 0)
                break;
            const int dropped = std::min (got, toDrop);
            toDrop -= dropped;
            if (got > dropped)
            {
                const float* src[2] { ptrs[0] + dropped, ptrs[1] + dropped };
                output.write (src, got - dropped);
                moved += got - dropped;
            }
        }
        return moved;
    }

    static constexpr int maxFeed = 2048;
    const int blockSize, channels, lookAhead;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    ChannelFifo input, output;
    juce::AudioSampleBuffer scratch;
    float currentTempo = 1.0f;
    int pendingOutput = 0;
    int toDrop = 0;
    bool needsPriming = true;
    long long consumed = 0;
    long long underrun = 0;
    double heardPosition = 0.0;
};
} // namespace

int createRubberBandEngine (int blockSize, int channels, float sampleRate, int mode, std::unique_ptr<StretchEngine>& engine)
{
    engine.reset();
    if (channels < 1 || channels > 2 || sampleRate <= 0.0f || blockSize <= 0)
        return 1;
    try
    {
        engine = std::make_unique<RubberBandEngine> (blockSize, channels, sampleRate, mode == TimeStretcher::fixedRatio);
    }
    catch (...)
    {
        engine.reset();
        return 2;
    }
    return 0;
}
} // namespace druvo
