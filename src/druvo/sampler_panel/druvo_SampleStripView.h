#pragma once

// The overview of a pad's sample: its analysed peaks stretched so that the
// whole sample fills the strip, the pad's active loop drawn over them, and a
// 3-pixel bar at the top while the sample's analysis runs. It takes no
// clicks: they reach the pad beneath. Message thread only (the sample
// player, the track's analysis results and its task all notify there).

#include <druvo/sampler/druvo_SamplePlayerListener.h>
#include <druvo/waveform/druvo_PeakTimeLine.h>
#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <druvo/waveform/druvo_TimeLine.h>

#include <core/core_RefCounted.h>
#include <task/task_TaskListener.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tracks { class Track; }
namespace tracks_db { class CollectionTrack; }

namespace druvo
{
class SamplePlayer;
class LoadingBar;

/** The timeline of a pad's active loop: shown while the loop is on, at 70 %
    opacity; its changes reach its own listeners unchanged. */
class SampleActiveLoopMarker : public PartialSamplePlayerListener, public TimeLine, public TimeLineListener
{
public:
    static constexpr float opacity = 0.7f;

    SampleActiveLoopMarker();
    ~SampleActiveLoopMarker() override;

    const LoopRange& getShownRange() const noexcept { return marker.getRange(); }
    LoopMarker& getMarker() noexcept { return marker; }

    void loopSwitchedOn (SamplePlayer* player) override;
    void loopSwitchedOff (SamplePlayer* player) override;
    void activeLoopChanged (SamplePlayer* player, LoopRange loop) override;
    void loopRangeChanged (SamplePlayer* player, double start, double length) override;
    void timeLineChanged (TimeLine*, const core::TimeRange& range) override { notifyChanged (range); }
    void setTimeScale (double msPerPixel) override;

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    void show (const LoopRange& loop);
    LoopMarker marker;
};

class StripView : public juce::Component,
                  public PartialSamplePlayerListener,
                  public task::TaskListener,
                  public tracks_db::AnalysisResultListener,
                  private TimeLineListener
{
public:
    static constexpr double peakGrainMs = 5.0;
    static constexpr int progressHeight = 3;

    StripView (SamplePlayer* player, juce::Colour padColour);
    ~StripView() override;

    void setSamplePlayer (SamplePlayer* player);
    /** Milliseconds per pixel of the strip: the whole sample across it (0 while empty). */
    double getTimeScale() const noexcept { return peaks.getTimeScale(); }
    bool arePeaksShown() const noexcept { return ! peaks.isHidden(); }
    PeakTimeLine& getPeakTimeLine() noexcept { return peaks; }
    SampleActiveLoopMarker& getLoopMarker() noexcept { return loopMarker; }
    LoadingBar& getProgressBar() noexcept { return *progress; }
    bool isProgressShown() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // SamplePlayerListener
    void sampleChanged (SamplePlayer* player) override;
    // TaskListener
    void taskCancelled (task::Task*) override;
    void taskFinished (task::Task*) override;
    void taskProgressChanged (task::Task*, float percent) override;
    // AnalysisResultListener
    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;

private:
    void timeLineChanged (TimeLine*, const core::TimeRange&) override { repaint(); }
    void listenTo (tracks_db::CollectionTrack* track);
    void showProgress (bool shown, double fraction);
    double sampleLength() const;
    void applyScale();

    SamplePlayer* player = nullptr;
    core::Ref<tracks::Track> currentTrack;
    tracks_db::CollectionTrack* listened = nullptr;
    juce::Colour colour;
    ComposedTimeLine composed;
    PeakTimeLine peaks;
    SampleActiveLoopMarker loopMarker;
    std::unique_ptr<LoadingBar> progress;

    JUCE_DECLARE_NON_COPYABLE (StripView)
};
} // namespace druvo
