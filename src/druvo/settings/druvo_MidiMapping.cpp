#include <druvo/settings/druvo_MidiMapping.h>

#include <druvo/base/druvo_SettingIds.h>

#include <control/control_ControllerInfo.h>
#include <midi/midi_MidiSetupComponent.h>
#include <midi/midi_MidiSingleEventLiveMapper.h>
#include <services/services_Services.h>
#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_SettingsManager.h>

namespace druvo
{
namespace
{
bool appliedOnce = false;
bool factoryInstalled = false;
constexpr int storedSlots = 8;

settings::ControllerMappingPropertyValue storedReference (int slot)
{
    if (auto* manager = program::getSettings())
        if (const auto* reference = manager->getValue (SettingIds::midiControllerMapping0 + slot).getCustomAs<settings::ControllerMappingPropertyValue>())
            return *reference;
    return {};
}

void setDevicePins (midi::MidiControllerMapping& mapping, const settings::ControllerMappingPropertyValue& reference)
{
    if (reference.inName.isNotEmpty())
    {
        mapping.getQueue().midiInput->setValue (reference.inName);
        mapping.getQueue().enablingInput->setValue (reference.useIn);
    }
    if (reference.outName.isNotEmpty())
    {
        mapping.getBroadcaster().midiOutputDeviceNameInput->setValue (reference.outName);
        mapping.getBroadcaster().midiOutputEnablingInputPin->setValue (reference.useOut);
    }
}

core::Ref<control::Controller> controllerWithId (int id)
{
    auto* list = midi::MidiControllerList::getInstance();
    return list != nullptr && id != 0 ? list->findById (id) : nullptr;
}

core::Ref<control::Controller> firstForDevice (const juce::String& name)
{
    auto* list = midi::MidiControllerList::getInstance();
    return list != nullptr ? list->findControllerForDevice (name) : nullptr;
}

/** The last document of the list whose device is the name. */
core::Ref<control::Controller> lastForDevice (const juce::String& name)
{
    auto* list = midi::MidiControllerList::getInstance();
    if (list == nullptr)
        return nullptr;
    const auto wanted = name.trim();
    for (int i = list->getNumControllers (true) - 1; i >= 0; --i)
        if (auto c = list->getController (i); c != nullptr && c->getProperty (control::ControllerInfo::pcDevice).trim() == wanted)
            return c;
    return nullptr;
}
} // namespace

void MidiControllerMapping::controllerChanged()
{
    midi::MidiControllerMapping::controllerChanged();
    saveMidiMappings();
    if (getQueue().hiResPin->getValue())
        applyEffectTweakRule();
}

void MidiControllerMapping::mappingsChanged (control::EventMappingSet* set)
{
    midi::MidiControllerMapping::mappingsChanged (set);
    if (getQueue().hiResPin->getValue())
        applyEffectTweakRule();
}

void MidiControllerMapping::applyEffectTweakRule()
{
    constexpr juce::uint8 effectFamily = 6, amountControl = 4, depthControl = 5;
    bool anyDepth = false, anyAmount = false;
    for (const auto* mapping : getMidiInputSet().getMappings())
        for (const auto& command : mapping->getCommands())
        {
            const auto& a = command.address;
            const auto index = a.getIndex();
            if (a.getFamily() != effectFamily || ! (index == 1 || index == 2 || index == 254 || index == 255))
                continue;
            anyDepth = anyDepth || a.getControl() == depthControl;
            anyAmount = anyAmount || a.getControl() == amountControl;
        }
    auto* manager = program::getSettings();
    if (manager == nullptr || ! (anyDepth || anyAmount))
        return;
    manager->setValue (SettingIds::fxTweakDepth, settings::PropertyValue (anyDepth));
}

MidiSettings::MidiSettings() : changePin (new mapping::TriggerPin)
{
    addPin ("changePin", changePin);
    midi::MidiSetup::getInstance().changeTrigger->connect (changePin);
}

MidiSettings::~MidiSettings()
{
    if (midi::MidiSetup::hasInstance())
        midi::MidiSetup::getInstance().changeTrigger->disconnect (changePin);
}

const char* const MidiSettings::deviceHelpText = "Is your controller supported? See the list of compatible devices";
const char* const MidiSettings::deviceHelpUrl = "https://www.quorvel.example/midi-controllers";

std::unique_ptr<juce::Component> MidiSettings::createEditor (int32_t mode)
{
    if (mode != 0)
        return nullptr;
    auto panel = std::make_unique<midi::MidiSetupComponent>();
    panel->setDeviceText (TRANS (deviceHelpText), juce::URL (deviceHelpUrl));
    return panel;
}

void MidiSettings::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == changePin)
        saveMidiMappings();
}

core::Ref<midi::MidiControllerMapping> createMidiControllerMapping (control::ControlCenter& centre, control::AliasTranslator* aliases)
{
    return new MidiControllerMapping (centre, aliases);
}

void applyMidiMappings()
{
    auto& setup = midi::MidiSetup::getInstance();
    if (! factoryInstalled)
    {
        setup.setFactory (createMidiControllerMapping);
        factoryInstalled = true;
    }
    for (int slot = 0; slot < storedSlots; ++slot)
    {
        const auto reference = storedReference (slot);
        if (reference.inName.isEmpty() && reference.outName.isEmpty())
            continue;
        auto mapping = setup.createControllerMapping();
        if (mapping == nullptr)
            return;
        setDevicePins (*mapping, reference);
        mapping->setController (controllerWithId (reference.controllerId));
        if (reference.inName.isNotEmpty())
        {
            if (appliedOnce)
                setup.selectInputDeviceOf (mapping.get());
            setup.controllerMappingChanged (mapping.get());
        }
    }
    appliedOnce = true;
}

void reloadMidiMappings()
{
    auto& setup = midi::MidiSetup::getInstance();
    for (int slot = 0; slot < storedSlots; ++slot)
    {
        const auto reference = storedReference (slot);
        if (reference.inName.isEmpty() && reference.outName.isEmpty())
            continue;
        if (controllerWithId (reference.controllerId) != nullptr)
            continue;
        auto mapping = setup.createControllerMapping();
        if (mapping == nullptr)
            return;
        setDevicePins (*mapping, reference);
        if (reference.inName.isNotEmpty())
            if (auto document = firstForDevice (reference.inName))
            {
                mapping->setController (document);
                setup.selectInputDeviceOf (mapping.get());
                setup.controllerMappingChanged (mapping.get());
            }
    }
}

void saveMidiMappings()
{
    if (! appliedOnce || ! midi::MidiSetup::hasInstance())
        return;
    auto* manager = program::getSettings();
    if (manager == nullptr)
        return;
    auto& setup = midi::MidiSetup::getInstance();
    const int n = setup.getMappingCount() - 1;
    for (int slot = 0; slot < storedSlots; ++slot)
    {
        settings::ControllerMappingPropertyValue reference;
        if (slot < n)
            if (auto* mapping = setup.getControllerMapping (slot + 1))
            {
                reference.inName = mapping->getInputDeviceName();
                reference.outName = mapping->getOutputDeviceName();
                reference.useIn = mapping->getQueue().enablingInput->getValue();
                reference.useOut = mapping->getBroadcaster().midiOutputEnablingInputPin->getValue();
                const auto controller = mapping->getController();
                reference.controllerId = controller != nullptr ? controller->getId() : 0;
            }
        if (reference.controllerId != 0 || slot >= n)
            manager->setValue (SettingIds::midiControllerMapping0 + slot, settings::PropertyValue (reference));
    }
}

void updateMidiControllersForDevices()
{
    if (! midi::MidiSetup::hasInstance())
        return;
    auto& setup = midi::MidiSetup::getInstance();
    for (int position = 1; position <= storedSlots && position < setup.getMappingCount(); ++position)
    {
        core::Ref<midi::MidiControllerMapping> mapping (setup.getControllerMapping (position));
        const auto current = mapping->getController();
        if (current == nullptr)
            continue;
        const auto input = mapping->getInputDeviceName();
        const auto first = input.isNotEmpty() ? firstForDevice (input) : nullptr;
        if (first == nullptr || first->getId() != current->getId())
            continue;
        if (auto last = lastForDevice (input); last != nullptr && last->getId() != current->getId())
        {
            mapping->setController (last);
            setup.selectInputDeviceOf (mapping.get());
            setup.controllerMappingChanged (mapping.get());
        }
    }
}

void installMidiLearn (juce::Component* mainWindow)
{
    midi::MidiControllerMapping::setLiveMapperFactory (midi::createMidiLiveMapper);
    midi::MidiControllerMapping::setLearnWindowParent (mainWindow);
}

void removeMidiLearn()
{
    midi::MidiControllerMapping::setLiveMapperFactory (nullptr);
    midi::MidiControllerMapping::setLearnWindowParent (nullptr);
}

void resetMidiMappingsApplied()
{
    appliedOnce = false;
    factoryInstalled = false;
}
} // namespace druvo
