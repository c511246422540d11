#include <druvo/deck_engine/druvo_ScratchAudioSource.h>

#include <control/control_ClampNormal.h>
#include <lunet/lunet_Primitives.h>

#include <cmath>

namespace druvo
{
namespace
{
constexpr float floatEpsilon = 1.1920929e-7f;

double linearGlide (double f) noexcept
{
    return control::clampNormal (f);
}
} // namespace

Scratch::Scratch() noexcept : glideCurve (&linearGlide) {}

void Scratch::setSpeed (float value, float t) noexcept
{
    value = std::min (value, maxSpeed);
    glideTarget = value;
    glideProgress = 0;
    glideTime = t;
    if (std::abs (t) <= floatEpsilon)
        glideStart = speed = value;
    else
        glideStart = speed;
}

void Scratch::glideStep (int n) noexcept
{
    previousSpeed = speed;
    if (glideStart == glideTarget)
    {
        glideProgress = 0;
        speed = glideTarget;
        return;
    }
    const int length = (int) std::lround ((double) sampleRate * glideTime / 1000.0);
    if (glideProgress >= length)
    {
        glideProgress = 0;
        glideStart = speed = glideTarget;
        return;
    }
    const double f = length == n ? 1.0 : (double) glideProgress / (double) (length - n);
    const double blend = glideCurve (f);
    glideProgress += n;
    speed = (float) (glideStart + blend * (glideTarget - glideStart));
}

//==============================================================================
ScratchMethod::ScratchMethod (int channels) : numChannels (juce::jlimit (1, 2, channels))
{
    historyLength = historyFrames * numChannels;
    interleaveScratch = lunet::allocateFloat (historyLength, 32);
    history = lunet::allocateFloat (historyLength, 32);
    inputBuffer.setSize (numChannels, historyFrames * numChannels);
    resampler.setChannels (numChannels);
    resampler.setStep (1.0);
    reset();
}

ScratchMethod::~ScratchMethod()
{
    lunet::freeAligned (interleaveScratch);
    lunet::freeAligned (history);
}

void ScratchMethod::reset()
{
    lunet::zeroFloat (history, historyLength);
    lunet::zeroFloat (interleaveScratch, historyLength);
    inputBuffer.clear();
    previousHalfWidth = 0;
    readPosition = historyPad;
}

void ScratchMethod::setSource (juce::AudioSource* s, bool resetOnChange)
{
    if (s == source)
        return;
    source = s;
    if (resetOnChange)
        reset();
}

int ScratchMethod::getOutputSamplesFor (int samples)
{
    if (speed == 0.0f || numChannels == 0)
        return samples;
    return numChannels * (int) std::ceil ((double) (samples / numChannels) * (1.0 / speed));
}

int ScratchMethod::process (float* out, int frames)
{
    for (int done = 0; done < frames;)
    {
        float* o = out + (size_t) done * (size_t) numChannels;
        const bool unit = steadyAtUnitSpeed();
        const int n = std::min (unit ? maxUnitRun : chunkFrames, frames - done);
        if (unit)
            processUnitRun (o, n);
        else
            processChunk (o, n);
        done += n;
    }
    return frames;
}

bool ScratchMethod::steadyAtUnitSpeed() const noexcept
{
    return speed == 1.0f && glideStart == 1.0f && glideTarget == 1.0f && readPosition == (double) historyPad
        && previousHalfWidth == unitHalfWidth;
}

// What processChunk does at a steady speed of 1, for a run of chunks at once:
// the frames are copied where the resampler would only have reproduced them,
// and the history is moved once per run instead of once per chunk.
void ScratchMethod::processUnitRun (float* out, int n) noexcept
{
    glideStep (n); // no glide under way: the speed stays 1
    resampler.setStep (1.0);
    const int ch = numChannels;
    const int kept = historyPad + unitHalfWidth;
    lastRead = n;

    // The whole run is read at once: the sources behind this stage give the
    // same frames whatever the sizes of the reads (a loop's fade-in follows its
    // wraps, the stretcher feeds Rubber Band in its own pieces), and one read
    // pulls the chain once instead of once per chunk.
    float* fresh = interleaveScratch;
    readInterleaved (fresh, n);

    // The output runs unitHalfWidth frames behind the newest input.
    const int fromHistory = std::min (n, unitHalfWidth);
    lunet::copyFloat (out, history + historyPad * ch, fromHistory * ch);
    if (n > fromHistory)
        lunet::copyFloat (out + fromHistory * ch, fresh, (n - fromHistory) * ch);

    // The history keeps the newest frames.
    if (n >= kept)
    {
        lunet::copyFloat (history, fresh + (n - kept) * ch, kept * ch);
    }
    else
    {
        lunet::moveFloat (history, history + n * ch, (kept - n) * ch);
        lunet::copyFloat (history + (kept - n) * ch, fresh, n * ch);
    }

    resampler.hold (out + (n - 1) * ch);
    distance += n;
    for (int c0 = 0; c0 < n; c0 += chunkFrames)
        gain.process (out + c0 * ch, std::min (chunkFrames, n - c0), ch, useGainSpeed ? (double) gainSpeed : 1.0);
}

void ScratchMethod::readInterleaved (float* to, int n) noexcept
{
    if (source != nullptr)
    {
        source->getNextAudioBlock (juce::AudioSourceChannelInfo (&inputBuffer, 0, n));
        for (int c = 0; c < numChannels; ++c)
            inputChannels[c] = inputBuffer.getReadPointer (c);
        lunet::interleave (to, inputChannels, numChannels, n);
    }
    else
    {
        lunet::zeroFloat (to, n * numChannels);
    }
    lunet::addDenormalGuard (to, numChannels, n);
}

void ScratchMethod::processChunk (float* out, int n) noexcept
{
    glideStep (n);
    const double s = std::abs (speed) <= floatEpsilon ? 0.0 : (double) speed;
    resampler.setStep (s);

    const int halfWidth = s == 0.0 ? 0 : std::max ((int) std::ceil (5.0 * s), 5);
    const double x = readPosition + n * s;
    const int toRead = (int) std::ceil (x) - historyPad - previousHalfWidth + halfWidth;
    lastRead = std::max (0, toRead);

    if (toRead > 0)
    {
        const int keptFrames = historyPad + previousHalfWidth;
        readInterleaved (interleaveScratch, toRead);
        lunet::copyFloat (history + keptFrames * numChannels, interleaveScratch, toRead * numChannels);
    }

    lunet::zeroFloat (out, n * numChannels);
    resampler.renderInterleaved (out, history, n, readPosition);

    // Keep the newest pad + half-width frames for the next chunk's filter.
    const int keepFrom = previousHalfWidth + toRead - halfWidth;
    if (keepFrom > 0)
        lunet::moveFloat (history, history + keepFrom * numChannels, (historyPad + halfWidth) * numChannels);

    const double frac = x - std::floor (x);
    readPosition = (double) (float) (frac + 100.0);
    if (readPosition == 100.0)
        readPosition = 101.0;

    distance += n * s;
    previousHalfWidth = halfWidth;
    gain.process (out, n, numChannels, useGainSpeed ? (double) gainSpeed : s);
}

//==============================================================================
ScratchAudioSource::ScratchAudioSource() : method (std::make_unique<ScratchMethod> (2)) {}

ScratchAudioSource::~ScratchAudioSource()
{
    method->setSource (nullptr, false);
    method.reset();
    if (ownsStretchedInput)
        delete stretchedInput;
    if (ownsDirectInput && directInput != stretchedInput)
        delete directInput;
    lunet::freeAligned (interleaved);
}

void ScratchAudioSource::setStretchedInput (juce::AudioSource* source, bool owned)
{
    if (source != stretchedInput && ownsStretchedInput)
        delete stretchedInput;
    stretchedInput = source;
    ownsStretchedInput = owned;
    method->setSource (source, true);
}

void ScratchAudioSource::setDirectInput (juce::AudioSource* source, bool owned)
{
    if (source != directInput && ownsDirectInput)
        delete directInput;
    directInput = source;
    ownsDirectInput = owned;
}

void ScratchAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    method->setSampleRate ((int) sampleRate);
    method->reset();
    if (interleavedCapacity < 4 * samplesPerBlockExpected)
    {
        lunet::freeAligned (interleaved);
        interleavedCapacity = 4 * samplesPerBlockExpected;
        interleaved = lunet::allocateFloat (interleavedCapacity, 32);
        lunet::zeroFloat (interleaved, interleavedCapacity);
    }
    if (directInput != nullptr)
        directInput->prepareToPlay (interleavedCapacity, sampleRate);
    if (stretchedInput != nullptr && stretchedInput != directInput)
        stretchedInput->prepareToPlay (interleavedCapacity, sampleRate);
}

void ScratchAudioSource::releaseResources()
{
    if (stretchedInput != nullptr)
        stretchedInput->releaseResources();
}

void ScratchAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    method->setSource (bypassStretch ? directInput : stretchedInput, false);
    if (block.numSamples <= 0)
        return;
    if (! method->hasSource() || interleaved == nullptr)
    {
        block.clearActiveBufferRegion();
        return;
    }

    // Blocks larger than prepared for are rendered in pieces.
    const int pieceFrames = std::max (Scratch::chunkFrames, interleavedCapacity / 2);
    for (int done = 0; done < block.numSamples;)
    {
        const int n = std::min (pieceFrames, block.numSamples - done);
        if (method->process (interleaved, n) == 0)
        {
            block.buffer->clear (block.startSample + done, n);
            done += n;
            continue;
        }
        const int outChannels = std::min (2, block.buffer->getNumChannels());
        for (int c = 0; c < outChannels; ++c)
            channels[c] = block.buffer->getWritePointer (c, block.startSample + done);
        if (outChannels == 2)
            lunet::deinterleave (channels, interleaved, 2, n);
        else if (outChannels == 1)
            for (int i = 0; i < n; ++i)
                channels[0][i] = interleaved[2 * i];
        done += n;
    }
}
} // namespace druvo
