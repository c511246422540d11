#include <druvo/deck/druvo_CommandFactories.h>

#include <druvo/deck/druvo_CollectionPort.h>

#include <core/core_ProgramSlots.h>
#include <services/services_Services.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_Track.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <algorithm>
#include <optional>

namespace druvo
{
namespace
{
// The node command providers' drop mode that drops even onto the rows' own list.
constexpr int forcedDropOnMusic = 128;
} // namespace

// Function-local statics: made on first use, thread-safe.
LoadInPlayerCommandFactory& LoadInPlayerCommandFactory::getInstance() { static LoadInPlayerCommandFactory f; return f; }
LoadInSamplerCommandFactory& LoadInSamplerCommandFactory::getInstance() { static LoadInSamplerCommandFactory f; return f; }
LoadSampleBankCommandFactory& LoadSampleBankCommandFactory::getInstance() { static LoadSampleBankCommandFactory f; return f; }

namespace
{
const core::ProgramSlot loadInPlayerSlot ("druvo::LoadInPlayerCommandFactory",
                                          [] { return LoadInPlayerCommandFactory::getInstance().hasCreator(); });
const core::ProgramSlot loadInSamplerSlot ("druvo::LoadInSamplerCommandFactory",
                                           [] { return LoadInSamplerCommandFactory::getInstance().hasCreator(); });
const core::ProgramSlot loadSampleBankSlot ("druvo::LoadSampleBankCommandFactory",
                                            [] { return LoadSampleBankCommandFactory::getInstance().hasCreator(); });
} // namespace

//==============================================================================

LoadPlayerCommand::LoadPlayerCommand (DeckAccess& decksToUse, const stuff::Uri& selection, int deck, const DeckLoadOptions& loadOptions)
    : decks (decksToUse), uri (selection), deckIndex (deck), options (loadOptions)
{
}

std::unique_ptr<lube::CommandResult> LoadPlayerCommand::execute()
{
    decks.loadSelection (uri, deckIndex, options);
    return lube::Status::ok();
}

LoadInPlayerCommandFactory::Creator LoadPlayerCommand::creatorFor (DeckAccess& decks)
{
    return [&decks] (const stuff::Uri& selection, int deck, bool force, bool audio, bool video) -> std::unique_ptr<lube::Command>
    {
        return std::make_unique<LoadPlayerCommand> (decks, selection, deck, DeckLoadOptions { force, audio, video });
    };
}

//==============================================================================
core::Ref<tracks::Track> collectionTrackToLoad (const stuff::Uri& selection)
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (selection, true);
    if (rows == nullptr || rows->getSize().get() == 0)
        return {};
    auto* row = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get());
    if (auto* own = dynamic_cast<tracks_db::CollectionTrack*> (row != nullptr ? row->getSourceTrack() : nullptr))
        return core::Ref<tracks::Track> (own);
    return importFirstTrack (stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (selection)), "tracks loaded into a deck");
}

core::Ref<tracks::Track> importFirstTrack (const juce::String& payloadKey, const juce::String& reason, bool pauseJobs)
{
    auto* collection = getCollectionPort().getPointer();
    if (collection == nullptr)
        return {};
    auto music = stuff::RepositoryRegistry::getNode (collection->getMusicUri());
    auto provider = stuff::NodeCommandProvider::getInstance();
    if (music == nullptr || provider == nullptr)
        return {};

    // The wait is bounded: past it the drop runs beside a job that did not
    // pause (the collection's connection lock keeps their writes apart), and
    // the pool is resumed in every case.
    std::optional<task::TaskManager::ScopedBoundedSuspend> suspended;
    if (pauseJobs)
        suspended.emplace (program::getTaskManager(), reason);
    auto command = provider->getDropCommand (music.get(), payloadKey, forcedDropOnMusic, -1);
    if (command == nullptr || ! lube::succeeded (command->execute().get()))
        return {};
    return firstTransferredTrack (*command);
}

core::Ref<tracks::Track> importFirstDroppedFile (const juce::StringArray& files)
{
    auto* collection = getCollectionPort().getPointer();
    if (collection == nullptr)
        return {};
    const auto uri = collection->getMusicUri();
    auto provider = stuff::NodeCommandProvider::getInstance();
    if (stuff::RepositoryRegistry::getNode (uri) == nullptr || provider == nullptr)
        return {};
    auto command = provider->getFilesDropCommand (uri, files);
    if (command == nullptr || ! lube::succeeded (command->execute().get()))
        return {};
    return firstTransferredTrack (*command);
}

core::Ref<tracks::Track> firstTransferredTrack (lube::Command& command)
{
    auto* moved = dynamic_cast<stuff::MoveCommand*> (&command);
    if (moved == nullptr || moved->getTransferredIds().isEmpty())
        return {};
    auto* collection = getCollectionPort().getPointer();
    auto rows = collection != nullptr ? collection->getMusicRows() : core::Ref<stuff::Rows>();
    if (rows == nullptr)
        return {};
    // A selection of ids keeps no order.
    const auto ids = moved->getTransferredIds().getIds();
    const auto first = *std::min_element (ids.begin(), ids.end(), [] (lube::Id a, lube::Id b) { return a.get() < b.get(); });
    return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (first).get()));
}
} // namespace druvo
