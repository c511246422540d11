#include <pipes/pipes_ConnectionPortBase.h>

#include <vector>

namespace pipes
{
namespace
{
struct PortChanged : core::Notification<ConnectionPortBase, ConnectionPortBaseListener>
{
    void call (ConnectionPortBase* port, ConnectionPortBaseListener* l) const override { l->portChanged (port); }
};

struct PortDeleted : core::Notification<ConnectionPortBase, ConnectionPortBaseListener>
{
    void call (ConnectionPortBase* port, ConnectionPortBaseListener* l) const override { l->portDeleted (port); }
};
}

void ConnectionPortBaseListener::portDeleted (ConnectionPortBase*) {}

ConnectionPortBase::~ConnectionPortBase()
{
    listeners.notify (this, PortDeleted());

    std::vector<ConnectionPortBaseListener*> remaining;
    for (int i = 0; i < listeners.getNumListeners(); ++i)
        remaining.push_back (listeners.getListener (i));
    for (auto* l : remaining)
        listeners.removeListener (l);
}

void ConnectionPortBase::portChanged (ConnectionPortBase*)
{
    if (! dirty)
        trigger();
}

void ConnectionPortBase::portDeleted (ConnectionPortBase*) {}

bool ConnectionPortBase::connect (ConnectionPortBase*, bool) { return false; }
bool ConnectionPortBase::isConnected() const { return false; }
bool ConnectionPortBase::isConnectedTo (const ConnectionPortBase*) const { return false; }
void ConnectionPortBase::disconnect() {}
void ConnectionPortBase::clear() {}
bool ConnectionPortBase::hasValue() const { return true; }
bool ConnectionPortBase::copiesValue() const { return true; }

void ConnectionPortBase::trigger()
{
    dirty = true;
    notifyListeners();
}

void ConnectionPortBase::notifyListeners()
{
    if (notificationsEnabled)
        listeners.notify (this, PortChanged());
}
}
