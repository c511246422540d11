#pragma once

// The browser's tag commands on collection tracks: reading the tags of the
// tracks' files again ("batch-reload-tags", under the "Reload Tags" window)
// and writing the tracks' values into their files ("batch-update-tags"); the
// file type code of a path.
//
// Threads: the commands run on the message thread; the reload's worker only
// gathers the values to copy, which the message thread applies afterwards.

#include <stuff/stuff_Rows.h>
#include <stuff/stuff_Uri.h>

#include <lube/objects/lube_Command.h>
#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

#include <map>
#include <mutex>

namespace gorvi
{
/** The file type code of a path: 1 ".mp3", 2 ".m4a"/".aac", 3 ".wav", 4
    ".aif"/".aiff", ... 11 "http://", 13 an existing folder, 0 otherwise. */
int getTrackFileType (const juce::String& path);

/** The properties a tag reload copies, in order. */
const std::vector<uint64_t>& getReloadedTagProperties();

/** The name shown while a track is reloaded: cut to 47 characters and "..."
    when longer than 50. */
juce::String reloadStatusText (const juce::String& name);

/** The values of the source that a reload copies onto the target: those that
    differ, without an empty album artist or a tempo of 0. */
std::vector<std::pair<uint64_t, lube::Value>> tagValuesToCopy (const stuff::Row& source, const stuff::Row& target);

/** Works through the view's tracks beside the imported rows read from their
    files, under the "Reload Tags" window. WAV and AIFF tracks are skipped.
    The values are only gathered here; apply() sets them on the message thread. */
class TracksUpdater : public skarn::SkarnThreadWithProgressWindow
{
public:
    /** Row i of the imported rows holds what was read from the file of row i of the view. */
    TracksUpdater (stuff::Rows* commandRows, std::vector<core::Ref<stuff::Row>> view, std::vector<core::Ref<stuff::Row>> imported);
    ~TracksUpdater() override;

    void run() override;
    /** Sets the gathered values, tag write-back off meanwhile (message thread). */
    int apply();

    /** The status texts shown, in order (for tests). */
    juce::StringArray getShownNames() const;

private:
    core::Ref<stuff::Rows> rows;
    std::vector<core::Ref<stuff::Row>> view, imported;
    struct Change
    {
        core::Ref<stuff::Row> target;
        std::vector<std::pair<uint64_t, lube::Value>> values;
    };
    mutable std::mutex lock;
    std::vector<Change> changes;
    juce::StringArray shown;
};

class ReloadTracksTagCommand : public lube::Command
{
public:
    explicit ReloadTracksTagCommand (stuff::Rows* rowsToReload);
    explicit ReloadTracksTagCommand (const stuff::Uri& selection);
    juce::String getName() const override { return "batch-reload-tags"; }
    /** Code 0 "OK" when every listed file was read again; a file gone is
        marked missing and reported (code 7), the others go on. */
    std::unique_ptr<lube::CommandResult> execute() override;

    /** The files that could not be read by the last run. */
    const juce::StringArray& getUnread() const noexcept { return unread; }

private:
    core::Ref<stuff::Rows> rows;
    juce::StringArray unread;
};

class UpdateTracksTagCommand : public lube::Command
{
public:
    explicit UpdateTracksTagCommand (stuff::Rows* rowsToWrite) : rows (rowsToWrite) {}
    juce::String getName() const override { return "batch-update-tags"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    core::Ref<stuff::Rows> rows;
};
} // namespace gorvi
