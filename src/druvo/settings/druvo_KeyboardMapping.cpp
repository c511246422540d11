#include <druvo/settings/druvo_KeyboardMapping.h>

#include <druvo/base/druvo_SettingIds.h>

#include <control/control_ControllerList.h>
#include <services/services_Services.h>
#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_SettingsManager.h>

#include <atomic>

namespace druvo
{
namespace
{
core::Ref<KeyboardControllerMapping>& programMapping()
{
    static core::Ref<KeyboardControllerMapping> mapping;
    return mapping;
}

std::atomic<int> liveKeyboardSettings { 0 };
std::atomic<int> liveKeyboardPages { 0 };

/** The controller id the setting names (0: none). */
int storedControllerId()
{
    auto* manager = program::getSettings();
    if (manager == nullptr)
        return 0;
    const auto& value = manager->getValue (SettingIds::keyboardControllerMapping);
    const auto* reference = value.getCustomAs<settings::ControllerMappingPropertyValue>();
    return reference != nullptr ? reference->controllerId : 0;
}
} // namespace

void KeyboardControllerMapping::controllerChanged()
{
    auto* centre = program::getControlCenter();
    auto* manager = program::getSettings();
    if (centre == nullptr || manager == nullptr || centre->getControllerMappingCount (KeyboardKind) == 0)
        return;
    const auto current = getController();
    const settings::ControllerMappingPropertyValue reference ({}, {}, current != nullptr ? current->getId() : 0, false, false);
    manager->setValue (SettingIds::keyboardControllerMapping, settings::PropertyValue (reference));
}

void applyKeyboardMapping (control::AliasTranslator* aliases)
{
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    const int id = storedControllerId();
    auto& mapping = programMapping();
    if (mapping == nullptr)
        mapping = new KeyboardControllerMapping (*centre, aliases);

    if (auto* list = control::KeyboardControllerList::getInstance(); list != nullptr && list->getNumControllers (false) > 0)
        mapping->setController (id == 0 ? list->getController (0) : list->findById (id));
    centre->addControllerMapping (core::Ref<control::ControllerMapping> (mapping.get()));
}

void reloadKeyboardMapping()
{
    auto* centre = program::getControlCenter();
    auto* list = control::KeyboardControllerList::getInstance();
    if (centre == nullptr || list == nullptr || list->getNumControllers (false) == 0)
        return;
    const int id = storedControllerId();
    if (id != 0 && list->findById (id) != nullptr)
        return;
    if (auto* keyboard = dynamic_cast<control::ControllerMappingWithSets*> (centre->getControllerMapping (control::ControllerMapping::KeyboardKind).get()))
        keyboard->setController (list->getController (0));
}

void retranslateKeyboardAliases (int tag)
{
    if (auto& mapping = programMapping(); mapping != nullptr)
        mapping->retranslateAliases (tag);
}

KeyboardControllerMapping* getKeyboardControllerMapping()
{
    return programMapping().get();
}

void releaseKeyboardControllerMapping()
{
    programMapping() = nullptr;
}

KeyboardSettingsComponent::KeyboardSettingsComponent()
{
    ++liveKeyboardPages;
    core::Ref<control::ControllerMapping> mapping;
    if (auto* centre = program::getControlCenter())
        mapping = centre->getControllerMapping (control::ControllerMapping::KeyboardKind, 0);
    editor = std::make_unique<control::ControllerMappingEditor> (control::KeyboardControllerList::getInstance());
    addAndMakeVisible (*editor);
    editor->setEdited (dynamic_cast<control::KeyboardControllerMapping*> (mapping.get()));
}

KeyboardSettingsComponent::~KeyboardSettingsComponent()
{
    editor = nullptr;
    --liveKeyboardPages;
}

void KeyboardSettingsComponent::resized() { editor->setBounds (getLocalBounds()); }

int KeyboardSettingsComponent::getNumLiveInstances() noexcept { return liveKeyboardPages; }

std::unique_ptr<juce::Component> KeyboardSettings::createEditor() { return std::make_unique<KeyboardSettingsComponent>(); }

KeyboardSettings::KeyboardSettings() { ++liveKeyboardSettings; }
KeyboardSettings::~KeyboardSettings() { --liveKeyboardSettings; }
int KeyboardSettings::getNumLiveInstances() noexcept { return liveKeyboardSettings; }
} // namespace druvo
