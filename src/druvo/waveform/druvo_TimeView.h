#pragma once

// The window of time a view shows (width, start, length, scale, play position,
// direction) and the scroll rules that place it around the play position:
// paged, sliding, or one of them chosen by mode. Milliseconds; main thread.

#include <druvo/base/druvo_Reversible.h>

#include <core/core_TimeRange.h>

#include <array>
#include <cstddef>

namespace druvo
{
class ScrollFunction
{
public:
    virtual ~ScrollFunction() = default;
    virtual double getStartTime (double position, double length, double scale, bool reversed) const;
    virtual double getHeadFraction (double position, double length, double scale, bool reversed) const;
    /** Sets the rule's two fractions; true when one changed. */
    virtual bool setParameters (double first, double second);
};

/** Pages of 80 % of the window, each starting a tenth before its boundary. */
class PagedScrollFunction : public ScrollFunction
{
public:
    double getStartTime (double position, double length, double scale, bool reversed) const override;
    double getHeadFraction (double position, double length, double scale, bool reversed) const override;
    bool setParameters (double margin, double page) override;

    double margin = 0.1;
    double page = 0.8;
};

/** The play head held at a fixed fraction of the width, one per direction. */
class SlidingScrollFunction : public ScrollFunction
{
public:
    double getStartTime (double position, double length, double scale, bool reversed) const override;
    double getHeadFraction (double position, double length, double scale, bool reversed) const override;
    bool setParameters (double forward, double reverse) override;

    double forwardFraction = 0.3;
    double reverseFraction = 0.7;
};

/** Mode 0: a fixed window from 0; 1: paged; 2: sliding. */
class MultiScrollFunction : public ScrollFunction
{
public:
    double getStartTime (double position, double length, double scale, bool reversed) const override;
    double getHeadFraction (double position, double length, double scale, bool reversed) const override;

    int mode = 2;
    PagedScrollFunction paged;
    SlidingScrollFunction sliding;
};

/** Passes once a value moved by at least a threshold from the last one passed. */
struct MoveThreshold
{
    double last = 0.0;
    bool passes (double value, double threshold) noexcept;
};

struct TimeViewDirtyFlags
{
    enum Index
    {
        dirtyStartTime,
        dirtyTimeLength,
        dirtyTimeScale,
        dirtyCurrentTime,
        dirtyTimeDirection
    };

    std::array<bool, 5> dirty {};

    void set (int index) noexcept { dirty[(std::size_t) index] = true; }
    bool isSet (int index) const noexcept { return dirty[(std::size_t) index]; }
    void clearAll() noexcept { dirty.fill (false); }
};

class TimeView : public Reversible
{
public:
    ~TimeView() override = default;

    void setWidth (int pixels);
    void setTimeScale (double scale);
    void setTimeLength (double length);
    void setCurrentTime (double time);
    void setScrollFunction (ScrollFunction* rule);

    core::TimeRange getTimeRange() const noexcept { return { startTime, timeLength }; }
    int getWidth() const noexcept { return width; }
    double getStartTime() const noexcept { return startTime; }
    double getTimeLength() const noexcept { return timeLength; }
    double getTimeScale() const noexcept { return timeScale; }
    double getCurrentTime() const noexcept { return currentTime; }
    ScrollFunction* getScrollFunction() const noexcept { return scrollFunction; }

    void reversedChanged (bool isNowReversed) override;

protected:
    virtual void startTimeChanged (double time) = 0;
    virtual void timeLengthChanged (double length) = 0;
    virtual void timeScaleChanged (double scale) = 0;
    virtual void currentTimeChanged (double time) = 0;
    virtual void timeDirectionChanged (bool isReversed) = 0;

    void updateStartTime();
    void updateTimeLength();
    void updateTimeScale();

private:
    int width = 0;
    double startTime = 0.0;
    double timeLength = 1.0;
    double timeScale = 1.0;
    double currentTime = 0.0;
    ScrollFunction* scrollFunction = nullptr;
};
} // namespace druvo
