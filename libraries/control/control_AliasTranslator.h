#pragma once

#include "control_ControlAddress.h"

namespace control
{
class Controllable;

/** Turns readable control names ("fam(Player)[@].PlayPause",
    "mod(ShiftLogic1)", "app(ExpandCollapseCollection)") into addresses and
    back. Implemented by the application's alias registry. */
class AliasTranslator
{
public:
    /** The address registered for the alias; false (out untouched) when unknown. */
    virtual bool translate (const juce::String& alias, ControlAddress& out) = 0;
    /** The alias registered for the address, or an empty string. */
    virtual juce::String translate (const ControlAddress& address) = 0;
    /** Registers aliases for all controls of a target. */
    virtual void registerControls (Controllable& target) = 0;
    /** Registers the pair in both directions. */
    virtual void addAlias (const juce::String& alias, const ControlAddress& address) = 0;
    /** Makes the alias translate to the address of an existing alias. */
    virtual void addSynonym (const juce::String& alias, const juce::String& existing) = 0;
    /** Registers the program's fixed list of old and new alias names. */
    virtual void registerBuiltinSynonyms() = 0;
    /** Forgets all aliases. */
    virtual void clear() = 0;

protected:
    ~AliasTranslator() = default;
};
}
