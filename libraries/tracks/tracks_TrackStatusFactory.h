#pragma once

// The registry of track status kinds: one prototype item per kind, in the
// order of registration, which is also the order of importance (the first
// registered kind is shown first).

#include <tracks/tracks_TrackStatusItem.h>

#include <juce_events/juce_events.h>

#include <map>
#include <vector>

namespace tracks
{
class TrackStatus;

/** Created on first use (under a lock), filled once at start-up on the
    message thread, then only read; deleted at shut-down and never made again
    after that (getInstance then answers null). */
class TrackStatusFactory : private juce::DeletedAtShutdown
{
public:
    static TrackStatusFactory* getInstance();

    /** Registers a prototype (the factory keeps it); its kind's priority is
        the number of kinds registered before it. A kind already registered,
        or a null item, is refused (false). */
    bool addItem (TrackStatusItem* prototype);

    /** A new clone of the kind's prototype, or null for a kind that is not registered. */
    core::Ref<TrackStatusItem> getItem (int32_t kind) const;

    /** The kind's priority (registration index, smaller is shown first);
        unregisteredPriority for a kind that is not registered. */
    int findItem (int32_t kind) const;

    bool isRegistered (int32_t kind) const { return priorities.count (kind) != 0; }

    /** The shared empty item (kind 0). */
    core::Ref<TrackStatusItem> getEmptyItem() const { return emptyItem; }

    /** Copies the status of one track onto another: for each registered kind
        in priority order that is copied with the status, `to` takes `from`'s
        item of that kind (the same object), or drops its own when `from` has
        none. Other kinds of `to` stay as they are. */
    void updateTrackStatus (const TrackStatus& from, TrackStatus& to) const;

    int getNumRegistered() const noexcept { return (int) prototypes.size(); }

    static constexpr int unregisteredPriority = std::numeric_limits<int>::max();

    /** Drops every registered kind. For tests only: registration is otherwise once. */
    void clearForTesting();

private:
    TrackStatusFactory();
    ~TrackStatusFactory() override;

    std::map<int32_t, int> priorities;
    std::vector<core::Ref<TrackStatusItem>> prototypes;
    std::map<int32_t, size_t> prototypeIndex;
    core::Ref<TrackStatusItem> emptyItem;

    JUCE_DECLARE_NON_COPYABLE (TrackStatusFactory)
};
}
