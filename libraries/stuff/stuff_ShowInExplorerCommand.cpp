#include <stuff/stuff_ShowInExplorerCommand.h>

namespace files
{
namespace
{
ShowInExplorerCommand::Launcher& launcher()
{
    static ShowInExplorerCommand::Launcher function;
    return function;
}

bool launch (const juce::StringArray& arguments)
{
    if (launcher())
        return launcher() (arguments);
    juce::ChildProcess process;
    if (! process.start (arguments, 0))
        return false;
    if (! process.waitForProcessToFinish (5000))
        return true; // a file manager that keeps running was started
    return process.getExitCode() == 0;
}
}

void ShowInExplorerCommand::setLauncher (Launcher function) { launcher() = std::move (function); }

std::unique_ptr<lube::CommandResult> ShowInExplorerCommand::execute()
{
    if (! file.existsAsFile())
        return lube::Status::failure (16, "The file " + file.getFullPathName() + " does not exist");

    // dbus-send splits an array's text at every comma, and the framework's
    // URL keeps commas as they are: escaped, the file stays one item.
    const auto uri = juce::URL (file).toString (false).replace (",", "%2C");
    const bool shown = launch ({ "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                 "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                 "array:string:" + uri, "string:" });
    if (! shown)
        launch ({ "xdg-open", file.getParentDirectory().getFullPathName() });
    return lube::Status::ok();
}

void ShowInExplorerCommand::create (lube::CommandPopupMenu& menu, const juce::File& file, bool enabled)
{
    menu.addCommand (juce::translate ("Show in Explorer"), std::make_unique<ShowInExplorerCommand> (file), enabled);
}
}
