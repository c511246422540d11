#pragma once

// Indicators that flash in step: a blinker toggles its phase on its own timer
// and hands the new phase to every element attached to it at the next frame
// of the refresh manager. Three shared blinkers run at 100, 300 and 500 ms.

#include <skarn/skarn_RefreshManager.h>

#include <core/core_Notifier.h>

namespace skarn
{
class Blinker;

/** Something a blinker switches on and off. */
class BlinkingElement
{
public:
    BlinkingElement() = default;
    virtual ~BlinkingElement();

    virtual void blinkStateChanged (bool on) = 0;

    /** Leaves the blinker it is attached to, if any. */
    void detach();

    /** Attached to a blinker whose phase is on. */
    bool isOn() const noexcept;
    Blinker* getBlinker() const noexcept { return blinker; }

private:
    friend class Blinker;
    Blinker* blinker = nullptr;

    BlinkingElement (const BlinkingElement&) = delete;
    BlinkingElement& operator= (const BlinkingElement&) = delete;
};

class Blinker : public juce::Timer, public Refreshable
{
public:
    explicit Blinker (int periodMs);
    ~Blinker() override;

    /** Adds the element once; the first element of a stopped blinker turns
        the phase on, asks for a frame and starts the timer. */
    void addElement (BlinkingElement* element);
    /** Removes the element (and detaches it); the last one stops the timer. */
    void removeElement (BlinkingElement* element);

    bool getPhase() const noexcept { return phase; }
    int getPeriod() const noexcept { return period; }
    int getNumElements() const noexcept { return elements.size(); }

    /** The period's end: the phase turns over and a frame is asked for. */
    void timerCallback() override;
    /** The frame: every element, last to first, gets the phase. */
    void refresh (double elapsedMilliseconds) override;

private:
    int period;
    bool phase = false;
    core::SortedSet<BlinkingElement*> elements;
};

/** The shared blinkers; null after shut-down deleted them. */
class FastBlinker : public Blinker, public juce::DeletedAtShutdown
{
public:
    static FastBlinker* getInstance();
    ~FastBlinker() override;

private:
    FastBlinker() : Blinker (300) {}
};

class SlowBlinker : public Blinker, public juce::DeletedAtShutdown
{
public:
    static SlowBlinker* getInstance();
    ~SlowBlinker() override;

private:
    SlowBlinker() : Blinker (500) {}
};

class VeryFastBlinker : public Blinker, public juce::DeletedAtShutdown
{
public:
    static VeryFastBlinker* getInstance();
    ~VeryFastBlinker() override;

private:
    VeryFastBlinker() : Blinker (100) {}
};
}
