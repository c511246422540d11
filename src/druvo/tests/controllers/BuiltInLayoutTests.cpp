// The built-in MIDI documents of the edition: each loads, every alias names a
// control of the program, and the lights of the layout are there.

#include <druvo/controllers/druvo_BuiltInMappings.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControllerDocument.h>
#include <control/control_ControllerFactory.h>
#include <mapped/mapped_Plugin.h>
#include <midi/midi_MidiChips.h>
#include <midi/midi_MidiEventMappingSet.h>
#include <midi/midi_MidiMappingPreset.h>
#include <midi/midi_MidiOutMappingSet.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Resolves the aliases of the program's vocabulary: the deck controls of
    both decks by their table, the mixer's channel and master controls, and
    the browser's load and browse commands; records what it could not. */
struct Vocabulary : control::AliasTranslator
{
    Vocabulary()
    {
        int next = 1;
        for (int id = 1; id <= druvo::PlayerControlIds::count; ++id)
            for (int deck = 1; deck <= 2; ++deck)
                known["fam(Player)[0x" + juce::String (deck) + "]." + druvo::getPlayerControlName (id)] =
                    control::ControlAddress (control::PlayerFamily, (juce::uint8) deck, (juce::uint8) id);
        for (auto* name : { "Volume", "Gain", "BassGain", "MidGain", "TrebleGain", "CueMonitor" })
            for (auto* letter : { "A", "B" })
                known[juce::String ("fam(Mixer).") + name + letter] = control::ControlAddress (control::MixerFamily, 1, (juce::uint8) next++);
        for (auto* name : { "ChannelAMeter", "ChannelBMeter", "Crossfader", "MasterVolume", "CueMix" })
            known[juce::String ("fam(Mixer).") + name] = control::ControlAddress (control::MixerFamily, 1, (juce::uint8) next++);
        for (auto* name : { "LoadInPlayerA", "LoadInPlayerB", "TracksBrowse" })
            known[juce::String ("fam(Tracker).") + name] = control::ControlAddress (control::TrackerFamily, 1, (juce::uint8) next++);
    }
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        auto it = known.find (alias);
        if (it == known.end())
        {
            unknown.add (alias);
            return false;
        }
        out = it->second;
        return true;
    }
    juce::String translate (const control::ControlAddress&) override { return {}; }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String&, const control::ControlAddress&) override {}
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}

    std::map<juce::String, control::ControlAddress> known;
    juce::StringArray unknown;
};

/** The controls of the vocabulary, as the control centre's global table
    lists them: the deck controls as their table describes them, the others
    as inputs and outputs (the meters outputs only, the browser's commands
    inputs). */
struct Controls : control::Controllable
{
    explicit Controls (const Vocabulary& v)
    {
        for (const auto& [alias, address] : v.known)
        {
            control::ControlInfo info;
            if (address.getFamily() == control::PlayerFamily)
                druvo::describePlayerControl (address.getControl(), true, info);
            else
            {
                info.name = alias.fromLastOccurrenceOf (".", false, false);
                info.direction = alias.contains ("Meter") ? control::ControlInfo::Output
                               : alias.contains ("Tracker") ? control::ControlInfo::Input
                                                            : control::ControlInfo::InputOutput;
                info.valueType = alias.contains ("Tracker")      ? control::ControlValue::triggerType
                               : alias.contains ("CueMonitor") ? control::ControlValue::logicType
                                                               : control::ControlValue::normalType;
            }
            info.address = address;
            infos.push_back (info);
        }
    }
    int getNumControls() override { return (int) infos.size(); }
    bool getControlInfo (int index, control::ControlInfo& info) override
    {
        if (index < 0 || index >= (int) infos.size())
            return false;
        info = infos[(size_t) index];
        return true;
    }
    bool perform (const control::ControlCommand&, const control::Modifiers&) override { return false; }
    using control::Controllable::perform;
    bool performHere (const control::ControlCommand&, const control::Modifiers&) override { return false; }
    control::Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const control::ControlAddress& a, control::ControlInfo& info) override
    {
        for (const auto& i : infos)
            if (i.address == a)
            {
                info = i;
                return true;
            }
        return false;
    }
    bool getControlValue (const control::ControlAddress&, control::ControlValue&) override { return false; }
    void controllableHook (int) override {}

    std::vector<control::ControlInfo> infos;
};
}

TEST (BuiltInLayout, EveryEditionDocumentLoadsWithoutADroppedAlias)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    midi::registerChips (*plugin);
    // The plug-in and the presets are the process's: left as found, even
    // when an assertion ends the test early. The presets go into the registry
    // family by family, not in the program's order of ids; a registry that
    // was empty is left empty, so that a later start-up registers them as the
    // program does.
    struct LeftAsFound
    {
        mapped::Plugin* plugin = mapped::getPlugin();
        midi::MidiPresetRegistry* registry = midi::MidiPresetRegistry::getInstance();
        const bool wasEmpty = registry != nullptr && registry->size() == 0;
        ~LeftAsFound()
        {
            mapped::setPlugin (plugin);
            if (wasEmpty)
                registry->clear();
        }
    } leftAsFound;
    mapped::setPlugin (plugin.get());
    midi::registerButtonPresets();
    midi::registerFaderPresets();
    midi::registerTriggerPresets();
    midi::registerStepButtonPresets();
    midi::registerWheelAndJogPresets();

    std::vector<druvo::BuiltInMappingDocument> edition;
    druvo::appendEditionMappings (edition);
    ASSERT_EQ (edition.size(), 13u);
    auto* factory = control::ControllerFactory::getInstance();
    for (const auto& entry : edition)
    {
        auto controller = factory->createBuiltinController (entry.text, (int) entry.length);
        auto* document = controller->getDocument();
        const auto name = controller->getProperty (control::ControllerInfo::model);
        ASSERT_EQ (document->getKind(), control::ControllerDocument::midiKind) << name;
        ASSERT_NE (document->getInputMappings(), nullptr) << name;
        ASSERT_NE (document->getOutputMappings(), nullptr) << name;

        Vocabulary aliases;
        Controls controls (aliases);
        control::ControlCenter centre;
        centre.registerGlobalControls (controls);
        core::Ref<midi::MidiEventMappingSet> in (new midi::MidiEventMappingSet (centre));
        core::Ref<midi::MidiOutMappingSet> out (new midi::MidiOutMappingSet (centre));
        ASSERT_TRUE (in->load (*document->getInputMappings(), aliases)) << name;
        ASSERT_TRUE (out->load (*document->getOutputMappings(), aliases)) << name;
        EXPECT_TRUE (aliases.unknown.isEmpty()) << name << ": " << aliases.unknown.joinIntoString (", ");
        EXPECT_TRUE (in->getPendingControls().empty()) << name;
        // Both decks' 23 buttons, 6 faders and knobs, jog and pitch wheel,
        // and the master section's 4.
        juce::StringArray mapped;
        for (const auto* m : in->getMappings())
            mapped.add (m->getAddress().toString());
        EXPECT_EQ (in->getNumMappings(), 2 * 31 + 4) << name << ": " << mapped.joinIntoString (" ");
        // 12 lights, the blinking end-of-track light and the meter, per deck.
        EXPECT_EQ (out->getNumStateMappings(), 2 * 14) << name;
        auto* allOff = out->getAllOff();
        ASSERT_NE (allOff, nullptr);
        EXPECT_EQ (allOff->getNumSteps(), 2 * (12 + 1 + 8)) << name;
        EXPECT_NE (out->findSequence (control::ControlAddress (control::PlayerFamily, 1, druvo::PlayerControlIds::playPause).toString() + " == true"),
                   nullptr) << name;
    }
}
