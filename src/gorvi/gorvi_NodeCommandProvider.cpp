#include "gorvi_NodeCommandProvider.h"

#include "gorvi_CommandMenu.h"
#include "gorvi_MissingTracksEditor.h"

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackTypeCommands.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_HistoryCommands.h>
#include <tracks_db/tracks_db_MissingTrackSteps.h>
#include <services/services_Services.h>

namespace gorvi
{
namespace
{
tracks_db::Collection* collectionOpenNow() { return druvo::getCollectionPort().getPointer(); }

stuff::Uri canonicalOf (const stuff::Uri& uri) { return stuff::Uri::canonical (uri); }

stuff::Uri musicUri()
{
    auto* c = collectionOpenNow();
    return c != nullptr ? canonicalOf (c->getMusicUri()) : stuff::Uri();
}

stuff::Uri playlistsUri()
{
    auto* c = collectionOpenNow();
    return c != nullptr ? c->getPlaylistsUri() : stuff::Uri();
}

const stuff::Uri& allSamplesPrefix()
{
    static const stuff::Uri prefix ("database-tracks:///Music/AllSamples/");
    return prefix;
}

bool isMusicNode (stuff::Node* node) { return dynamic_cast<tracks_db::MusicNode*> (node) != nullptr; }
bool isCollectionNode (stuff::Node* node) { return dynamic_cast<tracks_db::CollectionNode*> (node) != nullptr; }

/** Folders and list roots take child nodes; the single list of the
    autoplay, prepare and memory repositories is a list. */
bool holdsChildren (stuff::Node* node)
{
    return node->isFolder() && dynamic_cast<tracks_db::ListRepository*> (node->getRepository()) == nullptr;
}

/** The collection node stands for its first child. */
core::Ref<stuff::Node> effectiveTarget (stuff::Node* node)
{
    core::Ref<stuff::Node> target (node);
    if (isCollectionNode (node))
    {
        node->ensureChildrenLoaded();
        if (node->getNumChildren() > 0)
            target = node->getChild (0);
    }
    return target;
}

/** The folder of a file-explorer node: its path in the computer's files. */
juce::String fileFolderOf (const stuff::Uri& source)
{
    if (source.getScheme() != "file-tracks")
        return {};
    const auto& path = source.getPath();
    juce::StringArray parts;
    for (int i = 0; i < path.getNumComponents(); ++i)
        parts.add (path.getComponent (i));
    return "/" + parts.joinIntoString ("/");
}

enum class ListKind { playlist, smart, bank, other };

ListKind kindOf (tracks::TrackListModel* model)
{
    if (dynamic_cast<tracks::SmartPlaylistModel*> (model) != nullptr)
        return ListKind::smart;
    if (dynamic_cast<tracks::SampleBankModel*> (model) != nullptr)
        return ListKind::bank;
    if (dynamic_cast<tracks::PlaylistModel*> (model) != nullptr)
        return ListKind::playlist;
    return ListKind::other;
}
} // namespace

//==============================================================================
int compareNaturally (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty())
        return a.length() - b.length();

    auto p = a.getCharPointer(), q = b.getCharPointer();
    const auto nextRun = [] (juce::String::CharPointerType& c) {
        const auto start = c;
        const bool digits = juce::CharacterFunctions::isDigit (*c);
        while (! c.isEmpty() && juce::CharacterFunctions::isDigit (*c) == digits)
            ++c;
        return juce::String (start, c);
    };
    while (! p.isEmpty() && ! q.isEmpty())
    {
        const auto x = nextRun (p), y = nextRun (q);
        const bool xDigits = juce::CharacterFunctions::isDigit (x[0]), yDigits = juce::CharacterFunctions::isDigit (y[0]);
        int result = 0;
        if (xDigits && yDigits)
            result = x.length() != y.length() ? x.length() - y.length() : x.compare (y);
        else
            result = x.compareIgnoreCase (y);
        if (result != 0)
            return result;
    }
    return a.length() - b.length();
}

bool liesWithin (const stuff::Uri& uri, const stuff::Uri& prefix)
{
    return uri.isWithin (prefix, false);
}

NodeCommandProvider::NodeCommandProvider()
{
    const char* names[][2] = {
        { "itunes-tracks:///Playlists/", "ITunesPlaylist" }, { "itunes-tracks:///", "ITunesCollection" },
        { "file-tracks:///", "Files" }, { "database-tracks:///Playlists/", "Playlist" },
        { "database-tracks:///Smartlists/", "Playlist" }, { "database-tracks:///SampleBanks/", "SampleBanks" },
        { "database-tracks:///History/", "History" }, { "database-tracks:///", "Music" },
        { "prepare-tracks:///", "Prepare" }, { "memory-tracks:///", "Memory" }, { "auto-tracks:///", "Autoplay" },
    };
    for (auto& n : names)
        kindNames.push_back ({ stuff::Uri (n[0]), n[1] });

    const struct { const char* source; const char* target; int kind; } rules[] = {
        { "itunes-tracks:///", "database-tracks:///Playlists/", 2 },
        { "itunes-tracks:///", "database-tracks:///SampleBanks/", 2 },
        { "itunes-tracks:///", "prepare-tracks:///", 2 },
        { "itunes-tracks:///", "auto-tracks:///", 2 },
        { "itunes-tracks:///", "database-tracks:///Music/AllSamples/", 7 },
        { "itunes-tracks:///", "database-tracks:///Music/AllMusic/", 7 },
        { "itunes-tracks:///", "database-tracks:///Music/AllVideos/", 7 },
        { "itunes-tracks:///Playlists/", "database-tracks://~", 3 },
        { "itunes-tracks:///", "database-tracks://~", 1 },
        { "file-tracks:///", "prepare-tracks:///", 5 },
        { "file-tracks:///", "auto-tracks:///", 5 },
        { "file-tracks:///", "database-tracks:///Playlists/", 5 },
        { "file-tracks:///", "database-tracks:///SampleBanks/", 5 },
        { "file-tracks:///", "database-tracks:///Music/AllSamples/", 8 },
        { "file-tracks:///", "database-tracks:///Music/AllMusic/", 8 },
        { "file-tracks:///", "database-tracks:///Music/AllVideos/", 8 },
        { "file-tracks:///", "database-tracks://~", 4 },
        { "prepare-tracks:///", "auto-tracks:///", 1 },
        { "prepare-tracks:///", "database-tracks:///Playlists/", 1 },
        { "prepare-tracks:///", "database-tracks:///SampleBanks/", 1 },
        { "auto-tracks:///", "database-tracks:///Playlists/", 1 },
        { "auto-tracks:///", "database-tracks:///SampleBanks/", 1 },
        { "database-tracks:///Playlists/", "database-tracks:///Playlists/", 0 },
        { "database-tracks:///Playlists/", "database-tracks:///SampleBanks/", 1 },
        { "database-tracks:///Smartlists/", "database-tracks:///Smartlists/", 0 },
        { "database-tracks:///Smartlists/", "database-tracks:///Playlists/", 1 },
        { "database-tracks:///Smartlists/", "database-tracks:///SampleBanks/", 1 },
        { "database-tracks:///SampleBanks/", "database-tracks:///SampleBanks/", 0 },
        { "database-tracks:///SampleBanks/", "database-tracks:///Playlists/", 1 },
        { "database-tracks:///History/", "database-tracks:///Playlists/", 1 },
        { "database-tracks:///History/", "database-tracks:///SampleBanks/", 1 },
        { "database-tracks:///History/", "prepare-tracks:///", 1 },
        { "database-tracks:///History/", "auto-tracks:///", 1 },
        { "database-tracks:///", "auto-tracks:///", 1 },
        { "database-tracks:///", "prepare-tracks:///", 1 },
        { "database-tracks:///", "memory-tracks:///", 1 },
        { "database-tracks://~", "database-tracks:///Playlists/", 1 },
        { "database-tracks://~", "database-tracks:///SampleBanks/", 1 },
        { "database-tracks:///", "database-tracks:///Music/AllSamples/", 6 },
        { "database-tracks:///", "database-tracks:///Music/AllMusic/", 6 },
        { "database-tracks:///", "database-tracks:///Music/AllVideos/", 6 },
        { "database-tracks:///Music/AllSamples/", "database-tracks:///Music/AllMusic/", 6 },
        { "database-tracks:///Music/AllMusic/", "database-tracks:///Music/AllSamples/", 6 },
        { "database-tracks:///Music/AllVideos/", "database-tracks:///Music/AllVideos/", 6 },
        { "database-tracks:///", "database-tracks://~", 1 },
        { "prepare-tracks:///", "database-tracks://~", 1 },
        { "memory-tracks:///", "database-tracks://~", 1 },
        { "auto-tracks:///", "database-tracks://~", 1 },
    };
    for (auto& r : rules)
        dropRules.push_back ({ stuff::Uri (r.source), stuff::Uri (r.target), r.kind });

    const struct { const char* prefix; int kind; } fileRules[] = {
        { "prepare-tracks:///", 1 }, { "auto-tracks:///", 1 }, { "database-tracks:///Playlists/", 1 },
        { "database-tracks:///SampleBanks/", 1 }, { "database-tracks://~", 0 },
    };
    for (auto& r : fileRules)
        fileDropRules.push_back ({ stuff::Uri (r.prefix), r.kind });
}

juce::String NodeCommandProvider::getSettingsProfile (const stuff::Uri& node)
{
    const auto uri = canonicalOf (node);
    for (auto& k : kindNames)
        if (liesWithin (uri, k.prefix))
            return k.name;
    return {};
}

NodeCommandProvider::ChildComparator NodeCommandProvider::getChildComparator (stuff::Node* node)
{
    if (node == nullptr || isMusicNode (node))
        return {};
    if (auto* list = dynamic_cast<tracks::TrackListNode*> (node))
        if (dynamic_cast<tracks::HistoryModel*> (list->getModel()) != nullptr)
            return [] (stuff::Node* a, stuff::Node* b) {
                auto* x = dynamic_cast<tracks::HistoryModel*> (tracks::trackListModelOf (a));
                auto* y = dynamic_cast<tracks::HistoryModel*> (tracks::trackListModelOf (b));
                return x != nullptr && y != nullptr && x->getCreationTime() > y->getCreationTime();
            };
    if (dynamic_cast<tracks::TracksNode*> (node) == nullptr)
        return {};
    return [] (stuff::Node* a, stuff::Node* b) {
        if (a->isFolder() != b->isFolder())
            return a->isFolder();
        return compareNaturally (a->getDisplayName(), b->getDisplayName()) < 0;
    };
}

int NodeCommandProvider::findDropKind (const stuff::Uri& source, const stuff::Uri& target) const
{
    for (auto& r : dropRules)
        if (liesWithin (source, r.source) && liesWithin (target, r.target))
            return r.kind;
    return -1;
}

std::unique_ptr<lube::Command> NodeCommandProvider::getDropCommand (stuff::Node* targetNode, const juce::String& payloadKey, int mode,
                                                                     int insertIndex)
{
    if (targetNode == nullptr || mode == dropBefore || mode == dropAfter)
        return nullptr;
    const auto payload = stuff::uriOfValue (stuff::DragAndDropDataPool::instance().get (payloadKey));
    if (payload.isNull() || ! payload.hasScheme())
        return nullptr;
    const auto source = canonicalOf (payload);

    auto target = effectiveTarget (targetNode);
    const auto targetUri = canonicalOf (target->getUri());
    const bool rows = source.getQuery() != nullptr;
    const bool folderTarget = holdsChildren (target.get());

    if (rows && folderTarget && ! isMusicNode (target.get()))
        return nullptr;
    if (source == targetUri && mode != dropForced)
        return nullptr;

    const int kind = findDropKind (source, targetUri);
    if (kind < 0)
        return nullptr;

    const auto music = musicUri();
    const auto allRows = stuff::makeAllRowsUri (source);
    const bool toSamples = liesWithin (targetUri, allSamplesPrefix());
    const bool toCollection = isCollectionNode (target.get());
    const juce::StringArray folderFiles { fileFolderOf (source) };

    const auto copyRows = [&] () -> std::unique_ptr<lube::Command> { return std::make_unique<stuff::ExportRowsCommand> (source, targetUri); };
    const auto routedRows = [&] () -> std::unique_ptr<lube::Command> {
        return std::make_unique<stuff::RoutedExportRowsCommand> (source, music, targetUri);
    };

    switch (kind)
    {
        case 0:
        {
            if (rows)
                return copyRows();
            auto sourceNode = stuff::RepositoryRegistry::getNode (source);
            if (folderTarget && sourceNode != nullptr && target != sourceNode && ! target->isWithin (sourceNode.get()))
                return std::make_unique<stuff::MoveNodeCommand> (targetUri, source, (int64_t) insertIndex);
            return nullptr;
        }
        case 1:
            if (rows)
                return copyRows();
            if (folderTarget)
                return std::make_unique<stuff::ExportNodeCommand> (source, targetUri, -1, 0);
            return std::make_unique<stuff::ExportRowsCommand> (allRows, targetUri);
        case 2:
            if (rows)
                return routedRows();
            if (folderTarget)
                return std::make_unique<stuff::RoutedExportNodeCommand> (source, music, targetUri, -1, 0);
            return std::make_unique<stuff::RoutedExportRowsCommand> (allRows, music, targetUri);
        case 3:
            if (rows)
                return copyRows();
            return std::make_unique<stuff::RoutedExportNodeCommand> (source, music, playlistsUri(), -1, 0);
        case 4:
            if (rows)
                return copyRows();
            return std::make_unique<stuff::ImportFilesRowsCommand> (targetUri, folderFiles, false);
        case 5:
            if (rows)
                return routedRows();
            return std::make_unique<stuff::RoutedImportFilesRowsCommand> (music, targetUri, folderFiles, false);
        case 6:
            if (! rows || toCollection)
                return nullptr;
            return std::make_unique<tracks::SetTrackTypeCommand> (source, targetUri, toSamples);
        case 7:
            if (toCollection)
                return nullptr;
            return std::make_unique<tracks::ImportTrackAndSetTypeCommand> (rows ? source : allRows, targetUri, toSamples);
        case 8:
            if (toCollection)
                return nullptr;
            if (rows)
                return std::make_unique<tracks::ImportTrackAndSetTypeCommand> (source, targetUri, toSamples);
            return std::make_unique<tracks::ImportFilesAndSetTrackTypesCommand> (targetUri, folderFiles, toSamples);
        default:
            return nullptr;
    }
}

std::unique_ptr<lube::Command> NodeCommandProvider::getFilesDropCommand (const stuff::Uri& targetUri, const juce::StringArray& files)
{
    bool usable = false;
    for (auto& f : files)
    {
        const auto file = juce::File::createFileWithoutCheckingPath (f);
        if (juce::File::isAbsolutePath (f) && (file.isDirectory() || tracks::isTrackFile (file)))
        {
            usable = true;
            break;
        }
    }
    if (! usable)
        return nullptr;

    auto node = stuff::RepositoryRegistry::getNode (targetUri);
    if (node == nullptr)
        return nullptr;
    node = effectiveTarget (node.get());
    if (holdsChildren (node.get()) && ! isMusicNode (node.get()))
        return nullptr;

    const auto uri = canonicalOf (node->getUri());
    for (auto& r : fileDropRules)
        if (liesWithin (uri, r.prefix))
        {
            if (r.kind == 1)
                return std::make_unique<stuff::RoutedImportFilesRowsCommand> (musicUri(), uri, files, false);
            return std::make_unique<stuff::ImportFilesRowsCommand> (uri, files, false);
        }
    return nullptr;
}

//==============================================================================
juce::String deleteMessageOf (stuff::Node& list)
{
    auto* bank = dynamic_cast<tracks::SampleBankModel*> (tracks::trackListModelOf (&list));
    if (bank == nullptr)
        return TRANS ("Are you sure you want to delete this list?");
    auto message = TRANS ("Are you sure you want to delete this bank?");
    switch (bank->getLoadedSamplers() & 3)
    {
        case 3: message << "\n " << TRANS ("(It is loaded in both sampler.)"); break;
        case 1: message << "\n " << TRANS ("(It is loaded in sampler C.)"); break;
        case 2: message << "\n " << TRANS ("(It is loaded in sampler D.)"); break;
        default: break;
    }
    return message;
}

namespace
{
/** The create entries of a root or folder of the model's kind. */
void addCreateEntries (MenuFiller& menu, const stuff::Uri& uri, tracks::TrackListModel* model, bool root)
{
    const auto kind = kindOf (model);
    if (kind == ListKind::playlist)
    {
        menu.add (TRANS ("Create New Playlist"), std::make_unique<tracks::CreatePlaylistCommand> (uri, juce::String()));
        menu.add (TRANS ("Create New Folder"), std::make_unique<tracks::CreatePlaylistFolderCommand> (uri, juce::String()));
        menu.separator();
        menu.add (TRANS ("Import Playlist"), std::make_unique<tracks::ImportPlaylistCommand> (uri));
    }
    else if (kind == ListKind::smart)
    {
        menu.add (TRANS ("Create New Smartlist"), std::make_unique<tracks::CreateSmartlistCommand> (uri, juce::String()));
        menu.add (TRANS ("Create New Folder"), std::make_unique<tracks::CreatePlaylistFolderCommand> (uri, juce::String()));
    }
    else if (kind == ListKind::bank && root)
    {
        menu.add (TRANS ("Create New Sample Bank"), std::make_unique<tracks::CreateSampleBankCommand> (uri, juce::String()));
    }
    else
    {
        menu.add ("Create New " + model->getKindName(), std::make_unique<tracks::CreatePlaylistCommand> (uri, juce::String()));
        menu.add (root ? TRANS ("Create New Folder") : juce::String ("Create New Folder"),
                  std::make_unique<tracks::CreatePlaylistFolderCommand> (uri, juce::String()));
    }
}

std::unique_ptr<lube::Command> rootDeleteCommand (stuff::Node& node)
{
    const bool banks = kindOf (tracks::trackListModelOf (&node)) == ListKind::bank;
    return std::make_unique<stuff::DeleteChildrenCommand> (node.getUri(), true,
                                                           TRANS (banks ? "Are you sure you want to delete all the banks?"
                                                                     : "Are you sure you want to delete all the lists?"));
}

bool isRoot (stuff::Node& node) { return dynamic_cast<tracks::TrackListRootNode*> (&node) != nullptr; }
bool isFolderNode (stuff::Node& node) { return ! isRoot (node) && dynamic_cast<tracks::TrackListFolderNode*> (&node) != nullptr; }
bool isListNode (stuff::Node& node)
{
    return dynamic_cast<tracks::TrackListNode*> (&node) != nullptr && dynamic_cast<tracks::TrackListFolderNode*> (&node) == nullptr;
}
} // namespace

bool PlaylistRootCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& popup)
{
    if (! isRoot (node))
        return false;
    MenuFiller menu (popup);
    addCreateEntries (menu, node.getUri(), tracks::trackListModelOf (&node), true);
    node.ensureChildrenLoaded();
    if (node.getNumChildren() > 0)
    {
        menu.separator();
        menu.add (TRANS ("Delete All"), rootDeleteCommand (node));
    }
    return true;
}

std::unique_ptr<lube::Command> PlaylistRootCommandProvider::getDefaultCommand (stuff::Node& node)
{
    return isRoot (node) ? rootDeleteCommand (node) : nullptr;
}

bool PlaylistFolderCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& popup)
{
    if (! isFolderNode (node))
        return false;
    MenuFiller menu (popup);
    addCreateEntries (menu, node.getUri(), tracks::trackListModelOf (&node), false);
    menu.separator();
    menu.add (TRANS ("Delete Folder"), getDefaultCommand (node));
    return true;
}

std::unique_ptr<lube::Command> PlaylistFolderCommandProvider::getDefaultCommand (stuff::Node& node)
{
    if (! isFolderNode (node))
        return nullptr;
    return std::make_unique<stuff::DeleteNodeCommand> (node.getUri(), true, TRANS ("Are you sure you want to delete this folder?"));
}

bool PlaylistNodeCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& popup)
{
    if (! isListNode (node))
        return false;
    auto* model = tracks::trackListModelOf (&node);
    const auto kind = kindOf (model);
    const auto uri = node.getUri();
    MenuFiller menu (popup);

    if (kind == ListKind::smart)
    {
        menu.add (TRANS ("Edit"), std::make_unique<tracks::EditSmartPlaylistCommand> (uri, true));
        menu.separator();
    }
    if (kind == ListKind::bank)
    {
        const auto parent = node.getParent() != nullptr ? node.getParent()->getUri() : stuff::Uri();
        menu.add (TRANS ("Copy Sample Bank"), std::make_unique<tracks::CopySampleBankCommand> (uri, parent, juce::String()));
        menu.add (TRANS ("Load to Sampler C"), druvo::LoadSampleBankCommandFactory::getInstance().create (uri, 0));
        menu.add (TRANS ("Load to Sampler D"), druvo::LoadSampleBankCommandFactory::getInstance().create (uri, 1));
    }
    else
    {
        menu.add (TRANS ("Export as") + "...", std::make_unique<tracks::SavePlaylistAsCommand> (uri));
    }
    menu.separator();
    {
        auto* collection = druvo::getCollectionPort().getPointer();
        const auto music = collection != nullptr ? collection->getMusicUri() : stuff::Uri();
        menu.add (TRANS ("Resolve Missing Tracks") + "...",
                  tracks_db::createResolveAllMissingTracksCommand (music, uri, std::make_unique<MissingTracksEditor> (program::getSettings())));
    }
    menu.separator();
    const juce::String deleteText = kind == ListKind::playlist ? TRANS ("Delete Playlist")
                                    : kind == ListKind::smart  ? TRANS ("Delete Smartlist")
                                    : kind == ListKind::bank   ? TRANS ("Delete Sample Bank")
                                                               : "Delete " + model->getKindName();
    menu.add (deleteText, getDefaultCommand (node));
    return true;
}

std::unique_ptr<lube::Command> PlaylistNodeCommandProvider::getDefaultCommand (stuff::Node& node)
{
    if (! isListNode (node))
        return nullptr;
    return std::make_unique<stuff::DeleteNodeCommand> (node.getUri(), true, deleteMessageOf (node));
}

namespace
{
void addFolderTree (MenuFiller& menu, stuff::Node& node, const stuff::Uri& source, const stuff::Uri& music)
{
    node.ensureChildrenLoaded();
    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        auto child = node.getChild (i);
        if (child == nullptr || ! child->isFolder())
            continue;
        auto command = std::make_unique<stuff::RoutedExportNodeCommand> (source, music, child->getUri(), -1, 0);
        child->ensureChildrenLoaded();
        bool hasSubFolders = false;
        for (int j = 0; j < child->getNumChildren() && ! hasSubFolders; ++j)
            hasSubFolders = child->getChild (j)->isFolder();
        if (hasSubFolders)
        {
            lube::CommandPopupMenu sub;
            MenuFiller subFiller (menu.getTop(), sub);
            addFolderTree (subFiller, *child, source, music);
            menu.addSubMenu (child->getDisplayName(), sub, true, std::move (command));
        }
        else
        {
            menu.add (child->getDisplayName(), std::move (command));
        }
    }
}
} // namespace

bool ExternalNodeCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& popup)
{
    static const stuff::Uri itunesPlaylists ("itunes-tracks:///Playlists/");
    const auto uri = canonicalOf (node.getUri());
    if (! liesWithin (uri, itunesPlaylists) || uri.getPath().getNumComponents() < 2)
        return false;

    auto* collection = collectionOpenNow();
    if (collection == nullptr)
        return false;
    const auto music = musicUri();
    const auto playlists = collection->getPlaylistsUri();
    MenuFiller menu (popup);
    menu.add (TRANS ("Export to Playlists"), std::make_unique<stuff::RoutedExportNodeCommand> (uri, music, playlists, -1, 0));

    if (auto playlistsNode = stuff::RepositoryRegistry::getNode (playlists))
    {
        lube::CommandPopupMenu sub;
        MenuFiller subFiller (popup, sub);
        addFolderTree (subFiller, *playlistsNode, uri, music);
        if (! subFiller.isEmpty())
            menu.addSubMenu (TRANS ("Export to Playlists Folder"), sub);
    }
    return true;
}

core::Ref<NodeCommandProvider> createNodeCommandProvider()
{
    core::Ref<NodeCommandProvider> provider (new NodeCommandProvider());
    provider->addProvider (std::make_unique<tracks_db::HistoryRootNodeCommandProvider>());
    provider->addProvider (std::make_unique<tracks_db::HistoryFolderCommandProvider>());
    provider->addProvider (std::make_unique<tracks_db::HistoryNodeCommandProvider>());
    provider->addProvider (std::make_unique<PlaylistRootCommandProvider>());
    provider->addProvider (std::make_unique<PlaylistFolderCommandProvider>());
    provider->addProvider (std::make_unique<PlaylistNodeCommandProvider>());
    provider->addProvider (std::make_unique<ExternalNodeCommandProvider>());
    return provider;
}
} // namespace gorvi
