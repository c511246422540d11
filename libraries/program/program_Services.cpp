#include "program_Services.h"

#include <atomic>

namespace program
{
namespace
{
// Atomic so that worker threads that look a service up never read a torn pointer.
std::atomic<settings::SettingsManager*> settingsManager { nullptr };
std::atomic<control::ControlCenter*> controlCenter { nullptr };
std::atomic<task::TaskManager*> taskManager { nullptr };
}

settings::SettingsManager* getSettings() noexcept { return settingsManager.load(); }
control::ControlCenter* getControlCenter() noexcept { return controlCenter.load(); }
task::TaskManager* getTaskManager() noexcept { return taskManager.load(); }

void setSettings (settings::SettingsManager* s) noexcept { settingsManager.store (s); }
void setControlCenter (control::ControlCenter* c) noexcept { controlCenter.store (c); }
void setTaskManager (task::TaskManager* t) noexcept { taskManager.store (t); }
}
