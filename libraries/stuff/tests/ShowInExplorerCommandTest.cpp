// "showInExplorer": the file manager is asked over D-Bus to show the file
// (one program started with an argument list, no shell); when that fails the
// file's folder is opened instead. A missing file starts nothing.

#include <stuff/stuff_ShowInExplorerCommand.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingLauncher
{
    RecordingLauncher()
    {
        files::ShowInExplorerCommand::setLauncher ([this] (const juce::StringArray& arguments) {
            calls.add (arguments);
            return arguments[0] != "dbus-send" || fileManagerAnswers;
        });
    }
    ~RecordingLauncher() { files::ShowInExplorerCommand::setLauncher (nullptr); }

    juce::Array<juce::StringArray> calls;
    bool fileManagerAnswers = true;
};

juce::StringArray showItemsCall (const juce::String& fileUri)
{
    return { "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
             "org.freedesktop.FileManager1.ShowItems", "array:string:" + fileUri, "string:" };
}

int codeOf (const std::unique_ptr<lube::CommandResult>& r) { return r == nullptr ? 0 : r->getCode(); }
} // namespace

TEST (ShowInExplorerCommand, AsksTheFileManagerOverDBusAndElseOpensTheFolder)
{
    tandro::test::TempFolder folder;
    // Quotes, a shell substitution and a comma (dbus-send's item separator)
    // all reach the programs as they are, or escaped inside the file's URI.
    const auto odd = folder.getChildFile ("a \"$(x)\" b");
    ASSERT_TRUE (odd.createDirectory());
    const auto file = odd.getChildFile ("one, two.mp3");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto fileUri = juce::URL (odd).toString (false) + "/one%2C%20two.mp3";

    const struct { const char* name; bool fileManagerAnswers; int calls; } cases[] = {
        { "the file manager shows it", true, 1 },
        { "no file manager answers", false, 2 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        RecordingLauncher launcher;
        launcher.fileManagerAnswers = c.fileManagerAnswers;
        EXPECT_EQ (codeOf (files::ShowInExplorerCommand (file).execute()), 0);
        ASSERT_EQ (launcher.calls.size(), c.calls);
        EXPECT_EQ (launcher.calls[0], showItemsCall (fileUri));
        EXPECT_FALSE (launcher.calls[0][6].fromFirstOccurrenceOf ("array:string:", false, false).containsChar (','));
        if (c.calls > 1)
        {
            EXPECT_EQ (launcher.calls[1], juce::StringArray ("xdg-open", odd.getFullPathName()));
        }
    }

    // A missing file, or a folder: code 16 naming it, and nothing started.
    for (const auto& missing : { odd.getChildFile ("gone.mp3"), odd })
    {
        SCOPED_TRACE (missing.getFullPathName());
        RecordingLauncher launcher;
        auto status = files::ShowInExplorerCommand (missing).execute();
        EXPECT_EQ (codeOf (status), 16);
        EXPECT_TRUE (dynamic_cast<lube::Status*> (status.get())->getMessage().contains (missing.getFullPathName()));
        EXPECT_TRUE (launcher.calls.isEmpty());
    }
}
