#pragma once

// The component that shows a timeline as a window of time following a play
// position: a time view driven by its host, a scroll rule, a zoom, an inner
// view that draws the timeline and an optional play head. Changes of the
// window are marked in dirty flags and pushed to the inner view and the play
// head in the refresh, so several changes between two frames cost one update.

#include <druvo/widgets/druvo_Refreshable.h>
#include <druvo/waveform/druvo_TimeLine.h>
#include <druvo/waveform/druvo_TimeView.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
/** A zoom in milliseconds per pixel, stepped by a factor within limits. */
struct TimeZoom
{
    static constexpr int steps = 14;

    TimeZoom (double defaultZoom, double minimum, double maximum, double step);
    /** 10 in 0.1 … 100, step 1.25. */
    static TimeZoom standard();

    double current;
    double defaultZoom;
    double step;
    double minimum;
    double range;
    double lowest;
    double highest;

    double getMaximum() const noexcept { return minimum + range; }
    void zoomIn (double count) noexcept;
    void zoomOut (double count) noexcept;
    void reset() noexcept { current = defaultZoom; }
    void set (double value) noexcept;
    /** From a position in −1 … 1 (1 the minimum, −1 the maximum). */
    void setPosition (double position) noexcept;
};

/** Draws its timeline over its own window of time. */
class TimeLineView : public TimeView, public juce::Component, public TimeLineListener, public Refreshable
{
public:
    TimeLineView();
    ~TimeLineView() override;

    void setTimeLine (TimeLine* timeline);
    TimeLine* getTimeLine() const noexcept { return timeline; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timeLineChanged (TimeLine*, const core::TimeRange&) override;

protected:
    void startTimeChanged (double) override;
    void timeLengthChanged (double) override;
    void timeScaleChanged (double scale) override;
    void currentTimeChanged (double) override {}
    void timeDirectionChanged (bool) override {}

private:
    void passRange();

    TimeLine* timeline = nullptr;
};

/** A translucent band with a line in its middle at the play position. */
class PlayHead : public juce::Component, public Reversible
{
public:
    PlayHead();

    void setColour (juce::Colour c);
    juce::Colour getColour() const noexcept { return colour; }
    void paint (juce::Graphics& g) override;
    void reversedChanged (bool) override { repaint(); }

private:
    juce::Colour colour { juce::Colours::white };
};

class TimeLinePlayer : public juce::Component,
                       public TimeView,
                       public TimeLineListener,
                       public Refreshable,
                       public TimeViewDirtyFlags
{
public:
    TimeLinePlayer (bool withPlayHead, TimeZoom zoom);
    ~TimeLinePlayer() override;

    void setTimeLine (TimeLine* timeline);
    TimeLine* getTimeLine() const noexcept { return timeline; }
    /** Replaces the play head (owned; null removes it). */
    void setPlayHead (PlayHead* head);
    PlayHead* getPlayHead() const noexcept { return playHead.get(); }
    TimeLineView& getView() noexcept { return view; }

    void setScrollMode (int mode, double first, double second);
    void setScrollModeOnly (int mode);
    int getScrollMode() const noexcept { return scrollRule.mode; }
    MultiScrollFunction& getScrollRule() noexcept { return scrollRule; }

    void zoomIn (double count);
    void zoomOut (double count);
    void resetZoom();
    void setZoom (double value);
    void setZoomPosition (double position);
    double getZoom() const noexcept { return zoom.current; }
    const TimeZoom& getTimeZoom() const noexcept { return zoom; }

    void refresh (double elapsedMilliseconds) override;
    void resized() override;
    void timeLineChanged (TimeLine*, const core::TimeRange&) override;

    void placePlayHead();

protected:
    void startTimeChanged (double time) override;
    void timeLengthChanged (double) override;
    void timeScaleChanged (double) override;
    void currentTimeChanged (double time) override;
    void timeDirectionChanged (bool) override;

private:
    void applyZoom();
    void passRange();

    TimeLineView view;
    TimeLine* timeline = nullptr;
    std::unique_ptr<PlayHead> playHead;
    TimeZoom zoom;
    MultiScrollFunction scrollRule;
    MoveThreshold startThreshold;
    MoveThreshold currentThreshold;
};
} // namespace druvo
