#pragma once

// A track's analysed peaks (two rows of 8-bit values, one value per peak
// step) drawn as one vertical bar per pixel column, and the beat matcher's
// timeline of one deck built on it.
//
// The peak timeline fits the visible peaks to its columns through the peak
// resampler and recomputes them only when the visible peaks or the peaks
// themselves changed; its cached style also keeps the drawn bars in an image
// redrawn only when its input changed. The columns of the deck's current beat
// segment are drawn in the colour, the others in grey. During an analysis the
// new peaks repaint only once they cover the refresh pixels.
//
// Threads: message thread only.

#include <druvo/base/druvo_IntSpan.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/media/druvo_SampleBuffer.h>
#include <druvo/waveform/druvo_TimeLine.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <core/core_RefCounted.h>
#include <core/core_TimeRange.h>
#include <lunet/lunet_IIRFilter.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <array>
#include <memory>
#include <vector>

namespace tracks { class Track; }
namespace tracks_db { class CollectionTrack; }

namespace druvo
{
class BeatGridController;
class Player;

class PeakTimeLine : public TimeLine, public BeatGridControllerListener
{
public:
    /** The cached style keeps its bars in an image; the direct one draws them at every paint. */
    explicit PeakTimeLine (bool cached = true);
    ~PeakTimeLine() override;

    /** Takes the buffer (two rows) unless it is the one held, of which count
        peaks are ready; repaints when the buffer changed or the new peaks
        cover the refresh pixels. Null: no peaks. */
    void setPeaks (AudioPeakSampleBuffer* buffer, int count);
    const AudioPeakSampleBuffer* getPeaks() const noexcept { return peaks.get(); }
    int getAppliedPeakCount() const noexcept { return appliedPeakCount; }

    void setTopAnchored (bool top);
    void setColour (juce::Colour c);
    juce::Colour getColour() const noexcept { return colour; }

    /** The deck's beat-grid controller whose current segment is emphasised (null: none). */
    void setController (BeatGridController* c);
    BeatGridController* getController() const noexcept { return controller; }

    void setMediaLength (double ms) noexcept { mediaLength = ms; }
    void setPeakStep (double ms) noexcept { peakStep = ms; }
    void setChannelsShown (bool first, bool second) noexcept { shown = { first, second }; }
    /** Anchored bars grow from the bottom (or top) edge; otherwise they are centred. */
    void setAnchored (bool a) noexcept { anchored = a; }
    void setRefreshPixels (int pixels) noexcept { refreshPixels = pixels; }
    bool isAnchored() const noexcept { return anchored; }
    bool isTopAnchored() const noexcept { return topAnchored; }
    bool isChannelShown (int channel) const noexcept { return shown[(size_t) (channel & 1)]; }
    int getRefreshPixels() const noexcept { return refreshPixels; }

    /** Fits the peaks of columnCount columns from firstColumn (of totalColumns
        for the whole track) to one value per column: -1 without columns or
        peaks, 1 when a channel was recomputed, 0 when nothing changed. */
    int prepareColumns (int firstColumn, int columnCount, int totalColumns, bool force);
    const std::vector<float>& getColumnValues (int channel) const noexcept { return columns[(size_t) (channel & 1)]; }
    float getChannelMaximum (int channel) const noexcept { return maxima[(size_t) (channel & 1)]; }
    /** The columns of the emphasised segment at the last paint (empty: none). */
    core::IntRange getSegmentColumns() const noexcept { return segmentColumns; }

    /** The four bar colours for a colour: main, main light, dim, dim light. */
    static std::array<juce::Colour, 4> barColours (juce::Colour colour);

    void editorShownChanged (BeatGridController* c, bool) override;
    void beatRangeChanged (BeatGridController*) override { repaint(); }
    void gridChanged (BeatGridController* c) override;

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    void repaint() { notifyChanged (core::TimeRange()); }
    void findSegmentColumns (juce::Rectangle<int> area, double start, double length);
    /** Writes the bars into the image, which it clears first. */
    void renderBars (int count, int height);

    BeatGridController* controller = nullptr;
    bool topAnchored = false;
    juce::Colour colour { juce::Colours::orange };
    std::unique_ptr<AudioPeakSampleBuffer> peaks;
    std::array<float, 2> maxima {};
    std::array<std::vector<float>, 2> columns;
    double mediaLength = 0.0;
    double peakStep = 0.0;
    int appliedPeakCount = 0;
    bool anchored = true;
    std::array<bool, 2> shown { true, false };
    bool force = false;
    bool dirty = false;
    int refreshPixels = 1;
    int lastFirstPeak = -1, lastPeakCount = -1;
    juce::Image image; // the bars, drawn at (first drawn column, 0)
    core::IntRange segmentColumns;
    core::IntRange cachedSegment;
    std::array<float, 2> previousMaxima {};
    bool cached;
    std::unique_ptr<lunet::IIRFilter> filter;

    JUCE_DECLARE_NON_COPYABLE (PeakTimeLine)
};

/** Gives the line a copy of the result's peaks and their grain, of which
    the share completeness (0 to 1) counts as ready; no peaks without a
    result or peaks. Answers the buffer handed over (null: none). */
AudioPeakSampleBuffer* loadResultPeaks (PeakTimeLine& line, tracks_db::AnalysisResult* result, double completeness = 1.0);

/** The beat matcher's timeline of one deck: the peaks of the deck's track,
    both channels, anchored at one edge, reloaded while its analysis runs. */
class MatcherTimeLine : public TrackChangeListener, public ComposedTimeLine, public tracks_db::AnalysisResultListener
{
public:
    static constexpr int matcherRefreshPixels = 5;

    explicit MatcherTimeLine (bool topAnchored);
    ~MatcherTimeLine() override;

    /** Follows the deck (null: none) and shows its track at once. */
    void setDeck (Player* deck);
    Player* getDeck() const noexcept { return deck; }

    PeakTimeLine& getPeakTimeLine() noexcept { return peakLine; }
    /** The time ruler the host may draw with the timeline. */
    TimeScale& getRuler() noexcept { return ruler; }
    tracks::Track* getTrack() const noexcept { return track.get(); }

    /** The peaks of the result (none: no peaks). */
    void loadPeaks (tracks_db::AnalysisResult* result);

    /** The columns of the track drawn at the last paint. */
    IntSpan getVisibleSpan() const noexcept { return visible; }

    void trackChanged (Player*) override;

    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    void listenToAnalysis (tracks_db::CollectionTrack* next);

    Player* deck = nullptr;
    PeakTimeLine peakLine { false };
    TimeScale ruler;
    core::Ref<tracks::Track> track;
    tracks_db::CollectionTrack* listened = nullptr;
    IntSpan visible;

    JUCE_DECLARE_NON_COPYABLE (MatcherTimeLine)
};
} // namespace druvo
