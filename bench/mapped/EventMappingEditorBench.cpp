// The event mapping editor rebuilds its whole tree on every change of the
// mapping set (a removal, a search keystroke): for a controller of 500
// mappings over 1,000 controls with three nodes open, a rebuild stays under
// 30 ms.
#include <mapped/mapped_EventMappingEditor.h>
#include <mapped/mapped_KeyboardControllerMapping.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_KeyboardPresets.h>
#include <mapped/mapped_Plugin.h>

#include <control/control_Controlled.h>

#include "KeyboardBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int controlsPerDeck = 250, decks = 4, mapped = 500;

struct Switch : control::LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

/** A deck of 250 controls; four of them make 1,000. */
struct WideDeck : control::Controlled
{
    WideDeck (juce::uint8 deckIndex, control::Controllable* next) : control::Controlled (next)
    {
        setIdentity (control::PlayerFamily, deckIndex, "Player");
        for (int n = 1; n <= controlsPerDeck; ++n)
            addControl (n, new Switch, "Switch" + juce::String (n), "Switch " + juce::String (n), control::ControlInfo::InputOutput, false);
    }
};

/** "Control<n>": the n-th control of decks 1 and 2. */
struct SwitchAliases : bench::PlainAliases
{
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        const int n = alias.getTrailingIntValue();
        out = control::ControlAddress (control::PlayerFamily, (juce::uint8) (1 + n / controlsPerDeck), (juce::uint8) (1 + n % controlsPerDeck));
        return true;
    }
    juce::String translate (const control::ControlAddress& a) override
    {
        return "Control" + juce::String ((a.getIndex() - 1) * controlsPerDeck + a.getControl() - 1);
    }
};

/** 500 key combinations: 71 keys under 8 modifier sets. */
std::unique_ptr<juce::XmlElement> mappings()
{
    juce::StringArray keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys.add (juce::String::charToString (c));
    for (char c = '0'; c <= '9'; ++c)
        keys.add (juce::String::charToString (c));
    for (int f = 1; f <= 35; ++f)
        keys.add ("F" + juce::String (f));
    const char* modifiers[] = { "", "shift + ", "ctrl + ", "alt + ", "ctrl + shift + ", "ctrl + alt + ", "shift + alt + ", "ctrl + shift + alt + " };
    auto out = std::make_unique<juce::XmlElement> ("input-mappings");
    int n = 0;
    for (auto* mod : modifiers)
        for (const auto& key : keys)
        {
            if (n == mapped)
                return out;
            bench::addTogglerMapping (*out, "Control" + juce::String (n++), juce::String (mod) + key);
        }
    return out;
}

void BM_RebuildTheTreeOf500MappingsWithThreeNodesOpen (benchmark::State& state)
{
    // The framework keeps the objects it deletes at shut-down in a list
    // that the first such object makes, as a static: made before the
    // framework's initialiser, it outlives the initialiser's shut-down at
    // the program's exit.
    struct ListAnchor : juce::DeletedAtShutdown
    {
    };
    static auto* anchor = new ListAnchor();
    juce::ignoreUnused (anchor);
    static juce::ScopedJuceInitialiser_GUI framework;
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    mapped::setPlugin (plugin.get());
    control::ControlCenter centre;
    WideDeck d4 (4, nullptr), d3 (3, &d4), d2 (2, &d3), d1 (1, &d2);
    centre.setRootTarget (&d1);
    for (auto* d : { &d1, &d2, &d3, &d4 })
        centre.registerGlobalControls (*d);
    auto* registry = control::KeyboardPresetRegistry::getInstance();
    if (registry->findByName ("Toggler Button") == nullptr)
        registry->addPreset (control::createKeyboardPreset ("TogglerButtonKeyboardPreset", 27));
    SwitchAliases aliases;
    {
        core::Ref<control::KeyboardControllerMapping> mapping (new control::KeyboardControllerMapping (centre, &aliases));
        mapping->getInputSet().load (*mappings(), aliases);
        control::EventMappingEditor editor;
        editor.setBounds (0, 0, 400, 600);
        editor.setControllerMapping (mapping);
        for (int i = 0; i < editor.getNumSubItems(); ++i)
            if (auto* node = editor.getSubItem (i); node->getUniqueName() == "Player 1_cat" || node->getUniqueName() == "Player 2_cat"
                                                    || node->getUniqueName() == "Current Player_cat")
                node->setOpen (true);
        for (auto _ : state)
            editor.mappingsChanged (&mapping->getInputSet());
        int shown = 0;
        for (int i = 0; i < editor.getNumSubItems(); ++i)
            shown += editor.getSubItem (i)->getNumSubItems();
        state.counters["rows"] = shown;
        state.counters["mappings"] = mapping->getKeyboardSet().getCircuit().getNumMappings();
        editor.setControllerMapping (nullptr);
    }
    centre.setRootTarget (nullptr);
    mapped::setPlugin (nullptr);
}
BENCHMARK (BM_RebuildTheTreeOf500MappingsWithThreeNodesOpen)->Unit (benchmark::kMillisecond);
} // namespace
