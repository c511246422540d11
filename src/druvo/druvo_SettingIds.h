#pragma once

// The ids of the application settings that the engine reads and writes.

#include <cstdint>

namespace druvo::SettingIds
{
constexpr int32_t routingMode = (int32_t) 0xff020000;        // integer, 0: the output routing preset (0 to 4)
constexpr int32_t inputRoutingMode = (int32_t) 0xff020001;   // integer, 0
constexpr int32_t masterVolume = (int32_t) 0xff020002;       // double, 1.0
constexpr int32_t outputChannelOrder = (int32_t) 0xff020005; // integer, 0: the output-order row (0 to 5)
constexpr int32_t inputPreampLeft = (int32_t) 0xff020006;   // integer dB, 0: input gain of the left pair
constexpr int32_t inputPreampRight = (int32_t) 0xff020007;
constexpr int32_t inputPreampAux = (int32_t) 0xff020008;
constexpr int32_t crossfaderPreset = (int32_t) 0xff02000a;   // integer, 3: the crossfader curve (0 to 3)
constexpr int32_t crossfaderCurve = (int32_t) 0xff02000b;    // double, 0.5: the custom curve's shape
constexpr int32_t crossfaderReverse = (int32_t) 0xff02000c;  // bool, false
constexpr int32_t audioCacheLimit = (int32_t) 0xff020018;    // integer percentage of physical memory, 60
constexpr int32_t controlDeckLeft = (int32_t) 0xff020029;   // bool, false
constexpr int32_t controlDeckRight = (int32_t) 0xff02002a;
constexpr int32_t inputLevelLeft = (int32_t) 0xff02002d;    // choice, 0 line, 1 phono (RIAA)
constexpr int32_t inputLevelRight = (int32_t) 0xff02002e;
constexpr int32_t inputLevelAux = (int32_t) 0xff02002f;
constexpr int32_t leftDeckControlsA = (int32_t) 0xff02003e;  // bool, false
constexpr int32_t leftDeckControlsB = (int32_t) 0xff02003f;
constexpr int32_t rightDeckControlsA = (int32_t) 0xff020040;
constexpr int32_t rightDeckControlsB = (int32_t) 0xff020041;
constexpr int32_t automaticModeSwitching = (int32_t) 0xff020042; // bool, false
constexpr int32_t scratchInKeyLockModes = (int32_t) 0xff020043;  // bool, true
constexpr int32_t limiterEnabled = (int32_t) 0xff020061;     // bool, true
constexpr int32_t fxTweakDepth = (int32_t) 0xff02006f;       // bool, true: the mini effects' second catalogue
} // namespace druvo::SettingIds
