#include "mapped_KeyboardLiveMapper.h"

#include "mapped_KeyboardPresetRegistry.h"

#include <control/control_ControlValue.h>

namespace control
{
mapping::MappingPreset* KeyboardPresetListAdaptor::getPreset (juce::int64 id)
{
    auto* registry = KeyboardPresetRegistry::getInstance();
    return registry != nullptr ? registry->findById (id) : nullptr;
}

//==============================================================================
KeyboardPresetListModel::KeyboardPresetListModel (ControlCenter& centre, const EventMapping& mapping)
    : mapping::PresetListModel (new KeyboardPresetListAdaptor()),
      valueType (mapping.getCommandCount() > 0 ? centre.getValueType (mapping.commands.front().address) : -1)
{
}

int KeyboardPresetListModel::controlKindFor (int type)
{
    switch (type)
    {
        case ControlValue::triggerType: return 0;
        case ControlValue::logicType: return 2;
        case ControlValue::integerType: return 1;
        case ControlValue::normalType: return 3;
        case ControlValue::polarType: return 4;
        default: return -1;
    }
}

void KeyboardPresetListModel::preparePresets (const Event&)
{
    std::vector<juce::int64> offered;
    const int kind = controlKindFor (valueType);
    if (auto* registry = KeyboardPresetRegistry::getInstance(); registry != nullptr && kind >= 0)
        for (int i = 0; i < registry->size(); ++i)
            if (auto* preset = registry->getAt (i); preset->getEventCount() == 1 && preset->getControlKind() == kind)
                offered.push_back (preset->getId());
    setPresets (offered);
}

void KeyboardPresetListModel::showPreset (const Event& event, const mapping::MappingPresetRef& preset)
{
    preparePresets (event);
    // A stored preset that is no longer offered leaves nothing selected.
    selectRow (preset.preset != nullptr ? indexOf (preset.preset->getId()) : -1);
    if (auto* chosen = getSelectedPreset())
        chosen->loadParameters (preset.parameters);
}

//==============================================================================
KeyboardLiveMapper::KeyboardLiveMapper (EventMappingSet& set, const EventMapping& mapping, int mappingIndex)
    : LiveMapper (&set.getControlCenter()), input (new KeyboardEventPin), output (new KeyboardEventPin), record (mapping)
{
    addPin ("input", input);
    addOutputPin ("output", output);
    model = std::make_unique<KeyboardPresetListModel> (set.getControlCenter(), record);
    adapter = std::make_unique<KeyboardSingleEventLiveMappingEngineAdapter> (*model);
    engine = std::make_unique<SingleEventLiveMappingEngine> (adapter.get(), &set, record, mappingIndex);
    engine->addChangeListener (this);
}

KeyboardLiveMapper::~KeyboardLiveMapper()
{
    window.reset();
    engine->removeChangeListener (this);
    engine.reset();
    adapter.reset();
    model.reset();
    // The window made the presets' option editors; they go with it.
    if (auto* registry = KeyboardPresetRegistry::getInstance())
        for (int i = 0; i < registry->size(); ++i)
            registry->getAt (i)->deleteOptionEditors();
}

juce::String KeyboardLiveMapper::eventMessage (const Event& event)
{
    return TRANS ("Keyboard event") + TRANS (":") + " " + event.getDescription (true);
}

void KeyboardLiveMapper::inputChanged (mapping::ChipPin& pin)
{
    if (&pin != input)
        return;
    engine->eventReceived (input->getEvent().clone());
    output->setEvent (input->getEvent());
}

void KeyboardLiveMapper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (window == nullptr)
        return;
    if (const std::unique_ptr<Event> event (engine->getEvent()); event != nullptr)
        window->showMessage (eventMessage (*event));
}

juce::AlertWindow* KeyboardLiveMapper::createWindow (juce::LookAndFeel* lookAndFeel)
{
    auto& centre = *getControlCenter();
    const auto title = TRANS ("Keyboard control mapping for") + " \"" + record.describeTarget (centre) + "\"";
    juce::String message = TRANS ("Please press a key combination") + "...";
    if (const std::unique_ptr<Event> event (engine->getEvent()); event != nullptr)
        message = eventMessage (*event);

    const auto channels = ChannelList::fromInstances (centre, engine->getMapping().mapping);

    window = std::make_unique<KeyboardSingleEventMappingWindow> (engine.get(), title, message, channels);
    decorateComponent (window.get(), lookAndFeel);
    engine->start();
    return window.get();
}

void KeyboardLiveMapper::deleteWindow() { window.reset(); }
} // namespace control
