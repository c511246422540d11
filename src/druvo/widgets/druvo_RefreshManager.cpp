#include <druvo/widgets/druvo_RefreshManager.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/base/druvo_SettingIds.h>

#include <core/core_MessageThread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace druvo
{
namespace
{
bool below (const Refreshable* a, const Refreshable* b) noexcept
{
    return reinterpret_cast<std::uintptr_t> (a) < reinterpret_cast<std::uintptr_t> (b);
}

bool insertSorted (std::vector<Refreshable*>& list, Refreshable* r)
{
    auto it = std::lower_bound (list.begin(), list.end(), r, below);
    if (it != list.end() && *it == r)
        return false;
    list.insert (it, r);
    return true;
}

bool eraseSorted (std::vector<Refreshable*>& list, Refreshable* r)
{
    auto it = std::lower_bound (list.begin(), list.end(), r, below);
    if (it == list.end() || *it != r)
        return false;
    list.erase (it);
    return true;
}

bool containsSorted (const std::vector<Refreshable*>& list, const Refreshable* r)
{
    auto it = std::lower_bound (list.begin(), list.end(), r, below);
    return it != list.end() && *it == r;
}

auto findObject (std::vector<std::pair<Refreshable*, int>>& table, const Refreshable* r)
{
    return std::lower_bound (table.begin(), table.end(), r,
                             [] (const auto& e, const Refreshable* x) { return below (e.first, x); });
}
} // namespace

RefreshManager* RefreshManager::getInstance() noexcept
{
    return EngineSlot<RefreshManager>::get();
}

RefreshManager::RefreshManager()
{
    // A process without a message loop (a command-line tool) shows nothing
    // and would never get the timer's calls: the frames do not run there.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::Timer::startTimer (periodFor (rate));
}

RefreshManager::~RefreshManager()
{
    juce::Timer::stopTimer();
    for (const auto& [id, r] : byId)
        juce::MultiTimer::stopTimer (id);
}

int RefreshManager::periodFor (float framesPerSecond) noexcept
{
    // To the nearest integer, halves to even.
    return (int) std::nearbyint (1000.0 / (double) framesPerSecond);
}

double RefreshManager::getElapsedTime() const noexcept
{
    return firstFrameTime == 0.0 ? 0.0 : frameStartTime - firstFrameTime;
}

bool RefreshManager::isRegistered (const Refreshable* r) const
{
    return containsSorted (refreshables, r);
}

void RefreshManager::insertNow (Refreshable* r)
{
    if (! insertSorted (refreshables, r))
        return;
    const int id = nextTimerId++;
    byId.emplace_back (id, r); // ids only grow: the table stays sorted
    byObject.insert (findObject (byObject, r), { r, id });
}

void RefreshManager::removeNow (Refreshable* r)
{
    if (! eraseSorted (refreshables, r))
        return;
    auto it = findObject (byObject, r);
    if (it != byObject.end() && it->first == r)
    {
        const int id = it->second;
        juce::MultiTimer::stopTimer (id);
        byObject.erase (it);
        auto idIt = std::lower_bound (byId.begin(), byId.end(), id, [] (const auto& e, int x) { return e.first < x; });
        if (idIt != byId.end() && idIt->first == id)
            byId.erase (idIt);
    }
}

void RefreshManager::addRefreshable (Refreshable* r)
{
    if (r == nullptr)
        return;
    if (inFrame)
    {
        eraseSorted (pendingRemovals, r);
        insertSorted (pendingAdditions, r);
        return;
    }
    insertNow (r);
}

void RefreshManager::removeRefreshable (Refreshable* r)
{
    if (r == nullptr)
        return;
    if (inFrame)
    {
        // Queued for addition in this frame, then removed: never added.
        if (eraseSorted (pendingAdditions, r) && ! isRegistered (r))
            return;
        insertSorted (pendingRemovals, r);
        return;
    }
    removeNow (r);
}

void RefreshManager::refreshNow (Refreshable* r)
{
    if (r == nullptr)
        return;
    if (inFrame && core::isMessageThread())
        r->refresh (getElapsedTime());
    else
        r->markDue();
}

void RefreshManager::setRefreshInterval (Refreshable* r, int milliseconds)
{
    auto it = findObject (byObject, r);
    if (it == byObject.end() || it->first != r)
        return;
    if (milliseconds > 0)
        juce::MultiTimer::startTimer (it->second, milliseconds);
    else if (juce::MultiTimer::isTimerRunning (it->second))
        juce::MultiTimer::stopTimer (it->second);
}

void RefreshManager::timerCallback (int timerId)
{
    auto it = std::lower_bound (byId.begin(), byId.end(), timerId, [] (const auto& e, int x) { return e.first < x; });
    if (it != byId.end() && it->first == timerId)
        it->second->markDue();
}

void RefreshManager::addCallback (RefreshManagerCallback* c)
{
    if (c != nullptr && std::find (callbacks.begin(), callbacks.end(), c) == callbacks.end())
        callbacks.push_back (c);
}

void RefreshManager::removeCallback (RefreshManagerCallback* c)
{
    callbacks.erase (std::remove (callbacks.begin(), callbacks.end(), c), callbacks.end());
}

void RefreshManager::runFrame()
{
    inFrame = true;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (firstFrameTime == 0.0)
        firstFrameTime = now;
    frameStartTime = now;
    const double elapsed = frameStartTime - firstFrameTime;

    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i]->frameStarted (this, elapsed);

    const size_t count = refreshables.size();
    for (size_t i = 0; i < count && i < refreshables.size(); ++i)
    {
        auto* r = refreshables[i];
        if (! r->isDue())
            continue;
        if (! pendingRemovals.empty() && containsSorted (pendingRemovals, r))
            continue;
        if (! (elapsed > r->lastRefreshTime))
            continue;
        r->refresh (elapsed);
        r->lastRefreshTime = elapsed;
        r->due.store (r->continuous, std::memory_order_release);
    }

    frameEndTime = juce::Time::getMillisecondCounterHiRes();
    inFrame = false;

    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i]->frameFinished (this, frameEndTime - firstFrameTime);

    auto removals = std::move (pendingRemovals);
    pendingRemovals.clear();
    for (auto* r : removals)
        removeNow (r);

    auto additions = std::move (pendingAdditions);
    pendingAdditions.clear();
    for (auto* r : additions)
        insertNow (r);
}

void RefreshManager::setRefreshRate (float framesPerSecond)
{
    if (framesPerSecond <= 0.0f || framesPerSecond == rate)
        return;
    rate = framesPerSecond;
    if (juce::Timer::isTimerRunning())
        juce::Timer::startTimer (periodFor (rate));
    sendChangeMessage();
}

void RefreshManager::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::refreshRate)
        return;
    setRefreshRate ((float) manager.getValue (id).getDouble());
}
} // namespace druvo
