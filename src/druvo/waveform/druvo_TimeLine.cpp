#include <druvo/waveform/druvo_TimeLine.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
namespace timeline
{
int mapToX (const core::TimeRange& range, juce::Rectangle<int> area, double time) noexcept
{
    if (! (range.length != 0.0))
        return area.getX();
    const float f = (float) (time - range.start) / (float) range.length * (float) area.getWidth();
    const float clamped = std::clamp (f, -1.0e9f, 1.0e9f);
    return area.getX() + (int) std::lround (clamped);
}

float mapToFloatX (const core::TimeRange& range, juce::Rectangle<int> area, double time) noexcept
{
    if (! (range.length != 0.0))
        return (float) area.getX();
    return (float) area.getX() + (float) ((time - range.start) / range.length * area.getWidth());
}

bool overlaps (const core::TimeRange& a, const core::TimeRange& b) noexcept
{
    return std::min (a.getEnd(), b.getEnd()) - std::max (a.start, b.start) >= 0.0;
}

bool intersect (core::TimeRange& a, const core::TimeRange& b) noexcept
{
    const double s = std::max (a.start, b.start);
    const double e = std::min (a.getEnd(), b.getEnd());
    if (e - s < 0.0)
    {
        a = { s, 0.0 };
        return false;
    }
    a = { s, e - s };
    return true;
}
} // namespace timeline

namespace
{
using Changed = core::UnaryNotification<TimeLine, TimeLineListener, &TimeLineListener::timeLineChanged, const core::TimeRange&>;
}

void TimeLine::setHidden (bool shouldBeHidden)
{
    if (shouldBeHidden == hidden)
        return;
    hidden = shouldBeHidden;
    notifyChanged ({});
}

void TimeLine::setTimeScale (double msPerPixel)
{
    if (std::abs (msPerPixel - timeScale) <= timeline::epsilon)
        return;
    timeScale = msPerPixel;
    timeScaleChanged (msPerPixel);
}

void TimeLine::setTimeRange (const core::TimeRange& range)
{
    timeLength = range.length;
    if (! hidden)
        timeRangeChanged (range);
}

void TimeLine::draw (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (! hidden)
        paint (g, area, start, length);
}

void TimeLine::notifyChanged (const core::TimeRange& range)
{
    notify (this, Changed (range));
}

//==============================================================================
ComposedTimeLine::~ComposedTimeLine()
{
    for (auto* child : children)
        child->removeListener (this);
}

void ComposedTimeLine::addTimeLine (TimeLine* child)
{
    children.push_back (child);
    child->addListener (this);
}

void ComposedTimeLine::removeTimeLine (TimeLine* child)
{
    auto it = std::find (children.begin(), children.end(), child);
    if (it != children.end())
        children.erase (it);
    child->removeListener (this);
}

void ComposedTimeLine::setCaching (bool enabled, int count)
{
    tiles.clear();
    tileCount = count;
    caching = enabled;
}

void ComposedTimeLine::timeRangeChanged (const core::TimeRange& range)
{
    for (auto* child : children)
        child->setTimeRange (range);
}

void ComposedTimeLine::timeScaleChanged (double scale)
{
    for (auto* child : children)
        child->setTimeScale (scale);
}

void ComposedTimeLine::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (! caching || tileCount < 2)
    {
        for (auto* child : children)
            child->draw (g, area, start, length);
        return;
    }

    if (! (length > 0.0) || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const int tileWidth = (int) std::lround ((float) area.getWidth() / (float) (tileCount - 1));
    const double tileLength = (double) std::lround ((float) length / (float) (tileCount - 1));
    if (tileWidth <= 0 || ! (tileLength > 0.0))
        return;

    const juce::Rectangle<int> size (area.getX(), area.getY(), tileWidth, area.getHeight());

    auto* tile = findTile (start);
    if (tile == nullptr)
        tile = getTile ({ start, tileLength }, size);

    double x = (double) area.getX() + std::trunc ((double) area.getWidth() / length * (tile->range.start - start));
    for (int n = 0; n < tileCount && tile != nullptr; ++n)
    {
        g.drawImageAt (tile->image, (int) x, area.getY(), false);
        x += tile->image.getWidth();
        if (x >= area.getRight() || n == tileCount - 1)
            break;

        const double next = tile->range.start + tileLength + 0.001;
        auto* following = findTile (next);
        tile = following != nullptr ? following : getTile ({ next, tileLength }, size);
    }
}

ComposedTimeLine::Tile* ComposedTimeLine::findTile (double time) const
{
    for (auto& tile : tiles)
        if (tile->image.isValid() && tile->range.start <= time && time <= tile->range.getEnd())
            return tile.get();
    return nullptr;
}

ComposedTimeLine::Tile* ComposedTimeLine::getTile (const core::TimeRange& asked, juce::Rectangle<int> size)
{
    double previous = -100000.0;
    for (auto& tile : tiles)
    {
        if (tile->range.start < previous)
        {
            tiles.clear();
            break;
        }
        previous = tile->range.start;
    }

    if (! tiles.empty() && asked.start < tiles.front()->range.start)
    {
        const auto& front = tiles.front()->range;
        const double end = asked.getEnd();
        if (front.start <= end && end <= front.getEnd())
        {
            tiles.push_front (renderTile ({ front.start - 0.001 - asked.length, asked.length }, size));
        }
        else
        {
            auto tile = renderTile (asked, size);
            tiles.clear();
            tiles.push_front (std::move (tile));
        }
        if ((int) tiles.size() > tileCount)
            tiles.pop_back();
        return tiles.front().get();
    }

    tiles.push_back (renderTile (asked, size));
    if ((int) tiles.size() > tileCount)
        tiles.pop_front();
    return tiles.back().get();
}

void ComposedTimeLine::renderInto (juce::Image& image, const core::TimeRange& range, juce::Rectangle<int> size)
{
    image.clear (image.getBounds());
    juce::Graphics g (image);
    for (auto* child : children)
        child->draw (g, { 0, 0, size.getWidth(), size.getHeight() }, range.start, range.length);
}

std::unique_ptr<ComposedTimeLine::Tile> ComposedTimeLine::renderTile (const core::TimeRange& range, juce::Rectangle<int> size)
{
    auto tile = std::make_unique<Tile>();
    tile->image = juce::Image (juce::Image::ARGB, std::max (1, size.getWidth()), std::max (1, size.getHeight()), true);
    tile->range = range;
    renderInto (tile->image, range, size);
    return tile;
}

void ComposedTimeLine::timeLineChanged (TimeLine* child, const core::TimeRange& range)
{
    childChanged (child, range);
}

void ComposedTimeLine::childChanged (TimeLine*, const core::TimeRange& range)
{
    if (caching)
    {
        if (std::abs (range.length) <= timeline::epsilon)
            tiles.clear();
        else
            for (auto& tile : tiles)
                if (tile->image.isValid() && timeline::overlaps (tile->range, range))
                {
                    juce::Image image (juce::Image::ARGB, tile->image.getWidth(), tile->image.getHeight(), true);
                    renderInto (image, tile->range, image.getBounds());
                    tile->image = image;
                }
    }

    notifyChanged (range);
}
} // namespace druvo
