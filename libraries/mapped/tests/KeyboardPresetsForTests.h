#pragma once

// The eight keyboard presets in the registry, as the program's start-up
// registers them (ids from 25), once per test process.

#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_KeyboardPresets.h>

namespace tandro::test
{
inline void registerKeyboardPresets()
{
    auto* registry = control::KeyboardPresetRegistry::getInstance();
    if (registry == nullptr || registry->size() != 0)
        return;
    const char* classes[] = { "TriggerButtonKeyboardPreset", "HolderButtonKeyboardPreset", "TogglerButtonKeyboardPreset",
                              "IncDecKeyboardPreset", "IncButtonKeyboardPreset", "DecButtonKeyboardPreset",
                              "DirectButtonKeyboardPreset", "DirectIntegerButtonKeyboardPreset" };
    juce::int64 id = 25;
    for (auto* c : classes)
        registry->addPreset (control::createKeyboardPreset (c, id++));
}
} // namespace tandro::test
