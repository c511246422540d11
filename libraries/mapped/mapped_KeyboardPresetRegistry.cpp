#include <mapped/mapped_KeyboardPresetRegistry.h>

#include <core/core_AtShutdown.h>
#include <core/core_Singleton.h>

#include <atomic>

namespace control
{
namespace
{
core::Singleton<KeyboardPresetRegistry>& keyboardPresetRegistryHolder()
{
    static core::Singleton<KeyboardPresetRegistry> h (core::Singleton<KeyboardPresetRegistry>::AfterDeletion::refuse);
    return h;
}

std::atomic<bool> made { false };
} // namespace

KeyboardPresetRegistry* KeyboardPresetRegistry::getInstance()
{
    return keyboardPresetRegistryHolder().get ([] {
        made = true;
        core::callAtShutdown (&KeyboardPresetRegistry::deleteInstance);
        return new KeyboardPresetRegistry();
    });
}

bool KeyboardPresetRegistry::exists() noexcept
{
    return made;
}

void KeyboardPresetRegistry::deleteInstance()
{
    keyboardPresetRegistryHolder().deleteInstance();
}
} // namespace control
