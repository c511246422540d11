#pragma once

// What the autoplay controller tells the panels that follow it: autoplay
// started or stopped, and the engine handed over to a deck with in-sync on.
// The controller keeps its listeners in an AutoPlaylistControllerListeners
// list and sends on the message thread.

#include <core/core_Notifier.h>

namespace tracks_db
{
class AutoPlaylistControllerListener
{
public:
    virtual ~AutoPlaylistControllerListener() = default;

    /** True when autoplay starts, false when it stops. */
    virtual void autoplayStateChanged (bool running) = 0;

    /** The engine handed over to a deck while in-sync is on (a value of the
        engine's). Nothing by default. */
    virtual void autoplayInSync (int) {}
};

/** The autoplay controller's listener list. A listener added or removed while
    a notification runs is added or removed when it ends. */
class AutoPlaylistControllerListeners
    : public core::Notifier<AutoPlaylistControllerListeners, AutoPlaylistControllerListener>
{
public:
    void sendStateChanged (bool running)
    {
        struct StateChanged final : NotificationBase
        {
            explicit StateChanged (bool r) : running (r) {}
            void call (AutoPlaylistControllerListeners*, AutoPlaylistControllerListener* l) const override
            {
                l->autoplayStateChanged (running);
            }
            bool running;
        };
        notify (this, StateChanged (running));
    }

    void sendInSync (int value)
    {
        struct InSync final : NotificationBase
        {
            explicit InSync (int v) : value (v) {}
            void call (AutoPlaylistControllerListeners*, AutoPlaylistControllerListener* l) const override
            {
                l->autoplayInSync (value);
            }
            int value;
        };
        notify (this, InSync (value));
    }
};
}
