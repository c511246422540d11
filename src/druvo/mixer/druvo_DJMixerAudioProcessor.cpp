#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>

#include <druvo/base/druvo_BufferResize.h>
#include <druvo/mixer/druvo_PluginManager.h>

#include <fx/fx_ChannelFilter.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
namespace
{
constexpr int filterSwitchTweak = 0;
constexpr int filterAmountTweak = 1;

/** A buffer over existing channels (no allocation for up to 32 channels). */
juce::AudioSampleBuffer viewOf (std::initializer_list<float*> channels, int n)
{
    float* pointers[8] {};
    int count = 0;
    for (float* p : channels)
        pointers[count++] = p;
    return juce::AudioSampleBuffer (pointers, count, n);
}

juce::AudioSampleBuffer viewOf (juce::AudioSampleBuffer& b, int first, int count, int n)
{
    return juce::AudioSampleBuffer (b.getArrayOfWritePointers() + first, count, n);
}
} // namespace

struct DJMixerAudioProcessor::Channel
{
    ChannelSelectorAudioProcessor selector { 2 };
    CueingAudioProcessor cue { 2 };
    GainStageAudioProcessor gain { 2, 2.0f, 0.0f };
    EQAudioProcessor equaliser { 2 };
    MutingAudioProcessor mute { 2 };
    ChannelFaderWithVuMeterAudioProcessor fader { 2, ChannelFaderWithVuMeterAudioProcessor::preFader };
    core::Ref<fx::MultiMicroFx<2>> filter;
    juce::AudioSampleBuffer work { 2, 1 };
    std::atomic<int> crossfaderAssignment { 0 };
    std::atomic<int> inputMode { 0 };
    std::vector<int> deckPairs, linePairs;
};

DJMixerAudioProcessor::DJMixerAudioProcessor()
    : DruvoAudioProcessor ("DJMixer", numInputs, numOutputs)
{
    for (int k = 0; k < numChannels; ++k)
    {
        auto c = std::make_unique<Channel>();
        c->filter = fx::createChannelFilter();
        c->selector.setOutputMap ({ 4 + 2 * k, 5 + 2 * k });
        c->crossfaderAssignment.store ((k % 2) == 0 ? -1 : 1, std::memory_order_relaxed);
        channels[(size_t) k] = std::move (c);
        setFilterAmount (0.5, k + 1);
    }
    masterVolume.setVolume (1.0f);
    directVolume.setVolume (1.0f);
    cueVolume.setVolume (1.0f);
    sideAssignments[0].store (0, std::memory_order_relaxed);
    sideAssignments[1].store (1, std::memory_order_relaxed);
    for (int k = 0; k < numChannels; ++k)
        applyCrossfaderAssignment (channels[(size_t) k]->crossfaderAssignment.load(), k + 1);
    crossfader.setGains (0.5f, 0.5f, 0.5f);
    cueMix.setGains (1.0f, 0.0f, -1.0f);
}

DJMixerAudioProcessor::~DJMixerAudioProcessor()
{
    for (auto& s : sideEffects)
        s.store (nullptr);
    listeners.clear();
}

DJMixerAudioProcessor::Channel* DJMixerAudioProcessor::channelAt (int channel) const noexcept
{
    return channel >= 1 && channel <= numChannels ? channels[(size_t) (channel - 1)].get() : nullptr;
}

//==============================================================================
void DJMixerAudioProcessor::prepareToPlay (double rate, int block)
{
    sampleRate = rate;
    blockSize = block;
    crossfaderRouting.prepareToPlay (rate, block);
    crossfader.prepareToPlay (rate, block);
    crossfaderBus.setSize (8, juce::jmax (1, 2 * block), false, true, false);
    fx::prepareScratchBuffer ({ rate, block });

    for (int k = 0; k < numChannels; ++k)
    {
        auto& c = *channels[(size_t) k];
        c.fader.prepareToPlay (rate, block);
        c.equaliser.prepareToPlay (rate, block);
        c.work.setSize (2, juce::jmax (1, 2 * block), false, true, false);
        c.cue.prepareToPlay (rate, block);
        c.selector.prepareToPlay (rate, block);
        c.filter->prepare ({ rate, block });
        if (k < 2)
            if (auto* effect = sideEffects[(size_t) k].load())
                effect->prepare ({ rate, block });
    }

    monitorBus.setSize (2, juce::jmax (1, 2 * block), false, true, false);
    cueVolume.prepareToPlay (rate, block);
    masterMeter.prepareToPlay (rate, block);
    masterVolume.prepareToPlay (rate, block);
    directVolume.prepareToPlay (rate, block);
    cueMix.prepareToPlay (rate, block);

    for (auto& e : sideEnvelopes)
    {
        e.setSampleRate (rate);
        e.setAttack (0.002);
        e.setRelease (0.01);
    }
    prepared = true;
}

void DJMixerAudioProcessor::releaseResources()
{
    for (auto& cp : channels)
    {
        auto& c = *cp;
        c.selector.releaseResources();
        c.cue.releaseResources();
        c.gain.releaseResources();
        c.equaliser.releaseResources();
        c.mute.releaseResources();
        c.fader.releaseResources();
        c.filter->release();
    }
    crossfader.releaseResources();
    crossfaderRouting.releaseResources();
    cueMix.releaseResources();
    masterMeter.releaseResources();
    for (auto& s : sideEffects)
        if (auto* effect = s.load())
            effect->release();
    fx::getScratchBuffer().free();
}

void DJMixerAudioProcessor::runFilter (Channel& c) noexcept
{
    audio::ProcessContext context { &c.work };
    c.filter->process (context);
}

void DJMixerAudioProcessor::measureSide (int side, int place, juce::AudioSampleBuffer& pair) noexcept
{
    auto* effect = sideEffects[(size_t) side].load (std::memory_order_acquire);
    if (effect == nullptr || sideAssignments[(size_t) side].load (std::memory_order_relaxed) != place)
        return;
    float level = 0.0f;
    const int n = pair.getNumSamples();
    auto& leftFollower = sideEnvelopes[(size_t) (2 * side)];
    auto& rightFollower = sideEnvelopes[(size_t) (2 * side + 1)];
    const float* left = pair.getReadPointer (0);
    const float* right = pair.getReadPointer (1);
    for (int i = 0; i < n; ++i)
    {
        level = std::max (level, leftFollower.process (std::abs (left[i])));
        level = std::max (level, rightFollower.process (std::abs (right[i])));
    }
    sideLevels[(size_t) side].store (level, std::memory_order_relaxed);
    audio::ProcessContext context { &pair };
    effect->process (context);
}

void DJMixerAudioProcessor::measureSides (int place, juce::AudioSampleBuffer& pair) noexcept
{
    measureSide (0, place, pair);
    measureSide (1, place, pair);
}

void DJMixerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < numOutputs || n <= 0)
        return;

    // Common head: the monitor source, the selectors, the working buffers.
    resizeKeeping (monitorBus, 2, n);
    monitorBus.copyFrom (0, 0, buffer, 0, 0, n);
    monitorBus.copyFrom (1, 0, buffer, 1, 0, n);
    for (auto& c : channels)
        c->selector.processBlock (buffer, midi);
    for (int k = 0; k < numChannels; ++k)
    {
        auto& c = *channels[(size_t) k];
        resizeKeeping (c.work, 2, n);
        c.work.copyFrom (0, 0, buffer, 4 + 2 * k, 0, n);
        c.work.copyFrom (1, 0, buffer, 5 + 2 * k, 0, n);
    }

    const int mode = getMixingMode();
    auto directOutputs = viewOf (buffer, 4, 8, n);

    if (mode == ExternalMixer)
    {
        for (int k = 0; k < numChannels; ++k)
        {
            auto& c = *channels[(size_t) k];
            runFilter (c);
            measureSides (k, c.work);
            buffer.copyFrom (4 + 2 * k, 0, c.work, 0, 0, n);
            buffer.copyFrom (5 + 2 * k, 0, c.work, 1, 0, n);
            if (k >= 2)
            {
                c.fader.setMeterPosition (ChannelFaderWithVuMeterAudioProcessor::preFader);
                auto direct = viewOf (buffer, 4 + 2 * k, 2, n);
                c.fader.processBlock (direct, midi);
            }
        }
        directVolume.getStage().setGain (masterVolume.getVolume());
        directVolume.processBlock (directOutputs, midi);
        cueVolume.processBlock (monitorBus, midi);
        for (int k = 0; k < 2; ++k)
        {
            auto& c = *channels[(size_t) k];
            c.fader.setMeterPosition (ChannelFaderWithVuMeterAudioProcessor::meterOnly);
            c.fader.processBlock (c.work, midi);
        }
        buffer.copyFrom (0, 0, monitorBus, 0, 0, n);
        buffer.copyFrom (1, 0, monitorBus, 1, 0, n);
        buffer.clear (2, 0, n);
        buffer.clear (3, 0, n);
        return;
    }

    const bool cueMixing = mode != SimpleStereo;
    for (int k = 0; k < numChannels; ++k)
    {
        auto& c = *channels[(size_t) k];
        c.gain.processBlock (c.work, midi);
        c.equaliser.processBlock (c.work, midi);
        runFilter (c);
        c.mute.processBlock (c.work, midi);
        if (cueMixing)
        {
            auto cueView = viewOf ({ monitorBus.getWritePointer (0), monitorBus.getWritePointer (1), c.work.getWritePointer (0), c.work.getWritePointer (1) }, n);
            c.cue.processBlock (cueView, midi);
        }
        buffer.copyFrom (4 + 2 * k, 0, c.work, 0, 0, n);
        buffer.copyFrom (5 + 2 * k, 0, c.work, 1, 0, n);
    }
    directVolume.getStage().setGain (masterVolume.getVolume());
    directVolume.processBlock (directOutputs, midi);
    runMasterSection (buffer, midi, n, cueMixing);
}

void DJMixerAudioProcessor::runMasterSection (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int n, bool cueMixing)
{
    resizeKeeping (crossfaderBus, 8, n);
    for (int k = 0; k < numChannels; ++k)
    {
        auto& c = *channels[(size_t) k];
        c.fader.setMeterPosition (ChannelFaderWithVuMeterAudioProcessor::preFader);
        c.fader.processBlock (c.work, midi);
        measureSides (k, c.work);
        crossfaderBus.copyFrom (2 * k, 0, c.work, 0, 0, n);
        crossfaderBus.copyFrom (2 * k + 1, 0, c.work, 1, 0, n);
    }
    crossfaderRouting.processBlock (crossfaderBus, midi);
    // An attached plug-in may supply this block's crossfader gains.
    float takenLeft = 0.0f, takenRight = 0.0f;
    auto* plugins = PluginManager::getInstanceIfExists();
    if (plugins != nullptr && plugins->queryCrossfaderGains (&takenLeft, &takenRight))
        crossfader.processBlockWithGains (crossfaderBus, takenLeft, takenRight);
    else
        crossfader.processBlock (crossfaderBus, midi);

    auto master = viewOf (crossfaderBus, 0, 2, n);
    measureSides (-1, master);

    if (cueMixing)
    {
        auto cueView = viewOf ({ monitorBus.getWritePointer (0), monitorBus.getWritePointer (1), crossfaderBus.getWritePointer (0), crossfaderBus.getWritePointer (1) }, n);
        cueMix.processBlock (cueView, midi);
        cueVolume.processBlock (monitorBus, midi);
    }
    masterVolume.processBlock (master, midi);
    masterMeter.processBlock (master, midi);

    buffer.copyFrom (0, 0, monitorBus, 0, 0, n);
    buffer.copyFrom (1, 0, monitorBus, 1, 0, n);
    buffer.copyFrom (2, 0, crossfaderBus, 0, 0, n);
    buffer.copyFrom (3, 0, crossfaderBus, 1, 0, n);
}

//==============================================================================
void DJMixerAudioProcessor::setSideEffect (fx::Fx* effect, int side)
{
    if (side != 1 && side != 2)
        return;
    if (effect != nullptr && prepared)
        effect->prepare ({ sampleRate, blockSize });
    auto* old = sideEffects[(size_t) (side - 1)].exchange (effect, std::memory_order_acq_rel);
    if (old != nullptr && old != effect)
        old->release();
}

fx::Fx* DJMixerAudioProcessor::getSideEffect (int side) const noexcept
{
    return side == 1 || side == 2 ? sideEffects[(size_t) (side - 1)].load() : nullptr;
}

void DJMixerAudioProcessor::setChannelGain (float x, int channel)
{
    if (auto* c = channelAt (channel))
        c->gain.setNormalizedGain (x);
}

void DJMixerAudioProcessor::setLowGain (float x, int channel)
{
    if (auto* c = channelAt (channel))
        c->equaliser.setLowGain (x);
}

void DJMixerAudioProcessor::setMidGain (float x, int channel)
{
    if (auto* c = channelAt (channel))
        c->equaliser.setMidGain (x);
}

void DJMixerAudioProcessor::setHighGain (float x, int channel)
{
    if (auto* c = channelAt (channel))
        c->equaliser.setHighGain (x);
}

void DJMixerAudioProcessor::setLowKill (bool on, int channel)
{
    if (auto* c = channelAt (channel))
        c->equaliser.setLowKill (on);
}

void DJMixerAudioProcessor::setMidKill (bool on, int channel)
{
    if (auto* c = channelAt (channel))
        c->equaliser.setMidKill (on);
}

void DJMixerAudioProcessor::setHighKill (bool on, int channel)
{
    if (auto* c = channelAt (channel))
        c->equaliser.setHighKill (on);
}

void DJMixerAudioProcessor::setChannelFader (float x, int channel)
{
    if (auto* c = channelAt (channel))
        c->fader.setLevel (x, false);
}

void DJMixerAudioProcessor::setFilterOn (bool on, int channel)
{
    auto* c = channelAt (channel);
    if (c == nullptr)
        return;
    if (c->filter->getTweak (filterSwitchTweak).getBool() != on)
    {
        fx::MultiTweak<1> value (on ? 1.0 : 0.0);
        c->filter->setTweak (filterSwitchTweak, value);
    }
}

void DJMixerAudioProcessor::setFilterAmount (double x, int channel)
{
    auto* c = channelAt (channel);
    if (c == nullptr)
        return;
    setFilterOn (std::abs (x - 0.5) > 0.005, channel);
    fx::MultiTweak<2> amount;
    amount.setValue (x, 0);
    amount.setValue (0.0, 1);
    c->filter->setTweak (filterAmountTweak, amount);
}

bool DJMixerAudioProcessor::isFilterOn (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr && c->filter->getTweak (filterSwitchTweak).getBool();
}

double DJMixerAudioProcessor::getFilterAmount (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? c->filter->getTweak (filterAmountTweak).getValue (0) : 0.0;
}

void DJMixerAudioProcessor::setInputPairs (int mode, const std::vector<int>& pairs, int channel)
{
    auto* c = channelAt (channel);
    if (c == nullptr)
        return;
    if (mode == 0)
        c->deckPairs = pairs;
    else if (mode == 1)
        c->linePairs = pairs;
}

void DJMixerAudioProcessor::setInputMode (int mode, int channel)
{
    auto* c = channelAt (channel);
    if (c == nullptr)
        return;
    c->inputMode.store (mode, std::memory_order_relaxed);
    if (mode == 0)
        c->selector.setInputMap (c->deckPairs);
    else if (mode == 1)
        c->selector.setInputMap (c->linePairs);
}

int DJMixerAudioProcessor::getInputMode (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? c->inputMode.load (std::memory_order_relaxed) : 0;
}

void DJMixerAudioProcessor::applyCrossfaderAssignment (int assignment, int channel)
{
    const int first = 2 * (channel - 1);
    const int destination = assignment < 0 ? 2 : assignment == 0 ? 0 : 4;
    crossfaderRouting.setRoute (first, destination, true);
    crossfaderRouting.setRoute (first + 1, destination + 1, true);
    channels[(size_t) (channel - 1)]->crossfaderAssignment.store (assignment, std::memory_order_relaxed);
    announceChange();
    if (auto* plugins = PluginManager::getInstanceIfExists())
        plugins->notifyCrossfaderAssignment (assignment, channel);
}

void DJMixerAudioProcessor::setCrossfaderAssignment (int assignment, int channel)
{
    if (channelAt (channel) != nullptr)
        applyCrossfaderAssignment (assignment, channel);
}

int DJMixerAudioProcessor::getCrossfaderAssignment (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? c->crossfaderAssignment.load (std::memory_order_relaxed) : 0;
}

void DJMixerAudioProcessor::setCrossfader (float left, float right, float position, int extra)
{
    if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->interceptCrossfader (left, right, position, extra))
        return;
    crossfader.setGains (left, right, position);
    announceChange();
}

void DJMixerAudioProcessor::getCrossfaderGains (float& left, float& right) const
{
    if (auto* plugins = PluginManager::getInstanceIfExists())
        if (plugins->queryCrossfaderGains (&left, &right))
            return;
    crossfader.getGains (left, right);
}

void DJMixerAudioProcessor::setMasterVolume (float level)
{
    if (level == masterVolume.getVolume())
        return;
    masterVolume.setVolume (level);
    announceChange();
}

void DJMixerAudioProcessor::setCueVolume (float level)
{
    if (level == cueVolume.getVolume())
        return;
    cueVolume.setVolume (level);
    announceChange();
}

void DJMixerAudioProcessor::setCueMixGains (float monitorGain, float masterGain)
{
    float before1 = 0, before2 = 0;
    cueMix.getGains (before1, before2);
    cueMix.setGains (monitorGain, masterGain, masterGain);
    float after1 = 0, after2 = 0;
    cueMix.getGains (after1, after2);
    if (after1 != before1 || after2 != before2)
        announceChange();
}

void DJMixerAudioProcessor::setSideAssignment (int value, int side)
{
    if (side != 1 && side != 2)
        return;
    auto& stored = sideAssignments[(size_t) (side - 1)];
    if (stored.load() == value)
        return;
    stored.store (value);
    announceChange();
    for (auto* l : std::vector<Listener*> (listeners))
        l->sideAssignmentChanged (this, value, side);
}

int DJMixerAudioProcessor::getSideAssignment (int side) const noexcept
{
    return side == 1 || side == 2 ? sideAssignments[(size_t) (side - 1)].load() : 0;
}

void DJMixerAudioProcessor::reportSideAssignments (Listener& listener)
{
    listener.sideAssignmentChanged (this, getSideAssignment (1), 1);
    listener.sideAssignmentChanged (this, getSideAssignment (2), 2);
}

void DJMixerAudioProcessor::addListener (Listener* listener)
{
    listeners.push_back (listener);
}

void DJMixerAudioProcessor::removeListener (Listener* listener)
{
    if (auto it = std::find (listeners.begin(), listeners.end(), listener); it != listeners.end())
        listeners.erase (it);
}

void DJMixerAudioProcessor::addFilterListener (int channelIndex, fx::TweakableListener* listener, bool notifyNow)
{
    auto* c = channelAt (channelIndex + 1);
    if (c == nullptr || listener == nullptr)
        return;
    c->filter->addListener (listener);
    if (notifyNow)
        listener->tweakableChanged (*c->filter);
}

void DJMixerAudioProcessor::removeFilterListener (int channelIndex, fx::TweakableListener* listener)
{
    if (auto* c = channelAt (channelIndex + 1))
        c->filter->removeListener (listener);
}

void DJMixerAudioProcessor::setMeterListener (int channel, VuMeterListener* display)
{
    if (channel == -1)
        masterMeter.setListener (display);
    else if (auto* c = channelAt (channel))
        c->fader.setMeterListener (display);
}

float DJMixerAudioProcessor::getMeterLevel (int channel, int meterChannel) const
{
    if (channel == -1)
        return masterMeter.getLevel (meterChannel);
    auto* c = channelAt (channel);
    return c != nullptr ? c->fader.getMeterLevel (meterChannel) : 0.0f;
}

bool DJMixerAudioProcessor::isMeterClipping (int channel, int meterChannel) const
{
    if (channel == -1)
        return masterMeter.isClipping (meterChannel);
    auto* c = channelAt (channel);
    return c != nullptr && c->fader.isMeterClipping (meterChannel);
}

void DJMixerAudioProcessor::copyChannelSettings (int from, int to)
{
    auto* a = channelAt (from);
    auto* b = channelAt (to);
    if (a == nullptr || b == nullptr)
        return;
    b->gain.setNormalizedGain (a->gain.getNormalizedGain());
    b->mute.setMuted (a->mute.getMuteState());
    b->fader.setLevel (a->fader.getLevel (false), false);
    b->equaliser.setLowGain (a->equaliser.getControl (EQAudioProcessor::low));
    b->equaliser.setLowKill (a->equaliser.getKill (EQAudioProcessor::low));
    b->equaliser.setMidGain (a->equaliser.getGain (EQAudioProcessor::mid) / 2.0f);
    b->equaliser.setMidKill (a->equaliser.getKill (EQAudioProcessor::mid));
    b->equaliser.setHighGain (a->equaliser.getGain (EQAudioProcessor::high) / 2.0f);
    b->equaliser.setHighKill (a->equaliser.getKill (EQAudioProcessor::high));
}

GainStageAudioProcessor* DJMixerAudioProcessor::getGainStage (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? &c->gain : nullptr;
}

EQAudioProcessor* DJMixerAudioProcessor::getEqualizer (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? &c->equaliser : nullptr;
}

MutingAudioProcessor* DJMixerAudioProcessor::getMuting (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? &c->mute : nullptr;
}

ChannelFaderWithVuMeterAudioProcessor* DJMixerAudioProcessor::getChannelFader (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? &c->fader : nullptr;
}

ChannelSelectorAudioProcessor* DJMixerAudioProcessor::getChannelSelector (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? &c->selector : nullptr;
}

CueingAudioProcessor* DJMixerAudioProcessor::getCueing (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? &c->cue : nullptr;
}

fx::MultiMicroFx<2>* DJMixerAudioProcessor::getChannelFilter (int channel) const
{
    auto* c = channelAt (channel);
    return c != nullptr ? c->filter.get() : nullptr;
}
} // namespace druvo
