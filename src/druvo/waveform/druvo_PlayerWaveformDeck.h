#pragma once

// A deck as its waveform view sees it: the view's deck interface answered
// from the deck object and its audio processor, and the deck's
// notifications (track, position, direction, cue point, hot cues, active
// loop, lead-in and -out, loop adjusting) passed on to the view and its
// timeline. Message thread, apart from the scratch relay the audio thread
// calls while a drag of the view runs.

#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include <atomic>
#include <memory>

namespace druvo
{
class Player;

class PlayerWaveformDeck : public WaveformDeck
{
public:
    /** Listens to the deck (not owned; it outlives this). */
    explicit PlayerWaveformDeck (Player& deck);
    ~PlayerWaveformDeck() override;

    /** The view the deck's changes go to (not owned), given the deck's
        current state at once; null detaches the view. */
    void setView (WaveformView* view);
    WaveformView* getView() const noexcept { return view; }
    Player& getDeck() const noexcept { return deck; }

    // TimeLineDeck
    double getLeadInLength() const override;
    double getLeadOutLength() const override;
    double getElapsedPosition() const override;
    tracks::BeatGridBase* getCurrentBeatGrid() const override;
    core::TimeRange getCurrentSegment() const override { return {}; }

    // WaveformDeck
    bool isInLoopAdjustMode() const override;
    bool isInVinylMode() const override;
    ScratchOffsetSource* getDisplayCallback() const override { return displayCallback.load(); }
    void setDisplayCallback (ScratchOffsetSource* callback) override;
    void startScratch() override;
    void endScratch() override;
    bool setStutter (bool autoStop) override;
    void stopStutter() override;
    bool isStuttering() const override;
    bool canStutter() const override;
    void pushTimedPositionEvent (double deltaMs) override;
    double getDisplayPosition() const override;

private:
    class Events;
    class Cues;
    class Loop;

    void trackChanged();
    void releaseGrid() const;
    static double scratchRelay (void* context);

    Player& deck;
    WaveformView* view = nullptr;
    std::unique_ptr<Events> events;
    std::unique_ptr<Cues> cues;
    std::unique_ptr<Loop> loop;
    std::atomic<ScratchOffsetSource*> displayCallback { nullptr };
    mutable tracks::BeatGridBase* grid = nullptr; // held from the processor
    bool scratching = false;

    JUCE_DECLARE_NON_COPYABLE (PlayerWaveformDeck)
};
} // namespace druvo
