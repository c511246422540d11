#include <druvo/deck_engine/druvo_SourceConnector.h>

namespace druvo
{
SilentAudioSource& SilentAudioSource::instance()
{
    static SilentAudioSource s;
    return s;
}

SilentPositionableAudioSource& SilentPositionableAudioSource::instance()
{
    static SilentPositionableAudioSource s;
    return s;
}

SilentReversibleAudioSource& SilentReversibleAudioSource::instance()
{
    static SilentReversibleAudioSource s;
    return s;
}

namespace
{
// Built before main, so that the audio thread never constructs them.
[[maybe_unused]] const bool silentSourcesBuilt = (SilentAudioSource::instance(), SilentPositionableAudioSource::instance(),
                                                  SilentReversibleAudioSource::instance(), true);
} // namespace

//==============================================================================
AudioSourceConnector::~AudioSourceConnector()
{
    releaseResources();
    current.store (&SilentAudioSource::instance());
    latest = nullptr;
}

void AudioSourceConnector::setSource (juce::AudioSource* source, bool prepare)
{
    if (source == nullptr)
        source = &SilentAudioSource::instance();
    auto* last = latest.load();
    auto* now = current.load (std::memory_order_acquire);
    if (source == now && (last == nullptr || last == now))
        return;
    if (prepare && sampleRate != 0.0)
        source->prepareToPlay (blockSize, sampleRate);
    latest.store (source, std::memory_order_release);
}

void AudioSourceConnector::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    blockSize = samplesPerBlockExpected;
    sampleRate = rate;
    if (rate == 0.0)
        return;
    auto* last = latest.load();
    auto* now = current.load (std::memory_order_acquire);
    if (last != nullptr && last != now)
        last->prepareToPlay (blockSize, sampleRate);
    else if (last == now)
        now->prepareToPlay (blockSize, sampleRate);
}

void AudioSourceConnector::releaseResources()
{
    auto* last = latest.load();
    auto* now = current.load (std::memory_order_acquire);
    if (last == now)
        now->releaseResources();
    else if (last != nullptr)
        last->releaseResources();
    blockSize = 0;
    sampleRate = 0.0;
}

void AudioSourceConnector::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto* last = latest.load (std::memory_order_acquire);
    auto* now = current.load (std::memory_order_relaxed);
    if (last != nullptr && last != now)
    {
        now = last;
        current.store (now, std::memory_order_release);
    }
    now->getNextAudioBlock (info);
}

//==============================================================================
void PositionableAudioSourceConnector::setSource (juce::PositionableAudioSource* source, bool prepare)
{
    if (source == nullptr)
        source = &SilentPositionableAudioSource::instance();
    positionable = source;
    audio.setSource (source, prepare);
}

void ReversibleAudioSourceConnector::setSource (ReversibleAudioSource* source, bool prepare)
{
    if (source == nullptr)
        source = &SilentReversibleAudioSource::instance();
    reversed = reversible.load()->isReversed();
    if (source == reversible.load())
        return;
    reversible = source;
    source->setReversed (reversed);
    if (positionable.getPositionable() != source)
    {
        source->setNextReadPosition (0);
        positionable.setSource (source, prepare);
    }
}
} // namespace druvo
