#include <druvo/waveform/druvo_PeakTimeLine.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/waveform/druvo_PeakColumns.h>

#include <tracks/tracks_Track.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
namespace
{
/** Each channel c becomes 255 - (255 - c) / 1.4, rounded. */
juce::Colour brightenedByFourTenths (juce::Colour c)
{
    auto lift = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) / 1.4); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()));
}

float largestOf (const std::vector<float>& values)
{
    float m = 0.0f;
    for (float v : values)
        m = std::max (m, v);
    return m;
}
} // namespace

//==============================================================================
PeakTimeLine::PeakTimeLine (bool cachedStyle) : cached (cachedStyle), filter (lunet::IIRFilter::create()) {}

PeakTimeLine::~PeakTimeLine() = default;

std::array<juce::Colour, 4> PeakTimeLine::barColours (juce::Colour c)
{
    const auto grey = juce::Colour (137, 137, 137);
    return { c.withAlpha (0.7f), brightenedByFourTenths (c).withAlpha (0.4f), grey.withAlpha (0.7f),
             brightenedByFourTenths (grey).withAlpha (0.4f) };
}

void PeakTimeLine::setPeaks (AudioPeakSampleBuffer* buffer, int count)
{
    bool enough = true;
    if (peakStep != 0.0)
    {
        const int needed = (int) std::ceil (getTimeScale() / peakStep * refreshPixels);
        enough = needed <= count - appliedPeakCount;
    }
    const bool changed = buffer != peaks.get();
    if (changed)
        peaks.reset (buffer);
    if (changed || enough)
    {
        appliedPeakCount = count;
        dirty = true;
        repaint();
    }
    if (! force)
        force = enough;
}

void PeakTimeLine::setTopAnchored (bool top)
{
    if (top == topAnchored)
        return;
    topAnchored = top;
    repaint();
}

void PeakTimeLine::setColour (juce::Colour c)
{
    if (c == colour)
        return;
    colour = c;
    repaint();
}

void PeakTimeLine::setController (BeatGridController* c)
{
    controller = c;
    repaint();
}

void PeakTimeLine::editorShownChanged (BeatGridController* c, bool) { setController (c); }
void PeakTimeLine::gridChanged (BeatGridController* c) { setController (c); }

int PeakTimeLine::prepareColumns (int firstColumn, int columnCount, int totalColumns, bool forced)
{
    if (columnCount <= 0 || totalColumns <= 0 || peaks == nullptr || peaks->getLength() <= 0)
        return -1;

    const int available = peaks->getLength();
    const float ratio = (float) available / (float) totalColumns;
    const int firstPeak = (int) std::ceil ((float) firstColumn * ratio);
    const int peakCount = (int) std::ceil ((float) columnCount * ratio);

    const bool reset = peakCount >= available || dirty;
    dirty = false;

    bool recomputed = false;
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& values = columns[(size_t) channel];
        if (! shown[(size_t) channel] || channel >= peaks->getNumChannels())
            continue;
        if (! forced && firstPeak == lastFirstPeak && peakCount == lastPeakCount && (int) values.size() == columnCount)
            continue;

        values.assign ((size_t) columnCount, 0.0f);
        const int from = juce::jlimit (0, available, firstPeak);
        if (const int len = available - from; len > 0)
            resamplePeakColumns (peaks->getRow (channel) + from, len, values.data(), columnCount, ratio, *filter, true, true);
        const float largest = largestOf (values);
        auto& maximum = maxima[(size_t) channel];
        maximum = reset ? largest : std::max (maximum, largest);
        recomputed = true;
    }
    lastFirstPeak = firstPeak;
    lastPeakCount = peakCount;
    return recomputed ? 1 : 0;
}

void PeakTimeLine::findSegmentColumns (juce::Rectangle<int> area, double start, double length)
{
    segmentColumns = {};
    if (controller == nullptr)
        return;
    const double segmentStart = controller->getBeatRangeStart(), segmentEnd = controller->getBeatRangeEnd();
    if (segmentEnd <= segmentStart)
        return;
    const double from = std::max (segmentStart, start), to = std::min (segmentEnd, start + length);
    if (to < from)
        return;
    const core::TimeRange visible (start, length);
    const int a = timeline::mapToX (visible, area, from) - area.getX();
    const int b = timeline::mapToX (visible, area, to) - area.getX();
    segmentColumns = core::IntRange (a, b - a);
}

void PeakTimeLine::renderBars (int count, int height)
{
    image.clear (image.getBounds());
    const auto colours = barColours (colour);
    const bool second = shown[1] && maxima[1] > 0.0f && (int) columns[1].size() >= count;
    const bool first = shown[0] && (int) columns[0].size() >= count;
    const float k = shown[1] ? 0.5f : 1.0f;
    const float h2 = (float) height / 2.0f;
    const float fullHeight = (float) height;

    // The rows [top, bottom) of a bar of extent h.
    auto rows = [&] (float h) -> std::pair<int, int>
    {
        if (! anchored)
        {
            const int top = juce::roundToInt (h2 - h);
            return { juce::jmax (0, top), juce::jmin (height, juce::roundToInt (h2 + h)) };
        }
        const int extent = juce::jlimit (0, height, juce::roundToInt (h));
        return topAnchored ? std::pair<int, int> { 0, extent } : std::pair<int, int> { height - extent, height };
    };

    // The pixels of the first bar alone, the second alone and both (the second drawn over), in and out of the segment.
    juce::PixelARGB pixels[2][3];
    for (int inside = 0; inside < 2; ++inside)
    {
        const auto lower = (second ? colours[inside == 1 ? 1 : 3] : colours[inside == 1 ? 0 : 2]).getPixelARGB();
        const auto upper = colours[inside == 1 ? 0 : 2].getPixelARGB();
        auto both = lower;
        both.blend (upper);
        pixels[inside][0] = lower;
        pixels[inside][1] = upper;
        pixels[inside][2] = both;
    }

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int i = 0; i < count; ++i)
    {
        const bool inside = i >= segmentColumns.start && i < segmentColumns.getEnd();
        std::pair<int, int> a { 0, 0 }, b { 0, 0 };
        if (first)
        {
            const float ratio = maxima[0] > 0.0f ? columns[0][(size_t) i] / maxima[0] : 0.0f;
            a = rows (anchored ? std::max (k * ratio * fullHeight, 1.0f) : h2 * k * ratio);
        }
        if (second)
        {
            const float ratio = columns[1][(size_t) i] / maxima[1];
            b = rows (anchored ? fullHeight * ratio : h2 * ratio);
        }
        const auto* set = pixels[inside ? 1 : 0];
        const int from = std::min (a.first < a.second ? a.first : height, b.first < b.second ? b.first : height);
        const int to = std::max (a.second, b.second);
        for (int y = from; y < to; ++y)
        {
            const bool inA = y >= a.first && y < a.second, inB = y >= b.first && y < b.second;
            if (inA || inB)
                *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (i, y)) = set[inA && inB ? 2 : (inB ? 1 : 0)];
        }
    }
}

void PeakTimeLine::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (mediaLength == 0.0 || area.isEmpty() || length <= 0.0)
        return;

    const core::TimeRange visible (start, length);
    findSegmentColumns (area, start, length);

    const int width = area.getWidth();
    int x0 = start < 0.0 ? timeline::mapToX (visible, area, 0.0) - area.getX() : 0;
    int x1 = start + length > mediaLength ? timeline::mapToX (visible, area, mediaLength) - area.getX() : width;
    if (! (x0 <= width && x1 >= 0))
        return;
    x0 = std::max (x0, 0);
    x1 = std::min (x1, width);
    if (x1 <= x0)
        return;

    const int totalColumns = (int) std::lround (mediaLength / getTimeScale());
    const int firstColumn = std::max (0, core::TimeRange (0.0, mediaLength).mapToIntRange (core::IntRange (0, totalColumns), std::max (start, 0.0)));
    const int prepared = prepareColumns (firstColumn, x1 - x0, totalColumns, force);
    force = false;
    if (prepared < 0)
        return;

    // Segment columns are kept relative to the first drawn column.
    segmentColumns.start -= x0;
    const int height = area.getHeight();
    const bool resized = image.getWidth() != x1 - x0 || image.getHeight() != height;
    if (resized)
        image = juce::Image (juce::Image::ARGB, x1 - x0, height, true);
    // The direct style draws its bars at every paint; the cached one only when they changed.
    if (! cached || resized || prepared == 1 || segmentColumns != cachedSegment || maxima != previousMaxima)
    {
        renderBars (x1 - x0, height);
        cachedSegment = segmentColumns;
        previousMaxima = maxima;
    }
    g.drawImageAt (image, area.getX() + x0, area.getY());
    segmentColumns.start += x0;
}

//==============================================================================
MatcherTimeLine::MatcherTimeLine (bool topAnchored)
{
    addTimeLine (&peakLine);
    peakLine.setAnchored (true);
    peakLine.setTopAnchored (topAnchored);
    peakLine.setChannelsShown (true, true);
    peakLine.setRefreshPixels (matcherRefreshPixels);
}

MatcherTimeLine::~MatcherTimeLine()
{
    setDeck (nullptr);
    listenToAnalysis (nullptr);
    track = nullptr;
    removeTimeLine (&peakLine);
}

void MatcherTimeLine::setDeck (Player* next)
{
    if (next == deck)
        return;
    if (deck != nullptr)
        deck->removeListener (this);
    deck = next;
    if (deck != nullptr)
        deck->addListener (this);
    trackChanged (deck);
}

void MatcherTimeLine::listenToAnalysis (tracks_db::CollectionTrack* next)
{
    if (listened != nullptr)
        listened->removeAnalysisResultListener (this);
    listened = next;
    if (listened != nullptr)
        listened->addAnalysisResultListener (this);
}

void MatcherTimeLine::trackChanged (Player*)
{
    peakLine.setPeaks (nullptr, 0);
    peakLine.setMediaLength (deck != nullptr ? deck->getLengthMs() : 0.0);
    listenToAnalysis (nullptr);
    track = deck != nullptr ? deck->getTrack() : core::Ref<tracks::Track>();
    if (auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get()))
    {
        listenToAnalysis (collectionTrack);
        auto result = collectionTrack->getAnalysisResult();
        loadPeaks (result.get());
    }
}

void MatcherTimeLine::analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts)
{
    if ((changedParts & tracks_db::AnalysisResult::peaksPart) != 0 && track != nullptr)
        loadPeaks (result);
}

void MatcherTimeLine::loadPeaks (tracks_db::AnalysisResult* result) { loadResultPeaks (peakLine, result); }

AudioPeakSampleBuffer* loadResultPeaks (PeakTimeLine& line, tracks_db::AnalysisResult* result, double completeness)
{
    tracks_db::AnalysisPeaks copied;
    if (result != nullptr && result->hasPeaks())
        result->copyPeaks (copied);
    const int count = copied.getCount();
    if (count <= 0)
    {
        line.setPeaks (nullptr, 0);
        return nullptr;
    }
    auto* buffer = new AudioPeakSampleBuffer (2, count);
    std::copy_n (copied.getLeft().data(), count, buffer->getRow (0));
    std::copy_n (copied.getRight().data(), count, buffer->getRow (1));
    line.setPeakStep (copied.getGrainMs());
    line.setPeaks (buffer, (int) std::lround (juce::jlimit (0.0, 1.0, completeness) * count));
    return buffer;
}

void MatcherTimeLine::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (const double scale = getTimeScale(); scale > 0.0)
    {
        visible.moveStartTo ((std::int32_t) std::floor (std::max (start, 0.0) / scale));
        visible.length = area.getWidth();
    }
    ComposedTimeLine::paint (g, area, start, length);
}
} // namespace druvo
