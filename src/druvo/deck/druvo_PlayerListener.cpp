#include <druvo/deck/druvo_PlayerListener.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace druvo
{
namespace
{
constexpr double positionEpsilon = 2.2e-16;
}

//==============================================================================
void ActiveMediaListener::trackChanged (Player* deck)
{
    auto* processor = deck != nullptr ? deck->getAudioProcessor() : nullptr;
    activeMediaChanged (processor != nullptr ? processor->getMediaSource() : nullptr);
}

//==============================================================================
void CueListener::directionChanged (Player*, bool forward)
{
    const bool now = ! forward;
    if (now == reversed)
        return;

    reversed = now;
    cueChanged (positions[0], reversed, positions[0] >= 0.0);
    for (size_t n = 1; n < positions.size(); ++n)
        locatorPositionChanged (positions[n], (int) n - 1, reversed, positions[n] >= 0.0);
}

void CueListener::cuePointChanged (Player*, double positionMs, bool valid)
{
    if (std::abs (positions[0] - positionMs) > positionEpsilon)
        positions[0] = positionMs;
    cueChanged (positions[0], reversed, valid);
}

void CueListener::locatorChanged (Player*, int locatorIndex, tracks::CueLoop loop, bool present)
{
    if (locatorIndex < 0)
        return;

    const auto slot = (size_t) locatorIndex + 1;
    if (positions.size() < slot + 1)
        positions.resize (slot + 1, -1.0);
    if (std::abs (positions[slot] - loop.getStart()) > positionEpsilon)
        positions[slot] = loop.getStart();
    locatorPositionChanged (positions[slot], locatorIndex, reversed, present);
}

//==============================================================================
void ActiveLoopListener::directionChanged (Player*, bool forward)
{
    const bool now = ! forward;
    if (now == reversed)
        return;

    reversed = now;
    loop.setReversed (reversed);
    loopChanged (&loop);
}

void ActiveLoopListener::activeLoopChanged (Player*, LoopRange newLoop)
{
    if (newLoop != loop)
    {
        loop = newLoop;
        loopChanged (&loop);
    }
}

void ActiveLoopListener::takeDeckLoop (Player* deck)
{
    if (deck == nullptr)
        return;

    const auto deckLoop = deck->getActiveLoop();
    if (deckLoop != loop)
    {
        loop = deckLoop;
        loopChanged (&loop);
    }
}

void ActiveLoopListener::loopEngaged (Player* deck) { takeDeckLoop (deck); }
void ActiveLoopListener::loopDisengaged (Player* deck) { takeDeckLoop (deck); }

//==============================================================================
PlayerListenerList::~PlayerListenerList()
{
    if (player != nullptr)
        detachAll (player);
}

void PlayerListenerList::add (PlayerListener* listener)
{
    auto below = [] (PlayerListener* a, PlayerListener* b)
    { return reinterpret_cast<std::uintptr_t> (a) < reinterpret_cast<std::uintptr_t> (b); };
    listeners.insert (std::lower_bound (listeners.begin(), listeners.end(), listener, below), listener);
    if (player != nullptr)
        player->addListener (listener);
}

void PlayerListenerList::remove (PlayerListener* listener)
{
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it == listeners.end())
        return;
    listeners.erase (it);
    if (player != nullptr)
        player->removeListener (listener);
}

void PlayerListenerList::setPlayer (Player* deck)
{
    if (deck == player)
        return;
    if (player != nullptr)
        detachAll (player);
    player = deck;
    if (player != nullptr)
        attachAll (player);
}

void PlayerListenerList::attachAll (Player* deck)
{
    for (auto* l : listeners)
        deck->addListener (l);
}

void PlayerListenerList::detachAll (Player* deck)
{
    for (auto* l : listeners)
        deck->removeListener (l);
}
} // namespace druvo
