#include <druvo/session/druvo_PlayerSessionDeck.h>

namespace druvo
{
PlayerSessionDeck::PlayerSessionDeck (std::unique_ptr<PlayerAudioProcessor> processor) : player (std::move (processor))
{
    jassert (player != nullptr);
}

void PlayerSessionDeck::copyStateFrom (SessionDeck& other)
{
    // Only another real deck has a state to copy.
    if (auto* deck = dynamic_cast<PlayerSessionDeck*> (&other))
        player->copyStateFrom (*deck->player);
}

SessionDeckFactory PlayerSessionDeck::createFactory()
{
    return [] (int) { return std::make_unique<PlayerSessionDeck> (std::make_unique<PlayerAudioProcessor>()); };
}
} // namespace druvo
