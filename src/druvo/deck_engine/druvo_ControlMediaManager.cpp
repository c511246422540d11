#include <druvo/deck_engine/druvo_ControlMediaManager.h>

#include <druvo/base/druvo_SettingIds.h>

#include <core/core_AtShutdown.h>
#include <core/core_MessageThread.h>

#include <utility>

namespace druvo
{
FakeControlMediaManager::FakeControlMediaManager (settings::SettingsManager* settings) : settingsManager (settings)
{
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

FakeControlMediaManager::~FakeControlMediaManager()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

void FakeControlMediaManager::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    using namespace SettingIds;
    const auto get = [&] (int32_t setting) { return manager.getValue (setting).getBool(); };
    const auto set = [&] (int32_t setting, bool value) { manager.setValue (setting, settings::PropertyValue (value)); };

    struct Rule
    {
        int32_t changed, sibling, opposite, oppositeSibling;
    };
    // A deck's two switches exclude each other; when the other deck held
    // the same input, it moves to the other one.
    static constexpr Rule rules[] = {
        { leftDeckControlsA, leftDeckControlsB, rightDeckControlsA, rightDeckControlsB },
        { leftDeckControlsB, leftDeckControlsA, rightDeckControlsB, rightDeckControlsA },
        { rightDeckControlsA, rightDeckControlsB, leftDeckControlsA, leftDeckControlsB },
        { rightDeckControlsB, rightDeckControlsA, leftDeckControlsB, leftDeckControlsA },
    };

    for (const auto& rule : rules)
        if (rule.changed == id)
        {
            if (! get (id))
                return;
            set (rule.sibling, false);
            if (get (rule.opposite))
            {
                set (rule.opposite, false);
                set (rule.oppositeSibling, true);
            }
            return;
        }
}

//==============================================================================
namespace
{
std::unique_ptr<ExternalControlFactory>& factorySlot()
{
    static std::unique_ptr<ExternalControlFactory> slot;
    return slot;
}

// The manager deletes itself at shut-down (DeletedAtShutdown); this pointer
// forgets it then.
ControlMediaManager* sharedManager = nullptr;
} // namespace

ExternalControlFactory& ExternalControlFactory::getFactory()
{
    auto& slot = factorySlot();
    if (slot == nullptr)
        slot = std::make_unique<FakeExternalControlFactory>();
    return *slot;
}

void ExternalControlFactory::setFactory (std::unique_ptr<ExternalControlFactory> factory)
{
    factorySlot() = std::move (factory);
}

ControlMediaManager& ExternalControlFactory::getManager (settings::SettingsManager* settings)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (sharedManager == nullptr)
    {
        sharedManager = getFactory().createControlMediaManager (settings);
        core::callAtShutdown ([] { sharedManager = nullptr; }); // just before the manager deletes itself
    }
    return *sharedManager;
}

bool ExternalControlFactory::hasManager() noexcept
{
    return sharedManager != nullptr;
}

void ExternalControlFactory::deleteManager()
{
    CORE_ASSERT_MESSAGE_THREAD;
    delete std::exchange (sharedManager, nullptr);
}
} // namespace druvo
