// The keyboard's road from a key to a performed command: a mapped key goes
// down and up (goal: under 20 us), an unmapped one (under 1 us), and the
// loading of a layout of 67 mappings (under 5 ms).
#include <mapped/mapped_KeyboardControllerMapping.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_KeyboardPresets.h>
#include <mapped/mapped_Plugin.h>

#include <control/control_Controlled.h>

#include "KeyboardBenchSupport.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
int heldCode = 0;
bool pressHeld (const juce::KeyPress& k) { return k.getKeyCode() == heldCode; }
bool codeHeld (int code) { return code == heldCode; }

struct Flag : control::LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

struct Deck : control::Controlled
{
    Deck()
    {
        setIdentity (control::PlayerFamily, 1, "Player");
        for (juce::uint8 n = 1; n <= 67; ++n)
            addControl (n, new Flag, "Flag" + juce::String (n), "Flag", control::ControlInfo::InputOutput, false);
    }
};

struct Aliases : bench::PlainAliases
{
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        out = control::ControlAddress (control::PlayerFamily, 1, (juce::uint8) alias.getTrailingIntValue());
        return true;
    }
    juce::String translate (const control::ControlAddress& a) override { return "Flag" + juce::String (a.getValue()); }
};

/** 67 key combinations, each toggling one flag. */
std::unique_ptr<juce::XmlElement> layout()
{
    auto mappings = std::make_unique<juce::XmlElement> ("input-mappings");
    const char* modifiers[] = { "", "shift + ", "ctrl + " };
    int n = 0;
    for (auto* mod : modifiers)
        for (char c = 'A'; c <= 'Z' && n < 67; ++c)
        {
            ++n;
            bench::addTogglerMapping (*mappings, "Flag" + juce::String (n), juce::String (mod) + juce::String::charToString (c));
        }
    return mappings;
}

struct Bench
{
    Bench()
    {
        // The framework and the preset registry live for the whole program:
        // the framework's shut-down deletes the registry for good.
        static juce::ScopedJuceInitialiser_GUI framework;
        control::KeyState::setQueries (&pressHeld, &codeHeld);
        mapped::setPlugin (plugin.get());
        centre.setRootTarget (&deck);
        centre.registerGlobalControls (deck);
        auto* registry = control::KeyboardPresetRegistry::getInstance();
        if (registry->findByName ("Toggler Button") == nullptr)
            registry->addPreset (control::createKeyboardPreset ("TogglerButtonKeyboardPreset", 27));
        mapping = new control::KeyboardControllerMapping (centre, &aliases);
    }
    ~Bench()
    {
        mapping = nullptr;
        centre.setRootTarget (nullptr);
        mapped::setPlugin (nullptr);
        control::KeyState::setQueries (nullptr, nullptr);
    }
    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    control::ControlCenter centre;
    Deck deck;
    Aliases aliases;
    core::Ref<control::KeyboardControllerMapping> mapping;
};

void pressAndRelease (control::KeyboardEventPool& pool, const juce::KeyPress& key)
{
    heldCode = key.getKeyCode();
    pool.keyPressed (key, nullptr);
    heldCode = 0;
    pool.keyStateChanged (false, nullptr);
}

void BM_MappedKeyToCommand (benchmark::State& state)
{
    Bench bench;
    bench.mapping->getInputSet().load (*layout(), bench.aliases);
    const juce::KeyPress key ('Q');
    for (auto _ : state)
        pressAndRelease (*bench.mapping->getEventPool(), key);
}
BENCHMARK (BM_MappedKeyToCommand)->Unit (benchmark::kMicrosecond);

void BM_UnmappedKey (benchmark::State& state)
{
    Bench bench;
    bench.mapping->getInputSet().load (*layout(), bench.aliases);
    const juce::KeyPress key (juce::KeyPress::F5Key);
    for (auto _ : state)
        pressAndRelease (*bench.mapping->getEventPool(), key);
}
BENCHMARK (BM_UnmappedKey)->Unit (benchmark::kMicrosecond);

void BM_LoadLayoutOf67Mappings (benchmark::State& state)
{
    Bench bench;
    const auto mappings = layout();
    for (auto _ : state)
        bench.mapping->getInputSet().load (*mappings, bench.aliases);
    state.counters["mappings"] = bench.mapping->getKeyboardSet().getCircuit().getNumMappings();
}
BENCHMARK (BM_LoadLayoutOf67Mappings)->Unit (benchmark::kMillisecond);
} // namespace
