#pragma once

// Fixed sockets of a playback chain into which the replaceable source is
// plugged. A source set on the message thread takes over at the start of the
// next audio block, one that the audio thread sets (a deck plugging in the
// source it adopts at the start of a block) in the block it is set in; until
// one is plugged in a silent source stands in, so the stages behind never see
// a missing input. Connectors own nothing.

#include <druvo/media/druvo_ReversibleAudioSource.h>

#include <atomic>

namespace druvo
{
class SilentAudioSource final : public juce::AudioSource
{
public:
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        if (info.buffer != nullptr)
            info.clearActiveBufferRegion();
    }
    static SilentAudioSource& instance();
};

/** The positionable operations of a silent source: no position, no length. */
template <class Base>
class SilentPositionableBase : public Base
{
public:
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        if (info.buffer != nullptr)
            info.clearActiveBufferRegion();
    }
    void setNextReadPosition (juce::int64) override {}
    juce::int64 getNextReadPosition() const override { return 0; }
    juce::int64 getTotalLength() const override { return 0; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}
};

class SilentPositionableAudioSource final : public SilentPositionableBase<juce::PositionableAudioSource>
{
public:
    static SilentPositionableAudioSource& instance();
};

/** Forward, and stays so. */
class SilentReversibleAudioSource final : public SilentPositionableBase<ReversibleAudioSource>
{
public:
    bool isReversed() const override { return false; }
    void setReversed (bool) override {}
    static SilentReversibleAudioSource& instance();
};

class AudioSourceConnector final : public juce::AudioSource
{
public:
    AudioSourceConnector() = default;
    ~AudioSourceConnector() override;

    /** The message thread, or the audio thread at the start of a block (one
        thread at a time). A missing source means the silent one. */
    void setSource (juce::AudioSource* source, bool prepare);
    juce::AudioSource* getCurrent() const noexcept { return current.load (std::memory_order_acquire); }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

private:
    // Written by the audio thread when it takes the latest source, read by setSource.
    std::atomic<juce::AudioSource*> current { &SilentAudioSource::instance() };
    std::atomic<juce::AudioSource*> latest { nullptr };
    int blockSize = 0;
    double sampleRate = 0.0;
};

class PositionableAudioSourceConnector final : public juce::PositionableAudioSource
{
public:
    void setSource (juce::PositionableAudioSource* source, bool prepare);
    juce::PositionableAudioSource* getPositionable() const noexcept { return positionable; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override { audio.prepareToPlay (samplesPerBlockExpected, sampleRate); }
    void releaseResources() override { audio.releaseResources(); }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override { audio.getNextAudioBlock (info); }
    void setNextReadPosition (juce::int64 p) override { positionable.load()->setNextReadPosition (p); }
    juce::int64 getNextReadPosition() const override { return positionable.load()->getNextReadPosition(); }
    juce::int64 getTotalLength() const override { return positionable.load()->getTotalLength(); }
    bool isLooping() const override { return positionable.load()->isLooping(); }
    void setLooping (bool) override {}

private:
    std::atomic<juce::PositionableAudioSource*> positionable { &SilentPositionableAudioSource::instance() };
    AudioSourceConnector audio;
};

class ReversibleAudioSourceConnector final : public ReversibleAudioSource
{
public:
    /** Plugs a source in: it continues in the present direction from position 0. */
    void setSource (ReversibleAudioSource* source, bool prepare);
    ReversibleAudioSource* getSource() const noexcept { return reversible; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override { positionable.prepareToPlay (samplesPerBlockExpected, sampleRate); }
    void releaseResources() override { positionable.releaseResources(); }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override { positionable.getNextAudioBlock (info); }
    void setNextReadPosition (juce::int64 p) override { positionable.setNextReadPosition (p); }
    juce::int64 getNextReadPosition() const override { return positionable.getNextReadPosition(); }
    juce::int64 getTotalLength() const override { return positionable.getTotalLength(); }
    bool isLooping() const override { return positionable.isLooping(); }
    void setLooping (bool) override {}
    bool isReversed() const override { return reversible.load()->isReversed(); }
    void setReversed (bool on) override { reversible.load()->setReversed (on); }

private:
    bool reversed = false;
    std::atomic<ReversibleAudioSource*> reversible { &SilentReversibleAudioSource::instance() };
    PositionableAudioSourceConnector positionable;
};
} // namespace druvo
