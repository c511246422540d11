#pragma once

// Drawable layers of things placed in time (waveforms, markers, grids, rulers)
// and their composition, which paints its children in order and can keep the
// result in cached image tiles so that scrolling repaints only what is newly
// uncovered. Times in milliseconds, scales in milliseconds per pixel; main
// thread only.

#include <core/core_Notifier.h>
#include <core/core_TimeRange.h>

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <memory>
#include <vector>

namespace druvo
{
class TimeLine;

class TimeLineListener
{
public:
    virtual ~TimeLineListener() = default;
    /** The range changed; an empty range means everything may have changed. */
    virtual void timeLineChanged (TimeLine* timeline, const core::TimeRange& range) = 0;
};

/** Time helpers shared by the layers. */
namespace timeline
{
constexpr double epsilon = 2.220446e-16;

/** x + round(((t − start) ÷ length) × width), in single precision. */
int mapToX (const core::TimeRange& range, juce::Rectangle<int> area, double time) noexcept;
float mapToFloatX (const core::TimeRange& range, juce::Rectangle<int> area, double time) noexcept;
/** Whether the two ranges share a span of length 0 or more. */
bool overlaps (const core::TimeRange& a, const core::TimeRange& b) noexcept;
/** Replaces a with its overlap with b; false when they do not meet. */
bool intersect (core::TimeRange& a, const core::TimeRange& b) noexcept;
} // namespace timeline

class TimeLine : public core::Notifier<TimeLine, TimeLineListener>
{
public:
    TimeLine() = default;
    ~TimeLine() override = default;

    virtual void setHidden (bool shouldBeHidden);
    virtual void setTimeScale (double msPerPixel);
    virtual void setTimeRange (const core::TimeRange& range);
    /** Paints unless hidden. */
    virtual void draw (juce::Graphics& g, juce::Rectangle<int> area, double start, double length);

    bool isHidden() const noexcept { return hidden; }
    double getTimeScale() const noexcept { return timeScale; }
    double getTimeLength() const noexcept { return timeLength; }
    void notifyChanged (const core::TimeRange& range);

protected:
    virtual void timeRangeChanged (const core::TimeRange&) {}
    virtual void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) = 0;
    virtual void timeScaleChanged (double) {}

    bool hidden = false;
    double timeLength = 10000.0;
    double timeScale = 5.0;
};

/** Children drawn in order, optionally through cached tiles. */
class ComposedTimeLine : public TimeLine, public TimeLineListener
{
public:
    struct Tile
    {
        juce::Image image;
        core::TimeRange range;
    };

    ComposedTimeLine() = default;
    ~ComposedTimeLine() override;

    void addTimeLine (TimeLine* child);
    void removeTimeLine (TimeLine* child);
    const std::vector<TimeLine*>& getChildren() const noexcept { return children; }

    /** Drops every tile, then takes the flag and the count. */
    void setCaching (bool enabled, int tileCount);
    bool isCaching() const noexcept { return caching; }
    const std::deque<std::unique_ptr<Tile>>& getTiles() const noexcept { return tiles; }

    void timeLineChanged (TimeLine* child, const core::TimeRange& range) override;

protected:
    void timeRangeChanged (const core::TimeRange& range) override;
    void timeScaleChanged (double scale) override;
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;
    virtual void childChanged (TimeLine* child, const core::TimeRange& range);

    Tile* findTile (double time) const;
    Tile* getTile (const core::TimeRange& range, juce::Rectangle<int> size);
    std::unique_ptr<Tile> renderTile (const core::TimeRange& range, juce::Rectangle<int> size);
    void renderInto (juce::Image& image, const core::TimeRange& range, juce::Rectangle<int> size);

private:
    bool caching = false;
    int tileCount = 2;
    std::deque<std::unique_ptr<Tile>> tiles;
    std::vector<TimeLine*> children;
};
} // namespace druvo
