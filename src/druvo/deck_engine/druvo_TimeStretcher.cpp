#include <druvo/deck_engine/druvo_TimeStretcher.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>

namespace druvo
{
TimeStretcher::TimeStretcher (int channels, StretchEngineFactory f)
    : numChannels (juce::jlimit (1, 2, channels)), factory (std::move (f))
{
    fadeBuffer.clear();
}

TimeStretcher::~TimeStretcher()
{
    engine.reset();
}

void TimeStretcher::giveFactors()
{
    appliedPitch = pitch.load();
    engine->setFactors (1.0f / tempo.load(), appliedPitch, true);
}

void TimeStretcher::configure (double rate, int size)
{
    if (engine != nullptr && size == blockSize && rate == sampleRate)
        return;

    std::unique_ptr<StretchEngine> old;
    {
        const juce::ScopedLock sl (lock);
        old = std::move (engine);
    }
    old.reset(); // outside the lock: the audio thread never waits on it

    blockSize = size;
    std::unique_ptr<StretchEngine> created;
    if (factory == nullptr || factory (blockSize, numChannels, (float) rate, mode, created) != 0)
        created.reset();
    if (created != nullptr)
    {
        float givenPitch = pitch.load();
        created->setFactors (1.0f / tempo.load(), givenPitch, true);
        factorsDirty = false;
    }

    {
        const juce::ScopedLock sl (lock);
        engine = std::move (created);
        fresh = true;
        advancedFrames = 0;
        if (engine != nullptr)
            // A fixed ratio needs room for its own tempo only.
            maxFramesNeeded = engine->getFramesNeededAt (mode == fixedRatio ? 1.0f / tempo.load() : 0.1f, 1.0f);
    }
    sampleRate = rate;
}

void TimeStretcher::setTempo (float t) noexcept
{
    if (tempo.exchange (t) != t)
        factorsDirty = true;
}

void TimeStretcher::setPitch (float p) noexcept
{
    if (pitch.exchange (p) != p)
        factorsDirty = true;
}

float TimeStretcher::semitoneStep() noexcept
{
    static const float step = std::pow (2.0f, 1.0f / 12.0f);
    return step;
}

float TimeStretcher::pitchForSemitones (int n) noexcept
{
    if (n == 0)
        return 1.0f;
    // Repeated squaring in float.
    unsigned e = (unsigned) std::abs (n);
    float base = semitoneStep(), result = 1.0f;
    while (e != 0)
    {
        if ((e & 1u) != 0)
            result *= base;
        base *= base;
        e >>= 1;
    }
    return n > 0 ? result : 1.0f / result;
}

void TimeStretcher::setPitchSemitones (int semitones) noexcept
{
    setPitch (pitchForSemitones (semitones));
}

int TimeStretcher::getFramesNeeded (int outputFrames)
{
    // The engine is only touched under the lock (re-entered when the caller
    // holds it already): a configure on another thread may be replacing it.
    const juce::ScopedTryLock tl (lock);
    if (! tl.isLocked() || engine == nullptr)
        return 0;
    if (factorsDirty.exchange (false))
        giveFactors();
    return engine->getFramesNeeded (outputFrames);
}

void TimeStretcher::reset()
{
    // A configure under way installs a fresh engine anyway.
    const juce::ScopedTryLock tl (lock);
    if (! tl.isLocked() || engine == nullptr)
        return;
    if (! fresh)
    {
        engine->reset();
        fresh = true;
    }
    factorsDirty = false;
    giveFactors();
    advancedFrames = 0;
}

void TimeStretcher::tryLock()
{
    lockHeld = lock.tryEnter();
    if (lockHeld && engine != nullptr)
        positionAtLock = engine->getPosition();
}

void TimeStretcher::unlock()
{
    if (! lockHeld)
        return;
    if (engine != nullptr)
    {
        const int d = engine->getPosition() - positionAtLock;
        if (d >= 0)
            advancedFrames.fetch_add (d, std::memory_order_relaxed);
    }
    lockHeld = false;
    lock.exit();
}

int TimeStretcher::takeAdvancedFrames() noexcept
{
    return advancedFrames.exchange (0, std::memory_order_relaxed);
}

void TimeStretcher::process (const juce::AudioSourceChannelInfo& in, const juce::AudioSourceChannelInfo& out)
{
    for (int c = 0; c < numChannels; ++c)
    {
        inputChannels[c] = in.buffer->getReadPointer (juce::jmin (c, in.buffer->getNumChannels() - 1), in.startSample);
        outputChannels[c] = out.buffer->getWritePointer (juce::jmin (c, out.buffer->getNumChannels() - 1), out.startSample);
    }
    inputChannels[numChannels] = nullptr;
    outputChannels[numChannels] = nullptr;

    if (! lockHeld || engine == nullptr)
    {
        out.clearActiveBufferRegion();
        return;
    }

    if (fresh)
    {
        fadeLength = juce::jmin (in.numSamples, fadeFrames);
        fadePosition = 0;
        for (int c = 0; c < numChannels; ++c)
        {
            lunet::copyFloat (fadeBuffer.getWritePointer (c), inputChannels[c], fadeLength);
            fadeBuffer.applyGainRamp (c, 0, fadeLength, 1.0f, 0.0f);
            in.buffer->applyGainRamp (juce::jmin (c, in.buffer->getNumChannels() - 1), in.startSample, fadeLength, 0.0f, 1.0f);
        }
    }

    const int status = engine->process (inputChannels, in.numSamples, outputChannels);

    if (fadePosition < fadeLength)
    {
        const int n = juce::jmin (out.numSamples, fadeLength - fadePosition);
        for (int c = 0; c < numChannels; ++c)
        {
            const int ch = juce::jmin (c, out.buffer->getNumChannels() - 1);
            out.buffer->applyGainRamp (ch, out.startSample, n, (float) fadePosition / (float) fadeLength,
                                       (float) (fadePosition + n) / (float) fadeLength);
            lunet::addFloat (outputChannels[c], fadeBuffer.getReadPointer (c, fadePosition), n);
        }
        fadePosition += n;
    }
    fresh = false;

    if (status != 0)
        out.clearActiveBufferRegion();
}

//==============================================================================
ElastiqueAudioSource::ElastiqueAudioSource (StretchEngineFactory factory)
    : stretcher (std::make_unique<TimeStretcher> (2, std::move (factory)))
{
    inputBuffer.clear();
}

ElastiqueAudioSource::~ElastiqueAudioSource()
{
    stretcher.reset();
    if (ownsInput)
        delete input;
}

void ElastiqueAudioSource::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    preparedBlockSize = samplesPerBlockExpected;
    preparedRate = rate;
    if (! engineOnDemand || engineWanted)
    {
        // The audio thread is stopped here: the buffer and the input may change.
        engineReady.store (false, std::memory_order_release);
        makeEngine();
        if (input != nullptr)
            input->prepareToPlay (inputBuffer.getNumSamples(), rate);
        engineReady.store (true, std::memory_order_release);
    }
    prepared = true;
}

void ElastiqueAudioSource::makeEngine()
{
    stretcher->configure (preparedRate, preparedBlockSize);
    const int n = juce::jmax (1, stretcher->getMaxFramesNeeded());
    inputBuffer.setSize (2, n, false, true, false);
    inputBuffer.clear();
}

void ElastiqueAudioSource::prepareEngine()
{
    engineWanted = true;
    if (engineReady.load (std::memory_order_acquire) || preparedRate <= 0.0)
        return;
    // Until the flag is set the audio thread leaves the buffer and the
    // stretcher's engine alone, so both are made here while it renders. The
    // input (whose reads give the stretcher its frames) was prepared by the
    // stage beside this one and takes reads of any length.
    makeEngine();
    engineReady.store (true, std::memory_order_release);
}

void ElastiqueAudioSource::releaseResources()
{
    prepared = false;
    if (input != nullptr)
        input->releaseResources();
}

void ElastiqueAudioSource::setInput (juce::AudioSource* source, bool owned)
{
    const bool changed = source != input;
    if (changed && ownsInput)
        delete input;
    input = source;
    ownsInput = owned;
    if (changed)
        stretcher->reset();
}

void ElastiqueAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    if (! prepared || input == nullptr || ! engineReady.load (std::memory_order_acquire))
    {
        block.clearActiveBufferRegion();
        return;
    }

    stretcher->setTempo (tempo.load());
    stretcher->setPitch (pitch.load());
    const int n = juce::jmin (stretcher->getFramesNeeded (block.numSamples), inputBuffer.getNumSamples());
    if (n > 0)
        input->getNextAudioBlock (juce::AudioSourceChannelInfo (&inputBuffer, 0, n));
    stretcher->process (juce::AudioSourceChannelInfo (&inputBuffer, 0, juce::jmax (0, n)), block);
}
} // namespace druvo
