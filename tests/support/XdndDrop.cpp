// tandro_xdnd_drop: drops files on the window under a point of the X
// display, as a file manager does, through the XDND protocol (version 3 to
// 5): the tool is the drag source, offering the files as "text/uri-list".
//
//     tandro_xdnd_drop [--timeout seconds] [--window id] x y file...
//
// x and y are root-window pixels. With --window (an X window id, decimal or
// 0x...) the drop goes to that window or its innermost XDND-aware child at
// the point even where another window covers it; without, to the top-most
// window at the point. The files are given as paths (made
// absolute against the current folder) and sent as file:// URIs. It sends
// XdndEnter and XdndPosition to the innermost XDND-aware window at the point,
// answers the target's request for the data, then sends XdndDrop and waits
// for XdndFinished.
//
// Exit codes: 0 the target finished the drop; 1 usage or display error;
// 2 no XDND-aware window at the point; 3 the target refused the drop (the
// tool then sends XdndLeave); 4 the target did not answer in time.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <core/core_BrokenPipes.h>

namespace
{
constexpr long ourXdndVersion = 5;

struct XdndAtoms
{
    explicit XdndAtoms (Display* d)
        : aware (XInternAtom (d, "XdndAware", False)), enter (XInternAtom (d, "XdndEnter", False)),
          position (XInternAtom (d, "XdndPosition", False)), status (XInternAtom (d, "XdndStatus", False)),
          leave (XInternAtom (d, "XdndLeave", False)), drop (XInternAtom (d, "XdndDrop", False)),
          finished (XInternAtom (d, "XdndFinished", False)), selection (XInternAtom (d, "XdndSelection", False)),
          actionCopy (XInternAtom (d, "XdndActionCopy", False)), typeList (XInternAtom (d, "XdndTypeList", False)),
          uriList (XInternAtom (d, "text/uri-list", False))
    {
    }
    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, typeList, uriList;
};

/** The XDND version a window announces, 0 when it is not XDND-aware. */
long xdndVersionOf (Display* d, const XdndAtoms& atoms, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty (d, w, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 32 && count == 1)
        version = *reinterpret_cast<long*> (data);
    if (data != nullptr)
        XFree (data);
    return version;
}

/** The innermost XDND-aware window at a root point (the top-most at each
    level), None when there is none. */
Window findDropTarget (Display* d, const XdndAtoms& atoms, Window from, int x, int y, long& version)
{
    const Window root = DefaultRootWindow (d);
    Window current = from, found = None;
    for (int depth = 0; depth < 64; ++depth)
    {
        if (current != root)
            if (const long v = xdndVersionOf (d, atoms, current); v > 0)
            {
                found = current;
                version = v;
            }
        int localX = 0, localY = 0;
        Window child = None;
        if (! XTranslateCoordinates (d, root, current, x, y, &localX, &localY, &child) || child == None)
            break;
        current = child;
    }
    return found;
}

std::string fileUri (const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/')
    {
        char cwd[PATH_MAX];
        if (getcwd (cwd, sizeof cwd) != nullptr)
            absolute = std::string (cwd) + "/" + path;
    }
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : absolute)
    {
        const auto c = static_cast<unsigned char> (ch);
        if (std::isalnum (c) != 0 || (ch != 0 && std::strchr ("/-_.~", ch) != nullptr))
            uri += ch;
        else
        {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

class DropSource
{
public:
    DropSource (Display* d, Window targetWindow, long targetVersion, std::string uris)
        : display (d), atoms (d), target (targetWindow), data (std::move (uris))
    {
        version = targetVersion < ourXdndVersion ? targetVersion : ourXdndVersion;
        source = XCreateSimpleWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput (display, source, PropertyChangeMask);
        XChangeProperty (display, source, atoms.typeList, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&atoms.uriList), 1);
        XSetSelectionOwner (display, atoms.selection, source, CurrentTime);
        XFlush (display);
    }

    ~DropSource() { XDestroyWindow (display, source); }

    void sendEnter()
    {
        long l[5] = { (long) source, version << 24, (long) atoms.uriList, None, None };
        send (atoms.enter, l);
    }

    void sendPosition (int x, int y)
    {
        long l[5] = { (long) source, 0, ((long) x << 16) | (y & 0xffff), CurrentTime, (long) atoms.actionCopy };
        send (atoms.position, l);
    }

    void sendDrop()
    {
        long l[5] = { (long) source, 0, CurrentTime, 0, 0 };
        send (atoms.drop, l);
    }

    void sendLeave()
    {
        long l[5] = { (long) source, 0, 0, 0, 0 };
        send (atoms.leave, l);
    }

    /** Handles events until a client message of that type comes from the
        target (true, kept in `message`) or the time runs out (false). The
        requests for the data are answered meanwhile. */
    bool waitFor (Atom type, double seconds, XClientMessageEvent& message)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        for (;;)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == SelectionRequest)
                    answer (event.xselectionrequest);
                else if (event.type == ClientMessage && event.xclient.message_type == type)
                {
                    message = event.xclient;
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd { ConnectionNumber (display), POLLIN, 0 };
            poll (&fd, 1, (int) (left < 50 ? left : 50));
        }
    }

    int requestsAnswered = 0;

private:
    void send (Atom type, const long (&l)[5])
    {
        XEvent event;
        std::memset (&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (int i = 0; i < 5; ++i)
            event.xclient.data.l[i] = l[i];
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply;
        std::memset (&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.selection == atoms.selection && request.target == atoms.uriList && request.property != None)
        {
            XChangeProperty (display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (data.data()), (int) data.size());
            reply.xselection.property = request.property;
            ++requestsAnswered;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }

    Display* display;
    XdndAtoms atoms;
    Window target, source = None;
    long version = 3;
    std::string data;
};

int onXError (Display* d, XErrorEvent* e)
{
    char text[256];
    XGetErrorText (d, e->error_code, text, sizeof text);
    std::fprintf (stderr, "tandro_xdnd_drop: X error: %s (resource 0x%lx)\n", text, e->resourceid);
    std::exit (1);
}

int usage()
{
    std::fprintf (stderr, "usage: tandro_xdnd_drop [--timeout seconds] [--window id] x y file...\n");
    return 1;
}
}

int main (int argc, char** argv)
{
    core::catchBrokenPipes();

    double timeout = 10.0;
    unsigned long window = 0;
    int first = 1;
    char* end = nullptr;
    for (; first + 1 < argc; first += 2)
    {
        if (std::strcmp (argv[first], "--timeout") == 0)
            timeout = std::strtod (argv[first + 1], &end);
        else if (std::strcmp (argv[first], "--window") == 0)
            window = std::strtoul (argv[first + 1], &end, 0);
        else
            break;
        if (*end != 0)
            return usage();
    }
    if (argc - first < 3 || ! (timeout > 0))
        return usage();
    const long x = std::strtol (argv[first], &end, 10);
    if (*end != 0)
        return usage();
    const long y = std::strtol (argv[first + 1], &end, 10);
    if (*end != 0 || x < 0 || y < 0 || x > 0x7fff || y > 0x7fff)
        return usage();

    std::string uris;
    for (int i = first + 2; i < argc; ++i)
        uris += fileUri (argv[i]) + "\r\n";

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "tandro_xdnd_drop: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler (onXError);
    const XdndAtoms atoms (display);
    long targetVersion = 0;
    const Window target = findDropTarget (display, atoms, window != 0 ? (Window) window : DefaultRootWindow (display), (int) x,
                                          (int) y, targetVersion);
    if (target == None)
    {
        std::fprintf (stderr, "tandro_xdnd_drop: no XDND-aware window at %ld %ld\n", x, y);
        XCloseDisplay (display);
        return 2;
    }

    int result = 0;
    {
        DropSource drop (display, target, targetVersion, uris);
        XClientMessageEvent reply;
        drop.sendEnter();
        drop.sendPosition ((int) x, (int) y);
        if (! drop.waitFor (atoms.status, timeout, reply))
        {
            std::fprintf (stderr, "tandro_xdnd_drop: no XdndStatus from window 0x%lx\n", (unsigned long) target);
            drop.sendLeave();
            result = 4;
        }
        else
        {
            // A target that asks for the data while the pointer moves has it
            // before the drop: the drop then only confirms it.
            if ((reply.data.l[1] & 1) == 0)
            {
                std::fprintf (stderr, "tandro_xdnd_drop: window 0x%lx refused the drop\n", (unsigned long) target);
                drop.sendLeave();
                result = 3;
            }
            else
            {
                // Later positions a pixel apart, as a hand never holds quite
                // still: a target that reads the data on the first one shows
                // its drop highlight, and one that shows only while a drag is
                // over the window takes the drop. (A window is told of a move
                // only when the position changes.)
                // The last one is the point asked for, where the drop lands.
                for (int offset : { 1, 2, 0 })
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    drop.sendPosition ((int) x + offset, (int) y);
                    drop.waitFor (atoms.status, timeout, reply);
                }
                drop.sendDrop();
                if (! drop.waitFor (atoms.finished, timeout, reply))
                {
                    std::fprintf (stderr, "tandro_xdnd_drop: no XdndFinished from window 0x%lx\n", (unsigned long) target);
                    result = 4;
                }
                else if (targetVersion >= 5 && (reply.data.l[1] & 1) == 0)
                {
                    std::fprintf (stderr, "tandro_xdnd_drop: window 0x%lx did not take the drop\n", (unsigned long) target);
                    result = 3;
                }
            }
        }
        XSync (display, False);
    }
    XCloseDisplay (display);
    return result;
}
