#include <druvo/session/druvo_SessionAudioProcessor.h>

#include <druvo/mixer/druvo_MiniFxFactory.h>
#include <druvo/base/druvo_SettingIds.h>

#include <core/core_MessageThread.h>
#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <thread>

namespace druvo
{
namespace
{
// The routed block's input pairs (the block is also the output, written last).
constexpr int blockLeftInput = 0, blockRightInput = 2, blockAuxInput = 4;

// The first channel of each pair of the mixer buffer as the session fills it
// (the mixer's inputs); the two pairs after each sampler get no source.
namespace mixerInput
{
constexpr int preview = 0, deckA = 2, leftDeckInput = 4, deckB = 6, rightDeckInput = 8, samplerA = 10, samplerB = 14;
constexpr int unusedPairs[] = { 12, 16 };
} // namespace mixerInput

// ... and as the mixer leaves it (its outputs).
namespace mixerOutput
{
constexpr int master = 2, channelA = 4, channelB = 6, channelC = 8, channelD = 10;
} // namespace mixerOutput

// The recorder's first ten channels: the direct outputs of channels A and B,
// the master, then channels C and D (the auxiliary input copy follows).
constexpr int recordedMixerChannels[] = { mixerOutput::channelA, mixerOutput::channelA + 1, mixerOutput::channelB,
                                          mixerOutput::channelB + 1, mixerOutput::master, mixerOutput::master + 1,
                                          mixerOutput::channelC, mixerOutput::channelC + 1, mixerOutput::channelD,
                                          mixerOutput::channelD + 1 };
static_assert (std::size (recordedMixerChannels) + 2 == SessionAudioProcessor::numRecorderChannels);
std::atomic<SessionAudioProcessor*> runningSession { nullptr };

void makeView (juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& block, int firstChannel, int n) noexcept
{
    float* channels[2] = { block.getWritePointer (firstChannel), block.getWritePointer (firstChannel + 1) };
    view.setDataToReferTo (channels, 2, n);
}

void copyPair (juce::AudioBuffer<float>& to, int toChannel, const juce::AudioBuffer<float>& from, int n) noexcept
{
    for (int c = 0; c < 2; ++c)
        lunet::copyFloat (to.getWritePointer (toChannel + c), from.getReadPointer (c), n);
}

/** A fresh catalogue pair and a factory over it, for building or reloading the slots. */
struct FxCatalogues
{
    MiniFxCatalogue catalogues[2];
    MiniFxFactory factory { catalogues };
    MiniFxFactorySource source { factory };
};
} // namespace

SessionAudioProcessor::SessionAudioProcessor (SessionDeckFactory deckFactory, settings::SettingsManager* settings,
                                              StretchEngineFactory engines, MediaFormatManager* media)
    : DruvoAudioProcessor ("Session", 4, 8),
      settingsManager (settings),
      previewer ({}, media),
      outputRouter (settings),
      inputRouter (settings)
{
    previewBuffer.setSize (2, 0);
    mixerBuffer.setSize (mixerChannels, 0);
    for (auto* b : { &leftControl, &rightControl, &auxCopy, &silence })
        b->setSize (2, 0);
    for (size_t k = 0; k < 3; ++k)
    {
        inputStages[k] = std::make_unique<GainStageAudioProcessor> (2, 1000.0f, 0.0f);
        preamps[k] = std::make_unique<PhonoPreampAudioProcessor> (2);
        inputGains[k].store (1.0f);
        inputLevels[k].store (0);
        riaa[k].store (false);
    }
    queues[0].reserve (16);
    queues[1].reserve (16);
    for (auto& f : controlFrames)
        f.frames.reserve (256);

    const bool depth = settings == nullptr || settings->getValue (SettingIds::fxTweakDepth).getBool();
    rebuildFxSlots (depth, true);
    fxTempoSources[0].store (0);
    fxTempoSources[1].store (1);

    for (int i = 0; i < 2; ++i)
    {
        decks[(size_t) i] = deckFactory != nullptr ? deckFactory (i) : nullptr;
        deckBuffers[(size_t) i].setSize (2, 0);
    }
    for (int i = 0; i < 2; ++i)
    {
        samplers[(size_t) i] = std::make_unique<SamplerAudioProcessor> (engines);
        samplerBuffers[(size_t) i].setSize (2, 0);
    }
    for (auto& m : inputMeters)
        m = std::make_unique<VuMeterAudioProcessor> (2, 0.4f, 0.8f, 2.0f);

    runningSession.store (this, std::memory_order_release);

    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

SessionAudioProcessor::~SessionAudioProcessor()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
    auto* self = this;
    runningSession.compare_exchange_strong (self, nullptr);
    for (auto& d : decks)
        d.reset();
    mixer.setSideEffect (nullptr, 1);
    mixer.setSideEffect (nullptr, 2);
    for (auto& s : fxSlots)
        s.reset();
    for (auto& s : samplers)
        s.reset();
}

void SessionAudioProcessor::rebuildFxSlots (bool depth, bool initial)
{
    FxCatalogues fx;
    const int catalogue = depth ? 1 : 0;
    for (size_t k = 0; k < 2; ++k)
    {
        if (initial)
        {
            fxSlots[k] = std::make_unique<MiniFx> (fx.source, catalogue);
            fxSlots[k]->setTempoSource (&fxTempo[k]);
            mixer.setSideEffect (fxSlots[k].get(), (int) k + 1);
        }
        else
        {
            fxSlots[k]->setOn (false);
            fxSlots[k]->reloadPresets (fx.source, catalogue);
        }
    }
}

//==============================================================================
SessionDeck* SessionAudioProcessor::getDeck (int index) const noexcept
{
    return index == 0 || index == 1 ? decks[(size_t) index].get() : nullptr;
}

SamplerAudioProcessor* SessionAudioProcessor::getSampler (int index) const noexcept
{
    return index == 0 || index == 1 ? samplers[(size_t) index].get() : nullptr;
}

MiniFx* SessionAudioProcessor::getFxSlot (int index) const noexcept
{
    return index == 0 || index == 1 ? fxSlots[(size_t) index].get() : nullptr;
}

void SessionAudioProcessor::requestDeckCopy (bool enable, bool copyIntoA) noexcept
{
    pendingDeckCopy.store (! enable ? 0 : (copyIntoA ? 1 : -1));
}

void SessionAudioProcessor::requestDeckTempoFromSampler (int samplerIndex) noexcept
{
    if (samplerIndex == 0 || samplerIndex == 1)
        deckTempoRequests[(size_t) samplerIndex].store (true, std::memory_order_release);
}

void SessionAudioProcessor::setFxTempoSource (int slot, int kind)
{
    if (slot != 0 && slot != 1)
        return;
    const bool changed = fxTempoSources[(size_t) slot].exchange (kind) != kind;
    sendChangeMessage();
    if (changed)
        for (auto* listener : std::vector<FxInputChangeListener*> (fxInputListeners))
            listener->fxInputChanged (kind, slot + 1);
}

void SessionAudioProcessor::addFxInputListener (FxInputChangeListener* listener)
{
    if (listener != nullptr && std::find (fxInputListeners.begin(), fxInputListeners.end(), listener) == fxInputListeners.end())
        fxInputListeners.push_back (listener);
}

void SessionAudioProcessor::removeFxInputListener (FxInputChangeListener* listener)
{
    fxInputListeners.erase (std::remove (fxInputListeners.begin(), fxInputListeners.end(), listener), fxInputListeners.end());
}

void SessionAudioProcessor::sendFxInputs (FxInputChangeListener& listener) const
{
    for (int slot = 0; slot < 2; ++slot)
        listener.fxInputChanged (fxTempoSources[(size_t) slot].load(), slot + 1);
}

int SessionAudioProcessor::getFxTempoSource (int slot) const noexcept
{
    return slot == 0 || slot == 1 ? fxTempoSources[(size_t) slot].load() : 0;
}

void SessionAudioProcessor::queueClockAlignment (BeatClock* target, BeatClock* source, bool tempoOnly, int resolution,
                                                 void (*callback) (void*), void* argument)
{
    // The audio thread holds the flag for a pointer swap only.
    while (queueBusy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    auto& back = *backQueue.load (std::memory_order_relaxed);
    auto existing = std::find_if (back.begin(), back.end(), [&] (const ClockAlignmentRequest& r) { return r.target == target && r.source == source; });
    if (existing != back.end())
    {
        existing->tempoOnly = existing->tempoOnly && tempoOnly;
        existing->resolution = resolution;
        existing->callback = callback;
        existing->argument = argument;
    }
    else
        back.push_back ({ target, source, tempoOnly, resolution, callback, argument });

    queueBusy.store (false, std::memory_order_release);
}

int SessionAudioProcessor::getQueuedAlignmentCount()
{
    CORE_ASSERT_MESSAGE_THREAD;
    while (queueBusy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();
    const int count = (int) backQueue.load (std::memory_order_relaxed)->size();
    queueBusy.store (false, std::memory_order_release);
    return count;
}

void SessionAudioProcessor::setInputMeterDisplay (int input, VuMeterListener* display)
{
    inputMeters[(size_t) input]->setListener (display);
}

//==============================================================================
void SessionAudioProcessor::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    auto inputOf = [id] (int32_t left, int32_t right, int32_t aux) {
        return id == left ? 0 : id == right ? 1 : id == aux ? 2 : -1;
    };

    if (id == SettingIds::masterVolume)
    {
        if (! masterVolumeApplied)
            mixer.setMasterVolume ((float) manager.getValue (id).getDouble());
        masterVolumeApplied = true;
        return;
    }
    if (const int k = inputOf (SettingIds::inputPreampLeft, SettingIds::inputPreampRight, SettingIds::inputPreampAux); k >= 0)
    {
        const int dB = juce::jlimit (-40, 60, (int) manager.getValue (id).getInt());
        inputLevels[(size_t) k].store (dB);
        inputGains[(size_t) k].store ((float) std::pow (10.0, dB / 20.0));
        return;
    }
    if (const int k = inputOf (SettingIds::inputLevelLeft, SettingIds::inputLevelRight, SettingIds::inputLevelAux); k >= 0)
    {
        const int v = manager.getValue (id).getInt();
        if (v == 0 || v == 1)
            riaa[(size_t) k].store (v == 1);
        return;
    }

    const int32_t deckIds[6] = { SettingIds::controlDeckLeft, SettingIds::controlDeckRight, SettingIds::leftDeckControlsA,
                                 SettingIds::leftDeckControlsB, SettingIds::rightDeckControlsA, SettingIds::rightDeckControlsB };
    for (int i = 0; i < 6; ++i)
        if (id == deckIds[i])
        {
            deckSettings[i] = manager.getValue (id).getBool();
            const bool controlLeft = deckSettings[0], controlRight = deckSettings[1];
            const bool leftA = deckSettings[2], leftB = deckSettings[3], rightA = deckSettings[4], rightB = deckSettings[5];
            crossed.store (! (leftA || rightB));
            meterTints[0] = ! controlLeft ? MeterTint::deckA : leftA ? MeterTint::deckA : leftB ? MeterTint::deckB : MeterTint::both;
            meterTints[1] = ! controlRight ? MeterTint::deckB : rightA ? MeterTint::deckA : rightB ? MeterTint::deckB : MeterTint::both;
            return;
        }

    if (id == SettingIds::automaticModeSwitching || id == SettingIds::scratchInKeyLockModes)
    {
        const bool automatic = manager.getValue (SettingIds::automaticModeSwitching).getBool();
        const bool scratch = manager.getValue (SettingIds::scratchInKeyLockModes).getBool();
        for (auto& d : decks)
            if (d != nullptr)
                d->setControlModeSwitches (automatic, scratch);
        return;
    }
    if (id == SettingIds::fxTweakDepth && fxSlots[0] != nullptr)
        rebuildFxSlots (manager.getValue (id).getBool(), false);
}

//==============================================================================
void SessionAudioProcessor::prepareToPlay (double rate, int block)
{
    // The session hands the external-control engine over, made on the
    // message thread; a graph without one runs without control media.
    if (auto* media = controlMedia.load (std::memory_order_acquire))
        media->prepare (rate, block);

    for (int i = 0; i < 2; ++i)
        if (decks[(size_t) i] != nullptr)
        {
            decks[(size_t) i]->getProcessor().prepareToPlay (rate, block);
            deckBuffers[(size_t) i].setSize (2, 2 * block);
        }
    for (int i = 0; i < 2; ++i)
    {
        samplers[(size_t) i]->prepareToPlay (rate, block);
        samplerBuffers[(size_t) i].setSize (2, 2 * block);
    }
    mixer.prepareToPlay (rate, block);
    mixerBuffer.setSize (mixerChannels, 2 * block);
    previewer.prepareToPlay (rate, block);
    previewBuffer.setSize (2, 2 * block);
    outputRouter.prepareToPlay (rate, block);
    inputRouter.prepareToPlay (rate, block);
    for (size_t k = 0; k < 3; ++k)
    {
        inputStages[k]->prepareToPlay (rate, block);
        preamps[k]->prepareToPlay (rate, block);
    }
    for (auto* b : { &leftControl, &rightControl, &auxCopy, &silence })
    {
        b->setSize (2, 2 * block);
        b->clear();
    }
    sampleRate = rate;
    blockSize = block;
    for (auto& m : inputMeters)
        m->prepareToPlay (rate, block);
}

void SessionAudioProcessor::releaseResources()
{
    for (auto& d : decks)
        if (d != nullptr)
            d->getProcessor().releaseResources();
    for (auto& s : samplers)
        s->releaseResources();
    mixer.releaseResources();
    previewer.releaseResources();
    outputRouter.releaseResources();
    inputRouter.releaseResources();
    for (auto& s : inputStages)
        s->releaseResources();
    if (auto* media = controlMedia.load())
        media->release();
}

//==============================================================================
void SessionAudioProcessor::applyDeckCopy() noexcept
{
    int state = pendingDeckCopy.load();
    if (state == 0 || decks[0] == nullptr || decks[1] == nullptr)
        return;

    auto& a = *decks[0];
    auto& b = *decks[1];
    int next = 0;
    switch (state)
    {
        case 1: a.copyStateFrom (b); mixer.copyChannelSettings (2, 1); next = 2; break;
        case 2: a.seekTo (b.getElapsedPosition(), resolutionNone, false); next = 0; break;
        case -1: b.copyStateFrom (a); mixer.copyChannelSettings (1, 2); next = -2; break;
        case -2: b.seekTo (a.getElapsedPosition(), resolutionNone, false); next = 0; break;
        default: next = 0; break;
    }
    // A cancel or a new request from the message thread meanwhile wins.
    pendingDeckCopy.compare_exchange_strong (state, next);
}

void SessionAudioProcessor::exchangeControlFrames (int n, bool a, bool b) noexcept
{
    auto* media = controlMedia.load (std::memory_order_acquire);
    if (media == nullptr)
        return;

    const juce::AudioBuffer<float>* inputs[2] = { &leftControl, &rightControl };
    const bool selected[2] = { a, b };
    const ControlFrame* lists[2] = { &emptyFrame, &emptyFrame };
    int counts[2] = { 1, 1 };
    bool present[2] = { false, false };
    ControlChannelStatus status[2] {};
    bool idle[2] = { true, true };
    bool swapped = true;

    emptyFrame = {};
    const juce::ScopedTryLock sl (media->getLock());
    if (sl.isLocked())
    {
        swapped = media->areChannelsSwapped();
        for (int c = 0; c < 2; ++c)
        {
            const int state = media->getChannelState (c);
            media->decodeFrames (controlFrames[(size_t) c], c, *inputs[c]);
            if (selected[c] && state != 3)
            {
                lists[c] = controlFrames[(size_t) c].frames.data();
                counts[c] = (int) controlFrames[(size_t) c].frames.size();
                present[c] = controlFrames[(size_t) c].framesPresent;
            }
            else
                present[c] = state != 3;
            status[c] = media->getChannelStatus (c);
            const int idleState = media->getChannelIdleState (c);
            idle[c] = idleState == 0 || idleState == 2;
        }
    }
    juce::ignoreUnused (n);

    const int channelOfA = swapped ? 1 : 0;
    if (decks[0] != nullptr)
        decks[0]->setExternalFrames (lists[channelOfA], counts[channelOfA], present[channelOfA], status[channelOfA], idle[channelOfA]);
    if (decks[1] != nullptr)
        decks[1]->setExternalFrames (lists[1 - channelOfA], counts[1 - channelOfA], present[1 - channelOfA], status[1 - channelOfA],
                                     idle[1 - channelOfA]);
}

void SessionAudioProcessor::runAlignmentQueue() noexcept
{
    if (queueBusy.exchange (true, std::memory_order_acquire))
        return; // the message thread is appending: the requests wait for the next block
    frontQueue = backQueue.exchange (frontQueue, std::memory_order_acq_rel);
    queueBusy.store (false, std::memory_order_release);

    for (const auto& r : *frontQueue)
    {
        if (r.target == nullptr || r.source == nullptr)
            continue;
        bool done = false;
        for (auto& d : decks)
            if (d != nullptr && &d->getBeatClock() == r.target)
            {
                d->adoptPendingBeatGrid();
                d->alignClockTo (*r.source, r.tempoOnly, r.resolution, true);
                done = true;
            }
        for (size_t i = 0; i < 2 && ! done; ++i)
            if (&samplers[i]->getClock() == r.target)
            {
                samplers[i]->getClock().syncTo (*r.source, r.tempoOnly, r.resolution, true, false);
                deckTempoRequests[i].store (true, std::memory_order_relaxed);
                done = true;
            }
        if (! done)
            r.target->syncTo (*r.source, r.tempoOnly, r.resolution, true, false);
        if (r.callback != nullptr)
            r.callback (r.argument);
    }
    frontQueue->clear();
}

float SessionAudioProcessor::weightOf (int channel, bool active) const noexcept
{
    if (! active)
        return 0.0f;
    auto* muting = mixer.getMuting (channel);
    if (muting == nullptr || muting->getMuteState())
        return 0.0f;
    float w = mixer.getGainStage (channel)->getNormalizedGain() * mixer.getChannelFader (channel)->getLevel (true);
    const int side = mixer.getCrossfaderAssignment (channel);
    if (side != 0)
    {
        float left = 1.0f, right = 1.0f;
        mixer.getCrossfaderGains (left, right);
        w *= side < 0 ? left : right;
    }
    return w;
}

BeatClock* SessionAudioProcessor::findLoudestClock() const noexcept
{
    BeatClock* clocks[4] = { decks[0] != nullptr ? &decks[0]->getBeatClock() : nullptr,
                             decks[1] != nullptr ? &decks[1]->getBeatClock() : nullptr,
                             &samplers[0]->getClock(), &samplers[1]->getClock() };
    const bool active[4] = { decks[0] != nullptr && decks[0]->isPlaying(), decks[1] != nullptr && decks[1]->isPlaying(),
                             samplers[0]->isClockRunning(), samplers[1]->isClockRunning() };
    int best = 0;
    float bestWeight = -1.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float w = weightOf (i + 1, active[i]);
        if (w > bestWeight)
        {
            best = i;
            bestWeight = w;
        }
    }
    return clocks[best];
}

void SessionAudioProcessor::applyFxTempoSource (int slot, int kind) noexcept
{
    auto& tempo = fxTempo[(size_t) slot];
    switch (kind)
    {
        case 0:
        case 1: tempo.clock.store (decks[(size_t) kind] != nullptr ? &decks[(size_t) kind]->getBeatClock() : nullptr); break;
        case 2:
        case 3: tempo.clock.store (&samplers[(size_t) (kind - 2)]->getClock()); break;
        case -1: tempo.clock.store (findLoudestClock()); break;
        default: break;
    }
    if (auto* s = fxSlots[(size_t) slot].get())
        s->updateTempo();
}

BeatClock* SessionAudioProcessor::getFxTempoClock (int slot) const noexcept
{
    return slot == 0 || slot == 1 ? fxTempo[(size_t) slot].clock.load() : nullptr;
}

void SessionAudioProcessor::fillMixerBuffer (int n, bool crossedNow) noexcept
{
    mixerBuffer.setSize (mixerChannels, n, false, false, true);
    copyPair (mixerBuffer, mixerInput::preview, previewBuffer, n);
    copyPair (mixerBuffer, mixerInput::deckA, deckBuffers[0], n);
    copyPair (mixerBuffer, mixerInput::leftDeckInput, crossedNow ? rightView : leftView, n);
    copyPair (mixerBuffer, mixerInput::deckB, deckBuffers[1], n);
    copyPair (mixerBuffer, mixerInput::rightDeckInput, crossedNow ? leftView : rightView, n);
    copyPair (mixerBuffer, mixerInput::samplerA, samplerBuffers[0], n);
    copyPair (mixerBuffer, mixerInput::samplerB, samplerBuffers[1], n);
    for (int pair : mixerInput::unusedPairs)
        for (int c = pair; c < pair + 2; ++c)
            lunet::zeroFloat (mixerBuffer.getWritePointer (c), n);
}

void SessionAudioProcessor::processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
{
    const int n = block.getNumSamples();
    if (block.getNumChannels() < numRecorderChannels || n <= 0)
        return;

    // Buffers of this block (their room was made at prepare).
    for (auto& b : deckBuffers)
        b.setSize (2, n, false, false, true);
    for (auto& b : samplerBuffers)
        b.setSize (2, n, false, false, true);
    for (auto* b : { &leftControl, &rightControl, &auxCopy, &silence })
        b->setSize (2, n, false, false, true);
    silence.clear();

    // Routed inputs; the auxiliary pair is copied, the block is overwritten later.
    inputRouter.processBlock (block, midi);
    makeView (leftView, block, blockLeftInput, n);
    makeView (rightView, block, blockRightInput, n);
    for (int c = 0; c < 2; ++c)
        lunet::copyFloat (auxCopy.getWritePointer (c), block.getReadPointer (blockAuxInput + c), n);

    // Input gains.
    juce::AudioBuffer<float>* pairs[3] = { &leftView, &rightView, &auxCopy };
    for (size_t k = 0; k < 3; ++k)
    {
        inputStages[k]->setNormalizedGain (inputGains[k].load (std::memory_order_relaxed) / 1000.0f);
        inputStages[k]->processBlock (*pairs[k], midi);
    }

    // Which inputs carry control media.
    bool a = mixer.getInputMode (1) == 0;
    bool b = mixer.getInputMode (2) == 0;
    bool crossedNow = crossed.load (std::memory_order_relaxed);
    if (auto* media = controlMedia.load (std::memory_order_acquire))
    {
        if (! media->isChannelInUse (0) && ! media->isChannelInUse (1))
            crossedNow = false;
        if (media->areChannelsSwapped())
            std::swap (a, b);
    }
    copyPair (leftControl, 0, a ? leftView : silence, n);
    copyPair (rightControl, 0, b ? rightView : silence, n);

    // Phono preamps of the inputs that carry sound.
    for (size_t k = 0; k < 3; ++k)
    {
        preamps[k]->setGainEnabled (false);
        preamps[k]->setRiaaEnabled (riaa[k].load (std::memory_order_relaxed));
    }
    if (! a)
        preamps[0]->processBlock (leftView, midi);
    if (! b)
        preamps[1]->processBlock (rightView, midi);
    preamps[2]->processBlock (auxCopy, midi);

    // Deck copy, one step per block.
    applyDeckCopy();

    // External-control frames.
    exchangeControlFrames (n, a, b);

    // Clock alignment.
    runAlignmentQueue();

    // Deck tempo from the sampler.
    for (size_t i = 0; i < 2; ++i)
        if (deckTempoRequests[i].exchange (false, std::memory_order_acq_rel) && decks[i] != nullptr)
            decks[i]->setBaseTempo (samplers[i]->getClockState() != 0 ? samplers[i]->getClock().getTempo (false) : 0.0);

    // Decks and samplers: a clock another follows this block renders first.
    for (size_t i = 0; i < 2; ++i)
    {
        auto* deck = decks[i].get();
        auto& sampler = *samplers[i];
        if (deck != nullptr && deck->getPendingActionClock() == &sampler.getClock())
        {
            deck->getProcessor().processBlock (deckBuffers[i], midi);
            sampler.setFollowedClock (nullptr, false);
            sampler.processBlock (samplerBuffers[i], midi);
        }
        else
        {
            sampler.setFollowedClock (deck != nullptr ? &deck->getBeatClock() : nullptr, deck != nullptr && deck->controlMayScratch());
            sampler.processBlock (samplerBuffers[i], midi);
            if (deck != nullptr)
                deck->getProcessor().processBlock (deckBuffers[i], midi);
            else
                deckBuffers[i].clear();
        }
    }

    // Effect tempo sources.
    for (int slot = 0; slot < 2; ++slot)
        applyFxTempoSource (slot, fxTempoSources[(size_t) slot].load (std::memory_order_relaxed));

    // Previewer.
    previewBuffer.setSize (2, n, false, false, true);
    previewBuffer.clear();
    previewer.processBlock (previewBuffer, midi);

    // Mixer input and input meters.
    fillMixerBuffer (n, crossedNow);
    inputMeters[0]->processBlock (leftView, midi);
    inputMeters[1]->processBlock (rightView, midi);
    inputMeters[2]->processBlock (auxCopy, midi);

    // Mixer.
    const int preset = outputRouter.getPreset();
    mixer.setMixingMode (preset == 0 ? 2 : (preset == 3 || preset == 4) ? 1 : 0);
    mixer.processBlock (mixerBuffer, midi);

    // The recorded channels.
    auto* tap = recorder.load (std::memory_order_acquire);
    const bool recording = tap != nullptr && tap->isRecording();
    if (recording)
    {
        size_t i = 0;
        for (int channel : recordedMixerChannels)
            recorderChannels[i++] = mixerBuffer.getWritePointer (channel);
        recorderChannels[i++] = auxCopy.getWritePointer (0);
        recorderChannels[i] = auxCopy.getWritePointer (1);
    }

    // Output.
    const int outputs = juce::jmin (block.getNumChannels(), mixerChannels);
    for (int c = 0; c < outputs; ++c)
        lunet::copyFloat (block.getWritePointer (c), mixerBuffer.getReadPointer (c), n);
    outputRouter.processBlock (block, midi);

    // Recorder tap.
    if (recording)
        tap->audioDeviceIOCallback (recorderChannels.data(), numRecorderChannels, recorderChannels.data(), numRecorderChannels, n);
}

//==============================================================================
SessionAudioProcessor* Session::graph() noexcept
{
    return runningSession.load (std::memory_order_acquire);
}

SessionRoutingAudioProcessor* Session::routingConfig() noexcept
{
    auto* s = runningSession.load (std::memory_order_acquire);
    return s != nullptr ? &s->getOutputRouter() : nullptr;
}

TrackPreviewerAudioProcessor* Session::previewer() noexcept
{
    auto* s = runningSession.load (std::memory_order_acquire);
    return s != nullptr ? &s->getPreviewer() : nullptr;
}

DJMixerAudioProcessor* Session::mixerProcessor() noexcept
{
    auto* s = runningSession.load (std::memory_order_acquire);
    return s != nullptr ? &s->getMixer() : nullptr;
}

SessionDeck* Session::deckProcessorAt (int index) noexcept
{
    auto* s = runningSession.load (std::memory_order_acquire);
    return s != nullptr ? s->getDeck (index) : nullptr;
}

SamplerAudioProcessor* Session::samplerAt (int index) noexcept
{
    auto* s = runningSession.load (std::memory_order_acquire);
    return s != nullptr ? s->getSampler (index) : nullptr;
}

MiniFx* Session::fxSlotAt (int index) noexcept
{
    auto* s = runningSession.load (std::memory_order_acquire);
    return s != nullptr ? s->getFxSlot (index) : nullptr;
}
} // namespace druvo
