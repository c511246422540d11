#include <fx/fx_ChannelFilter.h>

#include <map>

namespace fx
{
namespace
{
constexpr std::uint32_t sheetMarker = 0xDEADBEEF;
constexpr std::uint32_t sheetKind = 2;

// The settings that differ from the neutral ones, all on channel 0.
const std::map<std::string, double>& presetValues()
{
    static const std::map<std::string, double> values = {
        { "Active filterActive", 1.0 },
        { "Low filter cutoffActive", 1.0 },
        { "Low filter cutoffEnd", 0.71641791 },
        { "Low filter cutoffCurvature", -0.0597014925 },
        { "Low filter cutoffAsymmetry", 1.0 },
        { "Low filter qActive", 1.0 },
        { "Low filter qMin", 0.0373134328 },
        { "Low filter qMax", 0.0671641791 },
        { "Low filter qCurvature", 0.47761194 },
        { "Low filter qAsymmetry", -1.0 },
        { "Low filter gainActive", 1.0 },
        { "Low filter gainInvert", 1.0 },
        { "Low filter gainMin", 0.268656716 },
        { "Low filter gainMax", 0.358208955 },
        { "Low filter gainCurvature", -0.179104478 },
        { "Low filter gainAsymmetry", -1.0 },
        { "High filter cutoffActive", 1.0 },
        { "High filter cutoffMin", 0.00746268657 },
        { "High filter cutoffMax", 0.888059701 },
        { "High filter cutoffBegin", 0.470149254 },
        { "High filter cutoffCurvature", 0.10769230769230775 },
        { "High filter cutoffAsymmetry", 1.0 },
        { "High filter qActive", 1.0 },
        { "High filter qInvert", 1.0 },
        { "High filter qMin", 0.0373134328 },
        { "High filter qMax", 0.0671641791 },
        { "High filter qCurvature", -0.447761194 },
        { "High filter qAsymmetry", 1.0 },
        { "High filter gainActive", 1.0 },
        { "High filter gainMin", 0.268656716 },
        { "High filter gainMax", 0.268656716 },
        { "Output gainActive", 1.0 },
        { "Output gainMin", 0.5230769230769231 },
        { "Output gainMax", 0.9384615384615385 },
        { "Output gainBegin", 0.5 },
        { "Output gainCurvature", 0.1384615384615384 },
        { "Output gainAsymmetry", 0.2923076923076924 },
    };
    return values;
}

// The plain parameter values of the filter.
const std::pair<const char*, double> baseValues[] = {
    { "Wet/Dry", 1.0 },
    { "Active filter", 0.5 },
    { "Low filter cutoff", 0.8111907868249888 },
    { "Low filter q", 0.06691468072576512 },
    { "Low filter gain", 0.28145773198264606 },
    { "High filter cutoff", 0.02237591762016796 },
    { "High filter q", 0.06682886868463742 },
    { "High filter gain", 0.268656716 },
};

const std::pair<const char*, double> neutralSettings[] = {
    { "Amount", 0.5 }, { "Active", 0.0 }, { "Invert", 0.0 },    { "Min", 0.0 },       { "Max", 1.0 },
    { "Begin", 0.0 },  { "End", 1.0 },    { "Curvature", 0.0 }, { "Asymmetry", 0.0 },
};

void addModulatorRecords (std::vector<TweakSheetModel::Record>& records, const std::string& parameter)
{
    const auto& preset = presetValues();
    for (const auto& [suffix, neutral] : neutralSettings)
    {
        const std::string name = parameter + suffix;
        for (int channel = 0; channel < 2; ++channel)
        {
            double value = neutral;
            if (channel == 0)
                if (auto it = preset.find (name); it != preset.end())
                    value = it->second;
            records.push_back ({ sheetMarker, channel, name, value });
        }
    }
}
}

std::vector<TweakSheetModel::Record> channelFilterSheetRecords()
{
    std::vector<TweakSheetModel::Record> records;
    records.push_back ({ sheetMarker, 0, "Power", 1.0 });
    records.push_back ({ sheetMarker, 0, "Amount", 0.5 });
    records.push_back ({ sheetMarker, 1, "Amount", 0.5 });
    for (const auto& [parameter, value] : baseValues)
        addModulatorRecords (records, parameter);
    for (const auto& [parameter, value] : baseValues)
        records.push_back ({ sheetMarker, 0, parameter, value });
    addModulatorRecords (records, "Input gain");
    addModulatorRecords (records, "Output gain");
    return records;
}

const std::vector<unsigned char>& channelFilterSheet()
{
    static const std::vector<unsigned char> sheet = writeTweakSheet (channelFilterSheetRecords(), sheetKind);
    return sheet;
}

core::Ref<MultiMicroFx<2>> createChannelFilter()
{
    // The holder takes the references to the filter.
    auto* filter = new BiFilterFx (std::make_unique<audio::BiFilterUnit> (2));
    core::Ref<MultiMicroFx<2>> holder (new MultiMicroFx<2> (*filter));
    const auto& sheet = channelFilterSheet();
    loadTweakSheet (sheet.data(), sheet.size(), holder->getMacroFx());
    return holder;
}
}
