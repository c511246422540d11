#include "gorvi_TracksCommandProvider.h"

#include "gorvi_CollectionComponent.h"
#include "gorvi_AutoPlaylistEditor.h"
#include "gorvi_CommandMenu.h"
#include "gorvi_MissingTracksEditor.h"
#include "gorvi_TrackTagCommands.h"

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_DeckAccess.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackTypeCommands.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_ListCommands.h>
#include <tracks_db/tracks_db_MissingTrackSteps.h>
#include <services/services_Services.h>

#include <lube/types/lube_PrettyBoolType.h>

#include <utility>

namespace gorvi
{
namespace
{
TrackMenuContext* livingMenuContext = nullptr;

constexpr int playedStatusKind = 9;

tracks::Track* trackAt (stuff::Rows& rows, int64_t index)
{
    return dynamic_cast<tracks::Track*> (rows.getRow (lube::Index (index)).get());
}

bool boolOf (const lube::Value& value)
{
    // Any yes/no type: the collection reads its flags back in its own.
    return value.isLogic() && value.getLogic();
}

lube::Value prettyBool (bool b)
{
    lube::Value v;
    v.set<lube::PrettyBoolType> (b);
    return v;
}

/** The collection's targets, taken from the open collection. */
struct Targets
{
    Targets()
    {
        if (auto* c = druvo::getCollectionPort().getPointer())
        {
            music = c->getMusicUri();
            root = c->getRootUri();
            playlists = c->getPlaylistsUri();
            sampleBanks = c->getSampleBanksUri();
            prepare = c->getPrepareListUri();
            autoplay = c->getAutoPlayListUri();
        }
    }
    stuff::Uri music, root, playlists, sampleBanks, prepare, autoplay;
};

/** Builds one menu for one selection. */
class TrackMenu
{
public:
    TrackMenu (lube::CommandPopupMenu& popupToUse, TrackSelectionSummary& summaryToUse, TrackListKind kindToUse)
        : popup (popupToUse), menu (popupToUse), summary (summaryToUse), kind (kindToUse), sel (summaryToUse.selectionUri)
    {
    }

    bool routed() const { return kind == TrackListKind::itunes || kind == TrackListKind::files; }

    std::unique_ptr<lube::Command> copyInto (const stuff::Uri& list) const
    {
        if (routed())
            return std::make_unique<stuff::RoutedExportRowsCommand> (sel, targets.music, list);
        return std::make_unique<stuff::ExportRowsCommand> (sel, list);
    }

    void load()
    {
        const bool enabled = summary.isPresent() && ! TrackMenuContext::isAutoPlayBusy();
        auto& hook = druvo::LoadInPlayerCommandFactory::getInstance();
        menu.add (TRANS ("Load in Player A"), hook.create (sel, 0, false, true, true), enabled);
        menu.add (TRANS ("Load in Player B"), hook.create (sel, 1, false, true, true), enabled);
    }

    void pads()
    {
        const bool enabled = summary.isPresent();
        const char* titles[] = { "Load to Sampler C", "Load to Sampler D" };
        for (int sampler = 0; sampler < 2; ++sampler)
        {
            lube::CommandPopupMenu sub;
            MenuFiller filler (popup, sub);
            for (int pad = 0; pad < 8; ++pad)
                filler.add ("Pad " + juce::String (pad + 1), druvo::LoadInSamplerCommandFactory::getInstance().create (sel, sampler, pad), enabled);
            menu.addSubMenu (TRANS (titles[sampler]), sub);
        }
    }

    void singleHead()
    {
        if (! summary.isSingle())
            return;
        load();
        pads();
        menu.separator();
    }

    void analysis()
    {
        const bool enabled = summary.isPresent();
        if (summary.isSingle())
        {
            const auto code = summary.rows->getRow (lube::Index (0))->getValue (lube::Id (tracks::property::analysisStatus)).serialize();
            if (code == "QU" || code == "ST")
            {
                menu.add (TRANS ("Cancel Analysis"), druvo::CancelAnalysisCommandFactory::getInstance().create (sel), enabled);
                return;
            }
        }
        const struct { const char* text; int mask; } entries[] = {
            { "Analyze All", 0x2F }, { "Analyze Beatgrid/BPM only", 0x04 }, { "Analyze Gain only", 0x08 }, { "Analyze Peak only", 0x02 },
        };
        lube::CommandPopupMenu sub;
        MenuFiller filler (popup, sub);
        for (auto& e : entries)
            filler.add (TRANS (e.text), druvo::AnalyzeCommandFactory::getInstance().create (sel, (uint32_t) e.mask), enabled);
        menu.addSubMenu (TRANS ("Analyze"), sub);
    }

    void tags()
    {
        menu.add (TRANS ("Reload Tags"), std::make_unique<ReloadTracksTagCommand> (sel), summary.isPresent());
    }

    void listTree (MenuFiller& filler, stuff::Node& node)
    {
        node.ensureChildrenLoaded();
        std::vector<core::Ref<stuff::Node>> lists;
        for (int i = 0; i < node.getNumChildren(); ++i)
        {
            auto child = node.getChild (i);
            if (child == nullptr)
                continue;
            child->ensureChildrenLoaded();
            if (child->isFolder())
            {
                lube::CommandPopupMenu sub;
                MenuFiller subFiller (popup, sub);
                listTree (subFiller, *child);
                if (! subFiller.isEmpty())
                    filler.addSubMenu (child->getDisplayName(), sub);
            }
            else
            {
                lists.push_back (child);
            }
        }
        for (auto& list : lists)
            filler.add (list->getDisplayName(), copyInto (list->getUri()));
    }

    void listsSubMenu (const char* title, const char* childName)
    {
        lube::CommandPopupMenu sub;
        MenuFiller filler (popup, sub);
        if (auto root = stuff::RepositoryRegistry::getNode (targets.root))
            if (auto lists = root->findChild (childName))
                listTree (filler, *lists);
        menu.addSubMenu (TRANS (title), sub);
    }

    void lists (bool withPrepare, bool withAutoplay)
    {
        listsSubMenu ("Add to Playlist", "Playlists");
        listsSubMenu ("Add to Sample Bank", "SampleBanks");
        menu.add (TRANS ("Add to New Sample Bank"), std::make_unique<tracks_db::AddToNewSampleBankCommand> (sel, targets.sampleBanks, juce::String()));
        menu.add (TRANS ("Add to New Playlist"), std::make_unique<tracks_db::AddToNewPlaylistCommand> (sel, targets.playlists, juce::String()));
        if (withPrepare)
            menu.add (TRANS ("Add to Prepare"), copyInto (targets.prepare), summary.isPresent());
        if (withAutoplay)
            menu.add (TRANS ("Add to Autoplay"), copyInto (targets.autoplay), summary.isPresent());
    }

    void import()
    {
        menu.add (TRANS ("Add to collection tracks"), std::make_unique<tracks::ImportTrackAndSetTypeCommand> (sel, targets.music, false));
        menu.add (TRANS ("Add to collection samples"), std::make_unique<tracks::ImportTrackAndSetTypeCommand> (sel, targets.music, true));
    }

    void type()
    {
        const auto set = [&] (const char* text, bool sample) {
            menu.add (TRANS (text), std::make_unique<stuff::SetPropertiesRowsCommand> (sel, "isSample", prettyBool (sample)));
        };
        if (summary.isSingle())
        {
            const bool sample = boolOf (summary.rows->getRow (lube::Index (0))->getValue (lube::Id (tracks::property::isSample)));
            set (sample ? "Set as Track" : "Set as Sample", ! sample);
        }
        else
        {
            set ("Set as Samples", true);
            set ("Set as Tracks", false);
        }
    }

    void explorer()
    {
        if (! summary.isSingle() || trackAt (*summary.rows, 0) == nullptr)
            return;
        menu.flushSeparator();
        tracks::addShowInExplorerCommand (popup, sel, summary.isPresent());
    }

    void missing (const char* several)
    {
        if (summary.isSingle())
        {
            explorer();
            menu.add (TRANS ("Relocate"), tracks_db::createRelocateTrackCommand (targets.music, sel));
        }
        else
        {
            menu.add (TRANS (several) + "...",
                      tracks_db::createResolveMissingTracksCommand (targets.music, sel, std::make_unique<MissingTracksEditor> (program::getSettings())));
        }
    }

    void removeFromList (const char* text) { menu.add (TRANS (text), std::make_unique<stuff::RemoveRowsCommand> (sel)); }
    void removeReferences()
    {
        menu.add (TRANS ("Remove from Collection"), std::make_unique<tracks::RemoveReferenceTracksCommand> (sel, juce::ModifierKeys()));
    }

    void resetPlayed() { menu.add (TRANS ("Reset Played State"), std::make_unique<ResetPlayedStatusCommand> (sel)); }

    void autoplayEntries()
    {
        // Without the collection's kind of controller there is nothing to
        // blend into: the entries show disabled.
        auto* controller = AutoPlaylistEditor::installedController();
        const auto blend = [&] (int player)
        {
            return controller != nullptr ? std::make_unique<tracks_db::AutoBlendTrackCommand> (controller, sel, player) : nullptr;
        };
        if (TrackMenuContext::isAutoPlayBusy())
            menu.add (TRANS ("Autoplay"), blend (0), controller != nullptr && summary.isPresent() && TrackMenuContext::isAutoPlayEnabled());
        else
        {
            menu.add (TRANS ("Autoplay in Player A"), blend (1), controller != nullptr && summary.isPresent());
            menu.add (TRANS ("Autoplay in Player B"), blend (2), controller != nullptr && summary.isPresent());
        }
    }

    void upToMissing()
    {
        singleHead();
        analysis();
        tags();
        menu.separator();
        lists (true, true);
        menu.separator();
        type();
        menu.separator();
        missing ("Resolve Missing Tracks");
    }

    void build()
    {
        switch (kind)
        {
            case TrackListKind::collection:
                upToMissing();
                menu.separator();
                menu.add (TRANS ("Remove from Collection"),
                          std::make_unique<RemoveTracksCommand> (sel, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
                break;
            case TrackListKind::playlist:
                upToMissing();
                menu.separator();
                removeFromList ("Remove from Playlist");
                removeReferences();
                break;
            case TrackListKind::smartPlaylist:
                upToMissing();
                menu.separator();
                removeReferences();
                break;
            case TrackListKind::sampleBank:
                singleHead();
                lists (true, true);
                menu.separator();
                type();
                menu.separator();
                missing ("Resolve Missing Samples");
                menu.separator();
                removeFromList ("Remove from Sample Bank");
                removeReferences();
                break;
            case TrackListKind::history:
                singleHead();
                analysis();
                tags();
                menu.separator();
                explorer();
                menu.separator();
                lists (true, true);
                menu.separator();
                type();
                menu.separator();
                removeFromList ("Remove from History");
                removeReferences();
                break;
            case TrackListKind::prepare:
                singleHead();
                analysis();
                tags();
                menu.separator();
                lists (false, true);
                menu.separator();
                type();
                menu.separator();
                missing ("Resolve Missing Tracks");
                menu.separator();
                removeFromList ("Remove from Prepare");
                removeReferences();
                menu.separator();
                resetPlayed();
                break;
            case TrackListKind::autoplay:
                singleHead();
                analysis();
                tags();
                menu.separator();
                explorer();
                menu.separator();
                lists (false, false);
                menu.separator();
                removeFromList ("Remove from Autoplay");
                removeReferences();
                menu.separator();
                type();
                menu.separator();
                resetPlayed();
                menu.add (TRANS ("Duplicate"), std::make_unique<stuff::DuplicateRowsCommand> (sel), summary.isPresent());
                menu.separator();
                autoplayEntries();
                break;
            case TrackListKind::itunes:
            case TrackListKind::files:
                singleHead();
                import();
                lists (true, true);
                explorer();
                break;
        }
    }

private:
    lube::CommandPopupMenu& popup;
    MenuFiller menu;
    TrackSelectionSummary& summary;
    TrackListKind kind;
    stuff::Uri sel;
    Targets targets;
};

bool within (const stuff::Uri& uri, const char* prefix)
{
    return uri.isWithin (stuff::Uri (prefix), false);
}
} // namespace

bool belongsToHistory (const stuff::Uri& selection)
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (selection, true);
    auto node = stuff::RepositoryRegistry::getNode (selection);
    auto* database = tracks_db::getCollectionDatabase (node.get());
    if (rows == nullptr || database == nullptr)
        return false;

    std::vector<int64_t> ids;
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        if (auto* row = trackAt (*rows, i))
            if (auto* track = dynamic_cast<tracks_db::CollectionTrack*> (row->getSourceTrack()))
                ids.push_back (track->getRowId());
    if (ids.empty())
        return false;

    const juce::String table ("BelongsToHistoryTrackIds");
    bool found = false;
    if (! database->beginTransaction (true))
        return false;
    if (tracks_db::createTemporaryIdTable (*database, table, ids))
    {
        sqlite_wrapper::Statement query (*database, "SELECT trackID FROM " + table + " LEFT JOIN HistoryTracks ON " + table
                                                        + ".id = HistoryTracks.trackID WHERE trackID IS NOT NULL LIMIT 1;");
        found = database->prepare (query) && query.step() && query.hasRow();
        query.finalize();
        database->execute ("DROP TABLE " + table + ";");
    }
    database->commit();
    return found;
}

//==============================================================================
TrackSelectionSummary::TrackSelectionSummary (const stuff::Uri& selection)
    : selectionUri (selection), rows (stuff::RepositoryRegistry::getQueriedRows (selection, true))
{
    count = rows != nullptr ? (int32_t) rows->getSize().get() : 0;
}

bool TrackSelectionSummary::isMissing()
{
    if (! isSingle())
        return false;
    if (! missingKnown)
    {
        missingKnown = true;
        auto* row = trackAt (*rows, 0);
        auto* track = row != nullptr ? row->getSourceTrack() : nullptr;
        if (auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track))
        {
            // The collection tests the file again and keeps the track's
            // missing-file status in step with it.
            collectionTrack->checkFileExists();
            missing = collectionTrack->isSourceMissing();
        }
        else
        {
            const auto path = track != nullptr ? track->getFilePath() : juce::String();
            missing = path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile();
        }
    }
    return missing;
}

TrackMenuContext::TrackMenuContext (druvo::DeckAccess& decksToAsk)
    : decks (decksToAsk), previous (std::exchange (livingMenuContext, this))
{
}

TrackMenuContext::~TrackMenuContext()
{
    if (livingMenuContext == this)
        livingMenuContext = previous;
}

bool TrackMenuContext::isAutoPlayBusy() { return AutoPlayController::isInstalledBusy(); }
bool TrackMenuContext::isAutoPlayEnabled() { return AutoPlayController::isInstalledEnabled(); }

bool TrackMenuContext::isLoadedInBusyDeck (stuff::Rows& rows)
{
    return livingMenuContext != nullptr && livingMenuContext->decks.isLoadedInBusyDeck (rows);
}

bool TracksKindCommandProvider::accepts (const stuff::Uri& s) const
{
    switch (kind)
    {
        case TrackListKind::playlist: return within (s, "database-tracks:///Playlists/");
        case TrackListKind::sampleBank: return within (s, "database-tracks:///SampleBanks/");
        case TrackListKind::smartPlaylist: return within (s, "database-tracks:///Smartlists/");
        case TrackListKind::collection: return within (s, "database-tracks:///Music/");
        case TrackListKind::autoplay: return s.getScheme() == "auto-tracks";
        case TrackListKind::prepare: return s.getScheme() == "prepare-tracks";
        case TrackListKind::history: return within (s, "database-tracks:///History/");
        case TrackListKind::itunes: return s.getScheme() == "itunes-tracks";
        case TrackListKind::files: return s.getScheme() == "file-tracks";
    }
    return false;
}

bool TracksKindCommandProvider::addMenuCommands (lube::CommandPopupMenu& menu, const stuff::Uri& selection)
{
    if (! accepts (selection))
        return false;
    TrackSelectionSummary summary (selection);
    // A selection that resolves to no rows gets no menu.
    if (summary.count == 0)
        return true;
    TrackMenu (menu, summary, kind).build();
    return true;
}

std::unique_ptr<lube::Command> TracksKindCommandProvider::createRemoveCommand (const stuff::Uri& selection, const juce::ModifierKeys& modifiers)
{
    if (kind == TrackListKind::collection && within (selection, "database-tracks:///Music/"))
        return std::make_unique<RemoveTracksCommand> (selection, modifiers);
    if (kind == TrackListKind::smartPlaylist && within (selection, "database-tracks:///Smartlists/"))
        return std::make_unique<tracks::RemoveReferenceTracksCommand> (selection, modifiers);
    return nullptr;
}

TracksCommandProvider::TracksCommandProvider()
{
    for (auto kind : { TrackListKind::playlist, TrackListKind::sampleBank, TrackListKind::smartPlaylist, TrackListKind::collection,
                       TrackListKind::autoplay, TrackListKind::prepare, TrackListKind::history, TrackListKind::itunes, TrackListKind::files })
        addProvider (std::make_unique<TracksKindCommandProvider> (kind));
}

std::unique_ptr<lube::Command> TracksCommandProvider::createRemoveCommand (const stuff::Uri& rows, const juce::ModifierKeys& modifiers)
{
    // A selection that resolves to no rows gets no remove command.
    auto selected = stuff::RepositoryRegistry::getQueriedRows (rows, true);
    if (selected == nullptr || selected->getSize().get() == 0)
        return nullptr;
    return stuff::RowsCommandProvider::createRemoveCommand (rows, modifiers);
}

//==============================================================================
std::unique_ptr<lube::CommandResult> RemoveTracksCommand::execute()
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (rows == nullptr)
        return lube::Status::failure (11, uri.toString() + " has no rows");
    if (rows->getSize().get() == 0)
        return lube::Status::ok();

    bool confirmed = true;
    if (TrackMenuContext::isLoadedInBusyDeck (*rows))
    {
        confirmed = stuff::askQuestion (TRANS ("Remove"),
                                        "\n" + TRANS ("Audio playback will be stopped and players will be emptied. Are you sure you want to continue?"),
                                        { TRANS ("OK"), TRANS ("Cancel") }) == 0;
    }
    else if (belongsToHistory (uri))
    {
        // Nothing skips this question: the history would lose its entries.
        confirmed = stuff::askQuestion (TRANS ("Remove"),
                                        TRANS ("One or several tracks belong to the History.") + "\n"
                                            + TRANS ("Are you sure you want to remove the selected tracks?"),
                                        { TRANS ("OK"), TRANS ("Cancel") }) == 0;
    }
    else
    {
        const bool ctrl = modifiers.isCtrlDown();
        const bool rightWithCtrlNow = modifiers.isRightButtonDown() && juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown();
        if (! ctrl && ! rightWithCtrlNow)
            confirmed = stuff::askQuestion (TRANS ("Remove"),
                                            TRANS ("Are you sure you want to remove the selected tracks?") + "\n(" + TRANS ("Press CTRL + Delete to remove immediately") + ")",
                                            { TRANS ("OK"), TRANS ("Cancel") }) == 0;
    }
    if (! confirmed)
        return lube::Status::aborted();
    return stuff::RemoveRowsCommand (uri).execute();
}

std::unique_ptr<lube::CommandResult> ResetPlayedStatusCommand::execute()
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (rows == nullptr || rows->getSize().get() == 0)
        return lube::Status::failure (11, uri.toString() + " holds no tracks");
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        if (auto* track = trackAt (*rows, i))
            track->removeStatusItem (playedStatusKind);
    return lube::Status::ok();
}
} // namespace gorvi
