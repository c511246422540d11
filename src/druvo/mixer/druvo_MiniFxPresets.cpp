#include <druvo/mixer/druvo_MiniFxPresets.h>

#include <algorithm>
#include <map>

namespace druvo::minifx
{
namespace
{
using C = std::vector<CurveSetting>;

std::vector<PresetTable> catalogueZero()
{
    // Kinds: 0 low-pass, 1 high-pass, 2 delay, 3 phaser, 4 flanger, 5 tremolo,
    // 6 auto-filter, 7 bit crusher, 8 noise, 9 brake, 10 loop roll.
    return {
        { "Low-Pass", 0, false, { 0.0, 0.5 },
          { { "Wet/Dry mix", 0 }, { "Freq", 1 }, { "Rez", 0.694 }, { "Sat Color", 0.2 }, { "Sat Amount", 0 } },
          { { "Wet/Dry mix", 0, C { { "End", 0.8134 }, { "Curvature", -1 }, { "Asymmetry", 1 } } },
            { "Freq", 0, C { { "Invert", 1 }, { "Min", 0.0149 } } },
            { "Rez", 0, C { { "Invert", 1 }, { "Max", 0.694 }, { "Curvature", -0.1791 }, { "Asymmetry", -1 } } },
            { "Output gain", 0, C { { "Min", 0.597 }, { "Max", 0.7687 }, { "Curvature", -0.0746 }, { "Asymmetry", 1 } } } },
          true, 1 },
        { "Hi-Pass", 1, false, { 1.0, 0.5 },
          { { "WetDry", 1 }, { "Frequency", 0.3955 }, { "Resonance", 0.4104 }, { "Stages", 0.5076 }, { "Spread", 1 } },
          { { "WetDry", 0, C { { "End", 0.0821 }, { "Curvature", 1 } } },
            { "Frequency", 0, C { { "Max", 0.3955 }, { "Begin", 0.194 }, { "Curvature", 0.1194 }, { "Asymmetry", 1 } } },
            { "Resonance", 0, C { { "Min", 0.1119 }, { "Max", 0.4104 }, { "End", 0.7388 }, { "Curvature", 0.1791 }, { "Asymmetry", -0.3881 } } },
            { "Stages", 0, C { { "Min", 0.2273 }, { "Max", 0.5076 }, { "Curvature", 0.1493 } } },
            { "Spread", 0, C { { "Curvature", 0.1136 } } } },
          true, 1 },
        { "Echo", 2, true, { 0.0, 0.5 },
          { { "WetDry", 0 }, { "Time", 0.1172 }, { "Feedback", 0.2463 }, { "LowPassFrequency", 0 }, { "Q", 1 }, { "TimeEnvelop", 0.4095 } },
          { { "WetDry", 0, C { { "Curvature", -0.1515 }, { "Asymmetry", 1 } } },
            { "Feedback", 0, C { { "Min", 0.2463 }, { "Max", 0.6269 }, { "Curvature", 0.3582 } } },
            { "Q", 0, C { { "Invert", 1 }, { "Min", 0.2197 }, { "Curvature", 0.8106 }, { "Asymmetry", 1 } } },
            { "TimeBeatDivisions", 0, C { { "Invert", 1 }, { "Max", 0.3507 }, { "Begin", 0.8881 } } },
            { "Output gain", 0, C { { "Invert", 1 }, { "Min", 0.5075 }, { "Max", 0.597 }, { "Curvature", -0.7313 }, { "Asymmetry", -1 } } } },
          true, 1 },
        { "Delay", 2, false, { 0.0, 0.5 },
          { { "WetDry", 0 }, { "Time", 0.1172 }, { "Feedback", 0 }, { "LowPassFrequency", 0.9473 }, { "Q", 0.4925 }, { "TimeEnvelop", 0.4095 } },
          { { "WetDry", 0, C { { "Asymmetry", -0.2388 } } },
            { "Feedback", 0, C { { "Max", 0.6567 } } },
            { "LowPassFrequency", 0, C { { "Invert", 1 }, { "Min", 0.0299 }, { "Max", 0.9473 }, { "Begin", 0.7836 }, { "Curvature", 0.194 }, { "Asymmetry", 0.0299 } } },
            { "Q", 0, C { { "Min", 0.4925 }, { "Curvature", 0.1194 } } },
            { "TimeSyncOnBeat", 0, C { { "Min", 1 } } },
            { "TimeBeatDivisions", 0, C { { "Invert", 1 }, { "Min", 0.3507 }, { "Max", 0.3507 } } },
            { "Output gain", 0, C { { "Invert", 1 }, { "Min", 0.4776 }, { "Max", 0.597 }, { "End", 0.6269 }, { "Curvature", 0.2985 }, { "Asymmetry", 0.3582 } } } },
          true, 1 },
        { "Phaser", 3, false, { 0.0, 0.5 },
          { { "Feedback", 0 }, { "Depth", 0.7463 }, { "Min frequency", 0 }, { "Max frequency", 0.4478 }, { "Rate", 0.0352 } },
          { { "Feedback", 0, C { { "Max", 0.7537 }, { "Curvature", -0.1343 }, { "Asymmetry", 1 } } },
            { "Depth", 0, C { { "Min", 0.7463 } } },
            { "Min frequency", 0, C { { "Max", 0.1343 } } },
            { "Max frequency", 0, C { { "Min", 0.4478 }, { "Max", 0.4478 } } },
            { "Input gain", 0, C { { "Min", 0.597 }, { "Max", 0.597 } } },
            { "Output gain", 0, C { { "Invert", 1 }, { "Min", 0.2985 }, { "Max", 0.597 }, { "Asymmetry", -1 } } } },
          true, 1 },
        { "X-Phaser", 3, true, { 0.0, 0.5 },
          { { "Feedback", 0.7463 }, { "Depth", 0.9433 }, { "Min frequency", 0 }, { "Max frequency", 0.6607 }, { "Rate", 0.0151 } },
          { { "Feedback", 0, C { { "Min", 0.7463 }, { "Max", 0.7463 } } },
            { "Depth", 0, C { { "Curvature", -0.194 }, { "Asymmetry", 1 } } },
            { "Min frequency", 0, C { { "Max", 0 } } },
            { "Max frequency", 0, C { { "Min", 0.4478 }, { "Max", 0.7687 } } },
            { "RateBeatDivisions", 0, C { { "Invert", 1 }, { "Min", 0.4328 }, { "Begin", 0.5075 }, { "Curvature", 0.0597 }, { "Asymmetry", -1 } } },
            { "Output gain", 0, C { { "Invert", 1 }, { "Min", 0.1791 }, { "Max", 0.597 }, { "Curvature", 0.3134 }, { "Asymmetry", 0.6866 } } } },
          true, 1 },
        { "Flanger", 4, false, { 0.0, 0.5 },
          { { "Level", 0 }, { "Time", 0 }, { "Sweep", 0 }, { "Feedback", 0.5 }, { "LFO", 0.7 }, { "Depth (%)", 1 }, { "Speed", 0.0075 } },
          { { "Level", 0, C { { "Max", 0.7537 }, { "Curvature", -0.1791 }, { "Asymmetry", 0.7313 } } },
            { "Feedback", 0, C { { "Min", 0.5 }, { "Max", 0.6567 }, { "Curvature", -0.1791 }, { "Asymmetry", -1 } } },
            { "SpeedBeatDivisions", 0, C { { "Min", 0.4179 }, { "Curvature", -0.0896 }, { "Asymmetry", -0.1493 } } },
            { "Output gain", 0, C { { "Invert", 1 }, { "Min", 0.4478 }, { "Max", 0.6045 }, { "Begin", 0.3955 }, { "Curvature", 0.1045 }, { "Asymmetry", -1 } } } },
          true, 1 },
        { "Jet", 4, true, { 0.0, 0.5 },
          { { "Level", 0 }, { "Time", 0.2239 }, { "Sweep", 0.1 }, { "Feedback", 0.5 }, { "LFO", 0 }, { "Depth (%)", 1 }, { "Speed", 1 } },
          { { "Level", 0, C { { "Curvature", -0.1791 }, { "Asymmetry", 0.7313 } } },
            { "Feedback", 0, C { { "Min", 0.5 }, { "Max", 0.7985 } } },
            { "LFO", 0, C { { "Max", 0 }, { "Asymmetry", 1 } } },
            { "Speed", 0, C { { "Invert", 1 }, { "Min", 0.0149 } } },
            { "SpeedBeatDivisions", 0, C { { "Min", 0.6866 }, { "Max", 0.6866 } } },
            { "Output gain", 0, C { { "Invert", 1 }, { "Min", 0.4179 }, { "Max", 0.597 }, { "Curvature", 0.194 }, { "Asymmetry", 1 } } } },
          true, 1 },
        { "Transform", 5, true, { 0.0, 0.5 },
          { { "Kind", 0 }, { "Rate", 0.0213 }, { "Depth", 1 }, { "Invert", 0 } },
          { { "Kind", 0, C { { "Invert", 1 }, { "Max", 0.6493 }, { "Curvature", 1 }, { "Asymmetry", -0.0746 } } },
            { "Depth", 0, C { { "Min", 1 } } },
            { "RateBeatDivisions", 0, C { { "Invert", 1 }, { "Min", 0.3582 }, { "Max", 0.7761 } } } },
          true, 1 },
        { "Chopper", 6, false, { 0.0, 0.5 },
          { { "Depth", 0.1104 }, { "Dry level", 0.8848 }, { "Lfo kind", 0.5 }, { "Lfo rate", 0.0523 }, { "Low resonance", 0.7294 },
            { "Low min freq", 0.1951 }, { "Low max freq", 0.3332 }, { "Low min gain", 0.0488 }, { "Low max gain", 0.5934 },
            { "Low mix level", 0.2676 }, { "High resonance", 0.9227 }, { "High min freq", 0.1023 }, { "High max freq", 0.8284 },
            { "High min gain", 0.0834 }, { "High max gain", 0.4942 }, { "High mix level", 0.3536 } },
          { { "Depth", 0, C { { "Curvature", -0.1194 }, { "Asymmetry", -1 } } },
            { "Dry level", 0, C { { "Invert", 1 }, { "Min", 0.5075 }, { "Max", 0.9403 }, { "Curvature", -0.1045 }, { "Asymmetry", 1 } } },
            { "Lfo kind", 0, C { { "Min", 0.5075 }, { "Max", 0.5075 } } },
            { "Lfo rate", 0, C { { "Min", 0.0149 }, { "Max", 0.4776 }, { "Curvature", -0.1493 }, { "Asymmetry", -1 } } },
            { "Low resonance", 0, C { { "Min", 0.5075 }, { "Max", 0.8731 }, { "Curvature", 0.1642 }, { "Asymmetry", -0.8209 } } },
            { "Low min freq", 0, C { { "Invert", 1 }, { "Min", 0.1642 }, { "Max", 0.209 } } },
            { "Low max freq", 0, C { { "Min", 0.3209 }, { "Max", 0.4478 }, { "Curvature", -0.2239 }, { "Asymmetry", -0.8507 } } },
            { "Low min gain", 0, C { { "Min", 0.0373 }, { "Max", 0.0746 } } },
            { "Low max gain", 0, C { { "Invert", 1 }, { "Min", 0.4851 }, { "Max", 0.6418 } } },
            { "Low mix level", 0, C { { "Max", 0.8657 } } },
            { "High resonance", 0, C { { "Min", 0.8881 } } },
            { "High min freq", 0, C { { "Min", 0.0746 }, { "Max", 0.1642 } } },
            { "High max freq", 0, C { { "Min", 0.8284 }, { "Max", 0.8284 } } },
            { "High min gain", 0, C { { "Min", 0.0373 }, { "Max", 0.1866 } } },
            { "High max gain", 0, C { { "Invert", 1 }, { "Min", 0.4478 }, { "Max", 0.5149 } } },
            { "High mix level", 0, C { { "Max", 0.7985 }, { "Curvature", 0.0597 }, { "Asymmetry", -1 } } } },
          true, 1 },
        { "Crush", 7, false, { 0.0, 0.5 },
          { { "Wet/Dry", 1 }, { "Filter resonance", 0.209 }, { "Filter gain", 0.5224 }, { "Down-sampling freq", 1 }, { "Bit resolution", 0.8824 } },
          { { "Filter resonance", 0, C { { "Min", 0.209 }, { "Max", 0.2463 } } },
            { "Filter gain", 0, C { { "Min", 0.5224 }, { "Max", 0.5672 } } },
            { "Down-sampling freq", 0, C { { "Invert", 1 }, { "Min", 0.1567 }, { "Curvature", 0.0746 }, { "Asymmetry", -0.4328 } } },
            { "Bit resolution", 0, C { { "Invert", 1 }, { "Min", 0.6194 }, { "Curvature", -0.2239 }, { "Asymmetry", -1 } } } },
          true, 1 },
        { "Bliss", 8, false, { 0.0, 0.5 },
          { { "Dry level", 0.9701 }, { "Filter frequency", 0 }, { "Filter resonance", 0.3507 }, { "Filter gain", 0.791 }, { "Mix level", 1 } },
          { { "Dry level", 0, C { { "Min", 0.9701 }, { "Max", 0.9701 } } },
            { "Filter frequency", 0, C { { "Max", 0.8582 }, { "Curvature", 0.0597 }, { "Asymmetry", 1 } } },
            { "Filter resonance", 0, C { { "Invert", 1 }, { "Min", 0.1045 }, { "Max", 0.3507 }, { "Curvature", -0.2537 }, { "Asymmetry", 1 } } },
            { "Filter gain", 0, C { { "Invert", 1 }, { "Min", 0.694 }, { "Max", 0.791 }, { "Curvature", -0.0597 }, { "Asymmetry", -1 } } },
            { "Mix level", 0, C { { "Invert", 1 }, { "Begin", 0.5672 }, { "End", 0.9851 }, { "Curvature", 0.2537 }, { "Asymmetry", -1 } } } },
          true, 1 },
        { "Brake", 9, false, { 0.47, 1.0 },
          { { "Length", 0.5475 } },
          { { "Length", 0, C { { "Invert", 1 }, { "Min", 0.0373 } } } },
          false, 1 },
        { "Roll", 10, false, { 0.4151, 0.5 },
          { { "Length", 0.2487 } },
          { { "Length", 0, C { { "Invert", 1 } } },
            { "LengthSyncOnBeat", 0, C { { "Min", 1 } } },
            { "LengthBeatDivisions", 0, C { { "Invert", 1 }, { "Min", 0.2239 }, { "Max", 0.7761 }, { "Curvature", 0.0149 } } } },
          false, 1 },
    };
}

PresetTable& find (std::vector<PresetTable>& presets, const std::string& name)
{
    for (auto& p : presets)
        if (p.name == name)
            return p;
    throw std::logic_error ("no preset " + name);
}

void fix (PresetTable& p, const std::string& parameter, double value)
{
    for (auto& [name, v] : p.fixed)
        if (name == parameter)
        {
            v = value;
            return;
        }
    p.fixed.emplace_back (parameter, value);
}

/** The parameter leaves its control(s) for this one, with only these settings. */
void move (PresetTable& p, const std::string& parameter, int control, C curve)
{
    p.modulations.erase (std::remove_if (p.modulations.begin(), p.modulations.end(),
                                         [&] (const Modulation& m) { return m.parameter == parameter; }),
                         p.modulations.end());
    p.modulations.push_back ({ parameter, control, std::move (curve) });
}

void add (PresetTable& p, const std::string& parameter, int control, C curve)
{
    p.modulations.push_back ({ parameter, control, std::move (curve) });
}

Modulation& modulation (PresetTable& p, const std::string& parameter, int control)
{
    for (auto& m : p.modulations)
        if (m.parameter == parameter && m.control == control)
            return m;
    throw std::logic_error ("no modulation " + parameter);
}

void power (PresetTable& p, bool on, double a0, double a1)
{
    p.power = on;
    p.amount[0] = a0;
    p.amount[1] = a1;
}

std::vector<PresetTable> catalogueOne()
{
    auto c = catalogueZero();
    for (auto& p : c)
        if (p.name == "Low-Pass" || p.name == "Hi-Pass" || p.name == "Echo" || p.name == "Phaser" || p.name == "X-Phaser"
            || p.name == "Flanger" || p.name == "Jet" || p.name == "Crush")
            p.idleControlCount = 2;

    auto& lp = find (c, "Low-Pass");
    power (lp, true, 0.05, 0.2575);
    fix (lp, "Wet/Dry mix", 0.7075);
    fix (lp, "Freq", 0.9507);
    fix (lp, "Rez", 0.1419);
    move (lp, "Rez", 1, { { "Invert", 1 }, { "Max", 0.3731 }, { "Curvature", -0.1791 }, { "Asymmetry", -1 } });

    auto& hp = find (c, "Hi-Pass");
    power (hp, true, 0, 0);
    fix (hp, "WetDry", 0);
    fix (hp, "Frequency", 0);
    fix (hp, "Resonance", 0.1119);
    fix (hp, "Stages", 0.2273);
    fix (hp, "Spread", 0);
    move (hp, "Resonance", 1, { { "Min", 0.1119 }, { "Max", 0.4104 }, { "End", 0.8134 }, { "Curvature", 0.194 }, { "Asymmetry", -0.5224 } });

    auto& echo = find (c, "Echo");
    power (echo, echo.power, 0, 0);
    fix (echo, "Time", 0.125);
    fix (echo, "TimeEnvelop", 0);
    add (echo, "TimeSyncOnBeat", 0, { { "Min", 1 } });
    move (echo, "TimeBeatDivisions", 1, { { "Invert", 1 }, { "Max", 0.3433 }, { "Begin", 0.1194 } });

    auto& delay = find (c, "Delay");
    power (delay, true, 0, 0);
    fix (delay, "Time", 0.1351);
    fix (delay, "LowPassFrequency", 0.9478);
    move (delay, "LowPassFrequency", 1, { { "Invert", 1 }, { "Min", 0.0224 }, { "Max", 0.9478 } });

    auto& phaser = find (c, "Phaser");
    power (phaser, true, 0, 0);
    fix (phaser, "Rate", 0.0305);
    move (phaser, "Min frequency", 1, { { "Max", 0.1343 } });

    auto& xphaser = find (c, "X-Phaser");
    power (xphaser, xphaser.power, 0, 0);
    fix (xphaser, "Feedback", 0.6567);
    fix (xphaser, "Depth", 0);
    fix (xphaser, "Max frequency", 0.4478);
    fix (xphaser, "Rate", 0.0035);
    modulation (xphaser, "Feedback", 0).curve = { { "Min", 0.6567 }, { "Max", 0.7463 } };
    move (xphaser, "Max frequency", 1, { { "Min", 0.4478 }, { "Max", 0.7687 } });

    auto& flanger = find (c, "Flanger");
    power (flanger, true, 0, 0);
    fix (flanger, "Feedback", 0.4925);
    fix (flanger, "LFO", 0.5455);
    fix (flanger, "Speed", 0.0086);
    move (flanger, "Feedback", 1, { { "Min", 0.4925 }, { "Max", 0.7463 }, { "Curvature", -0.1493 }, { "Asymmetry", -1 } });
    for (auto& s : modulation (flanger, "Output gain", 0).curve)
        if (s.setting == "Min")
            s.value = 0.4552;

    auto& jet = find (c, "Jet");
    power (jet, jet.power, 0, 0);
    move (jet, "Speed", 1, { { "Invert", 1 } });

    auto& transform = find (c, "Transform");
    power (transform, transform.power, 0.585, 0.3025);
    fix (transform, "Kind", 0.3333);
    fix (transform, "Rate", 0.0738);
    fix (transform, "Invert", 1);
    move (transform, "Kind", 1, { { "End", 0.7687 } });
    add (transform, "RateSyncOnBeat", 0, { { "Min", 1 } });
    add (transform, "RateDiscardOddBeats", 0, { { "Min", 1 }, { "Asymmetry", -0.4219 } });
    add (transform, "RateSyncOnBeatContinuous", 0, { { "Min", 1 } });

    auto& chopper = find (c, "Chopper");
    power (chopper, true, 0, 0);
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, double>> {
             { "Depth", 0 }, { "Dry level", 0.9403 }, { "Lfo rate", 0 }, { "Low resonance", 0.5075 }, { "Low min freq", 0.209 },
             { "Low max freq", 0.3209 }, { "Low min gain", 0.0373 }, { "Low max gain", 0.6418 }, { "Low mix level", 0 },
             { "High resonance", 0.8881 }, { "High min freq", 0.0746 }, { "High min gain", 0.0373 }, { "High max gain", 0.5149 },
             { "High mix level", 0 } })
        fix (chopper, name, value);
    move (chopper, "Lfo rate", 1, { { "Max", 0.4701 }, { "Curvature", -0.1343 }, { "Asymmetry", -1 } });

    auto& crush = find (c, "Crush");
    power (crush, true, 0, 0);
    fix (crush, "Wet/Dry", 0);
    fix (crush, "Bit resolution", 0.9412);
    add (crush, "Wet/Dry", 0, { { "End", 0.194 }, { "Curvature", -1 }, { "Asymmetry", 1 } });
    move (crush, "Down-sampling freq", 1, modulation (crush, "Down-sampling freq", 0).curve);

    auto& bliss = find (c, "Bliss");
    power (bliss, true, 0, 0);
    fix (bliss, "Mix level", 0.5);
    modulation (bliss, "Mix level", 0).curve = { { "Invert", 1 }, { "Begin", 0.8209 }, { "End", 0.9851 }, { "Curvature", 0.1045 }, { "Asymmetry", -1 } };
    add (bliss, "Mix level", 1, { { "End", 0.9851 } });

    auto& brake = find (c, "Brake");
    add (brake, "Output gain", 1, { { "Min", 0.597 }, { "Max", 0.7985 } });

    auto& roll = find (c, "Roll");
    power (roll, true, 0, 0.5);
    fix (roll, "Length", 0.5398);
    add (roll, "Input gain", 1, { { "Min", 0.597 }, { "Max", 0.597 } });
    add (roll, "Output gain", 1, { { "Min", 0.194 } });
    return c;
}

const std::pair<const char*, double> neutralSettings[] = {
    { "Amount", 0.5 }, { "Active", 0.0 }, { "Invert", 0.0 },    { "Min", 0.0 },       { "Max", 1.0 },
    { "Begin", 0.0 },  { "End", 1.0 },    { "Curvature", 0.0 }, { "Asymmetry", 0.0 },
};

bool endsWith (const std::string& s, const std::string& suffix)
{
    return s.size() > suffix.size() && s.compare (s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

const std::vector<PresetTable>& presetTables (int catalogue)
{
    static const std::vector<PresetTable> zero = catalogueZero();
    static const std::vector<PresetTable> one = catalogueOne();
    return catalogue == 1 ? one : zero;
}

std::vector<fx::TweakSheetModel::Record> presetRecords (const PresetTable& preset, fx::Tweakable& macro)
{
    constexpr std::uint32_t marker = 0xDEADBEEF;

    // The settings that differ from the neutral ones, per name and control.
    std::map<std::pair<std::string, int>, double> settings;
    for (const auto& m : preset.modulations)
    {
        settings[{ m.parameter + "Active", m.control }] = 1.0;
        for (const auto& s : m.curve)
            settings[{ m.parameter + s.setting, m.control }] = s.value;
    }
    std::map<std::string, double> fixed (preset.fixed.begin(), preset.fixed.end());

    std::vector<fx::TweakSheetModel::Record> records;
    for (int i = 0; i < macro.getNumTweaks(); ++i)
    {
        const auto& info = macro.getTweakInfo (i);
        for (int channel = 0; channel < info.channels; ++channel)
        {
            double value = 0.0;
            if (i == 0)
                value = preset.power ? 1.0 : 0.0;
            else if (i == 1)
                value = preset.amount[channel == 0 ? 0 : 1];
            else if (auto s = settings.find ({ info.name, channel }); s != settings.end())
                value = s->second;
            else if (auto f = fixed.find (info.name); f != fixed.end())
                value = f->second;
            else
                for (const auto& [suffix, neutral] : neutralSettings)
                    if (endsWith (info.name, suffix))
                    {
                        value = neutral;
                        break;
                    }
            records.push_back ({ marker, channel, info.name, value });
        }
    }
    return records;
}
}
