#include <druvo/mixer/druvo_ChannelFaderWithVuMeterAudioProcessor.h>
#include <druvo/base/druvo_BufferResize.h>
#include <druvo/mixer/druvo_ChannelSelectorAudioProcessor.h>
#include <druvo/mixer/druvo_CrossFaderMixerAudioProcessor.h>
#include <druvo/mixer/druvo_CueingAudioProcessor.h>
#include <druvo/mixer/druvo_EQAudioProcessor.h>
#include <druvo/mixer/druvo_PluginManager.h>

#include <core/core_MessageThread.h>

namespace druvo
{
//==============================================================================
ChannelSelectorAudioProcessor::ChannelSelectorAudioProcessor (int numChannels)
    : DruvoAudioProcessor ("ChannelSelector", numChannels, numChannels),
      channels (juce::jlimit (0, maxChannels, numChannels)),
      currentInput (identity()), currentOutput (identity()),
      pendingInput (identity()), pendingOutput (identity()), work (juce::jmax (1, channels), 1)
{
}

ChannelSelectorAudioProcessor::Map ChannelSelectorAudioProcessor::identity() noexcept
{
    Map m;
    m.fill (-1);
    return m;
}

ChannelSelectorAudioProcessor::Map ChannelSelectorAudioProcessor::toMap (const std::vector<int>& list) const noexcept
{
    Map m = identity();
    for (int i = 0; i < channels && i < (int) list.size(); ++i)
        m[(size_t) i] = list[(size_t) i];
    return m;
}

void ChannelSelectorAudioProcessor::setInputMap (const std::vector<int>& map)
{
    CORE_ASSERT_MESSAGE_THREAD;
    pendingInput.back() = toMap (map);
    pendingInput.publish();
    announceChange();
}

void ChannelSelectorAudioProcessor::setOutputMap (const std::vector<int>& map)
{
    pendingOutput.back() = toMap (map);
    pendingOutput.publish();
    announceChange();
}

void ChannelSelectorAudioProcessor::prepareToPlay (double, int maximumBlockSize)
{
    work.setSize (juce::jmax (1, channels), juce::jmax (1, 2 * maximumBlockSize), false, true, false);
}

void ChannelSelectorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int hostChannels = buffer.getNumChannels();
    resizeKeeping (work, juce::jmax (1, channels), n);
    const auto source = [&] (int entry, int i) -> const float*
    {
        const int c = entry < 0 ? i : entry;
        return c < hostChannels ? buffer.getReadPointer (c) : nullptr;
    };

    if (pendingInput.adopt())
    {
        const Map& next = pendingInput.front();
        const int m = n > crossfadeLength ? crossfadeLength : n;
        for (int i = 0; i < channels; ++i)
        {
            work.clear (i, 0, n);
            if (const float* old = source (currentInput[(size_t) i], i))
                work.addFromWithRamp (i, 0, old, m, 1.0f, 0.0f);
            if (const float* fresh = source (next[(size_t) i], i))
            {
                work.addFromWithRamp (i, 0, fresh, m, 0.0f, 1.0f);
                if (n > crossfadeLength)
                    work.copyFrom (i, crossfadeLength, fresh + crossfadeLength, n - crossfadeLength);
            }
        }
        currentInput = next;
    }
    else
    {
        for (int i = 0; i < channels; ++i)
        {
            if (const float* s = source (currentInput[(size_t) i], i))
                work.copyFrom (i, 0, s, n);
            else
                work.clear (i, 0, n);
        }
    }

    if (pendingOutput.adopt())
        currentOutput = pendingOutput.front();

    for (int i = 0; i < channels; ++i)
    {
        const int entry = currentOutput[(size_t) i];
        const int d = entry < 0 ? i : entry;
        if (d < hostChannels)
            buffer.copyFrom (d, 0, work, i, 0, n);
    }
}

//==============================================================================
CueingAudioProcessor::CueingAudioProcessor (int numChannels)
    : DruvoAudioProcessor ("Cueing", numChannels, numChannels)
{
}

void CueingAudioProcessor::setCueOn (bool on)
{
    if (cueOn.load (std::memory_order_relaxed) == on)
        return;
    cueOn.store (on, std::memory_order_relaxed);
    announceChange();
}

void CueingAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! isCueOn() || buffer.getNumChannels() < 4)
        return;
    const int n = buffer.getNumSamples();
    buffer.addFrom (0, 0, buffer, 2, 0, n);
    buffer.addFrom (1, 0, buffer, 3, 0, n);
}

//==============================================================================
CrossFaderMixerAudioProcessor::CrossFaderMixerAudioProcessor (bool withThru)
    : DruvoAudioProcessor ("CrossFader", withThru ? 6 : 4, 2), thru (withThru)
{
}

void CrossFaderMixerAudioProcessor::setGains (float left, float right, float newPosition)
{
    bool changed = false;
    if (left >= 0.0f && left <= 1.0f && left != leftGain.load (std::memory_order_relaxed))
    {
        leftGain.store (left, std::memory_order_relaxed);
        changed = true;
    }
    if (right >= 0.0f && right <= 1.0f && right != rightGain.load (std::memory_order_relaxed))
    {
        rightGain.store (right, std::memory_order_relaxed);
        changed = true;
    }
    if (! changed)
        return;
    position.store (newPosition, std::memory_order_relaxed);
    announceChange();
}

void CrossFaderMixerAudioProcessor::getGains (float& left, float& right) const noexcept
{
    left = leftGain.load (std::memory_order_relaxed);
    right = rightGain.load (std::memory_order_relaxed);
}

void CrossFaderMixerAudioProcessor::prepareToPlay (double rate, int block)
{
    sampleRate = rate;
    blockSize = block;
}

void CrossFaderMixerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBlockWithGains (buffer, leftGain.load (std::memory_order_relaxed), rightGain.load (std::memory_order_relaxed));
}

void CrossFaderMixerAudioProcessor::processBlockWithGains (juce::AudioBuffer<float>& buffer, float left, float right) noexcept
{
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < (thru ? 6 : 4))
        return;
    if (thru)
    {
        buffer.addFromWithRamp (0, 0, buffer.getReadPointer (2), n, leftReached, left);
        buffer.addFromWithRamp (1, 0, buffer.getReadPointer (3), n, leftReached, left);
    }
    else
    {
        buffer.applyGainRamp (0, 0, n, leftReached, left);
        buffer.applyGainRamp (1, 0, n, leftReached, left);
    }
    leftReached = left;
    const int b = thru ? 4 : 2;
    buffer.addFromWithRamp (0, 0, buffer.getReadPointer (b), n, rightReached, right);
    buffer.addFromWithRamp (1, 0, buffer.getReadPointer (b + 1), n, rightReached, right);
    rightReached = right;
}

//==============================================================================
ChannelFaderWithVuMeterAudioProcessor::ChannelFaderWithVuMeterAudioProcessor (int numChannels, int position)
    : DruvoAudioProcessor ("ChannelFaderWithVuMeter", numChannels, numChannels),
      fader (numChannels), meter (numChannels, 0.4f, 0.8f, 2.0f), meterPosition (position)
{
}

float ChannelFaderWithVuMeterAudioProcessor::getLevel (bool bypassHooks) const
{
    float level = fader.getVolume();
    if (! bypassHooks)
        if (auto* plugins = PluginManager::getInstanceIfExists())
            plugins->forwardChannelData (const_cast<ChannelFaderWithVuMeterAudioProcessor*> (this), &level);
    return level;
}

void ChannelFaderWithVuMeterAudioProcessor::setLevel (float level, bool bypassHooks)
{
    if (level == getLevel (bypassHooks))
        return;
    if (! bypassHooks)
        if (auto* plugins = PluginManager::getInstanceIfExists())
            if (plugins->forwardChannelLevel (this, level))
            {
                announceChange();
                return;
            }
    fader.setVolume (level);
    announceChange();
}

void ChannelFaderWithVuMeterAudioProcessor::prepareToPlay (double rate, int block)
{
    fader.prepareToPlay (rate, block);
    meter.prepareToPlay (rate, block);
}

void ChannelFaderWithVuMeterAudioProcessor::releaseResources()
{
    fader.releaseResources();
    meter.releaseResources();
}

void ChannelFaderWithVuMeterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    switch (getMeterPosition())
    {
        case preFader:
            meter.processBlock (buffer, midi);
            fader.processBlock (buffer, midi);
            break;
        case postFader:
            fader.processBlock (buffer, midi);
            meter.processBlock (buffer, midi);
            break;
        default:
            meter.processBlock (buffer, midi);
            break;
    }
}

//==============================================================================
EQAudioProcessor::EQAudioProcessor (int numChannels)
    : DruvoAudioProcessor ("EQGain", numChannels, numChannels),
      lowDesc (0.0, lowFrequency, bandQ, 1.0, lunet::IIRFilterDesc::lowShelf),
      midDesc (0.0, midFrequency, bandQ, 1.0),
      highDesc (0.0, highFrequency, bandQ, 1.0, lunet::IIRFilterDesc::highShelf),
      engine (numChannels, 3)
{
    for (auto& f : needsUpdate)
        f.store (false, std::memory_order_relaxed);
}

float EQAudioProcessor::lowControlToGain (float control) noexcept
{
    const auto& r = lowControlRange;
    if (control < 0.5f)
        return r.minimum + (r.centre - r.minimum) * (2.0f * control);
    return r.centre + (r.maximum - r.centre) * (2.0f * (control - 0.5f));
}

float EQAudioProcessor::lowGainToControl (float gain) noexcept
{
    const auto& r = lowControlRange;
    if (gain < r.centre)
        return (gain - r.minimum) / (r.centre - r.minimum) * 0.5f;
    return 0.5f + (gain - r.centre) / (r.maximum - r.centre) * 0.5f;
}

void EQAudioProcessor::setBandGain (int band, float gain)
{
    if (gains[band].load (std::memory_order_relaxed) == gain)
        return;
    gains[band].store (gain, std::memory_order_relaxed);
    needsUpdate[band].store (true, std::memory_order_release);
    announceChange();
}

void EQAudioProcessor::setBandKill (int band, bool on)
{
    if (kills[band].load (std::memory_order_relaxed) == on)
        return;
    kills[band].store (on, std::memory_order_relaxed);
    needsUpdate[band].store (true, std::memory_order_release);
    announceChange();
}

void EQAudioProcessor::setLowGain (float control) { setBandGain (low, lowControlToGain (control)); }
void EQAudioProcessor::setMidGain (float control) { setBandGain (mid, 2.0f * control); }
void EQAudioProcessor::setHighGain (float control) { setBandGain (high, 2.0f * control); }
void EQAudioProcessor::setLowKill (bool on) { setBandKill (low, on); }
void EQAudioProcessor::setMidKill (bool on) { setBandKill (mid, on); }
void EQAudioProcessor::setHighKill (bool on) { setBandKill (high, on); }

float EQAudioProcessor::getGain (int band) const noexcept
{
    return band >= 0 && band < 3 ? gains[band].load (std::memory_order_relaxed) : 1.0f;
}

bool EQAudioProcessor::getKill (int band) const noexcept
{
    return band >= 0 && band < 3 && kills[band].load (std::memory_order_relaxed);
}

float EQAudioProcessor::getControl (int band) const noexcept
{
    const float g = getGain (band);
    return band == low ? lowGainToControl (g) : g / 2.0f;
}

const lunet::IIRFilterDesc& EQAudioProcessor::getDescription (int band) const noexcept
{
    if (band == low)
        return lowDesc;
    if (band == mid)
        return midDesc;
    return highDesc;
}

void EQAudioProcessor::updateBand (int band) noexcept
{
    auto& d = band == low ? static_cast<lunet::IIRFilterDesc&> (lowDesc)
            : band == mid ? static_cast<lunet::IIRFilterDesc&> (midDesc)
                          : static_cast<lunet::IIRFilterDesc&> (highDesc);
    if (d.sampleRate == 0.0)
        return;
    const double g = kills[band].load (std::memory_order_relaxed) ? killGain : (double) gains[band].load (std::memory_order_relaxed);
    d.gain = g <= killGain ? killGain : g;
    if (lunet::IIRFilterDesc::computeCoefficients (d))
        engine.setBand (d, band);
}

void EQAudioProcessor::updateMarkedBands() noexcept
{
    for (int band = 0; band < 3; ++band)
        if (needsUpdate[band].exchange (false, std::memory_order_acquire))
            updateBand (band);
}

void EQAudioProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    lunet::IIRFilterDesc* descriptions[] = { &lowDesc, &midDesc, &highDesc };
    for (int band = 0; band < 3; ++band)
        if (std::abs (rate - descriptions[band]->sampleRate) > 2.220446049250313e-16)
        {
            descriptions[band]->sampleRate = rate;
            needsUpdate[band].store (true, std::memory_order_relaxed);
        }
    updateMarkedBands();
    engine.prepareToPlay (rate, maximumBlockSize);
}

void EQAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    updateMarkedBands();
    engine.processBlock (buffer, midi);
}
} // namespace druvo
