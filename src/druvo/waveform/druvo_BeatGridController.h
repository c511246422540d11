#pragma once

// Corrects the beat grid of the track on one deck: a working copy of the
// track's grid is edited at the play position by eleven commands (the
// BeatGridControls buttons) and written back into the collection track,
// with its "bpm" when the tempo is constant.

#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <core/core_Notifier.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <functional>
#include <memory>

namespace druvo
{
class Player;
class BeatGridController;

class BeatGridController : public PlayerListener, public tracks_db::AnalysisResultListener
{
public:
    enum Command
    {
        defineDownBeat = 0, shrinkBeatIntervals, expandBeatIntervals, addSubGrid, removeSubGrid, moveGridLeft,
        moveGridRight, doubleBpm, halveBpm, clearAnalyzeBeatGrid, hideShowGridEdit
    };

    /** Runs a script in the skin ("forceDisplayOfWaveformButtonsA(1)"). */
    using ScriptRunner = std::function<void (const juce::String&)>;
    /** Whether an analysis of the track is queued or running, and the queuing of one. */
    struct Analysis
    {
        std::function<bool (tracks_db::CollectionTrack&)> isBusy;
        std::function<void (tracks_db::CollectionTrack&)> queue;
    };

    BeatGridController (Player& deck, BeatGridControls::ButtonMaker maker, int deckNumber);
    ~BeatGridController() override;

    void setScriptRunner (ScriptRunner runner) { scriptRunner = std::move (runner); }
    void setAnalysis (Analysis a) { analysis = std::move (a); }

    void runGridCommand (int index);
    void performGridCommand (int index, bool value);

    bool isEditorShown() const;
    juce::Button* getButton (int index) const { return buttons->getButton (index); }
    void setEditButtonsVisible (bool visible) { buttons->setGrid (visible); }

    const tracks::BeatGridBase& getGrid() const noexcept { return *grid; }
    /** The working grid, for drawing (its marker pictures are made on first use). */
    tracks::BeatGridBase& getGrid() noexcept { return *grid; }
    double getBeatRangeStart() const noexcept { return beatStart; }
    double getBeatRangeEnd() const noexcept { return beatEnd; }

    void addListener (BeatGridControllerListener* l) { listeners.push_back (l); }
    void removeListener (BeatGridControllerListener* l);

    void refreshButtons();
    void updateEditorCaption();
    void updateBeatRange();
    void clearGrid();
    void trackUnloading();
    void trackLoaded();

    // PlayerListener
    void trackChanging (Player*) override { trackUnloading(); }
    void trackChanged (Player*) override { trackLoaded(); }
    void positionChanged (Player*, double) override { updateBeatRange(); }
    void directionChanged (Player*, bool) override {}
    void playbackStateChanged (Player*, int, bool) override {}
    void pitchChanged (Player*, double, double, bool) override {}
    void pitchModeChanged (Player*, int) override {}
    void vinylModeChanged (Player*, int) override {}
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}
    void tempoChanged (Player*, double) override {}

    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;

private:
    template <typename Call>
    void notify (Call&& call)
    {
        for (auto* l : std::vector<BeatGridControllerListener*> (listeners))
            call (*l);
    }
    void setEditor (bool shown);
    bool isIdle() const;
    void writeBack();
    void listenToTrack (bool on);

    Player& deck;
    std::unique_ptr<BeatGridControls> buttons;
    std::unique_ptr<tracks::BeatGridBase> grid;
    double beatStart = 0.0, beatEnd = 0.0;
    juce::NormalisableRange<double> tempoBounds { 40.0, 500.0, 0.01 };
    uint8_t deckNumber;
    ScriptRunner scriptRunner;
    Analysis analysis;
    std::vector<BeatGridControllerListener*> listeners;
    tracks_db::CollectionTrack* listenedTrack = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatGridController)
};
}
