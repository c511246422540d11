#pragma once

// The framework set-up shared by the skin engine's benchmarks.

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace maquillage::bench
{
// A benchmark is no standalone application: errors that a display without a
// window manager (Xvfb) reports for window-manager atoms are ignored here as
// the framework ignores them in an application.
inline int ignoreXError (void*, void*) { return 0; }

inline juce::ScopedJuceInitialiser_GUI& framework()
{
    // Kept to the end of the process: the framework is not shut down behind
    // the benchmark library's back.
    static auto& instance = *new juce::ScopedJuceInitialiser_GUI();
    static const bool handlerSet = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set (ignoreXError);
        return true;
    }();
    juce::ignoreUnused (handlerSet);
    return instance;
}

/** The top-level component a benchmark's layout goes into: on the desktop
    unless asked not to be. */
struct Window : juce::Component
{
    explicit Window (bool onScreen = true)
    {
        setSize (1280, 768);
        if (onScreen)
            addToDesktop (0);
        setVisible (true);
    }
    ~Window() override { removeFromDesktop(); }
};
}
