#include <midi/midi_MidiChips.h>
#include <midi/midi_MidiEventMappingSet.h>
#include <midi/midi_MidiEventQueue.h>
#include <midi/midi_MidiMappingPreset.h>

#include <control/control_Controlled.h>
#include <mapped/mapped_Plugin.h>

#include <benchmark/benchmark.h>

namespace
{
/** A queue whose events are counted and never delivered (no message loop). */
struct CountingQueue : control::EventQueue<midi::MidiEvent>, midi::MidiInCallback
{
    void handleEvent (midi::MidiInputDevice*, const midi::MidiEvent& e) override { push (e); }
    void deliver (const midi::MidiEvent&) override { ++delivered; }
    long delivered = 0;
};

// One message built by the input (with 14-bit pairing) and queued, as the
// input thread does for every message.
void BM_BuildAndQueue (benchmark::State& state)
{
    CountingQueue queue;
    core::Ref<midi::MidiIn> in (new midi::MidiIn ("bench", &queue, true));
    const juce::MidiMessage messages[] = { juce::MidiMessage::controllerEvent (1, 7, 100),
                                           juce::MidiMessage::controllerEvent (1, 39, 5),
                                           juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) };
    int n = 0;
    for (auto _ : state)
    {
        in->handleIncomingMessage (nullptr, messages[n++ % 3]);
        if ((n & 4095) == 0)
        {
            state.PauseTiming();
            queue.handleAsyncUpdate();
            state.ResumeTiming();
        }
    }
    queue.handleAsyncUpdate();
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_BuildAndQueue);

struct Play : control::LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

struct Volume : control::NormalValueControl
{
    void setNormal (double d) override { value = d; }
    double getNormal() override { return value; }
    double value = 0;
};

struct Deck : control::Controlled
{
    Deck()
    {
        setIdentity (control::PlayerFamily, 1, "Player");
        addControl (1, new Play, "PlayPause", "Play", control::ControlInfo::InputOutput, false);
        addControl (3, new Volume, "Volume", "Volume", control::ControlInfo::InputOutput, false);
    }
};

const char* const faderDocument = R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch"/>
    <object id="3" name="action-0" classname="NormalActionTrigger"><port name="action" value="SetNormal"/></object>
    <object id="4" name="command" classname="CommandSink"/>
  </objects>
  <flow-connections>
    <connection id="5" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
    <connection id="6" source-object-id="2" source-name="normal" destination-object-id="3" destination-name="normal"/>
    <connection id="7" source-object-id="3" source-name="output" destination-object-id="4" destination-name="input"/>
  </flow-connections>
</graph>)";

// One event from the queue to the control centre, through a button (toggler)
// and a fader circuit in turn.
void BM_QueueToControlCentre (benchmark::State& state)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    midi::registerChips (*plugin);
    mapped::setPlugin (plugin.get());
    midi::registerButtonPresets();
    auto* registry = midi::MidiPresetRegistry::getInstance();
    if (registry->findByName ("Bench Fader") == nullptr)
        registry->addPreset (new midi::ButtonPreset ("Bench Fader", 1000, faderDocument, midi::ControllerOrPitchWheelEvent,
                                                     midi::NormalValue, {}, false, false));

    Deck deck;
    control::ControlCenter centre;
    centre.setRootTarget (&deck);
    centre.registerGlobalControls (deck);
    core::Ref<midi::MidiEventMappingSet> set (new midi::MidiEventMappingSet (centre));
    core::Ref<midi::MidiEventQueue> queue (new midi::MidiEventQueue);
    queue->output->connect (set->input);

    auto add = [&] (const juce::MidiMessage& m, int control, const char* preset) {
        control::EventMapping mapping;
        mapping.addEvent (midi::MidiEvent::fromId (midi::MidiEvent (m).getId()));
        mapping.addCommand (control::ControlAddress (control::PlayerFamily, 1, (juce::uint8) control), control::ControlAction());
        mapping::MappingPresetRef ref;
        ref.preset = registry->findByName (preset);
        set->addMapping (mapping, ref, -1);
    };
    add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 1, "Toggler Button");
    add (juce::MidiMessage::controllerEvent (1, 7, 0), 3, "Bench Fader");

    const midi::MidiEvent events[] = { midi::MidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)),
                                       midi::MidiEvent (juce::MidiMessage::noteOff (1, 60)),
                                       midi::MidiEvent (juce::MidiMessage::controllerEvent (1, 7, 10)),
                                       midi::MidiEvent (juce::MidiMessage::controllerEvent (1, 7, 90)) };
    int n = 0;
    for (auto _ : state)
    {
        queue->handleEvent (nullptr, events[n++ & 3]);
        queue->handleAsyncUpdate();
    }
    queue->output->disconnect (set->input);
    queue = nullptr;
    set = nullptr;
    mapped::setPlugin (nullptr);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_QueueToControlCentre);
}
