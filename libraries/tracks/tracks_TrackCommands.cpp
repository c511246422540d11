#include <tracks/tracks_TrackCommands.h>

#include <tracks/tracks_Track.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_ShowInExplorerCommand.h>

#include <set>

namespace tracks
{
const juce::String& getTrackFileWildcards()
{
    static const juce::String wildcards ("*.wav;*.aif;*.aiff;*.mp3;*.m4a;*.aac;*.flac;*.ogg;*.mp4;*.avi;*.mpg;*.mpeg;*.m4v;*.mkv;*.vob;"
                                         "*.flv;*.divx;*.mov;*.webm;*.wmv");
    return wildcards;
}

namespace
{
class TracksFileFilter final : public juce::WildcardFileFilter
{
public:
    TracksFileFilter() : juce::WildcardFileFilter (getTrackFileWildcards(), {}, "Tracks") {}

    bool isFileSuitable (const juce::File& file) const override
    {
        return juce::WildcardFileFilter::isFileSuitable (file.getSiblingFile (file.getFileName().toLowerCase()));
    }
    bool isDirectorySuitable (const juce::File&) const override { return false; }
};
}

const juce::FileFilter& getTrackFileFilter()
{
    static const TracksFileFilter filter;
    return filter;
}

bool isTrackFile (const juce::File& file)
{
    return getTrackFileFilter().isFileSuitable (file);
}

bool isTrackFileName (const juce::String& path)
{
    static const auto extensions = []
    {
        juce::StringArray patterns;
        patterns.addTokens (getTrackFileWildcards(), ";", {});
        std::set<juce::String> found;
        for (const auto& pattern : patterns)
            found.insert (pattern.fromFirstOccurrenceOf ("*", false, false).toLowerCase());
        return found;
    }();
    const auto name = path.substring (std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 && extensions.count (name.substring (dot).toLowerCase()) > 0;
}

core::TrackLocation judgeTrackLocation (const juce::String& path, juce::String* realPath)
{
    return core::judgeTrackLocation (path, &isTrackFileName, realPath);
}

std::unique_ptr<lube::CommandResult> RemoveReferenceTracksCommand::execute()
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (rows == nullptr)
        return lube::Status::failure (11, uri.toString() + " has no rows");
    const auto n = rows->getSize().get();
    if (n == 0)
        return lube::Status::ok();

    lube::IdSelection ids;
    stuff::Uri collectionTracks;
    for (int64_t i = 0; i < n; ++i)
    {
        auto* track = dynamic_cast<Track*> (rows->getRow (lube::Index (i)).get());
        auto* source = track != nullptr ? track->getSourceTrack() : nullptr;
        if (source == nullptr)
            continue;
        ids.add (source->getId());
        if (collectionTracks.isNull())
            if (auto* list = dynamic_cast<stuff::NodeRows*> (source->getRows()))
                collectionTracks = list->getUri();
    }
    if (ids.isEmpty() || collectionTracks.isNull())
        return lube::Status::ok();

    auto provider = stuff::RowsCommandProvider::getInstance();
    if (provider == nullptr)
        return lube::Status::ok();
    auto remove = provider->createRemoveCommand (stuff::makeIdSelectionUri (collectionTracks, ids), modifiers);
    if (remove == nullptr)
        return lube::Status::ok();
    return remove->execute();
}

void addShowInExplorerCommand (lube::CommandPopupMenu& menu, const stuff::Uri& uri, bool enabled)
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (rows == nullptr || rows->getSize().get() != 1)
        return;
    auto* track = dynamic_cast<Track*> (rows->getRow (lube::Index (0)).get());
    if (track == nullptr)
        return;
    files::ShowInExplorerCommand::create (menu, juce::File::createFileWithoutCheckingPath (track->getFilePath()), enabled);
}
}
