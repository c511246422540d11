#pragma once

// The overview of one deck's whole track: its analysed peaks in one strip,
// the part already played dimmed and a play head. A click or a drag moves
// the deck there; the wheel nudges it (Shift: 1 ms a step, Ctrl: 1 s, else
// 100 ms). While the track has no peaks yet, "Analyzing..." is written over
// the strip; the deck's end-of-track warning makes it blink green. Complete
// peaks go to the remote-control module (an empty set first on each load).
//
// Threads: message thread only.

#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/waveform/druvo_PeakTimeLine.h>

#include <core/core_RefCounted.h>
#include <skarn/skarn_Blinker.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tracks_db { class CollectionTrack; }

namespace druvo
{
class Player;

class PeakView : public juce::Component,
                 public TrackChangeListener,
                 public skarn::BlinkingElement,
                 public tracks_db::AnalysisResultListener
{
public:
    PeakView (Player& deck, juce::Colour sideColour);
    ~PeakView() override;

    PeakTimeLine& getPeakTimeLine() noexcept { return peaks; }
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
    void positionChanged (Player*, double) override { repaint(); }
    void endOfTrackAlarmChanged (Player* p, bool alarm) override;
    void blinkStateChanged (bool) override { repaint(); }
    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;

private:
    void seekToPointer (int x);
    void sendRemotePeaks (const AudioPeakSampleBuffer* buffer);
    void listenTo (tracks_db::CollectionTrack* track);

    Player& deck;
    juce::Colour colour;
    PeakTimeLine peaks { true };
    core::Ref<tracks_db::CollectionTrack> attached;
    bool endOfTrack = false;
    std::vector<juce::uint8> remotePeaks;

    JUCE_DECLARE_NON_COPYABLE (PeakView)
};
} // namespace druvo
