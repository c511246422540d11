#include <druvo/waveform/druvo_PlayerWaveformDeck.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck/druvo_QuietPlayerListener.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

namespace druvo
{
//==============================================================================
// The deck's general notifications: track, position, direction, lead-in and
// -out, loop adjusting, grid edits.
class PlayerWaveformDeck::Events final : public QuietPlayerListener<PlayerListener>
{
public:
    explicit Events (PlayerWaveformDeck& o) : owner (o) {}

    void trackChanged (Player*) override { owner.trackChanged(); }
    void positionChanged (Player*, double positionMs) override
    {
        if (auto* v = owner.view)
            v->positionChanged (positionMs);
    }
    void directionChanged (Player*, bool forward) override
    {
        if (auto* v = owner.view)
        {
            v->getTimeLine().directionChanged (forward);
            v->reverseChanged (! forward);
        }
    }
    void leadInOutChanged (Player*, double, double) override
    {
        if (auto* v = owner.view)
            v->getTimeLine().leadInOutChanged();
    }
    void loopAdjustModeChanged (Player*, int mode) override
    {
        if (auto* v = owner.view)
            v->loopAdjustModeChanged (mode != 0);
    }
    void trackModified (Player*) override
    {
        owner.releaseGrid();
        if (auto* v = owner.view)
            v->getTimeLine().beatGridChanged();
    }

    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}

private:
    PlayerWaveformDeck& owner;
};

//==============================================================================
// The cue point and the hot cues, with the deck's direction.
class PlayerWaveformDeck::Cues final : public QuietPlayerListener<CueListener>
{
public:
    explicit Cues (PlayerWaveformDeck& o) : owner (o) {}

    void cueChanged (double positionMs, bool isReversed, bool valid) override
    {
        if (auto* v = owner.view)
            v->getTimeLine().cuePointChanged (positionMs, isReversed, valid);
    }
    void locatorPositionChanged (double positionMs, int locatorIndex, bool isReversed, bool present) override
    {
        if (auto* v = owner.view)
            v->getTimeLine().locatorChanged (positionMs, locatorIndex, isReversed, present);
    }

    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}

private:
    PlayerWaveformDeck& owner;
};

//==============================================================================
// The active loop, with the deck's direction.
class PlayerWaveformDeck::Loop final : public QuietPlayerListener<ActiveLoopListener>
{
public:
    explicit Loop (PlayerWaveformDeck& o) : owner (o) {}

    void loopChanged (const LoopRange* range) override
    {
        if (auto* v = owner.view)
            v->getTimeLine().activeLoopChanged (range != nullptr ? *range : LoopRange());
    }

private:
    PlayerWaveformDeck& owner;
};

//==============================================================================
PlayerWaveformDeck::PlayerWaveformDeck (Player& d)
    : deck (d), events (std::make_unique<Events> (*this)), cues (std::make_unique<Cues> (*this)),
      loop (std::make_unique<Loop> (*this))
{
    deck.addListener (events.get());
    deck.addListener (cues.get());
    deck.addListener (loop.get());
}

PlayerWaveformDeck::~PlayerWaveformDeck()
{
    setDisplayCallback (nullptr);
    deck.removeListener (loop.get());
    deck.removeListener (cues.get());
    deck.removeListener (events.get());
    releaseGrid();
}

void PlayerWaveformDeck::setView (WaveformView* newView)
{
    if (view == newView)
        return;
    if (view != nullptr && getDisplayCallback() == view)
        setDisplayCallback (nullptr);
    view = newView;
    if (view == nullptr)
        return;
    deck.sendCurrentState (events.get());
    deck.sendCurrentState (cues.get());
    deck.sendCurrentState (loop.get());
    if (auto* processor = deck.getAudioProcessor())
        view->loopAdjustModeChanged (processor->getLoopAdjustMode() != 0);
}

void PlayerWaveformDeck::trackChanged()
{
    releaseGrid();
    if (view == nullptr)
        return;
    auto* processor = deck.getAudioProcessor();
    auto& timeline = view->getTimeLine();
    timeline.mediaChanged (processor != nullptr ? processor->getMediaSource() : nullptr);
    timeline.trackChanged (deck.getDeckNumber() == 1);
    timeline.beatGridChanged();
    timeline.leadInOutChanged();
    view->playerReset();
}

void PlayerWaveformDeck::releaseGrid() const
{
    PlayerAudioProcessor::releaseBeatGrid (std::exchange (grid, nullptr));
}

//==============================================================================
double PlayerWaveformDeck::getLeadInLength() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr ? processor->getLeadInMs() : 0.0;
}

double PlayerWaveformDeck::getLeadOutLength() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr ? processor->getLeadOutMs() : 0.0;
}

double PlayerWaveformDeck::getElapsedPosition() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr ? processor->getElapsedPosition() : 0.0;
}

tracks::BeatGridBase* PlayerWaveformDeck::getCurrentBeatGrid() const
{
    // The processor adopts a new grid on its own thread: the one held is
    // swapped for the current one whenever they differ.
    auto* processor = deck.getAudioProcessor();
    auto* current = processor != nullptr ? processor->acquireBeatGrid() : nullptr;
    if (current == grid)
        PlayerAudioProcessor::releaseBeatGrid (current);
    else
    {
        releaseGrid();
        grid = current;
    }
    return grid;
}

bool PlayerWaveformDeck::isInLoopAdjustMode() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr && processor->getLoopAdjustMode() != 0;
}

bool PlayerWaveformDeck::isInVinylMode() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr && processor->getVinylMode() != 0;
}

double PlayerWaveformDeck::scratchRelay (void* context)
{
    auto* source = static_cast<PlayerWaveformDeck*> (context)->displayCallback.load();
    return source != nullptr ? source->getScratchOffset() : 0.0;
}

void PlayerWaveformDeck::setDisplayCallback (ScratchOffsetSource* callback)
{
    displayCallback.store (callback);
    if (callback != nullptr)
        deck.setDisplayHook (&PlayerWaveformDeck::scratchRelay, this);
    else
        deck.setDisplayHook (nullptr, nullptr);
}

void PlayerWaveformDeck::startScratch()
{
    if (auto* processor = deck.getAudioProcessor())
        scratching = processor->beginHold();
}

void PlayerWaveformDeck::endScratch()
{
    if (auto* processor = deck.getAudioProcessor(); processor != nullptr && scratching)
        processor->endHold();
    scratching = false;
}

bool PlayerWaveformDeck::setStutter (bool)
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr && processor->startStutter (false);
}

void PlayerWaveformDeck::stopStutter()
{
    deck.stopStutter();
}

bool PlayerWaveformDeck::isStuttering() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr && processor->isStuttering();
}

bool PlayerWaveformDeck::canStutter() const
{
    auto* processor = deck.getAudioProcessor();
    return processor != nullptr && processor->getMediaSource() != nullptr && ! processor->isPlaying();
}

void PlayerWaveformDeck::pushTimedPositionEvent (double deltaMs)
{
    if (auto* processor = deck.getAudioProcessor())
        processor->pushTimedEvent (deltaMs, 0, 0);
}

double PlayerWaveformDeck::getDisplayPosition() const
{
    return deck.getAdjustPosition();
}
} // namespace druvo
