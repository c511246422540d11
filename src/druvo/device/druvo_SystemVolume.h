#pragma once

// The system's volume and mute of one sound card, found by a part of its
// name, on the input side (capture) and the output side (playback). The
// program puts a known card's levels where it wants them before the card is
// opened. Levels are 0 to 1; the control gets the integer part of level x
// 65535 on a 0 to 65535 scale. This platform's implementation is the ALSA
// simple mixer of the first card whose name contains the device name (its
// first element with a capture, or playback, volume); it is looked up again
// on every call. Listeners hear deviceArrived when the card's device (re)appears:
// when a sound card plugged in while the program runs (SoundCardArrivals)
// makes the device's mixer available.
// Message thread.

#include <druvo/device/druvo_SoundCardArrivals.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace volume
{
class Traverser;

class TraverserListener
{
public:
    virtual ~TraverserListener() = default;
    virtual void deviceArrived (Traverser& traverser) = 0;
};

class Traverser : public juce::ChangeBroadcaster, private druvo::SoundCardArrivals::Listener
{
public:
    class Impl
    {
    public:
        virtual ~Impl() = default;
        virtual bool isAvailable (bool input) = 0;
        virtual bool setVolume (float level, bool mute, bool input) = 0;
        virtual float getVolume (bool& mute, bool input) = 0;
    };

    /** The ALSA implementation for the device name. */
    explicit Traverser (const juce::String& deviceName);
    /** Another implementation (a test's); with arrivals, a card arriving
        there that makes the implementation available is the device's arrival. */
    explicit Traverser (std::unique_ptr<Impl> implementation, std::shared_ptr<druvo::SoundCardArrivals> arrivals = nullptr);
    ~Traverser() override;

    /** The control value of a level: the integer part of level x 65535 (0.09 gives 5898). */
    static int controlValue (float level) noexcept;

    bool isAvailable (bool& inputFound, bool& outputFound);
    bool setInputVolume (float level, bool mute) { return impl->setVolume (level, mute, true); }
    bool setOutputVolume (float level, bool mute) { return impl->setVolume (level, mute, false); }
    float getInputVolume (bool& mute) { return impl->getVolume (mute, true); }
    float getOutputVolume (bool& mute) { return impl->getVolume (mute, false); }

    void addListener (TraverserListener* listener);
    void removeListener (TraverserListener* listener);
    /** Tells every listener, in order, that the device (re)appeared. */
    void deviceArrived();

    Impl& getImpl() noexcept { return *impl; }

private:
    void soundCardArrived (const juce::String& card) override;

    std::vector<TraverserListener*> listeners;
    std::unique_ptr<Impl> impl;
    std::shared_ptr<druvo::SoundCardArrivals> arrivals;

    JUCE_DECLARE_NON_COPYABLE (Traverser)
};

/** A mixer kept in memory: each side is there or not and keeps the control
    value and mute it was given. */
class FakeImpl final : public Traverser::Impl
{
public:
    struct Side
    {
        bool present = false;
        int value = 0;
        bool mute = false;
        int writes = 0;
    };
    Side input, output;

    bool isAvailable (bool isInput) override { return side (isInput).present; }
    bool setVolume (float level, bool mute, bool isInput) override;
    float getVolume (bool& mute, bool isInput) override;

private:
    Side& side (bool isInput) noexcept { return isInput ? input : output; }
};
} // namespace volume
