#pragma once

// Track commands shared by the browser's lists: the file patterns of tracks,
// the removal from the collection of the tracks that list entries stand for,
// and "Show in Explorer" for a single selected track.

#include <core/core_RegularFile.h>
#include <stuff/stuff_Command.h>
#include <stuff/stuff_Uri.h>

#include <lube/table/lube_CommandPopupMenu.h>

namespace tracks
{
/** "*.wav;*.aif;*.aiff;*.mp3;..." : the files the browser takes as tracks. */
const juce::String& getTrackFileWildcards();
/** The track-file patterns as a filter, "Tracks", matched in any case
    ("Track.FLAC" is a track on every platform); it takes no folder. */
const juce::FileFilter& getTrackFileFilter();
/** True when the file's name matches one of the track-file patterns, in any case. */
bool isTrackFile (const juce::File& file);
/** The same test of a path's text, of this system or another ("C:\\Music\\a.MP3"). */
bool isTrackFileName (const juce::String& path);

/** What another program's library names at the path, judged by the one
    door of the collection (core::judgeTrackLocation) with the track-file
    patterns: only a track or a missing track is stored. */
core::TrackLocation judgeTrackLocation (const juce::String& path, juce::String* realPath = nullptr);

/** "remove-references": removes from the collection the tracks that the
    selected list rows stand for, through the removal command the rows
    command provider gives for them (with its confirmation). */
class RemoveReferenceTracksCommand : public stuff::Command
{
public:
    RemoveReferenceTracksCommand (const stuff::Uri& rows, const juce::ModifierKeys& modifiersToUse) : uri (rows), modifiers (modifiersToUse) {}
    juce::String getName() const override { return "remove-references"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getUri() const noexcept { return uri; }
    const juce::ModifierKeys& getModifiers() const noexcept { return modifiers; }

private:
    stuff::Uri uri;
    juce::ModifierKeys modifiers;
};

/** When the Uri selects exactly one row, adds "Show in Explorer" for its
    track's file. */
void addShowInExplorerCommand (lube::CommandPopupMenu& menu, const stuff::Uri& rows, bool enabled);
}
