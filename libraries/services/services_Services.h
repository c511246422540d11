#pragma once

// The program-wide services that every subsystem reaches: the settings, the
// control centre and the pool of background jobs of the running program, and
// the program's main window. The program object installs them during start-up
// and clears them at shut-down; before that (and in tests that install
// nothing) they are null. Read and set on the message thread.

namespace settings { class SettingsManager; }
namespace control { class ControlCenter; }
namespace task { class TaskManager; }
namespace juce { class Component; }

namespace program
{
settings::SettingsManager* getSettings() noexcept;
control::ControlCenter* getControlCenter() noexcept;
task::TaskManager* getTaskManager() noexcept;

void setSettings (settings::SettingsManager*) noexcept;
void setControlCenter (control::ControlCenter*) noexcept;
void setTaskManager (task::TaskManager*) noexcept;

/** The window registered as the program's main window (brought forward when
    another instance starts; its minimised state holds back update offers). */
juce::Component* getMainWindow() noexcept;
void setMainWindow (juce::Component*) noexcept;
}
