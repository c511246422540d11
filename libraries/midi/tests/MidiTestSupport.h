#pragma once

#include <midi/midi_FakeMidiDevices.h>
#include <midi/midi_MidiChips.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiSetup.h>
#include <midi/midi_MidiEventMappingSet.h>
#include <midi/midi_MidiMappingPreset.h>

#include <control/control_ControlCenter.h>
#include <control/control_Controlled.h>
#include <mapped/mapped_Pins.h>
#include <mapped/mapped_Plugin.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace miditest
{
/** A graph plug-in with the MIDI chips, installed for the circuits. */
struct PluginScope
{
    PluginScope()
    {
        plugin = new mapped::Plugin;
        midi::registerChips (*plugin);
        previous = mapped::getPlugin();
        mapped::setPlugin (plugin.get());
        midi::registerButtonPresets();
        midi::registerFaderPresets();
        midi::registerTriggerPresets();
        midi::registerStepButtonPresets();
        midi::registerWheelAndJogPresets();
    }
    ~PluginScope()
    {
        mapped::setPlugin (previous);
        // The presets outlive the tests; their editors (components) do not.
        if (auto* registry = midi::MidiPresetRegistry::getInstance())
            for (int i = 0; i < registry->size(); ++i)
                registry->getAt (i)->deleteOptionEditors();
    }
    core::Ref<mapped::Plugin> plugin;
    mapped::Plugin* previous = nullptr;
};

struct Logic : control::LogicValueControl
{
    void setLogic (bool b) override { value = b; ++writes; }
    bool getLogic() override { return value; }
    bool value = false;
    int writes = 0;
};

struct Integer : control::IntegerValueControl
{
    void setInteger (int i) override { value = i; values.push_back (i); }
    int getInteger() override { return value; }
    int value = 0;
    std::vector<int> values;
};

struct Normal : control::NormalValueControl
{
    void setNormal (double d) override { value = d; values.push_back (d); }
    double getNormal() override { return value; }
    double value = 0;
    std::vector<double> values;
};

struct Trigger : control::TriggerInputControl
{
    void trigger() override { times.push_back (juce::Time::getMillisecondCounterHiRes()); }
    std::vector<double> times;
};

struct Polar : control::PolarValueControl
{
    void setPolar (double d) override { value = d; values.push_back (d); }
    double getPolar() override { return value; }
    double value = 0;
    std::vector<double> values;
};

struct Scratch : control::InputControl
{
    Scratch() noexcept : control::Control (control::ControlValue::scratchType), control::InputControl (control::ControlValue::scratchType) {}
    void set (const control::ControlValue& v) override
    {
        records.push_back (v.getScratch());
        times.push_back (juce::Time::getMillisecondCounterHiRes());
    }
    std::vector<control::ControlValue::ScratchRecord> records;
    std::vector<double> times;
};

/** Listens to a metronome chip's "Current Repeat Time" pin: the chip sets it
    each time it schedules its next tick, so this records when each tick was
    scheduled and with which period. */
struct RepeatSchedule : mapping::ChipPinListener
{
    void pinValueChanged (mapping::ChipPin* pin) override
    {
        times.push_back (juce::Time::getMillisecondCounterHiRes());
        periods.push_back (static_cast<mapping::DoublePin*> (pin)->getValue());
    }
    std::vector<double> times, periods;

    /** Whether the chip scheduled its first ticks with these periods, and each
        of them, triggerTimes[1] on (triggerTimes[0] being the press), came its
        period after it was scheduled, however late a busy machine ran it. The
        chip takes a timer call up to a millisecond early, as the framework's
        timers count whole milliseconds. */
    ::testing::AssertionResult ticked (const std::vector<double>& triggerTimes, const std::vector<double>& expectedPeriods) const
    {
        const auto n = expectedPeriods.size();
        if (periods.size() < n || triggerTimes.size() < n + 1)
            return ::testing::AssertionFailure() << periods.size() << " ticks scheduled, " << triggerTimes.size() << " triggers";
        if (! std::equal (expectedPeriods.begin(), expectedPeriods.end(), periods.begin()))
            return ::testing::AssertionFailure() << "period " << ::testing::PrintToString (periods);
        for (size_t tick = 1; tick <= n; ++tick)
            if (triggerTimes[tick] - times[tick - 1] < periods[tick - 1] - 1.0)
                return ::testing::AssertionFailure() << "tick " << tick << " came " << triggerTimes[tick] - times[tick - 1]
                                                     << " ms after it was scheduled with " << periods[tick - 1];
        return ::testing::AssertionSuccess();
    }
};

/** One deck with a logic "Play", an integer "Loop", a normal "Volume" and a
    trigger "Cue". */
struct Deck : control::Controlled
{
    Deck()
    {
        setIdentity (control::PlayerFamily, 1, "Player");
        play = new Logic;
        loop = new Integer;
        volume = new Normal;
        cue = new Trigger;
        addControl (1, play, "PlayPause", "Play", control::ControlInfo::InputOutput, false);
        addControl (2, loop, "Loop", "Loop", control::ControlInfo::InputOutput, false);
        addControl (3, volume, "Volume", "Volume", control::ControlInfo::InputOutput, false);
        addControl (4, cue, "Cue", "Cue", control::ControlInfo::Input, false);
        bend = new Polar;
        scratch = new Scratch;
        addControl (5, bend, "PitchBend", "Pitch Bend", control::ControlInfo::InputOutput, false);
        addControl (6, scratch, "ScratchJog", "Scratch Jog", control::ControlInfo::Input, false);
    }
    /** The jog's control is in the group of scratch jogs, as a deck's is. */
    bool findControlInfo (const control::ControlAddress& address, control::ControlInfo& info) override
    {
        if (! control::Controlled::findControlInfo (address, info))
            return false;
        if (info.name == "ScratchJog")
            info.group = "ScratchJog";
        return true;
    }
    bool getControlInfo (int position, control::ControlInfo& info) override
    {
        if (! control::Controlled::getControlInfo (position, info))
            return false;
        if (info.name == "ScratchJog")
            info.group = "ScratchJog";
        return true;
    }
    core::Ref<Polar> bend;
    core::Ref<Scratch> scratch;
    core::Ref<Logic> play;
    core::Ref<Integer> loop;
    core::Ref<Normal> volume;
    core::Ref<Trigger> cue;
};

const control::ControlAddress playAddress (control::PlayerFamily, 1, 1);
const control::ControlAddress loopAddress (control::PlayerFamily, 1, 2);
const control::ControlAddress volumeAddress (control::PlayerFamily, 1, 3);
const control::ControlAddress cueAddress (control::PlayerFamily, 1, 4);
const control::ControlAddress bendAddress (control::PlayerFamily, 1, 5);
const control::ControlAddress scratchAddress (control::PlayerFamily, 1, 6);

/** Aliases of a fixed table; more can be added later (as a skin would). */
struct Aliases : control::AliasTranslator
{
    Aliases()
    {
        addAlias ("fam(Player)[0x1].PlayPause", playAddress);
        addAlias ("fam(Player)[0x1].Loop", loopAddress);
        addAlias ("fam(Player)[0x1].Volume", volumeAddress);
        addAlias ("fam(Player)[0x1].Cue", cueAddress);
        addAlias ("fam(Player)[0x1].PitchBend", bendAddress);
        addAlias ("fam(Player)[0x1].ScratchJog", scratchAddress);
        addAlias ("mod(ShiftLogic1)", control::ControlAddress::modifier (1));
        addAlias ("mod(Selector2)", control::ControlAddress::modifier (2));
    }
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        auto it = byAlias.find (alias);
        if (it == byAlias.end())
            return false;
        out = it->second;
        return true;
    }
    juce::String translate (const control::ControlAddress& a) override
    {
        for (const auto& [alias, address] : byAlias)
            if (address == a)
                return alias;
        return {};
    }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String& alias, const control::ControlAddress& a) override { byAlias[alias] = a; }
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override { byAlias.clear(); }
    std::map<juce::String, control::ControlAddress> byAlias;
};

/** A control centre over one deck with a logic shift channel 1 and a
    selector channel 2. */
struct Centre
{
    Centre()
    {
        centre.setRootTarget (&deck);
        centre.registerGlobalControls (deck);
        centre.declareModifierChannel (1, "ShiftLogic1", "Shift", control::ControlValue::logicType);
        centre.declareModifierChannel (2, "Selector2", "Selector", control::ControlValue::modifierType);
    }
    Deck deck;
    control::ControlCenter centre;
};

inline midi::MidiEvent noteOn (int note, int velocity = 100, int channel = 1)
{
    return midi::MidiEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));
}
inline midi::MidiEvent noteOff (int note, int channel = 1)
{
    return midi::MidiEvent (juce::MidiMessage::noteOff (channel, note));
}
inline midi::MidiEvent cc (int controller, int value, int channel = 1)
{
    return midi::MidiEvent (juce::MidiMessage::controllerEvent (channel, controller, value));
}

/** The MIDI set-up over fake devices, with a list of built-in documents,
    made on the control centre; everything taken down again at the end. */
inline void setUpMidiSetup (midi::FakeMidiDeviceLayer& layer, const std::vector<std::string>& builtins, control::AliasTranslator& aliases,
                            control::ControlCenter& centre)
{
    midi::setDeviceLayer (&layer);
    midi::setMidiDeviceCount (8);
    std::vector<midi::MidiControllerList::Entry> entries;
    for (const auto& text : builtins)
        entries.push_back ({ text.c_str(), (int) text.size(), false });
    midi::MidiControllerList::initialise (entries, false);
    auto& setup = midi::MidiSetup::getInstance();
    setup.setAliasRegistry (&aliases);
    setup.setControlCenter (&centre);
}

inline void tearDownMidiSetup()
{
    midi::MidiSetup::deleteInstance();
    midi::MidiControllerList::deleteInstance();
    midi::MidiInputs::deleteInstance();
    midi::setDeviceLayer (nullptr);
}

/** A value-free event of the message, as a document gives it. */
inline midi::MidiEvent mappingEvent (const midi::MidiEvent& e)
{
    auto m = midi::MidiEvent::fromId (e.getId());
    return m;
}

inline midi::MidiEvent pitchWheel (int value, int channel = 1)
{
    return midi::MidiEvent (juce::MidiMessage::pitchWheel (channel, value));
}

/** Parameters from (object, key, value) entries. */
inline mapping::PresetParameters parameters (std::initializer_list<std::tuple<const char*, const char*, const char*>> entries)
{
    mapping::PresetParameters p;
    for (const auto& [object, key, value] : entries)
        p.setValue (object, key, value);
    return p;
}

inline mapping::MappingPresetRef presetRef (const juce::String& name, const mapping::PresetParameters& p = {})
{
    mapping::MappingPresetRef ref;
    ref.preset = midi::MidiPresetRegistry::getInstance()->findByName (name);
    ref.parameters = p;
    return ref;
}

inline control::EventMapping eventMapping (const midi::MidiEvent& e, const control::ControlAddress& a)
{
    control::EventMapping m;
    m.addEvent (mappingEvent (e));
    m.addCommand (a, control::ControlAction());
    return m;
}
}
