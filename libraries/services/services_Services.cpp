#include "services_Services.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace program
{
namespace
{
// Atomic so that worker threads that look a service up never read a torn pointer.
std::atomic<settings::SettingsManager*> settingsManager { nullptr };
std::atomic<control::ControlCenter*> controlCenter { nullptr };
std::atomic<task::TaskManager*> taskManager { nullptr };

// Cleared by itself when the window goes.
juce::Component::SafePointer<juce::Component>& mainWindow()
{
    static juce::Component::SafePointer<juce::Component> window;
    return window;
}
}

settings::SettingsManager* getSettings() noexcept { return settingsManager.load(); }
control::ControlCenter* getControlCenter() noexcept { return controlCenter.load(); }
task::TaskManager* getTaskManager() noexcept { return taskManager.load(); }

void setSettings (settings::SettingsManager* s) noexcept { settingsManager.store (s); }
void setControlCenter (control::ControlCenter* c) noexcept { controlCenter.store (c); }
void setTaskManager (task::TaskManager* t) noexcept { taskManager.store (t); }

juce::Component* getMainWindow() noexcept { return mainWindow().getComponent(); }
void setMainWindow (juce::Component* window) noexcept { mainWindow() = window; }
}
