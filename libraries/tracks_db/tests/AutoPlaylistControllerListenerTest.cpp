#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using tracks_db::AutoPlaylistControllerListener;
using tracks_db::AutoPlaylistControllerListeners;

namespace
{
/** Keeps what it heard; can act on the list from inside a notification. */
struct HeardStates : AutoPlaylistControllerListener
{
    void autoplayStateChanged (bool running) override
    {
        states.push_back (running);
        if (onState)
            onState();
    }
    std::vector<bool> states;
    std::function<void()> onState;
};

/** Hears the in-sync notification as well. */
struct HeardInSync : HeardStates
{
    void autoplayInSync (int value) override { values.push_back (value); }
    std::vector<int> values;
};
}

TEST (AutoPlaylistControllerListeners, StateChangesReachEveryListenerAndInSyncOnlyItsOwn)
{
    AutoPlaylistControllerListeners list;
    HeardStates plain;
    HeardInSync syncing;
    list.addListener (&plain);
    list.addListener (&syncing);
    list.addListener (&plain); // once only
    EXPECT_EQ (list.getNumListeners(), 2);

    list.sendStateChanged (true);
    list.sendInSync (2);
    list.sendStateChanged (false);
    EXPECT_EQ (plain.states, (std::vector<bool> { true, false }));
    EXPECT_EQ (syncing.states, (std::vector<bool> { true, false }));
    EXPECT_EQ (syncing.values, (std::vector<int> { 2 }));

    list.removeListener (&plain);
    list.sendStateChanged (true);
    EXPECT_EQ (plain.states.size(), 2u);
    EXPECT_EQ (syncing.states.size(), 3u);
}

TEST (AutoPlaylistControllerListeners, ChangesMadeDuringANotificationWaitUntilItEnds)
{
    AutoPlaylistControllerListeners list;
    HeardStates first, second, late;
    list.addListener (&first);
    list.addListener (&second);

    // Whichever is told first removes the other and adds a third.
    auto* removed = &second;
    first.onState = [&] { list.removeListener (&second); list.addListener (&late); removed = &second; };
    second.onState = [&] { list.removeListener (&first); list.addListener (&late); removed = &first; };
    list.sendStateChanged (true);

    const auto& kept = removed == &second ? first : second;
    EXPECT_EQ (kept.states.size(), 1u);
    EXPECT_EQ (removed->states.size(), 0u);
    EXPECT_TRUE (late.states.empty());
    EXPECT_FALSE (list.hasListener (removed));
    EXPECT_TRUE (list.hasListener (&late));

    first.onState = nullptr;
    second.onState = nullptr;
    list.sendStateChanged (false);
    EXPECT_EQ (late.states, (std::vector<bool> { false }));
}
