#include <druvo/device/druvo_RoutingPresets.h>

namespace druvo
{
namespace
{
core::IndexMapping makeMapping (std::initializer_list<std::pair<int, int>> pairs)
{
    core::IndexMapping m (RoutingPresets::numSources, RoutingPresets::numDestinations, false);
    for (const auto& [s, d] : pairs)
        m.set (s, d, true);
    return m;
}

struct Tables
{
    std::array<core::IndexMapping, RoutingPresets::numPresets> mappings {
        makeMapping ({ { 0, 0 }, { 2, 0 }, { 1, 1 }, { 3, 1 } }),
        makeMapping ({ { 2, 0 }, { 3, 1 }, { 0, 2 }, { 1, 3 } }),
        makeMapping ({ { 2, 0 }, { 3, 0 }, { 0, 1 }, { 1, 1 } }),
        makeMapping ({ { 4, 0 }, { 8, 0 }, { 5, 1 }, { 9, 1 }, { 6, 2 }, { 10, 2 }, { 7, 3 }, { 11, 3 }, { 0, 4 }, { 1, 5 } }),
        makeMapping ({ { 4, 0 }, { 5, 1 }, { 6, 2 }, { 7, 3 }, { 8, 4 }, { 10, 4 }, { 9, 5 }, { 11, 5 } }),
    };
    core::IndexMapping identity { RoutingPresets::numSources, RoutingPresets::numDestinations, true };
    std::array<RoutingAudioProcessor::RouteTable, RoutingPresets::numPresets> tables;
    RoutingAudioProcessor::RouteTable identityTable = RoutingAudioProcessor::RouteTable::fromMapping (identity);
    RoutingAudioProcessor::RouteTable silentTable;
    RoutingPresets::Profile profile;

    Tables()
    {
        for (std::size_t i = 0; i < tables.size(); ++i)
            tables[i] = RoutingAudioProcessor::RouteTable::fromMapping (mappings[i]);
    }
};

// Built during static initialisation, before main.
const Tables& tablesInstance()
{
    static Tables tables;
    return tables;
}
[[maybe_unused]] const Tables& builtAtStart = tablesInstance();
} // namespace

juce::String RoutingPresets::name (int number)
{
    switch (number)
    {
        case simpleStereo: return "Simple Stereo";
        case dualStereo: return "Dual Stereo";
        case splitMono: return "Split Mono";
        case externalMixerCue: return "External Mixer Cue";
        case externalMixerSampler: return "External Mixer Sampler";
        default: return {};
    }
}

const core::IndexMapping& RoutingPresets::mapping (int number)
{
    const auto& t = tablesInstance();
    if (number >= 0 && number < numPresets)
        return t.mappings[static_cast<std::size_t> (number)];
    return t.identity;
}

const RoutingAudioProcessor::RouteTable& RoutingPresets::table (int number)
{
    const auto& t = tablesInstance();
    if (number >= 0 && number < numPresets)
        return t.tables[static_cast<std::size_t> (number)];
    return t.identityTable;
}

const RoutingAudioProcessor::RouteTable& RoutingPresets::silentTable()
{
    return tablesInstance().silentTable;
}

int RoutingPresets::mixingMode (int number) noexcept
{
    if (number == simpleStereo)
        return 2;
    if (number == externalMixerCue || number == externalMixerSampler)
        return 1;
    return 0;
}

void RoutingPresets::setProfile (const Profile& profile)
{
    const_cast<Tables&> (tablesInstance()).profile = profile;
}

const RoutingPresets::Profile& RoutingPresets::getProfile()
{
    return tablesInstance().profile;
}

juce::String routingSlotName (int number)
{
    static const char* const names[] = { "MASTER", "CUE", "A", "B", "C", "D" };
    if (number >= 0 && number < 6)
        return names[number];
    return "??";
}
} // namespace druvo
