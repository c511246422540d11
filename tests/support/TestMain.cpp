// The main() of every test program: GoogleTest inside an initialised JUCE
// (message manager on this thread, which becomes the message thread).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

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
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleMock (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    ignoreXErrorsOfBareServer();
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
