#include <druvo/waveform/druvo_BeatGridController.h>

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
BeatGridController::BeatGridController (Player& playerToUse, BeatGridControls::ButtonMaker maker, int number)
    : deck (playerToUse), deckNumber ((uint8_t) number)
{
    buttons = std::make_unique<BeatGridControls> ([this] (int index) { runGridCommand (index); }, std::move (maker),
                                                  number == 1);
    if (auto* editor = buttons->getButton (hideShowGridEdit))
        editor->setClickingTogglesState (false);
    grid = std::make_unique<tracks::EmptyBeatGrid>();
    setEditButtonsVisible (false);
    refreshButtons();
    updateEditorCaption();
}

BeatGridController::~BeatGridController() { listenToTrack (false); }

void BeatGridController::removeListener (BeatGridControllerListener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

bool BeatGridController::isEditorShown() const { return buttons->getButton (hideShowGridEdit)->getToggleState(); }

bool BeatGridController::isIdle() const
{
    auto& track = deck.getLoadedTrack();
    if (track == nullptr)
        return false;
    return analysis.isBusy == nullptr || ! analysis.isBusy (*track);
}

void BeatGridController::runGridCommand (int index)
{
    if (index < 0 || index > hideShowGridEdit)
        return;
    if (index == hideShowGridEdit)
    {
        setEditor (! isEditorShown());
        return;
    }
    auto track = deck.getLoadedTrack();
    if (! isEditorShown() || track == nullptr)
        return;
    if (index != addSubGrid && index != clearAnalyzeBeatGrid && grid->isEmpty())
        return;

    const double position = deck.getPosition();
    switch (index)
    {
        case defineDownBeat: grid->setMasterDownBeatNear (position); break;
        case shrinkBeatIntervals:
        case expandBeatIntervals:
        case doubleBpm:
        case halveBpm:
        {
            if (! tracks::askToMakeBeatGridConstant (grid, false))
                return;
            const double tempo = grid->getTempoAt (position);
            double newTempo = tempo;
            if (index == shrinkBeatIntervals)
                newTempo = std::round ((tempo + 0.01) * 100.0) / 100.0;
            else if (index == expandBeatIntervals)
                newTempo = tempo - 0.01;
            else if (index == doubleBpm)
                newTempo = tempo * 2.0;
            else
                newTempo = tempo * 0.5;
            if (! (newTempo >= tempoBounds.start && newTempo < tempoBounds.end))
                return;
            grid->setTempo (position, newTempo);
            break;
        }
        case addSubGrid:
        {
            const double length = deck.getLengthMs();
            const double fraction = length > 0.0 ? position / length : -1.0;
            if (fraction < 0.0 || fraction > 1.0)
                return;
            const double tempo = grid->isEmpty() ? deck.getTempo() : grid->getTempoAt (position);
            if (grid->isEmpty())
            {
                if (tempo <= 0.0)
                    return;
                grid = std::make_unique<tracks::StraightBeatGrid> (tempo, position, length, position);
                grid->setMasterDownBeatAt (position);
            }
            else
            {
                if (! tracks::ensureComposedBeatGrid (grid, length))
                    return;
                grid->addSubGrid (position, tempo);
            }
            break;
        }
        case removeSubGrid:
            if (grid->isComposed())
            {
                grid->removeSubGrid (position);
                if (! grid->isEmpty())
                    break;
            }
            grid = std::make_unique<tracks::EmptyBeatGrid>();
            break;
        case moveGridLeft: grid->shift (position, -1.0); break;
        case moveGridRight: grid->shift (position, 1.0); break;
        case clearAnalyzeBeatGrid:
            if (grid->isEmpty())
            {
                if (isIdle() && analysis.queue != nullptr)
                    analysis.queue (*track);
                refreshButtons();
                return;
            }
            grid = std::make_unique<tracks::EmptyBeatGrid>();
            break;
        default: return;
    }

    refreshButtons();
    updateBeatRange();
    notify ([this] (BeatGridControllerListener& l) { l.gridChanged (this); });
    writeBack();
}

void BeatGridController::writeBack()
{
    auto track = deck.getLoadedTrack();
    if (track == nullptr)
        return;
    track->setBeatGrid (*grid);
    if (grid->isStraight() && ! grid->isEmpty())
        track->setValue (lube::Id (tracks::property::bpm), lube::Value::of<tracks::TempoType> (grid->getTempo()));
}

void BeatGridController::performGridCommand (int index, bool value)
{
    if (index == hideShowGridEdit)
        setEditor (value);
    else
        runGridCommand (index);
}

void BeatGridController::setEditor (bool shown)
{
    buttons->getButton (hideShowGridEdit)->setToggleState (shown, juce::dontSendNotification);
    updateEditorCaption();
    setEditButtonsVisible (shown);
    updateBeatRange();
    notify ([this, shown] (BeatGridControllerListener& l) { l.editorShownChanged (this, shown); });
    if (scriptRunner != nullptr)
        scriptRunner ("forceDisplayOfWaveformButtons" + deckLetter (deckNumber) + "(" + (shown ? "1" : "0") + ")");
}

void BeatGridController::refreshButtons()
{
    const bool idle = isIdle();
    auto* analyse = buttons->getButton (clearAnalyzeBeatGrid);
    const bool clear = ! grid->isEmpty() && idle;
    if (auto* b = dynamic_cast<DruvoButton*> (analyse))
        b->setState (clear ? 0 : 1, false);
    analyse->setTooltip (clear ? "Clear Beatgrid" : "Analyze Beatgrid");
    analyse->setEnabled (analyse->getClickingTogglesState() ? idle : true);
    for (int i : { 0, 1, 2, 4, 5, 6, 7, 8 })
        buttons->getButton (i)->setEnabled (! grid->isEmpty());
}

void BeatGridController::updateEditorCaption()
{
    buttons->getButton (hideShowGridEdit)->setTooltip (isEditorShown() ? "Hide Beatgrid Editor" : "Show Beatgrid Editor");
}

void BeatGridController::updateBeatRange()
{
    double start = 0.0, end = 0.0;
    if (isEditorShown() && ! grid->isEmpty())
    {
        const auto range = grid->getRange (deck.getPosition());
        start = range.start;
        end = range.start + range.length;
    }
    if (start == beatStart && end == beatEnd)
        return;
    beatStart = start;
    beatEnd = end;
    notify ([this] (BeatGridControllerListener& l) { l.beatRangeChanged (this); });
}

void BeatGridController::clearGrid()
{
    grid = std::make_unique<tracks::EmptyBeatGrid>();
    updateBeatRange();
    notify ([this] (BeatGridControllerListener& l) { l.gridChanged (this); });
    refreshButtons();
}

void BeatGridController::listenToTrack (bool on)
{
    if (listenedTrack != nullptr)
    {
        listenedTrack->removeAnalysisResultListener (this);
        listenedTrack = nullptr;
    }
    if (on)
        if (auto& track = deck.getLoadedTrack(); track != nullptr)
        {
            listenedTrack = track.get();
            listenedTrack->addAnalysisResultListener (this);
        }
}

void BeatGridController::trackUnloading()
{
    clearGrid();
    if (listenedTrack != nullptr)
    {
        listenToTrack (false);
        notify ([this] (BeatGridControllerListener& l) { l.gridChanged (this); });
    }
}

void BeatGridController::trackLoaded()
{
    listenToTrack (false);
    clearGrid();
    auto& track = deck.getLoadedTrack();
    if (track == nullptr)
        return;
    listenToTrack (true);
    if (auto result = track->getAnalysisResult(); result != nullptr)
        result->cloneBeatGrid (grid);
    if (grid == nullptr)
        grid = std::make_unique<tracks::EmptyBeatGrid>();
    refreshButtons();
    updateBeatRange();
    notify ([this] (BeatGridControllerListener& l) { l.gridChanged (this); });
}

void BeatGridController::analysisResultChanged (tracks_db::AnalysisResult*, uint32_t changedParts)
{
    if ((changedParts & tracks_db::AnalysisResult::beatGridPart) != 0)
        if (auto& track = deck.getLoadedTrack(); track != nullptr)
        {
            if (auto result = track->getAnalysisResult(); result != nullptr)
                result->cloneBeatGrid (grid);
            if (grid == nullptr)
                grid = std::make_unique<tracks::EmptyBeatGrid>();
            updateBeatRange();
            notify ([this] (BeatGridControllerListener& l) { l.gridChanged (this); });
        }
    refreshButtons();
}
}
