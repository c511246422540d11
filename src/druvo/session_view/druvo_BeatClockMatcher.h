#pragma once

// The switchboard of tempo matching and beat sync between the session's four
// beat clocks: deck A, deck B, sampler A and sampler B (in the control
// vocabulary C and D). For an ordered pair (target, reference) it asks the
// session graph to align the target with the reference, in tempo only (a
// match) or in tempo and phase (a sync); it lights the pair's sync-tools
// feedback controls for 100 ms and tells its listeners.
//
// The session fills the four slots once its decks and samplers exist and
// clears them before they go; the operations are called only while the slots
// are filled (a pair with an empty slot does nothing).
//
// Threads: message thread only. The one thing that reaches the audio thread
// is the alignment request, through the graph's queue; the completion
// routine of a slot runs on the audio thread once the graph aligned the clock.

#include <druvo/base/druvo_BeatClock.h>

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <vector>

namespace settings { class SettingsManager; }

namespace druvo
{
class SessionAudioProcessor;

class BeatClockMatcherListener
{
public:
    virtual ~BeatClockMatcherListener() = default;
    /** An alignment was asked for (before the graph runs it). */
    virtual void clocksAligned (BeatClock* reference, BeatClock* target, bool match, bool sync) = 0;
};

class BeatClockMatcher : public juce::MultiTimer
{
public:
    /** Runs on the audio thread after the graph aligned the slot's clock. */
    using Completion = void (*) (void* argument);

    /** The four clocks; the letters of the control vocabulary. */
    enum Clock { deckA = 0, deckB = 1, samplerA = 2, samplerB = 3 };

    /** How long a feedback control stays lit. */
    static constexpr int feedbackMs = 100;

    struct Options
    {
        /** The graph the requests go to; default: the session's. Not owned. */
        SessionAudioProcessor* graph = nullptr;
        /** The index of the active deck (0 or 1); default: the session's. */
        std::function<int()> activeDeck;
        /** Where "Sync Mode" is read; default: the program's settings. Not owned. */
        settings::SettingsManager* settings = nullptr;
    };

    BeatClockMatcher();
    explicit BeatClockMatcher (Options options);
    /** Stops the timers; a feedback still lit is switched off. */
    ~BeatClockMatcher() override;

    // Slots
    void setDeckAClock (BeatClock* clock, Completion routine, void* argument) { setClock (deckA, clock, routine, argument); }
    void setDeckBClock (BeatClock* clock, Completion routine, void* argument) { setClock (deckB, clock, routine, argument); }
    void setSamplerAClock (BeatClock* clock, Completion routine, void* argument) { setClock (samplerA, clock, routine, argument); }
    void setSamplerBClock (BeatClock* clock, Completion routine, void* argument) { setClock (samplerB, clock, routine, argument); }
    void setClock (Clock which, BeatClock* clock, Completion routine, void* argument);
    /** Empties all four slots. */
    void clearClocks();
    BeatClock* getClock (Clock which) const noexcept { return slots[(size_t) which].clock; }

    /** The completion routine of a deck slot: the deck processor's
        acknowledgement of its clock resync (the argument is the processor). */
    static void acknowledgeDeckResync (void* deckProcessor);

    // Listeners (each once; told from the last added by address to the first)
    void addListener (BeatClockMatcherListener* listener);
    void removeListener (BeatClockMatcherListener* listener);
    int getNumListeners() const noexcept { return (int) listeners.size(); }

    /** Aligns target with reference: feedback first when asked, then the
        request queued with the graph (the target slot's routine only with
        withRoutine). A pair with an empty slot does nothing. */
    void align (Clock target, Clock reference, bool match, bool withRoutine, int resolution, bool feedback);
    /** align with the resolution of the current sync mode, feedback on. */
    void request (Clock target, Clock reference, bool match, bool withRoutine);

    void alignAWithB (bool m, bool r, int res, bool fb) { align (deckA, deckB, m, r, res, fb); }
    void alignAWithC (bool m, bool r, int res, bool fb) { align (deckA, samplerA, m, r, res, fb); }
    void alignAWithD (bool m, bool r, int res, bool fb) { align (deckA, samplerB, m, r, res, fb); }
    void alignBWithA (bool m, bool r, int res, bool fb) { align (deckB, deckA, m, r, res, fb); }
    void alignBWithC (bool m, bool r, int res, bool fb) { align (deckB, samplerA, m, r, res, fb); }
    void alignBWithD (bool m, bool r, int res, bool fb) { align (deckB, samplerB, m, r, res, fb); }
    void alignCWithA (bool m, bool r, int res, bool fb) { align (samplerA, deckA, m, r, res, fb); }
    void alignCWithB (bool m, bool r, int res, bool fb) { align (samplerA, deckB, m, r, res, fb); }
    void alignCWithD (bool m, bool r, int res, bool fb) { align (samplerA, samplerB, m, r, res, fb); }
    void alignDWithA (bool m, bool r, int res, bool fb) { align (samplerB, deckA, m, r, res, fb); }
    void alignDWithB (bool m, bool r, int res, bool fb) { align (samplerB, deckB, m, r, res, fb); }
    void alignDWithC (bool m, bool r, int res, bool fb) { align (samplerB, samplerA, m, r, res, fb); }

    void requestAWithB (bool m, bool r) { request (deckA, deckB, m, r); }
    void requestAWithC (bool m, bool r) { request (deckA, samplerA, m, r); }
    void requestAWithD (bool m, bool r) { request (deckA, samplerB, m, r); }
    void requestBWithA (bool m, bool r) { request (deckB, deckA, m, r); }
    void requestBWithC (bool m, bool r) { request (deckB, samplerA, m, r); }
    void requestBWithD (bool m, bool r) { request (deckB, samplerB, m, r); }
    void requestCWithA (bool m, bool r) { request (samplerA, deckA, m, r); }
    void requestCWithB (bool m, bool r) { request (samplerA, deckB, m, r); }
    void requestCWithD (bool m, bool r) { request (samplerA, samplerB, m, r); }
    void requestDWithA (bool m, bool r) { request (samplerB, deckA, m, r); }
    void requestDWithB (bool m, bool r) { request (samplerB, deckB, m, r); }
    void requestDWithC (bool m, bool r) { request (samplerB, samplerA, m, r); }

    /** The beat resolution a sync mode aligns on: 3 (one beat) in the beat
        mode, 6 (16 beats) in the cycle mode, 5 (one bar) in all others. */
    static int resolutionForSyncMode (int mode) noexcept;
    /** The resolution of the "Sync Mode" setting now. */
    int currentResolution() const;

    bool isDeckAActive() const;
    bool isDeckBActive() const { return ! isDeckAActive(); }

    /** The sync-tools feedback control of a pair (0 when the pair is none). */
    static int feedbackControlOf (Clock target, Clock reference, bool match) noexcept;

    /** Switches the feedback of that control id off (ids 14, 15, 18, 19 and
        44 to 63; others only stop their timer). */
    void timerCallback (int timerId) override;

private:
    struct Slot
    {
        BeatClock* clock = nullptr;
        Completion routine = nullptr;
        void* argument = nullptr;
    };

    void switchFeedback (int controlId, bool on);
    void tellListeners (BeatClock* reference, BeatClock* target, bool match);
    SessionAudioProcessor* graph() const;

    Options options;
    std::array<Slot, 4> slots {};
    std::vector<BeatClockMatcherListener*> listeners; // sorted by address

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatClockMatcher)
};
} // namespace druvo
