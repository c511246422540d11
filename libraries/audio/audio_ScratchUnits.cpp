#include <audio/audio_ScratchUnits.h>

#include <control/control_ClampNormal.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>

namespace audio
{
namespace
{
constexpr double tiny = 2.220446049250313e-16; // 2^-52

int framesFor (double sampleRate, double ms) noexcept
{
    const double frames = sampleRate * 0.001 * ms;
    return frames > 0.0 && frames < 2.0e9 ? static_cast<int> (frames) : 0;
}
} // namespace

//==============================================================================
bool RecordingBuffer::allocate (int channels, int capacity)
{
    free();
    if (! samples.allocate (channels, capacity) || samples.isEmpty())
    {
        samples.free();
        return false;
    }
    for (int c = 0; c < channels; ++c)
        lunet::zeroFloat (samples.getChannel (c), capacity);
    length = capacity;
    return true;
}

void RecordingBuffer::free()
{
    samples.free();
    length = writePosition = readPosition = fill = 0;
}

void RecordingBuffer::reset() noexcept
{
    writePosition = readPosition = fill = 0;
}

void RecordingBuffer::writeWrapping (const float* const* source, int channels, int n) noexcept
{
    if (length <= 0 || n <= 0)
        return;
    channels = std::min (channels, samples.getNumChannels());
    int done = 0;
    while (done < n)
    {
        const int chunk = std::min (n - done, length - writePosition);
        for (int c = 0; c < channels; ++c)
            lunet::copyFloat (samples.getChannel (c) + writePosition, source[c] + done, chunk);
        writePosition = (writePosition + chunk) % length;
        done += chunk;
    }
    fill += n;
    if (fill > length)
    {
        fill = length;
        readPosition = writePosition;
    }
}

void RecordingBuffer::writeLinear (const float* const* source, int channels, int n) noexcept
{
    if (length <= 0 || n <= 0)
        return;
    channels = std::min (channels, samples.getNumChannels());
    const int chunk = std::min (n, length - writePosition);
    for (int c = 0; c < channels; ++c)
        lunet::copyFloat (samples.getChannel (c) + writePosition, source[c], chunk);
    writePosition += chunk;
    fill = std::min (fill + chunk, length);
}

void RecordingBuffer::read (float* const* destination, int channels, int n, bool consume) noexcept
{
    if (length <= 0 || n <= 0)
        return;
    channels = std::min (channels, samples.getNumChannels());
    int at = readPosition, done = 0;
    while (done < n)
    {
        const int chunk = std::min (n - done, length - at);
        for (int c = 0; c < channels; ++c)
            lunet::copyFloat (destination[c] + done, samples.getChannel (c) + at, chunk);
        at = (at + chunk) % length;
        done += chunk;
    }
    if (consume)
    {
        readPosition = at;
        fill = std::max (0, fill - n);
    }
}

void RecordingBuffer::setReadPosition (int p) noexcept
{
    readPosition = std::clamp (p, 0, length);
    fill = std::max (0, writePosition - readPosition);
}

void RecordingBuffer::advanceRead (int n) noexcept
{
    readPosition = std::min (readPosition + n, length);
    fill = std::max (0, fill - n);
}

//==============================================================================
ScratchProcessor::ScratchProcessor()
{
    gain.setFunction (ScratchGain::getFunction (0));
}

bool ScratchProcessor::prepare (int channelCount, RecordingBuffer& recording, double rate)
{
    release();
    if (channelCount <= 0 || channelCount > maxChannels)
        return false;
    if (! temporary.allocate (channelCount, bufferFrames) || ! history.allocate (channelCount, bufferFrames)
        || temporary.isEmpty() || history.isEmpty())
    {
        release();
        return false;
    }
    for (int c = 0; c < channelCount; ++c)
    {
        lunet::zeroFloat (temporary.getChannel (c), bufferFrames);
        lunet::zeroFloat (history.getChannel (c), bufferFrames);
    }
    source = &recording;
    sampleRate = rate;
    channels = channelCount;
    tapMargin = 0;
    position = margin;
    totalAdvance = 0.0;
    rampCounter = 0;
    targetSpeed = currentSpeed = previousSpeed = startSpeed = 1.0;
    gain.reset();
    resampler.reset();
    resampler.setChannels (channelCount);
    resampler.setStep (1.0);
    return true;
}

void ScratchProcessor::release()
{
    sampleRate = 0.0;
    source = nullptr;
    channels = 0;
    temporary.free();
    history.free();
}

void ScratchProcessor::setTarget (double speed, double rampMs) noexcept
{
    targetSpeed = std::min (speed, maxSpeed);
    rampCounter = 0;
    rampTime = rampMs;
    if (std::abs (rampMs) <= tiny)
        startSpeed = currentSpeed = targetSpeed;
    else
        startSpeed = currentSpeed;
}

void ScratchProcessor::render (float* const* destination, int n) noexcept
{
    if (source == nullptr || n <= 0)
        return;
    std::array<float*, maxChannels> out {};
    for (int c = 0; c < channels; ++c)
        out[(std::size_t) c] = destination[c];
    while (n > 0)
    {
        const int chunk = std::min (n, subBlock);
        renderSubBlock (out.data(), chunk);
        for (int c = 0; c < channels; ++c)
            out[(std::size_t) c] += chunk;
        n -= chunk;
    }
}

void ScratchProcessor::renderSubBlock (float* const* destination, int n) noexcept
{
    // The speed ramp.
    previousSpeed = currentSpeed;
    double speed = targetSpeed;
    if (targetSpeed != startSpeed)
    {
        const int rampFrames = static_cast<int> (std::lround (rampTime * sampleRate / 1000.0));
        if (rampCounter < rampFrames)
        {
            const double progress = control::clampNormal (n == rampFrames ? 1.0 : rampCounter / static_cast<double> (rampFrames - n));
            rampCounter += n;
            speed = startSpeed + progress * (targetSpeed - startSpeed);
        }
        if (rampCounter >= rampFrames)
        {
            rampCounter = 0;
            startSpeed = targetSpeed;
            speed = targetSpeed;
        }
    }
    else
    {
        rampCounter = 0;
    }

    // The step and the taps it needs beyond the read position.
    if (std::abs (speed) <= tiny)
        speed = 0.0;
    currentSpeed = speed;
    resampler.setStep (speed);
    const int taps = speed != 0.0 ? std::max (5, static_cast<int> (std::ceil (5.0 * speed))) : 0;

    // Fetch what the new position needs into the history.
    const double next = position + speed * n;
    const int nextCeil = static_cast<int> (std::ceil (next));
    const int fetch = taps + nextCeil - margin - tapMargin;
    const int validEnd = margin + tapMargin + std::max (0, fetch);
    if (fetch > 0)
    {
        float* const* temp = temporary.getChannels();
        source->read (temp, channels, fetch, true);
        for (int c = 0; c < channels; ++c)
        {
            lunet::addDenormalGuard (temp[c], 1, fetch);
            lunet::copyFloat (history.getChannel (c) + margin + tapMargin, temp[c], fetch);
        }
    }

    // Interpolate.
    for (int c = 0; c < channels; ++c)
        lunet::zeroFloat (destination[c], n);
    resampler.render (destination, history.getChannels(), n, position);

    // Keep the frames the next sub-block reads behind and ahead of it.
    const int keepFrom = std::max (0, nextCeil - margin);
    if (keepFrom > 0 && validEnd > keepFrom)
        for (int c = 0; c < channels; ++c)
            lunet::moveFloat (history.getChannel (c), history.getChannel (c) + keepFrom, validEnd - keepFrom);

    // The position within the kept frames.
    // (next - keepFrom is fraction + M - 1, or M for a whole position.) The
    // margin is what lies fetched beyond M: the taps, or more when the taps
    // shrank, so that no fetched frame is overwritten.
    position = next - keepFrom;
    tapMargin = std::max (taps, validEnd - keepFrom - margin);
    totalAdvance += speed * n;

    // Level follows the speed.
    gain.process (destination, channels, n, currentSpeed);
}

//==============================================================================
RecordingUnit::RecordingUnit (int channelCount) : BusUnit (std::clamp (channelCount, 0, ChannelsBuffer<float>::maxChannels)) {}

bool RecordingUnit::prepareRecording (const ProcessSetup& setup, int extraFrames)
{
    release();
    sampleRate = setup.sampleRate;
    if (sampleRate <= 0.0)
        return false;
    if (! recording.allocate (channels, extraFrames + framesOf (recordingMs)))
    {
        recording.free();
        return false;
    }
    return true;
}

void RecordingUnit::releaseRecording()
{
    sampleRate = 0.0;
    counter = 0;
    running = false;
    recording.free();
}

int RecordingUnit::framesOf (double ms) const noexcept
{
    return framesFor (sampleRate, ms);
}

bool RecordingUnit::record (juce::AudioSampleBuffer& block, bool wrapping) noexcept
{
    const int n = block.getNumSamples();
    if (block.getNumChannels() < channels || n <= 0)
        return false;
    const int capacity = recording.getCapacity();
    if (counter < capacity)
    {
        const int m = std::min (n, capacity - counter);
        if (wrapping)
            recording.writeWrapping (block.getArrayOfReadPointers(), channels, m);
        else
            recording.writeLinear (block.getArrayOfReadPointers(), channels, m);
        counter += m;
    }
    return true;
}

//==============================================================================
BrakeUnit::BrakeUnit (int channelCount) : RecordingUnit (channelCount) {}

BrakeUnit::~BrakeUnit()
{
    release();
}

void BrakeUnit::prepare (const ProcessSetup& setup)
{
    if (! prepareRecording (setup, 0) || channels > ScratchProcessor::maxChannels
        || ! scratch.prepare (channels, recording, sampleRate))
    {
        recording.free();
        scratch.release();
    }
}

void BrakeUnit::release()
{
    scratch.release();
    releaseRecording();
}

void BrakeUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || ! scratch.isPrepared())
        return;
    auto& block = *context.buffer;
    const bool on = requested.load (std::memory_order_relaxed);
    const double length = lengthMs.load (std::memory_order_relaxed);
    if (running && ! on)
    {
        scratch.setTarget (1.0, 0.0);
        running = false;
        recording.reset();
        counter = 0;
    }
    else if (! running && on)
    {
        scratch.setTarget (0.0, length);
        running = true;
    }
    if (! running || ! record (block, true))
        return;

    const int n = block.getNumSamples();
    int offset = 0;
    if (recording.getFill() < n + ScratchProcessor::subBlock && n >= ScratchProcessor::subBlock)
        offset = ScratchProcessor::subBlock;

    std::array<float*, ScratchProcessor::maxChannels> view {};
    for (int c = 0; c < channels; ++c)
        view[(std::size_t) c] = block.getWritePointer (c) + offset;
    scratch.setRampTime (length);
    scratch.render (view.data(), n - offset);
}

//==============================================================================
LoopRollPlayer::LoopRollPlayer()
{
    for (int i = 0; i < fadeFrames; ++i)
    {
        fadeInTable[(std::size_t) i] = static_cast<float> (std::pow (i / static_cast<double> (fadeFrames), 0.4));
        fadeOutTable[(std::size_t) i] = 1.0f - fadeInTable[(std::size_t) i];
    }
}

void LoopRollPlayer::bind (const RecordingBuffer* r) noexcept
{
    recording = r;
    restart (0);
}

void LoopRollPlayer::restart (int offset) noexcept
{
    startOffset = offset;
    counter = 0;
    state = offset > 0 ? crossfading : playing;
    position = offset > 0 && loopLength > 0 ? offset % loopLength : 0;
    loopIndex = position;
    continuationIndex = std::max (0, offset);
}

void LoopRollPlayer::render (float* const* destination, int channels, int n) noexcept
{
    if (recording == nullptr || loopLength <= 0)
        return;
    const int frames = recording->getCapacity();
    channels = std::min (channels, recording->getNumChannels());
    int written = 0;
    while (written < n)
    {
        const int remaining = n - written;
        if (position > loopLength || loopLength > frames)
        {
            restart (position);
            if (loopLength > frames)
                return;
        }
        if (state == crossfading)
        {
            int c = std::min (fadeFrames - counter, remaining);
            if (loopLength - position > 0)
                c = std::min (c, loopLength - position);
            c = std::min ({ c, frames - loopIndex, frames - continuationIndex });
            if (c <= 0)
            {
                restart (0);
                continue;
            }
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* loop = recording->getChannel (ch) + loopIndex;
                const float* after = recording->getChannel (ch) + continuationIndex;
                float* out = destination[ch] + written;
                for (int k = 0; k < c; ++k)
                    out[k] = fadeInTable[(std::size_t) (counter + k)] * loop[k] + fadeOutTable[(std::size_t) (counter + k)] * after[k];
            }
            loopIndex += c;
            continuationIndex += c;
            written += c;
            counter += c;
            if (counter > fadeFrames - 1)
                state = playing;
            position += c;
            if (position >= loopLength)
                restart (position);
        }
        else
        {
            int d = std::min (loopLength - position, remaining);
            d = std::min (d, frames - loopIndex);
            if (d <= 0)
            {
                restart (position);
                continue;
            }
            for (int ch = 0; ch < channels; ++ch)
                lunet::copyFloat (destination[ch] + written, recording->getChannel (ch) + loopIndex, d);
            loopIndex += d;
            continuationIndex += d;
            written += d;
            position += d;
            if (position >= loopLength)
                restart (position);
        }
    }
}

//==============================================================================
LoopRollUnit::LoopRollUnit (int channelCount) : RecordingUnit (channelCount) {}

LoopRollUnit::~LoopRollUnit()
{
    release();
}

void LoopRollUnit::prepare (const ProcessSetup& setup)
{
    // 256 frames beyond the longest loop: the crossfade reads what followed its end.
    prepareRecording (setup, LoopRollPlayer::fadeFrames);
    player.bind (&recording);
}

void LoopRollUnit::release()
{
    releaseRecording();
    player.bind (nullptr);
}

void LoopRollUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || recording.getCapacity() <= 0)
        return;
    auto& block = *context.buffer;
    const bool on = requested.load (std::memory_order_relaxed);
    if (running && ! on)
    {
        running = false;
        counter = 0;
        player.restart (0);
        recording.reset();
    }
    else if (! running && on)
    {
        running = true;
    }
    if (! running || ! record (block, false))
        return;

    // A loop of less than one frame would never finish a block: pass it.
    const int loopFrames = std::min (framesOf (lengthMs.load (std::memory_order_relaxed)),
                                     recording.getCapacity() - LoopRollPlayer::fadeFrames);
    if (loopFrames < 1)
        return;
    player.setLoopLength (loopFrames);
    player.render (block.getArrayOfWritePointers(), channels, block.getNumSamples());
}
} // namespace audio
