#include <druvo/druvo_SessionDecks.h>

#include <druvo/druvo_AudioIO.h>
#include <druvo/druvo_PlayerSessionDeck.h>
#include <druvo/druvo_VirtualAudioIO.h>

namespace druvo
{
namespace
{
PlayerAudioProcessor* processorOf (SessionAudioProcessor& graph, int index)
{
    auto* deck = dynamic_cast<PlayerSessionDeck*> (graph.getDeck (index));
    return deck != nullptr ? &deck->getPlayer() : nullptr;
}
}

SessionDecks::SessionDecks (settings::SettingsManager* settings)
    : graph (std::make_unique<SessionAudioProcessor> (PlayerSessionDeck::createFactory(), settings))
{
    deckA = new Player (1, settings);
    deckB = new Player (2, settings);
    deckA->setOtherDeck (deckB.get());
    deckB->setOtherDeck (deckA.get());
    deckA->setAudioProcessor (processorOf (*graph, 0));
    deckB->setAudioProcessor (processorOf (*graph, 1));

    if (auto* registry = gorvi::PlayerRegistry::getInstance())
    {
        registry->add (deckA);
        registry->add (deckB);
    }

    if (auto* io = dynamic_cast<VirtualAudioIO*> (&AudioIO::current()))
    {
        io->setProcessor (graph.get());
        attached = true;
    }
}

SessionDecks::~SessionDecks()
{
    if (auto* registry = gorvi::PlayerRegistry::getInstance())
        registry->clear();
    if (attached)
        if (auto* io = dynamic_cast<VirtualAudioIO*> (&AudioIO::current()))
            io->setProcessor (nullptr);
    // No hand-over at shut-down: the processors delete the sources they hold.
    deckA->setAudioProcessor (nullptr);
    deckB->setAudioProcessor (nullptr);
    deckA->setOtherDeck (nullptr);
    deckB->setOtherDeck (nullptr);
}
} // namespace druvo
