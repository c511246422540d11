#include "midi_MidiSetup.h"
#include "midi_MidiInputs.h"

#include <control/control_ControllerDocument.h>
#include <control/control_ControllerFactory.h>
#include <control/control_ControllerInfo.h>

namespace midi
{
namespace
{
int automaticMappingLimit = 9;
core::Ref<MidiSetup> setupInstance;
std::unique_ptr<MidiControllerList> listInstance;
}

void setMidiDeviceCount (int n) { automaticMappingLimit = n + 1; }
int getAutomaticMappingLimit() { return automaticMappingLimit; }

juce::String pairedOutputName (const juce::String& inputName)
{
    if (getDeviceLayer().getOutputNames().contains (inputName))
        return inputName;
    static const std::pair<const char*, const char*> swaps[] = { { " IN", " OUT" },       { " in", " out" },
                                                                { " In", " Out" },       { " INPUT", " OUTPUT" },
                                                                { " input", " output" }, { " Input", " Output" } };
    for (auto [from, to] : swaps)
        if (inputName.endsWith (from))
            return inputName.dropLastCharacters ((int) strlen (from)) + to;
    return inputName;
}

juce::String stripDeviceNumber (const juce::String& name)
{
    const int b = name.lastIndexOfChar ('(');
    if (b < 0)
        return name;
    const int c = name.indexOfChar (b, ')');
    if (c < 0)
        return name;
    const auto inside = name.substring (b + 1, c);
    if (inside.isEmpty() || ! inside.containsOnly ("0123456789") || inside.length() > 9 || inside.getIntValue() == 0
        || juce::String (inside.getIntValue()) != inside)
        return name;
    return name.substring (0, b).trimEnd();
}

//==============================================================================
MidiSetup& MidiSetup::getInstance()
{
    if (setupInstance == nullptr)
        setupInstance = new MidiSetup;
    return *setupInstance;
}

bool MidiSetup::hasInstance() { return setupInstance != nullptr; }

void MidiSetup::deleteInstance()
{
    if (setupInstance != nullptr)
        setupInstance->clear();
    setupInstance = nullptr;
}

MidiSetup::MidiSetup() : midiInputsPin (new mapping::StringArrayPin), changeTrigger (new mapping::TriggerPin)
{
    addPin ("midiInputsPin", midiInputsPin, "");
    addOutputPin ("changeTrigger", changeTrigger);
    MidiInputs::getInstance().midiInputs->connect (midiInputsPin);
}

MidiSetup::~MidiSetup()
{
    cancelPendingUpdate();
    if (MidiInputs::hasInstance())
        MidiInputs::getInstance().midiInputs->disconnect (midiInputsPin);
    clear();
}

void MidiSetup::clear()
{
    if (centre != nullptr)
        centre->removeStateChangeListener (this);
    centre = nullptr;
    // Deleted last to first, outside the directory.
    auto gone = std::move (mappings);
    mappings.clear();
    while (! gone.empty())
        gone.pop_back();
}

void MidiSetup::setControlCenter (control::ControlCenter* c)
{
    if (centre != nullptr)
        centre->removeStateChangeListener (this);
    centre = c;
    if (centre != nullptr)
        centre->addStateChangeListener (this);
}

core::Ref<MidiControllerMapping> MidiSetup::createControllerMapping()
{
    if (centre == nullptr)
        return nullptr;
    if (factory)
        return factory (*centre, aliases);
    return new MidiControllerMapping (*centre, aliases);
}

MidiControllerMapping* MidiSetup::getControllerMapping (int i) const
{
    return i >= 0 && i < (int) mappings.size() ? mappings[(size_t) i].second.get() : nullptr;
}

MidiControllerMapping* MidiSetup::findControllerMapping (const juce::String& inputName) const
{
    for (const auto& [name, mapping] : mappings)
        if (name == inputName)
            return mapping.get();
    return nullptr;
}

void MidiSetup::controllerMappingChanged (MidiControllerMapping* mapping)
{
    if (mapping == nullptr)
        return;
    const auto name = mapping->getInputDeviceName();
    if (findControllerMapping (name) == nullptr)
        mappings.emplace_back (name, mapping);
    triggerAsyncUpdate();
}

void MidiSetup::selectInputDeviceOf (MidiControllerMapping* mapping)
{
    if (mapping == nullptr)
        return;
    const auto name = mapping->getInputDeviceName();
    for (auto it = mappings.begin(); it != mappings.end(); ++it)
        if (it->first == name)
        {
            auto keep = it->second;
            mappings.erase (it);
            return;
        }
}

void MidiSetup::removeControllerMapping (MidiControllerMapping* mapping)
{
    for (auto it = mappings.begin(); it != mappings.end(); ++it)
        if (it->second.get() == mapping)
        {
            auto keep = it->second;
            mappings.erase (it);
            changeTrigger->trigger();
            return;
        }
}

void MidiSetup::playOutputSequence (const juce::String& name, int argument)
{
    for (const auto& entry : mappings)
        if (auto* out = entry.second->getOutputSet())
            out->playSequence (name, argument);
}

void MidiSetup::retranslateAliases (int token)
{
    for (const auto& entry : mappings)
        entry.second->retranslateAliases (token);
}

void MidiSetup::stateChanged (const control::ControlState& state)
{
    for (const auto& entry : mappings)
        entry.second->handleControlState (state);
}

void MidiSetup::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == midiInputsPin)
        inputsChanged (midiInputsPin->getValue());
}

void MidiSetup::inputsChanged (const juce::StringArray& names)
{
    for (const auto& entry : mappings)
    {
        auto& queue = entry.second->getQueue();
        if (! names.contains (queue.midiInput->getValue()))
            queue.plugState->setValue (queue.isRemote());
    }
    for (const auto& name : names)
    {
        const auto output = pairedOutputName (name);
        if (auto* mapping = findControllerMapping (name))
        {
            mapping->getQueue().midiInput->setValue (name);
            mapping->getBroadcaster().midiOutputDeviceNameInput->setValue (output);
        }
        else if ((int) mappings.size() < automaticMappingLimit)
            addControllerMappingFor (name, output);
    }
    triggerAsyncUpdate();
}

MidiControllerMapping* MidiSetup::addControllerMappingFor (const juce::String& inputName, const juce::String& outputName)
{
    auto mapping = createControllerMapping();
    if (mapping == nullptr)
        return nullptr;
    mapping->selectDevices (inputName, outputName);
    if (mapping->getController() == nullptr)
        if (auto* list = MidiControllerList::getInstance())
            mapping->setController (list->findControllerForDevice (inputName));
    controllerMappingChanged (mapping.get());
    return mapping.get();
}

void MidiSetup::handleAsyncUpdate() { changeTrigger->trigger(); }

//==============================================================================
void MidiControllerList::initialise (const std::vector<Entry>& entries, bool registerWithFactory)
{
    listInstance.reset (new MidiControllerList);
    createBuiltinControllers (entries);
    if (auto* factory = control::ControllerFactory::getInstance())
    {
        if (registerWithFactory)
            factory->setList (control::ControllerDocument::midiKind, listInstance.get());
        factory->importControllers (control::ControllerDocument::midiKind, listInstance.get());
    }
}

MidiControllerList* MidiControllerList::getInstance() { return listInstance.get(); }

void MidiControllerList::deleteInstance()
{
    if (auto* factory = control::ControllerFactory::getInstance(); factory != nullptr && listInstance != nullptr)
        factory->setList (control::ControllerDocument::midiKind, nullptr);
    listInstance.reset();
}

std::vector<core::Ref<control::Controller>> MidiControllerList::createBuiltinControllers (const std::vector<Entry>& entries)
{
    std::vector<core::Ref<control::Controller>> made;
    auto* factory = control::ControllerFactory::getInstance();
    if (listInstance == nullptr || factory == nullptr)
        return made;
    for (const auto& entry : entries)
        if (auto controller = factory->createBuiltinController (entry.text, entry.length))
        {
            listInstance->addController (controller, true, false, false);
            made.push_back (controller);
        }
    return made;
}

namespace
{
juce::String deviceOf (const core::Ref<control::Controller>& c)
{
    return c->getProperty (control::ControllerInfo::pcDevice).trim();
}
}

core::Ref<control::Controller> MidiControllerList::findControllerForDevice (const juce::String& name) const
{
    const auto wanted = name.trim();
    const int n = getNumControllers (true);
    for (int i = 0; i < n; ++i)
        if (auto c = getController (i); c != nullptr && deviceOf (c) == wanted)
            return c;
    const auto stripped = stripDeviceNumber (wanted);
    for (int i = 0; i < n; ++i)
        if (auto c = getController (i); c != nullptr && stripDeviceNumber (deviceOf (c)) == stripped)
            return c;
    return nullptr;
}

core::Ref<control::Controller> MidiControllerList::findBuiltinControllerForDevice (const juce::String& name) const
{
    const auto wanted = name.trim();
    const int first = getNumControllers (false), n = getNumControllers (true);
    for (int i = n - 1; i >= first; --i)
        if (auto c = getController (i); c != nullptr && deviceOf (c) == wanted)
            return c;
    const auto stripped = stripDeviceNumber (wanted);
    for (int i = n - 1; i >= first; --i)
        if (auto c = getController (i); c != nullptr && stripDeviceNumber (deviceOf (c)) == stripped)
            return c;
    return nullptr;
}
}
