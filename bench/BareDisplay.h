#pragma once

// A bare display (Xvfb, no window manager) lacks the window manager's atoms
// (WM_STATE, the window type), and the framework's windows ask for them: the
// server answers BadAtom. The framework ignores those errors in an
// application only; a benchmark program is none, so Xlib's default handler
// would end it at its first window on the desktop.

#include <dlfcn.h>

namespace tandro::bench
{
extern "C" inline int ignoreBareServerError (void*, void*) { return 0; }

inline void ignoreXErrorsOfBareServer()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set (ignoreBareServerError);
}
} // namespace tandro::bench
