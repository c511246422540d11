#pragma once

// One process-wide frame timer at 40 frames per second that refreshes every
// registered object that asked for it, in address order, with the time since
// the first frame. Often-changing displays (blinkers, level meters) only mark
// themselves dirty and are repainted at the next frame.

#include <core/core_Notifier.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace skarn
{
class RefreshManager;

class Refreshable
{
public:
    explicit Refreshable (const juce::String& name);
    virtual ~Refreshable();

    /** Repaints the object when it is also a component that is showing. */
    virtual void refresh (double elapsedMilliseconds);

    /** In a frame on the message thread: refreshes at once; otherwise (and
        from any other thread) marks the object for the next frame. */
    void refreshNow();

    void setContinuous (bool shouldRefreshEveryFrame) noexcept { continuous = shouldRefreshEveryFrame; }
    bool isContinuous() const noexcept { return continuous; }
    bool isDirty() const noexcept { return dirty.load (std::memory_order_acquire); }
    double getLastRefreshTime() const noexcept { return lastRefreshTime; }
    const juce::String& getRefreshableName() const noexcept { return name; }

private:
    friend class RefreshManager;
    std::atomic<bool> dirty { false };
    bool continuous = false;
    double lastRefreshTime = 0.0;
    juce::String name;
};

class RefreshManager : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    class RefreshManagerCallback
    {
    public:
        virtual ~RefreshManagerCallback() = default;
        virtual void refreshStarted (RefreshManager*, double /*elapsedMilliseconds*/) {}
        virtual void refreshFinished (RefreshManager*, double /*elapsedMilliseconds*/) {}
    };

    /** The instance, made on first use; null while it is being made and
        after it was deleted at shut-down. */
    static RefreshManager* getInstance();

    ~RefreshManager() override;

    void addRefreshable (Refreshable* refreshable);
    void removeRefreshable (Refreshable* refreshable);

    void addListener (RefreshManagerCallback* listener) { listeners.addListener (listener); }
    void removeListener (RefreshManagerCallback* listener) { listeners.removeListener (listener); }

    /** One frame (the timer calls it every 25 ms). */
    void runFrame();

    bool isInFrame() const noexcept { return notifying; }
    /** The elapsed time of the current frame. */
    double getFrameElapsed() const noexcept { return frameTime - startTime; }
    float getFrameRate() const noexcept { return frameRate; }
    int getNumRefreshables() const noexcept { return (int) refreshables.size(); }

private:
    RefreshManager();
    void timerCallback() override { runFrame(); }

    float frameRate = 40.0f;
    double startTime = 0.0, frameTime = 0.0;
    core::SortedSet<Refreshable*> refreshables;
    std::vector<Refreshable*> pendingAdds, pendingRemovals;
    bool notifying = false;
    core::Notifier<RefreshManager, RefreshManagerCallback> listeners;
};
}
