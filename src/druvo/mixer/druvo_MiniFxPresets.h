#pragma once

// The preset tables behind the mini-effect catalogues and the sheets written
// from them. Internal to the factory and its tests.

#include <fx/fx_MacroFx.h>
#include <fx/fx_TweakSheet.h>

#include <string>
#include <vector>

namespace druvo::minifx
{
struct CurveSetting
{
    std::string setting; // "Invert", "Min", "Max", "Begin", "End", "Curvature", "Asymmetry"
    double value;
};

/** A parameter that a control drives, with the curve settings that differ from the neutral ones. */
struct Modulation
{
    std::string parameter;
    int control;
    std::vector<CurveSetting> curve;
};

struct PresetTable
{
    std::string name;
    int kind;
    bool power;
    double amount[2];
    std::vector<std::pair<std::string, double>> fixed; // the inner parameters, in any order
    std::vector<Modulation> modulations;
    bool checksIdle;
    int idleControlCount;
};

/** The fourteen presets of catalogue 0 or 1, in the order the slot offers them. */
const std::vector<PresetTable>& presetTables (int catalogue);

/** The sheet records for a preset, in the holder's tweak order (the holder
    of the preset's kind gives the names and channels). */
std::vector<fx::TweakSheetModel::Record> presetRecords (const PresetTable& preset, fx::Tweakable& macro);
}
