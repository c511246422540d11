#pragma once

// The scrolling waveform of one deck in the deck panel: the deck's composed
// timeline in a timeline player, zoomed by buttons, controller commands and
// the wheel, and grabbed with the mouse to seek (stutter), scratch or adjust a
// loop. Every zoom or scroll-mode change is broadcast. Message thread only.

#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <druvo/waveform/druvo_TimeLinePlayer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
/** Asked by the deck, while a loop or scratch drag runs, how far to move. */
class ScratchOffsetSource
{
public:
    virtual ~ScratchOffsetSource() = default;
    virtual double getScratchOffset() = 0;
};

/** What the waveform view needs of its deck besides what its layers read. */
class WaveformDeck : public TimeLineDeck
{
public:
    virtual bool isInLoopAdjustMode() const = 0;
    virtual bool isInVinylMode() const = 0;
    /** The display callback installed in the deck, or null. */
    virtual ScratchOffsetSource* getDisplayCallback() const = 0;
    virtual void setDisplayCallback (ScratchOffsetSource* callback) = 0;
    virtual void startScratch() = 0;
    virtual void endScratch() = 0;
    /** Starts a stutter; false when the deck refuses. */
    virtual bool setStutter (bool autoStop) = 0;
    virtual void stopStutter() = 0;
    virtual bool isStuttering() const = 0;
    /** Whether the deck's processor still allows stuttering. */
    virtual bool canStutter() const = 0;
    virtual void pushTimedPositionEvent (double deltaMs) = 0;
    virtual double getDisplayPosition() const = 0;
};

class WaveformView : public juce::Component, public juce::ChangeBroadcaster, public ScratchOffsetSource
{
public:
    static constexpr double referenceZoom = 10.0;
    static constexpr double zoomStep = 1.2;

    WaveformView (WaveformDeck* deck, juce::Colour colour);
    ~WaveformView() override;

    void setZoom (double value);
    double getZoom() const noexcept { return player->getZoom(); }
    void zoomIn (double steps);
    void zoomOut (double steps);
    void resetZoom();
    /** The zoom as a ratio in −1 … 1 (1 fully in). */
    double getZoomRatio() const noexcept;
    /** Without a broadcast. */
    void setZoomRatio (double ratio);
    void setScrollMode (int mode);
    int getScrollMode() const noexcept { return scrollMode; }
    bool isScrollModeLocked() const noexcept { return scrollModeLocked; }
    void setWheelZoom (bool on) noexcept { wheelZoom = on; }

    TimeLinePlayer& getTimeLinePlayer() noexcept { return *player; }
    PlayerTimeLine& getTimeLine() noexcept { return *timeline; }

    // The deck's notifications.
    void playerReset();
    void positionChanged (double position);
    void reverseChanged (bool reversed);
    void loopAdjustModeChanged (bool on);

    double getScratchOffset() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

private:
    bool dragging() const noexcept { return seekDrag || scratchDrag || loopDrag; }
    double dragDelta (int x);
    void dragTo (int x);
    void endDrag();

    WaveformDeck* deck;
    std::unique_ptr<TimeLinePlayer> player;
    std::unique_ptr<PlayerTimeLine> timeline;
    bool wheelZoom = true;
    bool seekDrag = false;
    bool scratchDrag = false;
    bool loopDrag = false;
    int lastX = 0;
    juce::MouseCursor savedCursor;
    juce::MouseCursor arrowCursor { juce::MouseCursor::NormalCursor };
    juce::MouseCursor beamCursor { juce::MouseCursor::IBeamCursor };
    bool scrollModeLocked = false;
    int scrollMode = 2;
};
} // namespace druvo
