#pragma once

// The commands that create, copy, import and export the user's track lists:
// playlists, smart playlists, sample banks and folders of lists.

#include <stuff/stuff_Command.h>
#include <stuff/stuff_Uri.h>

#include <functional>

namespace tracks
{
/** Asks the user for a playlist file: save true for a file to write (with
    the overwrite warning). An empty file when cancelled. Tests replace it;
    null restores the framework's native file chooser. */
using PlaylistFileChooser = std::function<juce::File (bool save, const juce::String& title, const juce::File& initial, const juce::String& patterns)>;
void setPlaylistFileChooser (PlaylistFileChooser chooser);

/** Called after a command created a node whose name the user should type:
    the tree selects it, scrolls to it and opens its name for editing. */
using RenameRequest = std::function<void (stuff::Node& node)>;
void setRenameRequest (RenameRequest request);
void requestRename (stuff::Node& node);

/** Shows that a playlist file could not be written. Tests replace it; null
    restores the alert window. */
using ExportAlert = std::function<void (const juce::String& title, const juce::String& message)>;
void setExportAlert (ExportAlert alert);

/** The name of a list made from a playlist file: the file name without its
    extension (all of it when there is no dot or the only dot leads). */
juce::String playlistNameOf (const juce::File& file);

/** Creates a list (of the parent's kind) under the parent; an empty name
    takes the default name and opens the new list's name for editing. */
class CreatePlaylistCommandBase : public stuff::Command
{
public:
    CreatePlaylistCommandBase (const stuff::Uri& parentToUse, const juce::String& nameToUse) : parent (parentToUse), name (nameToUse) {}
    std::unique_ptr<lube::CommandResult> execute() override;
    virtual juce::String getDefaultName() const = 0;

    const stuff::Uri& getParent() const noexcept { return parent; }
    const juce::String& getRequestedName() const noexcept { return name; }
    /** Set by a successful run. */
    const stuff::Uri& getCreatedUri() const noexcept { return created; }
    /** Whether a list the collection refused to make is told to the user
        (stuff::tellRefusedChange) as well as answered; it is unless the
        caller tells it in its own words. */
    void setTellsRefusal (bool tell) noexcept { tellsRefusal = tell; }

protected:
    /** Creates the node; the status of the creation. */
    std::unique_ptr<lube::CommandResult> create (const juce::String& nodeName, bool folder, core::Ref<stuff::Node>& node);

    stuff::Uri parent;
    juce::String name;
    stuff::Uri created;
    bool tellsRefusal = true;
};

class CreatePlaylistCommand : public CreatePlaylistCommandBase
{
public:
    using CreatePlaylistCommandBase::CreatePlaylistCommandBase;
    juce::String getName() const override { return "create-playlist"; }
    juce::String getDefaultName() const override { return juce::translate ("Untitled Playlist"); }
};

class CreateSmartlistCommand : public CreatePlaylistCommandBase
{
public:
    using CreatePlaylistCommandBase::CreatePlaylistCommandBase;
    juce::String getName() const override { return "create-smartlist"; }
    juce::String getDefaultName() const override { return juce::translate ("Untitled Smartlist"); }
};

class CreateSampleBankCommand : public CreatePlaylistCommandBase
{
public:
    using CreatePlaylistCommandBase::CreatePlaylistCommandBase;
    juce::String getName() const override { return "create-samplebank"; }
    juce::String getDefaultName() const override { return juce::translate ("Sample Bank"); }
};

/** A new bank under the parent holding every row of the source bank, in
    order; its default name is the source's followed by "-copy". */
class CopySampleBankCommand : public CreatePlaylistCommandBase
{
public:
    CopySampleBankCommand (const stuff::Uri& sourceToUse, const stuff::Uri& parentToUse, const juce::String& nameToUse)
        : CreatePlaylistCommandBase (parentToUse, nameToUse), source (sourceToUse) {}
    juce::String getName() const override { return "copy-samplebank"; }
    juce::String getDefaultName() const override;
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getSource() const noexcept { return source; }

private:
    stuff::Uri source;
};

/** "create-playlist-folder": always opens the new folder's name. */
class CreatePlaylistFolderCommand : public CreatePlaylistCommandBase
{
public:
    using CreatePlaylistCommandBase::CreatePlaylistCommandBase;
    juce::String getName() const override { return "create-playlist-folder"; }
    juce::String getDefaultName() const override { return juce::translate ("Untitled Folder"); }
    std::unique_ptr<lube::CommandResult> execute() override;

    /** For work that names its folders itself, away from the DJ (a
        migration's thread): no name editor is asked for, which would reach
        the collection's view from that thread and hold the new node past
        the collection's end. */
    void leaveNameClosed() noexcept { opensName = false; }

private:
    bool opensName = true;
};

/** Imports one playlist file as a new playlist under the target: the
    entries that name track files here go, in the list's order, through the
    files-drop command of the node provider. The file is read first: one that
    cannot be read, or that brings no track, answers a failure naming it and
    the cause per kind of entry (files that do not exist, with the first few
    paths; other files; web addresses; lines not understood) and leaves no
    list. A list made without some entries answers success (code 0) with a
    message saying which were left out and why. */
std::unique_ptr<lube::CommandResult> importPlaylistFile (const stuff::Uri& target, const juce::File& file);

/** "import-playlist": asks for an M3U or PLS file and imports it. Any
    failure of the import answers a failure naming the file; a cancelled
    choice answers success, a list made without some entries success with
    the import's message. */
class ImportPlaylistCommand : public stuff::Command
{
public:
    explicit ImportPlaylistCommand (const stuff::Uri& targetToUse) : target (targetToUse) {}
    juce::String getName() const override { return "import-playlist"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getTarget() const noexcept { return target; }

private:
    stuff::Uri target;
};

/** "import-playlist-directory": every "*.m3u" of the folder and its
    sub-folders, in the order found; the files whose import failed are named
    in one failure. */
class ImportPlaylistDirectoryCommand : public stuff::Command
{
public:
    ImportPlaylistDirectoryCommand (const stuff::Uri& targetToUse, const juce::String& directoryToUse) : target (targetToUse), directory (directoryToUse) {}
    juce::String getName() const override { return "import-playlist-directory"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    stuff::Uri target;
    juce::String directory;
};

/** Writes the rows' full paths as an M3U file: UTF-8 without mark, no
    header, CR LF after every line. Written beside the file and renamed over
    it, so a failed write leaves an existing file whole. */
bool writeM3u (stuff::Rows& rows, const juce::File& file);

/** "save-playlist-as": asks for a file and writes the list as M3U. */
class SavePlaylistAsCommand : public stuff::Command
{
public:
    explicit SavePlaylistAsCommand (const stuff::Uri& listToUse) : list (listToUse) {}
    juce::String getName() const override { return "save-playlist-as"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getList() const noexcept { return list; }

private:
    stuff::Uri list;
};
}
