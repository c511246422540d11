// The main() of every test program: GoogleTest inside an initialised JUCE
// (message manager on this thread, which becomes the message thread).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "TestSupport.h"

#include <core/core_BrokenPipes.h>
#include <crash/crash_StackDump.h>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace
{
// Test programs are not standalone applications, so the framework leaves the
// X error handler at its default, which ends the process on the errors that a
// display without a window manager (Xvfb) produces for window-manager atoms.
// They are ignored here, as the framework does in an application.
extern "C" int ignoreXError (void*, void*) { return 0; }

void ignoreXErrorsOfBareServer()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set (ignoreXError);
}

// A build with JUCE_LOG_ASSERTIONS logs every failed jassert instead of
// ignoring it. This logger turns each one into a test failure; one logged
// after the tests (the leak detector reports at exit) ends the process with
// an error. It is never deleted, as it must outlive static destruction.
class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith ("JUCE Assertion failure"))
            tandro::test::reportFrameworkAssertion (message);
    }
};
// The framework counts each class's live objects in a counter made with the
// class's first object, and reports what is still counted when that counter
// goes at exit. An object held by a static that was made before the first
// counted object of its class (the framework's own statics among them) goes
// after the counter, and was reported as a leak though it is deleted. These
// counters are made here, before every other static, so they go last.
struct CountersFirst
{
    CountersFirst()
    {
        juce::StringArray texts;
        juce::MemoryBlock bytes;
        juce::Random random (1);
    }
};
__attribute__ ((init_priority (101))) CountersFirst countersFirst;
}

int main (int argc, char** argv)
{
    // A write to a pipe or socket whose other end went (a server under test
    // that closed first, a child that ended, a display that dropped the
    // connection) fails where it is made, with EPIPE, instead of ending the
    // test program by SIGPIPE.
    core::catchBrokenPipes();
    // A test that ends a child outliving its time (waitForChild) asks it
    // for its threads' stacks first when no debugger is installed.
    crash::installStackDumpOnQuitSignal();
    ::testing::InitGoogleMock (&argc, argv);
    auto* assertions = new AssertionLogger;
    juce::Logger::setCurrentLogger (assertions);
    juce::ScopedJuceInitialiser_GUI juce;
    ignoreXErrorsOfBareServer();
    tandro::test::setFrameworkAssertionsFailTests (true);
    const int result = RUN_ALL_TESTS();
    // An animation still running (a drag image sliding back on a slow machine)
    // holds a window, which must go while the display is still open.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    juce::DeletedAtShutdown::deleteAll();
    tandro::test::setFrameworkAssertionsFailTests (false);
    return result;
}
