// Drawing of beat grids: grey lines and ticks per beat kind, marker images
// over bars, phrases and the first beat.

#include "tracks_BeatGrid.h"

#include <cmath>

namespace tracks
{
namespace
{
constexpr int markerWidth = 9, markerHeight = 6;

/** Beats walked in one drawing at most (a view of a whole track at the
    finest detail has far fewer). */
constexpr int maximumDrawnBeats = 200000;

juce::Image makeMarker (juce::Colour colour, bool pointsDown)
{
    juce::Image image (juce::Image::ARGB, markerWidth, markerHeight, true);
    juce::Graphics g (image);
    juce::Path triangle;
    if (pointsDown)
        triangle.addTriangle (0.0f, 0.0f, (float) markerWidth, 0.0f, markerWidth / 2.0f, (float) markerHeight);
    else
        triangle.addTriangle (0.0f, (float) markerHeight, (float) markerWidth, (float) markerHeight, markerWidth / 2.0f, 0.0f);
    g.setColour (colour);
    g.fillPath (triangle);
    return image;
}
}

int BeatGridBase::positionToX (double t, juce::Rectangle<int> area, double viewStart, double viewLength)
{
    const float fraction = (float) (t - viewStart) / (float) viewLength;
    return area.getX() + (int) std::nearbyint (fraction * (float) area.getWidth());
}

void BeatGridBase::drawTick (juce::Graphics& g, juce::Rectangle<int> area, int x, int length, float opacity)
{
    g.setColour (getLineColour().withAlpha (opacity));
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    if (length >= area.getHeight())
    {
        g.drawVerticalLine (x, top, bottom);
        return;
    }
    g.drawVerticalLine (x, top, top + (float) length);
    g.drawVerticalLine (x, bottom - (float) length, bottom);
}

const juce::Image& BeatGridBase::getMarkerImage (Marker marker, bool style, bool highlighted, bool bottom)
{
    if (markerImages == nullptr)
    {
        // Pairs: first beat (style 0, style 0 highlighted, style 1, style 1
        // highlighted), phrase (style 0, 1), bar (style 0, 1).
        const juce::Colour colours[8] = { juce::Colour (0xffe03c31), juce::Colour (0xffff8a80), juce::Colour (0xff2f80ed),
                                          juce::Colour (0xff8ab8ff), juce::Colour (0xffffb000), juce::Colour (0xfff2f2f2),
                                          juce::Colour (0xffbcbcbc), juce::Colour (0xff7a7a7a) };
        markerImages.reset (new juce::Image[16]);
        for (int pair = 0; pair < 8; ++pair)
        {
            markerImages[(size_t) pair * 2] = makeMarker (colours[pair], true);
            markerImages[(size_t) pair * 2 + 1] = makeMarker (colours[pair], false);
        }
    }

    int pair = 0;
    switch (marker)
    {
        case Marker::firstBeat: pair = (style ? 2 : 0) + (highlighted ? 1 : 0); break;
        case Marker::phrase: pair = 4 + (style ? 1 : 0); break;
        case Marker::bar: pair = 6 + (style ? 1 : 0); break;
    }
    return markerImages[(size_t) pair * 2 + (bottom ? 1 : 0)];
}

void BeatGridBase::drawMarkerLine (juce::Graphics& g, juce::Rectangle<int> area, int x, float opacity, Marker marker,
                                   bool style, bool highlightedImages)
{
    g.setColour (getLineColour().withAlpha (opacity));
    g.drawVerticalLine (x - 1, (float) area.getY(), (float) area.getBottom());

    const auto& top = getMarkerImage (marker, style, highlightedImages, false);
    const auto& bottom = getMarkerImage (marker, style, highlightedImages, true);
    g.setOpacity (1.0f);
    g.drawImageAt (top, x - (top.getWidth() + 1) / 2, area.getY());
    g.drawImageAt (bottom, x - (bottom.getWidth() + 1) / 2, area.getBottom() - bottom.getHeight());
}

void BeatGridBase::drawSubdivisions (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                                     double beat, double interval, int detail, double limit)
{
    if (detail < 5 || ! (interval > 0.0))
        return;
    for (int i = 1; i < 8; ++i)
    {
        const double t = beat + interval * i / 8.0;
        if (t >= limit)
            break;
        int tick;
        if (i % 4 == 0)
            tick = 4;
        else if (i % 2 == 0)
        {
            if (detail < 6)
                continue;
            tick = 3;
        }
        else
        {
            if (detail < 7)
                continue;
            tick = 2;
        }
        drawTick (g, area, positionToX (t, area, viewStart, viewLength), tick, 0.5f);
    }
}

void BeatGridBase::drawBeat (juce::Graphics& g, juce::Rectangle<int> area, int x, bool isMaster, bool isPhrase,
                             bool isEight, bool isBar, bool isThird, bool isFirst, int detail, bool highlight, bool style)
{
    const float markerOpacity = highlight ? 1.0f : 0.8f;
    if (displayOption && isFirst)
        drawMarkerLine (g, area, x, markerOpacity, Marker::firstBeat, style, highlight);
    else if ((isMaster && detail >= 2) || (isPhrase && detail >= 0))
        drawMarkerLine (g, area, x, markerOpacity, Marker::phrase, style, false);
    else if ((isEight && detail >= 1) || (isBar && detail >= 2))
        drawMarkerLine (g, area, x, markerOpacity, Marker::bar, style, false);
    else if (isThird && detail >= 3)
        drawTick (g, area, x, highlight ? area.getHeight() : 10, highlight ? 0.8f : 0.5f);
    else if (detail >= 4)
        drawTick (g, area, x, highlight ? area.getHeight() : 6, highlight ? 0.8f : 0.5f);
}

void BeatGridBase::drawBeats (juce::Graphics&, juce::Rectangle<int>, double, double, int, int, bool, bool, double) {}

void BeatGridBase::drawFirstBeatMarker (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                                        int, bool highlight, bool style, double)
{
    if (isEmpty() || ! (viewLength > 0.0))
        return;
    const double first = getFirstBeatPosition (viewStart);
    if (first < viewStart || first >= viewStart + viewLength)
        return;
    drawMarkerLine (g, area, positionToX (first, area, viewStart, viewLength), highlight ? 1.0f : 0.8f,
                    Marker::firstBeat, style, highlight);
}

void StraightBeatGrid::drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                                  int detail, int, bool highlight, bool style, double)
{
    if (isEmpty() || ! (viewLength > 0.0) || area.isEmpty())
        return;

    const double length = getBeatLength();
    const double viewEnd = viewStart + viewLength;
    double t = getNextBeat (viewStart, oneBeat, 0.0);
    if (t < firstBeat)
        t = firstBeat;

    for (int drawn = 0; drawn < maximumDrawnBeats && t < viewEnd && t < trackLength; ++drawn, t += length)
    {
        const auto index = (int64_t) std::nearbyint ((t - firstBeat) / length);
        const int64_t distance = index - masterDownBeat;
        drawBeat (g, area, positionToX (t, area, viewStart, viewLength), distance == 0, distance % 16 == 0,
                  distance % 8 == 0, distance % 4 == 0, isThirdBeatOfBar (index), index == 0, detail, highlight, style);
        drawSubdivisions (g, area, viewStart, viewLength, t, length, detail, std::min (viewEnd, trackLength));
    }
}

void GenericBeatGrid::drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                                 int detail, int, bool highlight, bool style, double)
{
    if (beats.empty() || ! (viewLength > 0.0) || area.isEmpty())
        return;

    const double viewEnd = viewStart + viewLength;
    auto it = std::lower_bound (beats.begin(), beats.end(), viewStart, [] (const Beat& b, double x) { return b.position < x; });
    for (; it != beats.end() && it->position < viewEnd; ++it)
    {
        const auto i = (size_t) (it - beats.begin());
        const auto f = it->flags;
        drawBeat (g, area, positionToX (it->position, area, viewStart, viewLength), (f & masterDownBeatFlag) != 0,
                  (f & phraseFlag) != 0, (f & eightBeatsFlag) != 0, (f & barFlag) != 0, (f & thirdBeatFlag) != 0, i == 0,
                  detail, highlight, style);

        double interval = 0.0;
        if (i + 1 < beats.size())
            interval = beats[i + 1].position - it->position;
        else if (i > 0)
            interval = it->position - beats[i - 1].position;
        drawSubdivisions (g, area, viewStart, viewLength, it->position, interval, detail, viewEnd);
    }
}

template <class Draw>
void ComposedBeatGrid::drawParts (juce::Rectangle<int> area, double viewStart, double viewLength, bool highlight,
                                  double position, Draw&& draw)
{
    if (subGrids.empty() || ! (viewLength > 0.0))
        return;

    const double viewEnd = viewStart + viewLength;
    const int first = findSubGrid (viewStart, false);
    const int highlighted = findSubGrid (position, false);

    for (int i = first; i >= 0 && i < (int) subGrids.size(); ++i)
    {
        auto& sub = *subGrids[(size_t) i];
        const double spanStart = i == first ? viewStart : std::max (viewStart, sub.getFirstBeatPosition (0.0));
        double spanEnd = viewEnd;
        if ((size_t) i + 1 < subGrids.size())
            spanEnd = std::min (viewEnd, subGrids[(size_t) i + 1]->getFirstBeatPosition (0.0));
        if (spanStart >= viewEnd)
            break;
        if (spanEnd <= spanStart)
            continue;

        const int left = positionToX (spanStart, area, viewStart, viewLength);
        const int right = positionToX (spanEnd, area, viewStart, viewLength);
        const juce::Rectangle<int> part (left, area.getY(), right - left, area.getHeight());
        sub.setDisplayOption (highlight);
        draw (sub, part, spanStart, spanEnd - spanStart, highlight && i == highlighted);
    }
}

void ComposedBeatGrid::drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                                  int detail, int passedOn, bool highlight, bool style, double position)
{
    drawParts (area, viewStart, viewLength, highlight, position,
               [&] (BeatGridBase& sub, juce::Rectangle<int> part, double start, double length, bool subHighlight)
               { sub.drawBeats (g, part, start, length, detail, passedOn, subHighlight, style, position); });
}

void ComposedBeatGrid::drawFirstBeatMarker (juce::Graphics& g, juce::Rectangle<int> area, double viewStart,
                                            double viewLength, int passedOn, bool highlight, bool style, double position)
{
    drawParts (area, viewStart, viewLength, highlight, position,
               [&] (BeatGridBase& sub, juce::Rectangle<int> part, double start, double length, bool subHighlight)
               { sub.drawFirstBeatMarker (g, part, start, length, passedOn, subHighlight, style, position); });
}
}
