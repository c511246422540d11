#include "midi_MidiControllerMapping.h"

#include <control/control_ControllerDocument.h>
#include <control/control_ControllerInfo.h>

namespace midi
{
MidiOutputEnabler::MidiOutputEnabler()
    : outEnablingPin (new mapping::LogicPin), pluggedPin (new mapping::LogicPin), outEnabledPin (new mapping::LogicPin)
{
    addPin ("outEnablingPin", outEnablingPin, "off");
    addPin ("pluggedPin", pluggedPin, "off");
    addOutputPin ("outEnabledPin", outEnabledPin);
}

void MidiOutputEnabler::inputChanged (mapping::ChipPin&)
{
    outEnabledPin->setValue (outEnablingPin->getValue() && pluggedPin->getValue());
}

//==============================================================================
ControlStateBroadcaster::ControlStateBroadcaster (control::ControlCenter& c)
    : midiOutputDeviceNameInput (new mapping::StringPin), midiOutputDeviceNameOutput (new mapping::StringPin),
      midiOutputEnablingInputPin (new mapping::LogicPin), midiOutputEnablingOutputPin (new mapping::LogicPin), centre (c)
{
    addPin ("midiOutputDeviceNameInput", midiOutputDeviceNameInput, "");
    addOutputPin ("midiOutputDeviceNameOutput", midiOutputDeviceNameOutput);
    addPin ("midiOutputEnablingInputPin", midiOutputEnablingInputPin, "");
    addOutputPin ("midiOutputEnablingOutputPin", midiOutputEnablingOutputPin);
}

void ControlStateBroadcaster::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == midiOutputDeviceNameInput)
    {
        midiOutputDeviceNameOutput->setValue (midiOutputDeviceNameInput->getValue());
        if (midiOutputEnablingInputPin->getValue())
            centre.broadcastAllStates();
    }
    else if (&pin == midiOutputEnablingInputPin)
    {
        midiOutputEnablingOutputPin->setValue (midiOutputEnablingInputPin->getValue());
        if (midiOutputEnablingInputPin->getValue() && midiOutputDeviceNameInput->getValue().isNotEmpty())
            centre.broadcastAllStates();
    }
}

//==============================================================================
MidiControllerMapping::MidiControllerMapping (control::ControlCenter& c, control::AliasTranslator* translator)
    : control::ControllerMappingWithSets (new MidiEventMappingSet (c), new MidiOutMappingSet (c), translator), centre (c),
      queue (new MidiEventQueue), invoker (new MidiMessageInvoker), enabler (new MidiOutputEnabler),
      broadcaster (new ControlStateBroadcaster (c))
{
    auto& in = getMidiInputSet();
    auto& out = getMidiOutputSet();
    queue->output->connect (in.input);
    queue->plugState->connect (enabler->pluggedPin);
    out.enabledPin->connect (enabler->outEnablingPin);
    enabler->outEnabledPin->connect (invoker->enablingPin);
    out.output->connect (invoker->midiBuffer);
    broadcaster->midiOutputDeviceNameOutput->connect (invoker->midiOutput);
    broadcaster->midiOutputEnablingOutputPin->connect (out.enablingInput);

    centre.addModifiable (queue.get());
    queue->hiResPin->addListener (this);
    queue->plugState->addListener (this);
    queue->enablingInput->addListener (this);
}

MidiControllerMapping::~MidiControllerMapping()
{
    centre.removeModifiable (queue.get());
    queue->hiResPin->removeListener (this);
    queue->plugState->removeListener (this);
    queue->enablingInput->removeListener (this);
    // The lights go out before the output device closes.
    auto& out = getMidiOutputSet();
    out.output->flush();
    queue = nullptr;
    invoker = nullptr;
    enabler = nullptr;
    broadcaster = nullptr;
}

namespace
{
MidiControllerMapping::LiveMapperFactory& liveMapperFactory()
{
    static MidiControllerMapping::LiveMapperFactory factory;
    return factory;
}
juce::Component* learnParent = nullptr;
}

void MidiControllerMapping::setLiveMapperFactory (LiveMapperFactory factory) { liveMapperFactory() = std::move (factory); }
void MidiControllerMapping::setLearnWindowParent (juce::Component* parent) { learnParent = parent; }

void MidiControllerMapping::learn (const control::ControlAddress& address, int option, juce::LookAndFeel*)
{
    auto& factory = liveMapperFactory();
    if (! factory)
        return;
    auto& in = getMidiInputSet();
    const auto mappings = in.getMappingsFor (address);
    const bool hasTarget = ! mappings.commands.empty();
    control::ControlInfo info;
    const bool known = hasTarget && centre.findControlInfo (mappings.commands.front().address, info);
    auto mapper = factory (in, mappings, option, known && info.group.isNotEmpty());
    if (mapper == nullptr || mapper->input == nullptr)
        return;

    // The controller's events go to the mapper while its window is open; the
    // events of a modifier are not decorated then.
    const bool modifier = address.getSpace() == control::ControlAddress::ModifierSpace;
    if (modifier)
        queue->getDecorator().disable();
    queue->output->disconnect (in.input);
    queue->output->connect (mapper->input);
    const bool passing = known && mapper->passThrough != nullptr;
    if (passing)
        mapper->passThrough->connect (in.input);

    learning = mapper.get();
    mapper->runWindow (learnParent);
    learning = nullptr;

    if (passing)
        mapper->passThrough->disconnect (in.input);
    queue->output->disconnect (mapper->input);
    queue->output->connect (in.input);
    if (modifier)
        queue->getDecorator().enable();
    mapper->finish();
}

void MidiControllerMapping::selectDevices (const juce::String& inputName, const juce::String& outputName)
{
    queue->midiInput->setValue (inputName);
    broadcaster->midiOutputDeviceNameInput->setValue (outputName);
    queue->enablingInput->setValue (true);
    broadcaster->midiOutputEnablingInputPin->setValue (true);
    queue->hiResPin->setValue (false);
}

void MidiControllerMapping::handleControlState (const control::ControlState& state)
{
    getMidiOutputSet().input->setState (state);
}

void MidiControllerMapping::mappingsChanged (control::EventMappingSet* set)
{
    refreshModifierEvents();
    control::ControllerMappingWithSets::mappingsChanged (set);
}

void MidiControllerMapping::refreshModifierEvents()
{
    auto& in = getMidiInputSet();
    std::vector<std::unique_ptr<MidiEvent>> kept;
    for (const auto& address : centre.getModifierAddresses())
    {
        const auto mappings = in.getMappingsFor (address);
        const int found = in.countMappings (mappings);
        for (int i = 0; i < found; ++i)
        {
            control::EventMapping one;
            in.getMappingAt (mappings, i, one);
            if (one.getEventCount() > 0)
                if (auto* event = dynamic_cast<const MidiEvent*> (&one.getEvent (0)))
                    kept.push_back (std::make_unique<MidiEvent> (*event));
        }
        if (found == 0)
            centre.resetModifier ((int) address.getValue());
    }
    std::vector<const control::Event*> events;
    for (auto& e : kept)
        events.push_back (e.get());
    queue->getDecorator().setModifierEvents (events);
}

void MidiControllerMapping::controllerChanged()
{
    refreshModifierEvents();
    if (auto loaded = getController())
    {
        const auto hiRes = loaded->getProperty (control::ControllerInfo::hiRes);
        if (hiRes.isNotEmpty())
            queue->hiResPin->parse (hiRes, true);
        else
            queue->hiResPin->setValue (false);
    }
    applyFourteenBitTable();
    centre.broadcastAllStates();
}

void MidiControllerMapping::applyFourteenBitTable()
{
    if (auto* in = queue->getInput())
        getMidiInputSet().applyFourteenBitTable (*in);
}

void MidiControllerMapping::pinValueChanged (mapping::ChipPin* pin)
{
    if (pin == queue->hiResPin)
    {
        if (auto loaded = getController())
        {
            auto* document = loaded->getDocument();
            if (auto* info = document->getControllerInfo())
            {
                const auto text = queue->hiResPin->toText();
                if (info->getProperty (control::ControllerInfo::hiRes) != text)
                {
                    control::ControllerInfo copy (info);
                    copy.setProperty (control::ControllerInfo::hiRes, text);
                    document->setControllerInfo (&copy);
                }
            }
        }
    }
    else if (pin == queue->plugState || pin == queue->enablingInput)
    {
        if (pin == queue->plugState && learning != nullptr && ! isPlugged())
            learning->deviceGone();
        applyFourteenBitTable();
    }
}
}
