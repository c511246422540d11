#pragma once

// Shared by the keyboard benchmarks: an alias translator that only turns
// texts into addresses and back, and the mapping element of one key that
// toggles a control.

#include <control/control_AliasTranslator.h>

#include <juce_core/juce_core.h>

namespace bench
{
/** The translations are the subclass's; nothing is registered. */
struct PlainAliases : control::AliasTranslator
{
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String&, const control::ControlAddress&) override {}
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}
};

/** A "mapping" of the keys to the control through "Toggler Button". */
inline void addTogglerMapping (juce::XmlElement& inputMappings, const juce::String& control, const juce::String& keys)
{
    auto* m = inputMappings.createNewChildElement ("mapping");
    m->setAttribute ("control", control);
    m->createNewChildElement ("keyboard")->setAttribute ("keys", keys);
    auto* preset = m->createNewChildElement ("preset");
    preset->setAttribute ("name", "Toggler Button");
    auto* p = preset->createNewChildElement ("parameters")->createNewChildElement ("parameter");
    p->setAttribute ("object", "invert");
    p->setAttribute ("key", "on");
    p->setAttribute ("value", "off");
}
} // namespace bench
