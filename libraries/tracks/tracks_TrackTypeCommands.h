#pragma once

// The commands that mark tracks as tracks or samples ("isSample"), on rows of
// the collection or on what a transfer or a file import brings in, and the
// command that switches a smart playlist's editing on or off.

#include <stuff/stuff_NodeCommands.h>

namespace tracks
{
/** Rows of a source and the drop target that made the command, with the
    type to give them. */
class RowsTypeCommand : public stuff::MoveCommand
{
public:
    RowsTypeCommand (const stuff::Uri& sourceToUse, const stuff::Uri& targetToUse, bool isSample)
        : source (sourceToUse), target (targetToUse), sample (isSample) {}
    const stuff::Uri& getSource() const noexcept { return source; }
    const stuff::Uri& getTarget() const noexcept { return target; }
    bool isSample() const noexcept { return sample; }

protected:
    stuff::Uri source, target;
    bool sample;
};

/** "set-tracks-type": sets "isSample" on the source rows; the target takes
    no part. */
class SetTrackTypeCommand : public RowsTypeCommand
{
public:
    using RowsTypeCommand::RowsTypeCommand;
    juce::String getName() const override { return "set-tracks-type"; }
    std::unique_ptr<lube::CommandResult> execute() override;
};

/** "import-and-set-tracks-type": transfers the source rows to the target,
    then sets "isSample" on the rows the transfer created. */
class ImportTrackAndSetTypeCommand : public RowsTypeCommand
{
public:
    using RowsTypeCommand::RowsTypeCommand;
    juce::String getName() const override { return "import-and-set-tracks-type"; }
    std::unique_ptr<lube::CommandResult> execute() override;
};

/** "import-files-and-set-tracks-type": imports the files into the target,
    then sets "isSample" on the rows the import created. */
class ImportFilesAndSetTrackTypesCommand : public stuff::MoveCommand
{
public:
    ImportFilesAndSetTrackTypesCommand (const stuff::Uri& targetToUse, const juce::StringArray& filesToUse, bool isSample)
        : target (targetToUse), files (filesToUse), sample (isSample) {}
    juce::String getName() const override { return "import-files-and-set-tracks-type"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getTarget() const noexcept { return target; }
    const juce::StringArray& getFiles() const noexcept { return files; }
    bool isSample() const noexcept { return sample; }

private:
    stuff::Uri target;
    juce::StringArray files;
    bool sample;
};

/** "edit-smart-playlist": code 15, saying so, when the Uri names no smart
    playlist. */
class EditSmartPlaylistCommand : public stuff::Command
{
public:
    EditSmartPlaylistCommand (const stuff::Uri& listToUse, bool editingToUse) : list (listToUse), editing (editingToUse) {}
    juce::String getName() const override { return "edit-smart-playlist"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getList() const noexcept { return list; }
    bool isEditing() const noexcept { return editing; }

private:
    stuff::Uri list;
    bool editing;
};
}
