#pragma once

// An object that the display refresh repaints periodically: its flags, name
// and default refresh. The frame timer that drives registered objects is the
// refresh manager's (druvo_RefreshManager.h). The dirty flag may be set from
// any thread.

#include <druvo/widgets/druvo_ComponentMixin.h>

#include <atomic>

namespace druvo
{
class RefreshManager;

class Refreshable : public virtual ComponentMixin
{
public:
    /** With registerNow the object joins the refresh manager at once;
        otherwise it calls registerWithManager later. */
    Refreshable (const juce::String& name, bool registerNow);
    /** Leaves the refresh manager (nothing when it never joined). */
    ~Refreshable() override;

    /** Repaints the object when it is a component that is showing. */
    virtual void refresh (double elapsedMilliseconds);

    /** Refreshed on every frame; turning it on also marks the object. */
    void setRefreshing (bool on) noexcept;
    bool isRefreshing() const noexcept { return continuous; }
    bool isDue() const noexcept { return due.load (std::memory_order_acquire); }
    void markDue() noexcept { due.store (true, std::memory_order_release); }
    bool isRegistered() const noexcept { return registered; }
    const juce::String& getRefreshableName() const noexcept { return name; }
    double getLastRefreshTime() const noexcept { return lastRefreshTime; }

    /** Joins the refresh manager. */
    void registerWithManager();

    /** Inside a frame on the message thread refreshes at once; otherwise
        marks the object for the next frame. */
    void refreshNow();

    /** Marks the object every so many milliseconds (0 or less: stops). */
    void setRefreshInterval (int milliseconds);
    int getRefreshInterval() const noexcept { return refreshInterval; }

protected:
    friend class RefreshManager;

    std::atomic<bool> due { false };
    bool continuous = false;
    double lastRefreshTime = 0.0;
    bool registered = false;
    juce::String name;
    int refreshInterval = 0;
};
}
