#include <gorvi/gorvi_TrackTagCommands.h>

#include <core/core_MessageThread.h>
#include <services/services_Services.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <optional>

namespace gorvi
{
namespace p = tracks::property;

int getTrackFileType (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    const auto ext = (dot >= 0 ? path.substring (dot) : path).toLowerCase();
    static const std::vector<std::pair<int, std::vector<const char*>>> firstCodes {
        { 1, { ".mp3" } }, { 2, { ".m4a", ".aac" } }, { 3, { ".wav" } }, { 4, { ".aif", ".aiff" } }, { 5, { ".m3u" } },
        { 6, { ".pls" } }, { 7, { ".ogg" } },           { 8, { ".flac" } }, { 9, { ".xml" } },           { 12, { ".tlz", ".drux" } },
    };
    static const std::vector<std::pair<int, std::vector<const char*>>> laterCodes {
        { 14, { ".ac3", ".mp1", ".mp2", ".mpc" } }, { 15, { ".mp4", ".m4v" } }, { 16, { ".avi" } }, { 17, { ".mpg", ".mpeg" } },
        { 18, { ".mkv" } }, { 19, { ".vob" } }, { 20, { ".flv" } }, { 21, { ".divx" } }, { 22, { ".mov" } }, { 23, { ".webm" } },
        { 24, { ".wmv" } }, { 25, { ".wma" } },
    };
    const auto find = [&ext] (const auto& table) {
        for (const auto& [code, exts] : table)
            for (const auto* e : exts)
                if (ext == e)
                    return code;
        return 0;
    };
    if (const int code = find (firstCodes); code != 0)
        return code;
    if (path.startsWith ("http://"))
        return 11;
    if (const int code = find (laterCodes); code != 0)
        return code;
    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return 13;
    return 0;
}

const std::vector<uint64_t>& getReloadedTagProperties()
{
    static const std::vector<uint64_t> ids { p::name,          p::artist,       p::album,          p::genre,      p::comments,
                                             p::year,          p::rating,       p::bpm,            p::track,      p::remixedBy,
                                             p::producer,      p::label,        p::key,            p::grouping,   p::dateCreated,
                                             p::dateModified,  p::albumArtist,  p::disc,           p::mixName,    p::originalArtist,
                                             p::dateReleased,  p::gainDb,       p::videoResolution, p::mediaType, p::videoCodec,
                                             p::aspectRatio,   p::colorBitDepth, p::frameRate,     p::videoBitrate };
    return ids;
}

juce::String reloadStatusText (const juce::String& name)
{
    return name.length() > 50 ? name.substring (0, 47) + "..." : name;
}

std::vector<std::pair<uint64_t, lube::Value>> tagValuesToCopy (const stuff::Row& source, const stuff::Row& target)
{
    std::vector<std::pair<uint64_t, lube::Value>> copied;
    for (const auto property : getReloadedTagProperties())
    {
        const lube::Id id (property);
        const auto& value = source.getValue (id);
        if (value.isVoid() || value == target.getValue (id))
            continue;
        // A file without these says nothing about them: the collection's stay.
        if (property == p::albumArtist && value.getPresentationText().isEmpty())
            continue;
        if (property == p::bpm && value.getNumeric() == 0.0)
            continue;
        copied.emplace_back (property, value);
    }
    return copied;
}

namespace
{
juce::String pathOf (const stuff::Row& row) { return row.getValue (lube::Id (p::fullpath)).getPresentationText(); }
} // namespace

//==============================================================================
TracksUpdater::TracksUpdater (stuff::Rows* commandRows, std::vector<core::Ref<stuff::Row>> viewRows,
                              std::vector<core::Ref<stuff::Row>> importedRows)
    : SkarnThreadWithProgressWindow (juce::translate ("Reload Tags"), false, -1), rows (commandRows), view (std::move (viewRows)),
      imported (std::move (importedRows))
{
}

TracksUpdater::~TracksUpdater() { stopWorker (-1); }

void TracksUpdater::run()
{
    setProgress (-1.0);
    const auto size = juce::jmin (view.size(), imported.size());
    for (size_t i = 0; i < size && ! threadShouldExit(); ++i)
    {
        const auto& target = view[i];
        const auto& source = imported[i];
        if (target == nullptr || source == nullptr)
            continue;
        const int type = getTrackFileType (pathOf (*target));
        if (type == 3 || type == 4)
            continue;
        const auto name = reloadStatusText (source->getValue (lube::Id (p::name)).getPresentationText());
        setStatusMessage (name);
        auto values = tagValuesToCopy (*source, *target);
        {
            const std::lock_guard<std::mutex> guard (lock);
            shown.add (name);
            changes.push_back ({ target, std::move (values) });
        }
        setProgress ((double) (i + 1) / (double) size);
    }
    setProgress (-1.0);
}

int TracksUpdater::apply()
{
    CORE_ASSERT_MESSAGE_THREAD;
    std::vector<Change> toApply;
    {
        const std::lock_guard<std::mutex> guard (lock);
        toApply.swap (changes);
    }
    int updated = 0;
    if (rows != nullptr)
        rows->beginUpdate();
    for (auto& change : toApply)
    {
        auto* track = tracks_db::CollectionTrack::fromRow (change.target.get());
        // What was just read from the file is not written back into it.
        const bool wasWriting = track != nullptr && track->tagWritingEnabled;
        if (track != nullptr)
            track->tagWritingEnabled = false;
        for (const auto& [property, value] : change.values)
            change.target->setValue (lube::Id (property), value);
        change.target->setValue (lube::Id (p::artworkStatus), lube::Value (0));
        if (track != nullptr)
            track->tagWritingEnabled = wasWriting;
        ++updated;
    }
    if (rows != nullptr)
        rows->endUpdate();
    return updated;
}

juce::StringArray TracksUpdater::getShownNames() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return shown;
}

//==============================================================================
ReloadTracksTagCommand::ReloadTracksTagCommand (stuff::Rows* rowsToReload) : rows (rowsToReload) {}

ReloadTracksTagCommand::ReloadTracksTagCommand (const stuff::Uri& selection)
    : rows (stuff::RepositoryRegistry::getQueriedRows (selection, true))
{
}

std::unique_ptr<lube::CommandResult> ReloadTracksTagCommand::execute()
{
    unread.clear();
    if (rows == nullptr || rows->getSize().get() <= 0)
        return lube::Status::ok();

    std::optional<task::TaskManager::ScopedSuspend> quiet;
    if (auto* tasks = program::getTaskManager())
        quiet.emplace (*tasks);

    std::vector<core::Ref<stuff::Row>> view;
    juce::StringArray files;
    const auto size = rows->getSize().get();
    for (int64_t i = 0; i < size; ++i)
    {
        auto row = rows->getRow (lube::Index (i));
        auto* track = tracks_db::CollectionTrack::fromRow (row.get());
        if (track == nullptr)
            continue;
        const auto path = pathOf (*track);
        // checkFileExists sets or clears the missing-file mark to match.
        if (track->checkFileExists() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        {
            files.add (path);
            view.push_back (row);
        }
        else
        {
            unread.add (path.isNotEmpty() ? path : row->getLabel());
        }
    }

    std::vector<core::Ref<stuff::Row>> pairedView, pairedImported;
    if (! files.isEmpty())
    {
        stuff::ImportFilesRowsCommand import (files, false);
        auto status = import.execute();
        if (! lube::succeeded (status.get()))
            return status;

        // Paired by path, so that a file the import could not read leaves
        // its track alone instead of shifting the others.
        std::map<juce::String, core::Ref<stuff::Row>> byPath;
        if (auto node = import.getImportNode())
            if (auto importedRows = node->getRows())
                for (int64_t i = 0; i < importedRows->getSize().get(); ++i)
                    if (auto row = importedRows->getRow (lube::Index (i)))
                        byPath.emplace (pathOf (*row), row);
        for (auto& row : view)
        {
            const auto path = pathOf (*row);
            if (auto found = byPath.find (path); found != byPath.end())
            {
                pairedView.push_back (row);
                pairedImported.push_back (found->second);
            }
            else
            {
                unread.add (path);
            }
        }
    }

    if (! pairedView.empty())
    {
        TracksUpdater updater (rows.get(), pairedView, pairedImported);
        updater.runThread (juce::Thread::Priority::normal);
        updater.apply();
        if (auto* list = dynamic_cast<stuff::NodeRows*> (const_cast<stuff::Rows*> (rows->getSourceRows())))
            list->notifyChanged();
    }

    if (! unread.isEmpty())
        return lube::Status::failure (7, juce::translate ("The tags of these files could not be read:") + "\n" + unread.joinIntoString ("\n"));
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> UpdateTracksTagCommand::execute()
{
    if (rows == nullptr)
        return lube::Status::ok();
    juce::StringArray failed;
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        if (auto* track = tracks_db::CollectionTrack::fromRow (rows->getRow (lube::Index (i)).get()))
            if (! track->writeAllTags())
                failed.add (pathOf (*track));
    if (! failed.isEmpty())
        return lube::Status::failure (7, juce::translate ("The tags of these files could not be written:") + "\n" + failed.joinIntoString ("\n"));
    return lube::Status::ok();
}
} // namespace gorvi
