#pragma once

// The program's two decks over the session graph: the graph with real deck
// processors, deck A and deck B bound to them, and the deck registry filled
// with A first. The graph is handed to the audio interface when it takes one.

#include <druvo/druvo_Player.h>
#include <druvo/druvo_SessionAudioProcessor.h>

#include <memory>

namespace druvo
{
class SessionDecks
{
public:
    explicit SessionDecks (settings::SettingsManager* settings);
    ~SessionDecks();

    SessionAudioProcessor& getGraph() noexcept { return *graph; }
    Player& getDeck (int index) const noexcept { return index == 0 ? *deckA : *deckB; }

private:
    std::unique_ptr<SessionAudioProcessor> graph;
    core::Ref<Player> deckA, deckB;
    bool attached = false;
};
} // namespace druvo
