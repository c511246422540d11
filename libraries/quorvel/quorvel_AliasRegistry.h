#pragma once

// The program's translator between control names and control addresses. It
// holds one name for every control of the registered targets, the [*] and [@]
// forms of the first deck, effect unit and sampler, and a fixed list of old
// names that keep earlier mapping documents and skins working. Lookups are
// exact: names are never parsed.

#include <control/control_AliasTranslator.h>

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

namespace quorvel
{
class AliasRegistry : public control::AliasTranslator
{
public:
    AliasRegistry() = default;
    virtual ~AliasRegistry() = default;

    /** Exact lookup; false (out untouched) when the name is not registered. */
    bool aliasToAddress (const juce::String& alias, control::ControlAddress& out) const;

    /** The last name registered for the address, or the empty text. */
    juce::String addressToAlias (const control::ControlAddress& address) const;

    /** Registers the name of every control the target describes. */
    void registerControls (control::Controllable& target) override;

    /** Both ways, replacing earlier entries. */
    void addAlias (const juce::String& alias, const control::ControlAddress& address) override;

    /** Makes the old name resolve to the address of the current one; the
        address still prints as the current name. A current name that is not
        registered leaves the old name unregistered. */
    void addSynonym (const juce::String& oldAlias, const juce::String& currentAlias) override;

    /** The program's 193 pairs of old and current names. */
    void registerBuiltInSynonyms();

    void clear() override;

    int getNumAliases() const noexcept { return (int) aliases.size(); }
    int getNumAddresses() const noexcept { return (int) names.size(); }

    /** The name of a control by its address and control name: "app(name)",
        "mod(name)", family prefix + "." + name, or "[nil]". */
    static juce::String makeControlText (const control::ControlAddress& address, const juce::String& name);

    /** "fam(Mixer)", "fam(Player)[0x1]", ...; "[nil]" for an unknown family. */
    static juce::String makeFamilyPrefix (const control::ControlAddress& address);

    /** The built-in (old name, current name) pairs in registration order. */
    static const std::vector<std::pair<juce::String, juce::String>>& getBuiltInSynonyms();

    // control::AliasTranslator
    bool translate (const juce::String& alias, control::ControlAddress& out) override { return aliasToAddress (alias, out); }
    juce::String translate (const control::ControlAddress& address) override { return addressToAlias (address); }
    void registerBuiltinSynonyms() override { registerBuiltInSynonyms(); }

private:
    std::map<juce::String, control::ControlAddress> aliases;
    std::map<control::ControlAddress, juce::String> names;

    JUCE_DECLARE_NON_COPYABLE (AliasRegistry)
};
}
