#pragma once

// The registry of keyboard mapping presets: one per process, made on first use.

#include <mapped/mapped_MappingPreset.h>

namespace control
{
/** The keyboard's mapping presets by id and name. Made on first use from any
    thread; once shut-down has deleted it, none is made again. */
class KeyboardPresetRegistry : public mapping::PresetRegistry
{
public:
    /** The registry, or null during its own construction and after
        shut-down has begun. */
    static KeyboardPresetRegistry* getInstance();
    /** Whether a registry has been made in this run (it stays true after
        shut-down). */
    static bool exists() noexcept;
    /** Deletes the registry with its presets and refuses to make another. */
    static void deleteInstance();

private:
    KeyboardPresetRegistry() = default;
};
} // namespace control
