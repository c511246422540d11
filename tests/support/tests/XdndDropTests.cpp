// The app checks' drop tool (tandro_xdnd_drop) against a window of this
// process: the files arrive at a file drop target as the framework delivers
// a drop from a file manager.

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tandro::test
{
const char* xdndDropToolPath() noexcept; // written by the build
}

namespace
{
struct DropTarget : juce::Component, juce::FileDragAndDropTarget
{
    DropTarget() { setSize (200, 100); }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { ++enters; }
    void filesDropped (const juce::StringArray& f, int x, int y) override
    {
        files = f;
        where = { x, y };
        ++drops;
    }
    juce::StringArray files;
    juce::Point<int> where;
    int enters = 0, drops = 0;
};

/** Runs the drop tool with the arguments while the message loop turns; its exit code, -1 when it did not end. */
int runDropTool (const juce::StringArray& arguments, juce::String& output)
{
    juce::StringArray command { tandro::test::xdndDropToolPath() };
    command.addArray (arguments);
    juce::ChildProcess tool;
    if (! tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    if (! tandro::test::runMessageLoopUntil ([&] { return ! tool.isRunning(); }, 60000))
    {
        tool.kill();
        return -1;
    }
    output = tool.readAllProcessOutput();
    return (int) tool.getExitCode();
}

juce::String windowIdOf (juce::Component& c)
{
    return "0x" + juce::String::toHexString ((juce::pointer_sized_int) c.getPeer()->getNativeHandle());
}
}

TEST (XdndDropTool, DropsFilesAtAPointOfAWindow)
{
    tandro::test::TempFolder temp;
    // Names that a URI must escape arrive as they were.
    const auto first = temp.getChildFile ("a track.wav"), second = temp.getChildFile ("50%+more#1.mp3");
    ASSERT_TRUE (first.create() && second.create());

    DropTarget target;
    tandro::test::TestWindow window (target);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return target.isShowing(); }));
    const auto point = target.localPointToGlobal (juce::Point<int> (150, 40));

    juce::String output;
    ASSERT_EQ (runDropTool ({ "--window", windowIdOf (target), juce::String (point.x), juce::String (point.y),
                              first.getFullPathName(), second.getFullPathName() },
                            output),
               0)
        << output;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return target.drops > 0; })) << output;
    EXPECT_EQ (target.drops, 1);
    EXPECT_EQ (target.files.joinIntoString ("|"), first.getFullPathName() + "|" + second.getFullPathName());
    EXPECT_EQ (target.where, juce::Point<int> (150, 40));
}

TEST (XdndDropTool, AnswersEachFailureWithItsExitCode)
{
    DropTarget target;
    tandro::test::TestWindow window (target);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return target.isShowing(); }));

    // Usage errors and an unknown window end it before anything is sent; a
    // point off the screen has no window to take the drop.
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
    } cases[] = {
        { { "10", "10" }, 1 },
        { { "x", "10", "/tmp/file" }, 1 },
        { { "--timeout", "0", "10", "10", "/tmp/file" }, 1 },
        { { "--window", "0x1", "10", "10", "/tmp/file" }, 1 },
        { { "30000", "30000", "/tmp/file" }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        juce::String output;
        EXPECT_EQ (runDropTool (c.arguments, output), c.exitCode) << output;
        EXPECT_TRUE (output.startsWith ("usage:") || output.contains ("tandro_xdnd_drop:")) << output;
    }
    EXPECT_EQ (target.drops, 0);
}
