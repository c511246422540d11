#pragma once

// "showInExplorer": opens the desktop's file manager with a file selected.

#include <stuff/stuff_Command.h>

#include <lube/table/lube_CommandPopupMenu.h>

#include <functional>

namespace files
{
class ShowInExplorerCommand : public stuff::Command
{
public:
    explicit ShowInExplorerCommand (const juce::File& fileToUse) : file (fileToUse) {}
    juce::String getName() const override { return "showInExplorer"; }
    /** Code 16, saying so, when the file is missing or a folder. */
    std::unique_ptr<lube::CommandResult> execute() override;
    const juce::File& getFile() const noexcept { return file; }

    /** Adds the command under "Show in Explorer". */
    static void create (lube::CommandPopupMenu& menu, const juce::File& file, bool enabled);

    /** Starts a program with an argument list (never a shell) and answers
        whether it ran and exited with 0. Tests replace it; null restores the
        child process. */
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;
    static void setLauncher (Launcher launcher);

private:
    juce::File file;
};
}
