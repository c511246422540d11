#pragma once

// Paces the program's animated displays at one frame rate: every frame it
// refreshes the registered objects that are due, in address order. Objects
// with a slower cadence of their own get a timer that only marks them due,
// so all drawing stays aligned to frames. The rate follows the "Refresh Rate"
// setting. Everything runs on the message thread, except marking an object
// due, which any thread may do.

#include <druvo/widgets/druvo_Refreshable.h>
#include <settings/settings_SettingsManager.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <utility>
#include <vector>

namespace druvo
{
class Engine;
class RefreshManager;

class RefreshManagerCallback
{
public:
    virtual ~RefreshManagerCallback() = default;
    virtual void frameStarted (RefreshManager*, double /*elapsedMilliseconds*/) {}
    virtual void frameFinished (RefreshManager*, double /*elapsedMilliseconds*/) {}
};

class RefreshManager : private juce::Timer,
                       private juce::MultiTimer,
                       public juce::ChangeBroadcaster,
                       public settings::SettingsListener
{
public:
    /** The running druvo::Engine's manager; null while no engine runs. Any thread. */
    static RefreshManager* getInstance() noexcept;
    /** The same as getInstance(), for the callers that asked without making one. */
    static RefreshManager* getInstanceIfExists() noexcept { return getInstance(); }
    ~RefreshManager() override;

    void addRefreshable (Refreshable* refreshable);
    void removeRefreshable (Refreshable* refreshable);
    void refreshNow (Refreshable* refreshable);
    void setRefreshInterval (Refreshable* refreshable, int milliseconds);

    void addCallback (RefreshManagerCallback* callback);
    void removeCallback (RefreshManagerCallback* callback);

    double getElapsedTime() const noexcept;
    float getRefreshRate() const noexcept { return rate; }
    /** The display timer's period in ms. */
    int getFramePeriod() const noexcept { return periodFor (rate); }
    static int periodFor (float framesPerSecond) noexcept;
    bool isInFrame() const noexcept { return inFrame; }
    bool isRegistered (const Refreshable* refreshable) const;
    int getNumRefreshables() const noexcept { return (int) refreshables.size(); }

    /** One frame, as the display timer runs it (tests call it directly). */
    void runFrame();

    // settings::SettingsListener: follows "Refresh Rate".
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    /** Stores the rate and restarts the display timer when it changed. */
    void setRefreshRate (float framesPerSecond);

private:
    friend class Engine;
    RefreshManager();

    void timerCallback() override { runFrame(); }
    void timerCallback (int timerId) override;
    void insertNow (Refreshable* refreshable);
    void removeNow (Refreshable* refreshable);

    bool inFrame = false;
    float rate = 30.0f;
    double firstFrameTime = 0.0;
    double frameStartTime = 0.0;
    double frameEndTime = 0.0;
    std::vector<Refreshable*> refreshables;
    std::vector<Refreshable*> pendingAdditions;
    std::vector<Refreshable*> pendingRemovals;
    int nextTimerId = 0;
    std::vector<std::pair<int, Refreshable*>> byId;
    std::vector<std::pair<Refreshable*, int>> byObject;
    std::vector<RefreshManagerCallback*> callbacks;
};
} // namespace druvo
