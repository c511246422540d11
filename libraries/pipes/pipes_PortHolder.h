#pragma once

// The base of every object that reacts to ports: it remembers which of its
// watched ports changed and handles them together on the message thread,
// once per turn of the message loop.

#include <pipes/pipes_ConnectionPortBase.h>

#include <core/core_Notifier.h>

#include <juce_events/juce_events.h>

namespace pipes
{
class PortHolder : public ConnectionPortBaseListener, public virtual juce::AsyncUpdater
{
public:
    PortHolder() = default;

    /** Stops listening to every port still watched, so that a port that
        outlives its holder never calls it. */
    ~PortHolder() override;

    /** Queues the port (once) and posts one delivery. */
    void portChanged (ConnectionPortBase* port) override;

    /** A watched port goes: forget it. */
    void portDeleted (ConnectionPortBase* port) override;

    /** The subclass's handler, called on the message thread. */
    virtual void portsChanged();

    /** A name for diagnostics: the subclass's class name. */
    virtual juce::String getPortHolderName() const = 0;

    /** Watches the port; a port that is dirty already is queued at once. */
    void addPort (ConnectionPortBase* port);

    /** Stops watching the port and drops it from the queue. */
    void removePort (ConnectionPortBase* port);

    /** Whether the port is queued; meaningful inside portsChanged(). */
    bool hasChanged (const ConnectionPortBase* port) const;

    bool isWatching (const ConnectionPortBase* port) const;

protected:
    void handleAsyncUpdate() override;

    /** portsChanged(), then brings every queued port up to date (address
        order), then empties the queue. */
    void dispatchHandlerFirst();

    /** Brings every queued port up to date, then portsChanged(), then
        empties the queue. */
    void dispatchUpdateFirst();

    bool hasQueuedPorts() const noexcept { return ! changedPorts.empty(); }

private:
    void queue (ConnectionPortBase* port);

    core::SortedSet<ConnectionPortBase*> watchedPorts;
    core::SortedSet<ConnectionPortBase*> changedPorts;
};
}
