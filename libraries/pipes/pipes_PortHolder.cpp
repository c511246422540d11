#include <pipes/pipes_PortHolder.h>

#include <vector>

namespace pipes
{
PortHolder::~PortHolder()
{
    cancelPendingUpdate();

    std::vector<ConnectionPortBase*> ports (watchedPorts.begin(), watchedPorts.end());
    watchedPorts.clear();
    changedPorts.clear();
    for (auto* port : ports)
        port->removeListener (this);
}

void PortHolder::portChanged (ConnectionPortBase* port)
{
    queue (port);
}

void PortHolder::portDeleted (ConnectionPortBase* port)
{
    changedPorts.erase (port);
    watchedPorts.erase (port);
}

void PortHolder::portsChanged() {}

void PortHolder::addPort (ConnectionPortBase* port)
{
    port->addListener (this);
    watchedPorts.insert (port);
    if (port->isDirty())
        queue (port);
}

void PortHolder::removePort (ConnectionPortBase* port)
{
    changedPorts.erase (port);
    port->removeListener (this);
    watchedPorts.erase (port);
}

bool PortHolder::hasChanged (const ConnectionPortBase* port) const
{
    return changedPorts.contains (const_cast<ConnectionPortBase*> (port));
}

bool PortHolder::isWatching (const ConnectionPortBase* port) const
{
    return watchedPorts.contains (const_cast<ConnectionPortBase*> (port));
}

void PortHolder::queue (ConnectionPortBase* port)
{
    if (! watchedPorts.contains (port))
        return;
    changedPorts.insert (port);
    triggerAsyncUpdate();
}

void PortHolder::handleAsyncUpdate()
{
    dispatchHandlerFirst();
}

void PortHolder::dispatchHandlerFirst()
{
    portsChanged();

    // The handler may have removed ports; update what is still queued.
    std::vector<ConnectionPortBase*> ports (changedPorts.begin(), changedPorts.end());
    for (auto* port : ports)
        if (changedPorts.contains (port))
            port->update();
    changedPorts.clear();
}

void PortHolder::dispatchUpdateFirst()
{
    std::vector<ConnectionPortBase*> ports (changedPorts.begin(), changedPorts.end());
    for (auto* port : ports)
        if (changedPorts.contains (port))
            port->update();
    portsChanged();
    changedPorts.clear();
}
}
