#include "quorvel_AliasRegistry.h"

#include <control/control_Controllable.h>

namespace quorvel
{
using control::ControlAddress;

namespace
{
bool hasInstanceForms (juce::uint8 family) noexcept
{
    return family == control::PlayerFamily || family == control::FxFamily || family == control::SamplerFamily;
}

std::vector<std::pair<juce::String, juce::String>> makeBuiltInSynonyms()
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    const auto add = [&pairs] (const juce::String& oldText, const juce::String& currentText)
    { pairs.emplace_back (oldText, currentText); };

    // Individual renamings.
    add ("fam(Tracker).Browse", "fam(Tracker).BrowseActiveBrowsable");
    add ("fam(Tracker).LoadInA", "fam(Tracker).LoadInPlayerA");
    add ("fam(Tracker).LoadInB", "fam(Tracker).LoadInPlayerB");
    add ("fam(Tracker).LoadInActive", "fam(Tracker).LoadInActivePlayer");
    add ("fam(Tracker).GoToSearchFilter", "fam(Tracker).FocusSpotlight");
    add ("fam(Tracker).Select", "fam(Tracker).ExpandCollapseTree");
    add ("fam(Tracker).PaneSelect", "fam(Tracker).NodeDockBrowse");

    // The former "Matcher" family became SyncTools.
    for (const char* name : { "MatchAWithB", "MatchBWithA", "MatchActiveWithOther", "SyncAOnB", "SyncBOnA",
                              "SyncActiveOnOther", "MatchAWithBFeedback", "MatchBWithAFeedback",
                              "MatchActiveWithOtherFeedback", "SyncAOnBFeedback", "SyncBOnAFeedback",
                              "SyncActiveOnOtherFeedback" })
        add (juce::String ("fam(Matcher).") + name, juce::String ("fam(SyncTools).") + name);
    add ("fam(Matcher).delayA", "fam(SyncTools).DelayA");
    add ("fam(Matcher).delayB", "fam(SyncTools).DelayB");

    for (const char* channel : { "A", "B" })
        for (const char* side : { "", "Left", "Right" })
            add (juce::String ("fam(Mixer).Player") + channel + "Meter" + side,
                 juce::String ("fam(Mixer).Channel") + channel + "Meter" + side);

    add ("app(importXMLCollection)", "app(ImportXMLCollection)");
    add ("app(ShowSession)", "app(ExpandCollapseCollection)");
    add ("app(ToggleDisplayMode)", "app(ExpandCollapseCollection)");

    // Pitch bend: the coarse and fine bends became one.
    static const char* const bends[][2] = { { "CoarseBendUp", "BendUp" },
                                            { "CoarseBendDown", "BendDown" },
                                            { "FineBendUp", "BendUp" },
                                            { "FineBendDown", "BendDown" } };
    static const char* const instances[] = { "[0x1]", "[0x2]", "[@]", "[*]" };

    for (const char* instance : instances)
        for (const auto& bend : bends)
            add (juce::String ("fam(Player)") + instance + "." + bend[0],
                 juce::String ("fam(Player)") + instance + "." + bend[1]);

    for (const char* instance : instances)
        for (const char* pad : { "PadActive", "Pad1", "Pad2", "Pad3", "Pad4", "Pad5", "Pad6", "Pad7", "Pad8" })
            for (const auto& bend : bends)
                add (juce::String ("fam(Sampler)") + instance + "." + pad + bend[0],
                     juce::String ("fam(Sampler)") + instance + "." + pad + bend[1]);

    // Effect units.
    for (const char* instance : { "[0x1]", "[0x2]", "[@]" })
        add (juce::String ("fam(Fx)") + instance + ".InputMode", juce::String ("fam(Fx)") + instance + ".InputChannel");

    return pairs;
}
}

bool AliasRegistry::aliasToAddress (const juce::String& alias, ControlAddress& out) const
{
    const auto it = aliases.find (alias);
    if (it == aliases.end())
        return false;
    out = it->second;
    return true;
}

juce::String AliasRegistry::addressToAlias (const ControlAddress& address) const
{
    const auto it = names.find (address);
    return it != names.end() ? it->second : juce::String();
}

void AliasRegistry::addAlias (const juce::String& alias, const ControlAddress& address)
{
    aliases[alias] = address;
    names[address] = alias;
}

void AliasRegistry::addSynonym (const juce::String& oldAlias, const juce::String& currentAlias)
{
    // Only names of registered controls are passed on: an unknown current name
    // must not make either name resolve (to an invalid address).
    const auto it = aliases.find (currentAlias);
    if (it == aliases.end() || ! it->second.isValid())
        return;
    aliases[oldAlias] = it->second;
}

void AliasRegistry::registerBuiltInSynonyms()
{
    for (const auto& [oldText, currentText] : getBuiltInSynonyms())
        addSynonym (oldText, currentText);
}

void AliasRegistry::clear()
{
    aliases.clear();
    names.clear();
}

void AliasRegistry::registerControls (control::Controllable& target)
{
    const int count = target.getNumControls();
    for (int i = 0; i < count; ++i)
    {
        control::ControlInfo info;
        if (! target.getControlInfo (i, info))
            continue;

        const auto& address = info.address;
        addAlias (makeControlText (address, info.name), address);

        if (address.getSpace() == ControlAddress::ControlSpace && hasInstanceForms (address.getFamily())
            && address.getIndex() == 1)
        {
            const auto family = control::getFamilyAliasName (address.getFamily());

            auto every = address;
            every.setIndex (ControlAddress::anyByte);
            addAlias ("fam(" + family + ")[*]." + info.name, every);

            auto active = address;
            active.setIndex (ControlAddress::currentByte);
            addAlias ("fam(" + family + ")[@]." + info.name, active);
        }
    }
}

juce::String AliasRegistry::makeControlText (const ControlAddress& address, const juce::String& name)
{
    switch (address.getSpaceKind())
    {
        case 1: return "app(" + name + ")";
        case 4: return "mod(" + name + ")";
        case 8: return makeFamilyPrefix (address) + "." + name;
        default: return "[nil]";
    }
}

juce::String AliasRegistry::makeFamilyPrefix (const ControlAddress& address)
{
    const auto family = address.getFamily();
    switch (family)
    {
        case control::SyncToolsFamily: return "fam(SyncTools)";
        case control::AudioControllerFamily: return "fam(AudioController)";
        case control::TrackerFamily: return "fam(Tracker)";
        case control::MixerFamily: return "fam(Mixer)";
        case control::RecorderFamily: return "fam(Recorder)";
        case control::PlayerFamily:
        case control::FxFamily:
        case control::SamplerFamily:
        case control::VideoFamily:
            return "fam(" + control::getFamilyAliasName (family) + ")[0x"
                   + juce::String::toHexString ((int) address.getIndex()) + "]";
        default: return "[nil]";
    }
}

const std::vector<std::pair<juce::String, juce::String>>& AliasRegistry::getBuiltInSynonyms()
{
    static const auto pairs = makeBuiltInSynonyms();
    return pairs;
}
}
