#pragma once

// An object that the display refresh repaints periodically. This is the
// object's own side: its flags, name and default refresh. The frame timer that
// drives registered objects is the refresh manager's.

#include <druvo/druvo_ComponentMixin.h>

namespace druvo
{
class Refreshable : public virtual ComponentMixin
{
public:
    Refreshable (const juce::String& name, bool registerNow);
    ~Refreshable() override;

    /** Repaints the object when it is a component that is showing. */
    virtual void refresh (double elapsedMilliseconds);

    /** Continuous refresh; turning it on also makes the object due. */
    void setRefreshing (bool on) noexcept;
    bool isRefreshing() const noexcept { return continuous; }
    bool isDue() const noexcept { return due; }
    bool isRegistered() const noexcept { return registered; }
    const juce::String& getRefreshableName() const noexcept { return name; }

    /** Refreshes at once. */
    void refreshNow();

    void setRefreshInterval (int milliseconds) noexcept { refreshInterval = milliseconds; }
    int getRefreshInterval() const noexcept { return refreshInterval; }

protected:
    bool due = false;
    bool continuous = false;
    double lastRefreshTime = 0.0;
    bool registered = false;
    juce::String name;
    int refreshInterval = 0;
};
}
