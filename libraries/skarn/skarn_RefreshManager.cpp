#include <skarn/skarn_RefreshManager.h>

#include <core/core_Singleton.h>

#include <algorithm>

namespace skarn
{
namespace
{
// The thread that runs the frames (the message thread), known without a lock.
std::atomic<juce::Thread::ThreadID> frameThread { nullptr };

core::Singleton<RefreshManager>& refreshManagerHolder()
{
    static core::Singleton<RefreshManager> instance (core::Singleton<RefreshManager>::AfterDeletion::refuse);
    return instance;
}

bool contains (const std::vector<Refreshable*>& list, const Refreshable* r)
{
    return std::find (list.begin(), list.end(), r) != list.end();
}
}

Refreshable::Refreshable (const juce::String& n) : name (n)
{
    if (auto* manager = RefreshManager::getInstance())
        manager->addRefreshable (this);
}

Refreshable::~Refreshable()
{
    // After shut-down there is no manager left to leave.
    if (auto* manager = refreshManagerHolder().getWithoutCreating())
        manager->removeRefreshable (this);
}

void Refreshable::refresh (double)
{
    if (auto* component = dynamic_cast<juce::Component*> (this); component != nullptr && component->isShowing())
        component->repaint();
}

void Refreshable::refreshNow()
{
    // Only the message thread, which runs the frames, reads whether one is
    // running; any other thread (the audio thread too) only marks the object,
    // without touching the manager's lock.
    if (juce::Thread::getCurrentThreadId() == frameThread.load (std::memory_order_acquire))
        if (auto* manager = refreshManagerHolder().getWithoutCreating(); manager != nullptr && manager->isInFrame())
        {
            refresh (manager->getFrameElapsed());
            return;
        }
    dirty.store (true, std::memory_order_release);
}

RefreshManager* RefreshManager::getInstance()
{
    return refreshManagerHolder().get ([] { return new RefreshManager(); });
}

RefreshManager::RefreshManager()
{
    frameThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
    startTimer (juce::roundToInt (1000.0f / frameRate));
}

RefreshManager::~RefreshManager()
{
    stopTimer();
    if (refreshManagerHolder().getWithoutCreating() == this)
        (void) refreshManagerHolder().release();
}

void RefreshManager::addRefreshable (Refreshable* r)
{
    if (notifying)
        pendingAdds.push_back (r);
    else
        refreshables.insert (r);
}

void RefreshManager::removeRefreshable (Refreshable* r)
{
    if (notifying)
    {
        pendingRemovals.push_back (r);
        pendingAdds.erase (std::remove (pendingAdds.begin(), pendingAdds.end(), r), pendingAdds.end());
    }
    else
        refreshables.erase (r);
}

void RefreshManager::runFrame()
{
    notifying = true;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (startTime == 0.0)
        startTime = now;
    frameTime = now;
    const double elapsed = frameTime - startTime;
    listeners.notify (this, core::UnaryNotification<RefreshManager, RefreshManagerCallback, &RefreshManagerCallback::refreshStarted, double> (elapsed));

    for (int i = 0; i < refreshables.size(); ++i)
    {
        auto* r = refreshables[i];
        if (contains (pendingRemovals, r) || ! r->dirty.load (std::memory_order_acquire))
            continue;
        if (elapsed > r->lastRefreshTime)
        {
            r->dirty.store (r->continuous, std::memory_order_release);
            r->lastRefreshTime = elapsed;
            r->refresh (elapsed);
        }
    }

    const double end = juce::Time::getMillisecondCounterHiRes();
    notifying = false;
    listeners.notify (this, core::UnaryNotification<RefreshManager, RefreshManagerCallback, &RefreshManagerCallback::refreshFinished, double> (end - startTime));

    for (auto* r : pendingRemovals)
        refreshables.erase (r);
    pendingRemovals.clear();
    for (auto* r : pendingAdds)
        refreshables.insert (r);
    pendingAdds.clear();
}
}
