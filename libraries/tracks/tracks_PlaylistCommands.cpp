#include <tracks/tracks_PlaylistCommands.h>

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackProperties.h>

#include <skarn/skarn_PlaylistFile.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <map>

namespace tracks
{
namespace
{
PlaylistFileChooser& chooser()
{
    static PlaylistFileChooser function;
    return function;
}

RenameRequest& renameRequest()
{
    static RenameRequest function;
    return function;
}

ExportAlert& exportAlert()
{
    static ExportAlert function;
    return function;
}

juce::File choosePlaylistFile (bool save, const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    if (chooser())
        return chooser() (save, title, initial, patterns);
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser fc (title, initial, patterns, true);
    if (save ? fc.browseForFileToSave (true) : fc.browseForFileToOpen())
        return fc.getResult();
   #else
    juce::ignoreUnused (save, title, initial, patterns);
   #endif
    return {};
}

void showExportAlert (const juce::String& title, const juce::String& message)
{
    if (exportAlert())
        exportAlert() (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

juce::File musicFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
}

void setPlaylistFileChooser (PlaylistFileChooser function) { chooser() = std::move (function); }
void setRenameRequest (RenameRequest request) { renameRequest() = std::move (request); }
void setExportAlert (ExportAlert alert) { exportAlert() = std::move (alert); }

void requestRename (stuff::Node& node)
{
    if (renameRequest())
        renameRequest() (node);
}

juce::String playlistNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const int dot = fileName.lastIndexOfChar ('.');
    return dot <= 0 ? fileName : fileName.substring (0, dot);
}

//==============================================================================
std::unique_ptr<lube::CommandResult> CreatePlaylistCommandBase::create (const juce::String& nodeName, bool folder,
                                                                        core::Ref<stuff::Node>& node)
{
    core::Ref<stuff::Node> placeholder (new stuff::EmptyReferenceNode());
    placeholder->setFolder (folder);
    placeholder->setRenamable (true);
    placeholder->rename (nodeName);

    stuff::CreateNodeCommand command (placeholder, parent);
    auto status = command.execute();
    if (lube::succeeded (status.get()))
    {
        node = command.getCreatedNode();
        created = command.getCreatedUri();
    }
    else if (tellsRefusal && status->getCode() == stuff::storeRefusedCode)
    {
        if (auto* refused = dynamic_cast<lube::Status*> (status.get()))
            stuff::tellRefusedChange (refused->getMessage());
    }
    return status;
}

std::unique_ptr<lube::CommandResult> CreatePlaylistCommandBase::execute()
{
    const bool unnamed = name.isEmpty();
    core::Ref<stuff::Node> node;
    auto status = create (unnamed ? getDefaultName() : name, false, node);
    if (lube::succeeded (status.get()) && unnamed && node != nullptr && node->isRenamable())
        requestRename (*node);
    return status;
}

std::unique_ptr<lube::CommandResult> CreatePlaylistFolderCommand::execute()
{
    core::Ref<stuff::Node> node;
    auto status = create (name.isEmpty() ? getDefaultName() : name, true, node);
    if (lube::succeeded (status.get()) && opensName && node != nullptr && node->isRenamable())
        requestRename (*node);
    return status;
}

juce::String CopySampleBankCommand::getDefaultName() const
{
    core::Ref<stuff::Node> bank;
    if (lube::succeeded (resolveTarget (source, bank).get()) && bank != nullptr)
        return bank->getName() + "-copy";
    return "-copy";
}

std::unique_ptr<lube::CommandResult> CopySampleBankCommand::execute()
{
    core::Ref<stuff::Node> node;
    auto status = create (name.isEmpty() ? getDefaultName() : name, false, node);
    if (! lube::succeeded (status.get()))
        return status;

    core::Ref<stuff::Node> bank;
    status = resolveTarget (source, bank);
    if (! lube::succeeded (status.get()))
        return status;
    status = stuff::CopyRowsCommand (stuff::makeAllRowsUri (bank->getUri()), created).execute();
    if (lube::succeeded (status.get()) && node != nullptr)
        requestRename (*node);
    return status;
}

//==============================================================================
namespace
{
/** The entries of a playlist file sorted: the files to import, in the
    list's order, and per kind the entries left out (the first few named). */
struct SortedEntries
{
    struct Kind
    {
        int count = 0;
        juce::StringArray named;

        void add (const juce::String& location)
        {
            // A path is never longer; a line of junk is cut for the message.
            if (count++ < namedPerKind)
                named.add (location.length() > 300 ? location.substring (0, 297) + "..." : location);
        }
    };
    static constexpr int namedPerKind = 3;

    juce::StringArray files;
    Kind missing, notTracks, addresses;
    int notUnderstood = 0;
    std::vector<int> notUnderstoodLines;

    explicit SortedEntries (const skarn::PlaylistFile& reader)
    {
        for (int i = 0; i < reader.getNumEntries(); ++i)
        {
            const auto location = reader.getLocation (i);
            if (skarn::PlaylistFile::isAddress (location))
            {
                addresses.add (location);
                continue;
            }
            // A path of another system (C:\..., \\server\...) is a file that is not here.
            const auto file = juce::File::isAbsolutePath (location) ? juce::File (location) : juce::File();
            if (file == juce::File() || ! file.exists())
                missing.add (location);
            else if (file.isDirectory() || ! isTrackFile (file))
                notTracks.add (location);
            else
                files.add (location);
        }
        notUnderstood = reader.getNumSkipped();
        notUnderstoodLines = reader.getSkippedLines();
    }

    int getNumLeftOut() const noexcept { return missing.count + notTracks.count + addresses.count + notUnderstood; }

    /** One line per kind of entry left out. */
    juce::StringArray describe() const
    {
        juce::StringArray lines;
        const auto kind = [&lines] (const Kind& k, const char* one, const char* many)
        {
            if (k.count == 0)
                return;
            auto line = k.count == 1 ? juce::String (one) : juce::String (k.count) + " " + many;
            line << ": " << k.named.joinIntoString (", ");
            if (k.count > k.named.size())
                line << " and " << juce::String (k.count - k.named.size()) << " more";
            lines.add (line);
        };
        kind (missing, "1 file does not exist", "files do not exist");
        kind (notTracks, "1 entry is not a track file", "entries are not track files");
        kind (addresses, "1 entry is a web address, not a file", "entries are web addresses, not files");
        if (notUnderstood > 0)
        {
            juce::StringArray numbers;
            for (auto n : notUnderstoodLines)
                numbers.add (juce::String (n));
            auto line = notUnderstood == 1 ? juce::String ("1 line was not understood (line ")
                                           : juce::String (notUnderstood) + " lines were not understood (lines ";
            line << numbers.joinIntoString (", ");
            if (notUnderstood > (int) notUnderstoodLines.size())
                line << " and " << juce::String (notUnderstood - (int) notUnderstoodLines.size()) << " more";
            lines.add (line + ")");
        }
        return lines;
    }
};

/** The list's rows in the order of their files in the playlist file (a file
    named twice takes its rows in turn); rows of other files after them. The
    import brings tracks the collection knew in the collection's order. */
std::vector<core::Ref<stuff::Row>> inFileOrder (stuff::Rows& rows, const juce::StringArray& files)
{
    std::map<juce::String, std::deque<int>> places;
    for (int i = 0; i < files.size(); ++i)
        places[files[i]].push_back (i);
    std::vector<std::pair<int64_t, core::Ref<stuff::Row>>> keyed;
    const auto n = rows.getSize().get();
    for (int64_t i = 0; i < n; ++i)
    {
        auto row = rows.getRow (lube::Index (i));
        auto* track = dynamic_cast<Track*> (row.get());
        auto at = track != nullptr ? places.find (track->getFilePath()) : places.end();
        int64_t key = files.size() + i;
        if (at != places.end() && ! at->second.empty())
        {
            key = at->second.front();
            at->second.pop_front();
        }
        keyed.emplace_back (key, row);
    }
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<core::Ref<stuff::Row>> inOrder;
    for (auto& k : keyed)
        inOrder.push_back (k.second);
    return inOrder;
}

/** The entries that name a file named before in the playlist file: each
    becomes one more row of its track when the list can hold a track twice.
    Answers how many were left out (a list that holds each track once); a
    file the import did not take has no row, and its refusal is told apart. */
int addRepeatedEntries (const stuff::Uri& list, const juce::StringArray& files)
{
    std::map<juce::String, int> seen;
    juce::StringArray repeated;
    for (const auto& f : files)
        if (seen[f]++ > 0)
            repeated.add (f);
    if (repeated.isEmpty())
        return 0;
    auto node = stuff::RepositoryRegistry::getNode (list);
    auto* model = node != nullptr ? trackListModelOf (node.get()) : nullptr;
    auto rows = node != nullptr ? node->getRows() : core::Ref<stuff::Rows>();
    auto* listRows = dynamic_cast<stuff::NodeRows*> (rows.get());
    if (listRows == nullptr)
        return 0;
    std::map<juce::String, core::Ref<stuff::Row>> rowOf;
    const auto n = listRows->getSize().get();
    for (int64_t i = 0; i < n; ++i)
        if (auto row = listRows->getRow (lube::Index (i)))
            if (auto* track = dynamic_cast<Track*> (row.get()))
                rowOf.emplace (track->getFilePath(), row);
    const bool twice = model != nullptr && model->canHoldTrackTwice();
    int leftOut = 0;
    lube::IdSelection added;
    listRows->beginInsert();
    for (const auto& f : repeated)
    {
        const auto at = rowOf.find (f);
        if (at == rowOf.end())
            continue;
        const auto result = twice ? listRows->insertRow (at->second.get(), false) : stuff::RowsInsertResult::refused();
        if (result.added)
            added.add (result.rowId);
        else
            ++leftOut;
    }
    listRows->endInsert();
    if (! added.isEmpty())
    {
        listRows->notifyChanged();
        listRows->notifyRowsAdded (added);
    }
    return leftOut;
}

juce::String repeatsLeftOutText (int count)
{
    return (count == 1 ? juce::String ("1 repeated entry was") : juce::String (count) + " repeated entries were")
           + " left out: the list holds each track once";
}

void logLeftOut (const juce::File& file, const juce::StringArray& lines)
{
    for (auto& line : lines)
        juce::Logger::writeToLog ("Playlist import of " + file.getFullPathName() + ": " + line);
}
}

std::unique_ptr<lube::CommandResult> importPlaylistFile (const stuff::Uri& target, const juce::File& file)
{
    // The file is read and its entries looked at before the list is made:
    // an import that brings no track leaves no list behind.
    skarn::PlaylistFile reader (file);
    if (! reader.read())
        return lube::Status::failure (2, "The playlist file " + file.getFullPathName() + " cannot be read");
    const SortedEntries sorted (reader);
    const auto leftOut = sorted.describe();
    logLeftOut (file, leftOut);
    const auto noTrack = [&] (const juce::StringArray& more)
    {
        auto reasons = leftOut;
        reasons.addArray (more);
        if (reader.getNumEntries() == 0 && reasons.isEmpty())
            reasons.add ("it holds no entries");
        return lube::Status::failure (2, "The playlist file " + file.getFullPathName() + " brought no track, so no playlist was made:\n"
                                             + reasons.joinIntoString ("\n"));
    };
    if (sorted.files.isEmpty())
        return noTrack ({});

    auto provider = stuff::NodeCommandProvider::getInstance();
    if (provider == nullptr)
        return lube::Status::failure (2, "The playlist file " + file.getFullPathName() + " cannot be imported here");

    CreatePlaylistCommand create (target, playlistNameOf (file));
    // A refusal is told in the import's box, which names the file.
    create.setTellsRefusal (false);
    auto status = create.execute();
    if (! lube::succeeded (status.get()))
        return status;
    const auto created = create.getCreatedUri();
    const auto dropList = [&created] { stuff::DeleteNodeCommand (created, false, {}).execute(); };

    auto drop = provider->getFilesDropCommand (created, sorted.files);
    if (drop == nullptr)
    {
        dropList();
        return lube::Status::failure (2, "The playlist file " + file.getFullPathName() + " cannot be imported here");
    }
    status = drop->execute();
    // The entries the import did not take (a FIFO, a device, no audio) are
    // named as for a drop, under "Files Not Added", once the command that
    // chose the file has returned: a box opened inside the chooser's key
    // press met the key's release and closed before the DJ saw it.
    if (auto* moved = dynamic_cast<const stuff::MoveCommand*> (drop.get()); moved != nullptr && ! moved->getRefusedFiles().empty())
    {
        const auto text = stuff::describeRefusedFiles (moved->getRefusedFiles());
        juce::MessageManager::callAsync ([text] { stuff::warnUser (TRANS ("Files Not Added"), text); });
    }
    const auto* import = dynamic_cast<const stuff::MoveCommand*> (drop.get());
    const bool refusedAny = import != nullptr && ! import->getRefusedFiles().empty();
    if (! lube::succeeded (status.get()))
    {
        dropList();
        return noTrack (refusedAny ? juce::StringArray { "the files it names were not added (see \"Files Not Added\")" }
                                   : juce::StringArray());
    }
    const auto files = sorted.files;
    // The import brings each file's track once; a file the list names again
    // is that track again, where the list may hold it twice.
    const int repeatsLeftOut = addRepeatedEntries (created, files);
    stuff::ArrangeRowsCommand (created, [&files] (stuff::Rows& rows) { return inFileOrder (rows, files); }).execute();
    if (sorted.getNumLeftOut() == 0 && repeatsLeftOut == 0)
        return lube::Status::ok();
    auto lacks = leftOut;
    if (repeatsLeftOut > 0)
    {
        lacks.add (repeatsLeftOutText (repeatsLeftOut));
        logLeftOut (file, juce::StringArray (lacks[lacks.size() - 1]));
    }
    // The list is made; what it lacks is told, not dropped without a word.
    return std::make_unique<lube::Status> (0, "The playlist " + playlistNameOf (file) + " was made from " + file.getFullPathName()
                                                  + " without some of its entries:\n" + lacks.joinIntoString ("\n"));
}

std::unique_ptr<lube::CommandResult> ImportPlaylistCommand::execute()
{
    const auto file = choosePlaylistFile (false, juce::translate ("Import Playlist") + " *.m3u, *.pls", musicFolder(),
                                          "*.m3u;*.pls;*.m3u8");
    if (file == juce::File())
        return lube::Status::ok();
    auto result = importPlaylistFile (target, file);
    // A success passes with its note on what was left out.
    if (lube::succeeded (result.get()))
        return result != nullptr ? std::move (result) : lube::Status::ok();
    // Every failure names the file; one that does already passes as it is.
    auto* status = dynamic_cast<lube::Status*> (result.get());
    const auto why = status != nullptr ? status->getMessage() : juce::String ("code " + juce::String (result->getCode()));
    if (why.contains (file.getFullPathName()))
        return result;
    return lube::Status::failure (result->getCode(), "The playlist file " + file.getFullPathName() + " could not be imported: " + why);
}

std::unique_ptr<lube::CommandResult> ImportPlaylistDirectoryCommand::execute()
{
    const juce::File folder (directory);
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.m3u");
    juce::StringArray failed;
    for (auto& file : files)
        if (! lube::succeeded (importPlaylistFile (target, file).get()))
            failed.add (file.getFullPathName());
    if (! failed.isEmpty())
        return lube::Status::failure (2, "These playlist files could not be imported: " + failed.joinIntoString (", "));
    return lube::Status::ok();
}

//==============================================================================
bool writeM3u (stuff::Rows& rows, const juce::File& file)
{
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".writing");
    temporary.deleteFile();
    bool written = false;
    {
        juce::FileOutputStream out (temporary, 16384);
        if (! out.openedOk())
            return false;
        written = true;
        const auto n = rows.getSize().get();
        for (int64_t i = 0; i < n && written; ++i)
            if (auto row = rows.getRow (lube::Index (i)))
            {
                const auto& value = row->getValue (lube::Id (property::fullpath));
                const auto path = value.isVoid() ? juce::String() : value.serialize();
                written = out.write (path.toRawUTF8(), path.getNumBytesAsUTF8()) && out.write ("\r\n", 2);
            }
        out.flush();
        written = written && ! out.getStatus().failed();
    }
    if (! written || ! temporary.moveFileTo (file))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

std::unique_ptr<lube::CommandResult> SavePlaylistAsCommand::execute()
{
    core::Ref<stuff::Node> node;
    auto status = resolveTarget (list, node);
    if (! lube::succeeded (status.get()))
        return status;
    auto rows = node->getRows();
    if (rows == nullptr)
        return lube::Status::ok();

    auto name = node->getDisplayName();
    const int dot = name.lastIndexOfChar ('.');
    if (dot >= 0)
        name = name.substring (0, dot);
    const auto file = choosePlaylistFile (true, juce::translate ("Export Playlist As") + "...",
                                          musicFolder().getChildFile (name + ".m3u"), "*.m3u");
    if (file == juce::File())
        return lube::Status::ok();

    if (! writeM3u (*rows, file))
    {
        const auto message = "The playlist file " + file.getFullPathName() + " cannot be written";
        showExportAlert (juce::translate ("Export Playlist As"), message);
        return lube::Status::failure (4, message);
    }
    return lube::Status::ok();
}
}
