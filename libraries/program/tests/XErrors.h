#pragma once

// A bare X server without a window manager lacks atoms that the framework
// asks every window for. A standalone program ignores the resulting X errors
// (the framework installs its handler for it); a test process does the same
// here, before its first window.

#include <juce_core/juce_core.h>

#include <dlfcn.h>

namespace program::test
{
extern "C" inline int ignoreXError (void*, void*) { return 0; }

inline void ignoreXErrorsOfBareServer()
{
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                return set (ignoreXError), true;
        return false;
    }();
    juce::ignoreUnused (installed);
}
}
