#pragma once

// The overview of one deck's whole track: its analysed peaks in one strip,
// the part already played (or, in a loop, all but the loop) dimmed, the
// sub-grid marks, the active loop, the eight hot cues, the cue point on top
// and a play head. A click or a drag moves the deck there; the wheel nudges
// it (Shift: 1 ms a step, Ctrl: 1 s, else 100 ms). While the track's
// analysis runs, a 5-pixel bar on top shows its progress and "Analyzing..."
// is written over the strip; the deck's end-of-track warning makes it blink
// green. Complete peaks go to the remote-control module (an empty set first
// on each load).
//
// Threads: message thread only.

#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/waveform/druvo_PeakTimeLine.h>
#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <core/core_RefCounted.h>
#include <skarn/skarn_Blinker.h>
#include <task/task_TaskListener.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace tracks_db { class CollectionTrack; }

namespace druvo
{
class Player;

class PeakView : public juce::Component,
                 public TrackChangeListener,
                 public skarn::BlinkingElement,
                 public task::TaskListener,
                 public tracks_db::AnalysisResultListener,
                 private TimeLineListener
{
public:
    PeakView (Player& deck, juce::Colour sideColour);
    ~PeakView() override;

    PeakTimeLine& getPeakTimeLine() noexcept { return peaks; }
    /** The layers over the peaks, in drawing order after them. */
    ActiveRangeTimeLine& getActiveRange() noexcept { return activeRange; }
    SubGridMarkers& getSubGridMarkers() noexcept { return subGrid; }
    ActiveLoopMarker& getLoopMarker() noexcept { return loopMarker; }
    /** 0: the cue point; 1 to 8: the hot cues. */
    CueMarkerTimeLine& getCueMarker (int index) noexcept { return *cueMarkers[(size_t) juce::jlimit (0, 8, index)]; }
    LoadingBar& getLoadingBar() noexcept { return loadingBar; }
    /** The peak timeline's and the sub-grid marks', which the deck panel
        registers with its beat-grid controller. */
    std::vector<BeatGridControllerListener*> getBeatGridListeners() { return { &peaks, &subGrid }; }
    /** The strip the timeline is drawn in: all but the loading bar's 5 pixels while it shows. */
    juce::Rectangle<int> getStripBounds() const;
    bool isEndOfTrackShown() const noexcept { return endOfTrack; }
    /** Whether the track's peaks are still to come. */
    bool isAnalyzing() const noexcept;

    /** The result's peaks, completeness (0 to 1) of them valid; complete ones go to the remote control. */
    void loadPeaks (tracks_db::AnalysisResult* result, double completeness);
    /** The peaks last made for the remote-control module. */
    const std::vector<juce::uint8>& getRemotePeaks() const noexcept { return remotePeaks; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void trackChanged (Player* p) override;
    void positionChanged (Player*, double) override;
    void directionChanged (Player*, bool) override { refreshActiveRange(); }
    void loopEngaged (Player*) override { refreshActiveRange(); }
    void loopDisengaged (Player*) override { refreshActiveRange(); }
    void activeLoopChanged (Player*, LoopRange) override { refreshActiveRange(); }
    void endOfTrackAlarmChanged (Player* p, bool alarm) override;
    void blinkStateChanged (bool) override { repaint(); }
    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;

    // The attached track's analysis task.
    void taskCancelled (task::Task*) override { showProgress (false, 0.0); }
    void taskFinished (task::Task*) override { showProgress (false, 1.0); }
    void taskProgressChanged (task::Task*, float percent) override { showProgress (true, percent / 100.0); }

private:
    class Cues;
    class Loop;

    void timeLineChanged (TimeLine*, const core::TimeRange&) override { repaint(); }
    void refreshActiveRange();
    void showProgress (bool shown, double fraction);
    void seekToPointer (int x);
    void sendRemotePeaks (const AudioPeakSampleBuffer* buffer);
    void listenTo (tracks_db::CollectionTrack* track);

    Player& deck;
    juce::Colour colour;
    PeakTimeLine peaks { true };
    ActiveRangeTimeLine activeRange;
    SubGridMarkers subGrid;
    ActiveLoopMarker loopMarker;
    std::array<std::unique_ptr<CueMarkerTimeLine>, 9> cueMarkers;
    ComposedTimeLine composed;
    LoadingBar loadingBar;
    std::unique_ptr<Cues> cues;
    std::unique_ptr<Loop> loop;
    core::Ref<tracks_db::CollectionTrack> attached;
    bool endOfTrack = false;
    std::vector<juce::uint8> remotePeaks;

    JUCE_DECLARE_NON_COPYABLE (PeakView)
};
} // namespace druvo
