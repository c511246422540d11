#include "midi_MidiSingleEventLiveMapper.h"

#include "midi_MidiEventSequenceLiveMapper.h"

#include <control/control_ControlValue.h>

namespace midi
{
MidiPresetListModel::MidiPresetListModel (control::ControlCenter& c, const control::EventMapping& m)
    : mapping::PresetListModel (new Adaptor()), centre (c), mappings (m)
{
}

int MidiPresetListModel::valueKindOf (int valueType)
{
    using V = control::ControlValue;
    switch (valueType)
    {
        case V::triggerType: return TriggerValue;
        case V::integerType: return IntegerValue;
        case V::logicType: return LogicValue;
        case V::normalType: return NormalValue;
        case V::polarType: return PolarValue;
        case V::modifierType: return ModifierValue;
        default: return -1;
    }
}

bool MidiPresetListModel::acceptsValueKind (int kind) const
{
    if (mappings.getCommandCount() == 0)
        return false;
    const int own = valueKindOf (centre.getValueType (mappings.getFirstCommand().address));
    return own >= 0 && own == kind;
}

namespace
{
/** The preset event kind a MIDI message is offered, -1 for none. */
int eventKindOf (const control::Event& event)
{
    const auto* midiEvent = dynamic_cast<const MidiEvent*> (&event);
    if (midiEvent == nullptr)
        return -1;
    const auto& m = midiEvent->getMessage();
    if (isProgramMessage (m))
        return ProgramChangeEvent;
    if (isNoteMessage (m))
        return NoteEvent;
    if (isControllerMessage (m) || isPitchWheelMessage (m))
        return ControllerOrPitchWheelEvent;
    return -1;
}
} // namespace

void MidiPresetListModel::offerPresetsForEvent (const control::Event& event)
{
    std::vector<juce::int64> offered;
    const int eventKind = eventKindOf (event);
    if (auto* registry = MidiPresetRegistry::getInstance(); registry != nullptr && eventKind >= 0)
        for (int i = 0; i < registry->size(); ++i)
            if (auto* preset = dynamic_cast<MidiMappingPreset*> (registry->getAt (i)))
                if (! preset->isEventSequencePreset() && acceptsValueKind (preset->getValueKind()) && preset->getEventKind() == eventKind)
                    offered.push_back (preset->getId());
    setPresets (offered);
}

void MidiPresetListModel::offerSequencePresets()
{
    if (mappings.getCommandCount() == 0)
        return;
    const auto category = centre.getControlGroup (mappings.getFirstCommand().address);
    if (category.isEmpty())
        return;
    std::vector<juce::int64> offered;
    if (auto* registry = MidiPresetRegistry::getInstance())
        for (int i = 0; i < registry->size(); ++i)
            if (auto* preset = dynamic_cast<MidiMappingPreset*> (registry->getAt (i)))
                if (preset->isEventSequencePreset() && preset->acceptsControlCategory (category))
                    offered.push_back (preset->getId());
    sequence = true;
    setPresets (offered);
}

int MidiPresetListModel::selectStoredPreset (const mapping::MappingPresetRef& stored)
{
    // A stored preset that is no longer offered leaves nothing selected.
    selectRow (stored.preset != nullptr ? indexOf (stored.preset->getId()) : -1);
    if (auto* chosen = getSelectedPreset())
    {
        chosen->loadParameters (stored.parameters);
        return 1;
    }
    return 0;
}

int MidiPresetListModel::showStoredPreset (const control::Event& event, const mapping::MappingPresetRef& stored)
{
    offerPresetsForEvent (event);
    return selectStoredPreset (stored);
}

//==============================================================================
namespace
{
LearnWindowRunner& learnWindowRunner()
{
    static LearnWindowRunner runner;
    return runner;
}
} // namespace

LearnWindowRunner setLearnWindowRunner (LearnWindowRunner runner)
{
    auto previous = std::move (learnWindowRunner());
    learnWindowRunner() = std::move (runner);
    return previous;
}

int runLearnWindow (control::LiveMapper& mapper, juce::AlertWindow& window, juce::Component* parent)
{
    if (auto& runner = learnWindowRunner())
        return runner (mapper, window);
    if (parent != nullptr && parent->isShowing())
        window.centreAroundComponent (parent, window.getWidth(), window.getHeight());
    window.setVisible (true);
    window.toFront (true);
#if JUCE_MODAL_LOOPS_PERMITTED
    return window.runModalLoop();
#else
    return 1;
#endif
}

juce::String describeLearntEvent (const control::Event& event)
{
    return TRANS ("MIDI event") + TRANS (":") + " " + event.getDescription (true);
}

void deleteMidiPresetOptionEditors()
{
    if (auto* registry = MidiPresetRegistry::getInstance())
        for (int i = 0; i < registry->size(); ++i)
            registry->getAt (i)->deleteOptionEditors();
}

//==============================================================================
MidiWindowedLiveMapper::MidiWindowedLiveMapper (control::ControlCenter& centre) : control::LiveMapper (&centre)
{
    input = new MidiEventPin;
    passThrough = new MidiEventPin;
    addPin ("input", input);
    addOutputPin ("output", passThrough);
}

void MidiWindowedLiveMapper::runWindow (juce::Component* parent)
{
    auto* shown = createWindow (parent != nullptr ? &parent->getLookAndFeel() : nullptr);
    runLearnWindow (*this, *shown, parent);
}

//==============================================================================
MidiSingleEventLiveMapper::MidiSingleEventLiveMapper (MidiEventMappingSet& set, const control::EventMapping& mappings, int index)
    : MidiWindowedLiveMapper (set.getControlCenter()), record (mappings)
{
    model = std::make_unique<MidiPresetListModel> (set.getControlCenter(), record);
    adapter = std::make_unique<MidiSingleEventLiveMappingEngineAdapter> (*model);
    engine = std::make_unique<control::SingleEventLiveMappingEngine> (adapter.get(), &set, record, index);
    engine->addChangeListener (this);
}

MidiSingleEventLiveMapper::~MidiSingleEventLiveMapper()
{
    window.reset();
    engine->removeChangeListener (this);
    engine.reset();
    adapter.reset();
    model.reset();
    deleteMidiPresetOptionEditors();
}

void MidiSingleEventLiveMapper::inputChanged (mapping::ChipPin& pin)
{
    if (&pin != input)
        return;
    engine->eventReceived (input->getEvent().clone());
    passThrough->setEvent (input->getEvent());
}

void MidiSingleEventLiveMapper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (window == nullptr)
        return;
    if (const std::unique_ptr<control::Event> event (engine->getEvent()); event != nullptr)
        window->showMessage (describeLearntEvent (*event));
}

juce::AlertWindow* MidiSingleEventLiveMapper::createWindow (juce::LookAndFeel* lookAndFeel)
{
    auto& centre = *getControlCenter();
    const auto title = TRANS ("MIDI control mapping for") + " \"" + record.describeTarget (centre) + "\"";
    juce::String message = TRANS ("Please move a MIDI control") + "...";
    if (const std::unique_ptr<control::Event> event (engine->getEvent()); event != nullptr)
        message = describeLearntEvent (*event);
    const auto channels = control::ChannelList::fromInstances (centre, engine->getMapping().mapping);
    window = std::make_unique<MidiSingleEventMappingWindow> (engine.get(), title, message, channels);
    decorateComponent (window.get(), lookAndFeel);
    engine->start();
    return window.get();
}

void MidiSingleEventLiveMapper::deleteWindow() { window.reset(); }

void MidiSingleEventLiveMapper::deviceGone()
{
    if (window == nullptr)
        return;
    engine->cancel();
    window->exitModalState (1);
}

//==============================================================================
core::Ref<MidiLiveMapper> createMidiLiveMapper (MidiEventMappingSet& set, const control::EventMapping& mappings, int index, bool sequence)
{
    if (sequence)
        return new MidiEventSequenceLiveMapper (set, mappings, index);
    return new MidiSingleEventLiveMapper (set, mappings, index);
}
} // namespace midi
