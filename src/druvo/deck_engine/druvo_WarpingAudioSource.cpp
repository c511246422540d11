#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include <cmath>

namespace druvo
{
void DiscretePolynom::evaluate (double a, double b, int m) noexcept
{
    values.clear();
    signChanges = 0;
    m = std::max (1, std::min (m, (int) values.capacity() - 1));
    const double h = (b - a) / m;
    auto append = [this] (double v) {
        if (! values.empty() && ((values.back() < 0.0 && v > 0.0) || (values.back() > 0.0 && v < 0.0)))
            ++signChanges;
        if (v == 0.0)
            ++signChanges;
        values.push_back (v); // within the reserved room
    };
    for (int k = 0; k < m; ++k)
        append (at (a + k * h));
    append (at (b));
}

double DiscretePolynom::at (double t) const noexcept
{
    double y = 0.0;
    for (double c : coefficients)
        y = y * t + c;
    return y;
}

ParabolicGlide::ParabolicGlide()
{
    coefficients.assign (3, 0.0);
    setup (1.0, 1.0, 1.0, 1);
}

void ParabolicGlide::setup (double from, double to, double d, int m) noexcept
{
    m = std::max (1, std::min (m, getCapacity() - 1));
    steps = m;
    coefficients[0] = 3.0 * (from - to) / (d * d);
    coefficients[1] = 4.0 * (to - from) / d;
    coefficients[2] = from;
    evaluate (0.0, d, m);
}

//==============================================================================
WarpingAudioSource::WarpingAudioSource (StretchEngineFactory engines) : stretch (std::move (engines))
{
    stretch.setInput (&connector, false);
    scratch.setStretchedInput (&stretch, false);
    scratch.setDirectInput (&connector, false);
}

WarpingAudioSource::~WarpingAudioSource()
{
    scratch.setStretchedInput (nullptr, false);
    scratch.setDirectInput (nullptr, false);
    stretch.setInput (nullptr, false);
}

void WarpingAudioSource::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    if (rate != sampleRate && sampleRate > 0.0)
    {
        const double k = rate / sampleRate;
        pendingPosition = (juce::int64) std::llround ((double) pendingPosition.load() * k);
        currentPosition = (juce::int64) std::llround ((double) currentPosition * k);
    }
    scratch.prepareToPlay (samplesPerBlockExpected, rate);
    sampleRate = rate;
    // The smooth-scratch glide takes one step per chunk of about 8 frames.
    const double longest = std::max (50.0, glideTimeMs.load());
    glide.reserve ((int) std::ceil (rate * longest / 1000.0 / 8.0) + 16);
    applyGlideTime();
}

void WarpingAudioSource::releaseResources()
{
    scratch.releaseResources();
}

void WarpingAudioSource::setNextReadPosition (juce::int64 p)
{
    pendingPosition = p;
    seekPending = p != currentPosition;
}

juce::int64 WarpingAudioSource::getNextReadPosition() const
{
    return seekPending ? pendingPosition.load() : currentPosition;
}

void WarpingAudioSource::setReversed (bool on)
{
    if (on != reversed)
    {
        reversed = on;
        targetSpeed = -targetSpeed.load();
    }
}

void WarpingAudioSource::setMediaSource (ReversibleAudioSource* media, bool prepare)
{
    connector.setSource (media, prepare);
    mediaSource = media;
    scratch.resetScratch();
    stretch.resetStretcher();
}

void WarpingAudioSource::startScratch (bool smooth, bool stopNow)
{
    if (stopNow)
        scratch.setSpeed (0.0f, 0.0f);
    scratching = true;
    smoothScratch = smooth;
    restoreGlide = false;
}

void WarpingAudioSource::stopScratch (bool instant)
{
    scratching = false;
    glideStep = 1;
    glideTimeMs = instant ? 0.0 : 50.0;
    restoreGlide = instant;
    applyGlideTime();
}

void WarpingAudioSource::skipNextGlide()
{
    glideTimeMs = 0.0;
    applyGlideTime();
    restoreGlide = true;
}

void WarpingAudioSource::setGlideTimeMs (double ms)
{
    glideTimeMs = ms;
    applyGlideTime();
}

double WarpingAudioSource::getPositionMs() const
{
    return sampleRate > 0.0 ? (double) getNextReadPosition() * 1000.0 / sampleRate : 0.0;
}

void WarpingAudioSource::setPositionMs (double ms)
{
    setNextReadPosition ((juce::int64) (sampleRate * ms / 1000.0 + 0.5));
}

bool WarpingAudioSource::keepsPitchAt (int mode, float speed)
{
    if (mode == 0)
        return false;
    warpingFunction.select (mode == 1 ? 1 : 2);
    return warpingFunction.warp (speed).resample == 1.0f;
}

void WarpingAudioSource::resetProcessing()
{
    stretch.resetStretcher();
    scratch.resetScratch();
    if (cursor != nullptr)
        cursor->takeEnd();
}

void WarpingAudioSource::updateWarp (int mode, double speed) noexcept
{
    const auto s = (float) speed;
    if (s == appliedSpeed && mode == appliedWarpMode)
        return;
    warpingFunction.select (mode == 0 ? 0 : (mode == 1 ? 1 : 2));
    warp = warpingFunction.warp (s);
    appliedWarpMode = mode;
    appliedSpeed = warp.getSignedSpeed();
}

void WarpingAudioSource::applyGlideTime()
{
    const double ms = glideTimeMs;
    if (sampleRate <= 0.0 || (float) ms == scratch.getGlideTime())
        return;
    appliedGlideMs = (double) std::llround (ms * sampleRate / 1000.0) * 1000.0 / sampleRate;
    scratch.setGlideTime ((float) appliedGlideMs);
}

void WarpingAudioSource::reseek (juce::int64 position)
{
    stretch.resetStretcher();
    connector.setNextReadPosition (position);
    if (cursor != nullptr)
        cursor->reset (position);
}

juce::int64 WarpingAudioSource::advancePosition (bool rev, juce::int64 position)
{
    if (warpMode == 0)
    {
        const double n = scratch.takeDistance();
        if (countPlayedFrames)
            playedFrames += rev ? -n : n;
        if (cursor != nullptr && ! cursor->isEmpty())
            cursor->advance ((int) n);
        return connector.getNextReadPosition();
    }

    const int n = stretch.takeAdvancedFrames();
    if (cursor != nullptr && cursor->isEmpty())
        return position;
    if (countPlayedFrames)
        playedFrames += rev ? -n : n;
    scratch.clearDistance();
    if (cursor != nullptr)
        return cursor->advance (n);
    // Without a cursor: the input position of what was heard.
    return rev ? position - n : position + n;
}

void WarpingAudioSource::renderScratch (const juce::AudioSourceChannelInfo& block, int offset, int frames)
{
    if (frames > 0)
        scratch.getNextAudioBlock (juce::AudioSourceChannelInfo (block.buffer, block.startSample + offset, frames));
}

void WarpingAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const bool scratchNow = scratching, playNow = playing;
    const bool scratchChanged = scratchNow != appliedScratching;
    appliedScratching = scratchNow;
    const bool playChanged = playNow != appliedPlaying;
    appliedPlaying = playNow;
    const int modeBefore = appliedWarpMode;
    const int mode = warpMode;
    const double target = targetSpeed;
    juce::int64 position = currentPosition;
    bool reseeked = false;

    if (mediaSource == nullptr)
    {
        updateWarp (mode, target);
        keyLocked = mode != 0 && warp.resample == 1.0f;
        block.clearActiveBufferRegion();
        return;
    }

    if (scratchNow && smoothScratch && mode == 0)
    {
        renderSmoothScratch (block, scratchChanged, playChanged, modeBefore, position);
    }
    else
    {
        scratch.setBypassStretch (mode == 0);
        updateWarp (mode, target);

        float rememberedGlide = -1.0f;
        const bool switched = modeBefore != appliedWarpMode && (modeBefore == 0 || appliedWarpMode == 0);
        if (switched)
        {
            const juce::int64 to = seekPending ? pendingPosition.load() : currentPosition;
            reseek (to);
            position = to;
            seekPending = false;
            reseeked = true;
            if ((! playNow && playChanged) || target == 0.0)
            {
                rememberedGlide = scratch.getGlideTime();
                scratch.setGlideTime (0.0f);
            }
        }
        else if (seekPending && pendingPosition.load() != currentPosition)
        {
            position = pendingPosition;
            reseek (position);
            seekPending = false;
            reseeked = true;
        }
        else if ((playChanged && playNow) || resync)
        {
            reseek (currentPosition);
            reseeked = true;
        }

        bool rev = connector.isReversed();
        if (rev != warp.reversed)
        {
            rev = warp.reversed;
            if (! reseeked)
                reseek (position);
        }
        connector.setReversed (rev);

        // An unchanged target keeps the glide under way.
        if (appliedWarpMode != modeBefore)
            scratch.setSpeed (warp.resample, 0.0f);
        else if (warp.resample != scratch.getTargetSpeed())
            scratch.setSpeed (warp.resample);
        stretch.setTempo (warp.tempo);
        stretch.setPitch (warp.pitch);

        if (speedGainFromWarp && appliedWarpMode == 1)
        {
            scratch.setGainSpeed (std::abs (appliedSpeed));
            scratch.selectGainFunction (3);
        }
        else
        {
            scratch.clearGainSpeed();
            scratch.selectGainFunction (4);
        }

        stretch.lockStretcher();
        renderScratch (block, 0, block.numSamples);
        stretch.unlockStretcher();

        if (rememberedGlide > 0.0f)
            scratch.setGlideTime (rememberedGlide);

        position = advancePosition (rev, position);
        keyLocked = mode != 0 && warp.resample == 1.0f;
    }

    measuredSpeed = connector.isReversed() ? -scratch.getSpeed() : scratch.getSpeed();
    if (restoreGlide && scratch.getGlideTime() == 0.0f)
    {
        glideTimeMs = 50.0;
        if (sampleRate > 0.0)
            applyGlideTime();
    }
    currentPosition = position;
    resync = false;
}

void WarpingAudioSource::renderSmoothScratch (const juce::AudioSourceChannelInfo& block, bool scratchChanged,
                                              bool playChanged, int modeBefore, juce::int64& position)
{
    const double target = targetSpeed;
    const int n = block.numSamples;
    updateWarp (0, target);
    scratch.setBypassStretch (true);
    scratch.clearGainSpeed();
    scratch.selectGainFunction (4);

    if (scratchChanged && modeBefore != 0)
    {
        position = seekPending ? pendingPosition.load() : currentPosition;
        reseek (position);
        seekPending = false;
    }
    else if (seekPending && pendingPosition.load() != currentPosition)
    {
        position = pendingPosition;
        reseek (position);
        seekPending = false;
    }

    int glideFrames = (int) std::llround (appliedGlideMs * sampleRate / 1000.0);
    if (scratchChanged && playing && playChanged && target == 0.0)
        glideFrames = 0;
    const int chunks = (n + Scratch::chunkFrames - 1) / Scratch::chunkFrames;
    const int steps = glideFrames > 0 && n > 0 ? (int) std::ceil ((double) glideFrames / n * chunks) : 0;
    const int step = steps > 0 ? glideFrames / steps : 0;
    const double stepMs = step * 1000.0 / sampleRate;

    if (steps == 0 || step == 0)
    {
        updateWarp (warpMode, 0.0);
        scratch.setSpeed (warp.resample, 0.0f);
        stretch.setTempo (warp.tempo);
        connector.setReversed (false);
        glideStep = 1;
        block.clearActiveBufferRegion();
        keyLocked = false;
        return;
    }

    if (glideStep >= steps)
        glideStep = 1;
    if (glideStep == 1)
    {
        const double from = connector.isReversed() ? -scratch.getSpeed() : scratch.getSpeed();
        glide.setup (from, target, appliedGlideMs, steps);
    }
    const int lastIndex = glide.getSteps();
    block.clearActiveBufferRegion();
    double prev = glide.value (glideStep - 1);

    for (int offset = 0; offset < n;)
    {
        const int frames = std::min (step, n - offset);
        const double v = juce::jlimit (-20.0, 20.0, glide.value (glideStep));
        if (prev * v >= 0.0)
        {
            const bool rev = prev != 0.0 ? prev < 0.0 : v < 0.0;
            connector.setReversed (rev);
            updateWarp (warpMode, v);
            scratch.setSpeed (warp.resample, (float) (stepMs * frames / step));
            stretch.setTempo (warp.tempo);
            stretch.setPitch (warp.pitch);
            renderScratch (block, offset, frames);
            position = advancePosition (rev, position);
        }
        else
        {
            const double crossingMs = std::abs (stepMs * prev / (prev - v));
            int z = (int) std::llround (crossingMs * sampleRate / 1000.0);
            z = std::min (frames, z - z % Scratch::chunkFrames);
            const bool oldRev = prev < 0.0;
            connector.setReversed (oldRev);
            updateWarp (warpMode, oldRev ? -0.0 : 0.0);
            scratch.setSpeed (0.0f, (float) (z * 1000.0 / sampleRate));
            renderScratch (block, offset, z);
            position = advancePosition (oldRev, position);

            const bool newRev = v < 0.0;
            connector.setReversed (newRev);
            updateWarp (warpMode, v);
            scratch.setSpeed (warp.resample, (float) std::max (0.0, stepMs - z * 1000.0 / sampleRate));
            stretch.setTempo (warp.tempo);
            renderScratch (block, offset + z, frames - z);
            position = advancePosition (newRev, position);
        }
        prev = v;
        if (glideStep < lastIndex)
            ++glideStep;
        offset += frames;
    }
    if (glideStep >= lastIndex)
        glideStep = 1;
    keyLocked = false;
}
} // namespace druvo
