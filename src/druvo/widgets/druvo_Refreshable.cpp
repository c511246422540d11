#include <druvo/widgets/druvo_Refreshable.h>

#include <druvo/widgets/druvo_RefreshManager.h>

namespace druvo
{
Refreshable::Refreshable (const juce::String& n, bool registerNow) : name (n)
{
    if (registerNow)
        registerWithManager();
}

Refreshable::~Refreshable()
{
    if (auto* manager = RefreshManager::getInstanceIfExists())
        manager->removeRefreshable (this);
    registered = false;
}

void Refreshable::registerWithManager()
{
    if (registered)
        return;
    if (auto* manager = RefreshManager::getInstance())
    {
        manager->addRefreshable (this);
        registered = true;
    }
}

void Refreshable::refresh (double)
{
    if (auto* c = getComponent(); c != nullptr && c->isShowing())
        c->repaint();
}

void Refreshable::setRefreshing (bool on) noexcept
{
    continuous = on;
    if (on)
        markDue();
}

void Refreshable::refreshNow()
{
    if (auto* manager = RefreshManager::getInstanceIfExists())
        manager->refreshNow (this);
    else
        markDue();
}

void Refreshable::setRefreshInterval (int milliseconds)
{
    refreshInterval = milliseconds;
    if (auto* manager = RefreshManager::getInstanceIfExists())
        manager->setRefreshInterval (this, milliseconds);
}
}
