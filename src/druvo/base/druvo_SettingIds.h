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
constexpr int32_t thresholdLeft = (int32_t) 0xff020032;     // integer dB, -40: a control deck's signal threshold
constexpr int32_t thresholdRight = (int32_t) 0xff020033;
// The rest of a control deck's input set-up, as the "Vinyl/CD" page edits it.
constexpr int32_t inputGainLeft = (int32_t) 0xff020030;      // integer dB, 0
constexpr int32_t inputGainRight = (int32_t) 0xff020031;
constexpr int32_t lrBalanceLeft = (int32_t) 0xff020034;      // real, 0.5
constexpr int32_t lrBalanceRight = (int32_t) 0xff020035;
constexpr int32_t paBalanceLeft = (int32_t) 0xff020036;      // real, 0.5
constexpr int32_t paBalanceRight = (int32_t) 0xff020037;
constexpr int32_t lrInvertedLeft = (int32_t) 0xff020038;     // bool, false
constexpr int32_t lrInvertedRight = (int32_t) 0xff020039;
constexpr int32_t phaseInvertedLeft = (int32_t) 0xff02003a;  // bool, false
constexpr int32_t phaseInvertedRight = (int32_t) 0xff02003b;
constexpr int32_t rpmLeft = (int32_t) 0xff020062;            // integer, 0 (33) or 1 (45)
constexpr int32_t rpmRight = (int32_t) 0xff020063;
// The browser's deck-view settings (text: a view name, "fullArtwork"), which
// the control decks' views also show and store.
constexpr int32_t leftDeckView = (int32_t) 0xff010000;
constexpr int32_t rightDeckView = (int32_t) 0xff010001;
constexpr int32_t automaticModeSwitching = (int32_t) 0xff020042; // bool, false
constexpr int32_t scratchInKeyLockModes = (int32_t) 0xff020043;  // bool, true
constexpr int32_t limiterEnabled = (int32_t) 0xff020061;     // bool, true
constexpr int32_t fxTweakDepth = (int32_t) 0xff02006f;       // bool, true: the mini effects' second catalogue
constexpr int32_t fx1Selection = (int32_t) 0xff02006c;       // integer, 1: effect section 1's effect (1-based)
constexpr int32_t fx2Selection = (int32_t) 0xff02006e;

// The whole block of the application's settings (the catalogue's provider).
constexpr int32_t first = (int32_t) 0xff020000;
constexpr int32_t last = (int32_t) 0xff020073;
constexpr int32_t count = last - first + 1;                   // 116

constexpr int32_t cueVolume = (int32_t) 0xff020003;
constexpr int32_t cueMix = (int32_t) 0xff020004;
constexpr int32_t autoSelect = (int32_t) 0xff020009;
constexpr int32_t crossfaderSides = (int32_t) 0xff02000d;    // integer, 15 (0 to 15)
constexpr int32_t refreshRate = (int32_t) 0xff02000e;        // real, 30 (1 to 60)
constexpr int32_t autoloadITunes = (int32_t) 0xff02000f;
constexpr int32_t bpmDetectionRange = (int32_t) 0xff020010;  // integer pair, 75,150
constexpr int32_t securityMode = (int32_t) 0xff020011;
constexpr int32_t alwaysAskBeforeQuitting = (int32_t) 0xff020012;
constexpr int32_t endOfTrackAlarm = (int32_t) 0xff020014;
constexpr int32_t quantizeActive = (int32_t) 0xff020056;   // bool, on
constexpr int32_t quantizeMode = (int32_t) 0xff020057;     // integer, 3: a grid size index
constexpr int32_t leadIn = (int32_t) 0xff020015;             // real, milliseconds
constexpr int32_t leadOut = (int32_t) 0xff020016;
constexpr int32_t bendValue = (int32_t) 0xff020017;
constexpr int32_t userSamplesDirectory = (int32_t) 0xff020019;
constexpr int32_t keyboardControllerMapping = (int32_t) 0xff02001a;
constexpr int32_t midiControllerMapping0 = (int32_t) 0xff02001b; // to midiControllerMapping7 = 0xff020022
constexpr int32_t recBasePath = (int32_t) 0xff020023;
constexpr int32_t recAudioFormat = (int32_t) 0xff020024;
constexpr int32_t recQuality = (int32_t) 0xff020025;
constexpr int32_t recNamingPattern = (int32_t) 0xff020026;
constexpr int32_t recInput = (int32_t) 0xff020027;
constexpr int32_t recAutoStart = (int32_t) 0xff020028;
constexpr int32_t controlMediaLeft = (int32_t) 0xff02002b;
constexpr int32_t controlMediaRight = (int32_t) 0xff02002c;
constexpr int32_t playerAControlMode = (int32_t) 0xff02003c;
constexpr int32_t playerBControlMode = (int32_t) 0xff02003d;
constexpr int32_t startTimeA = (int32_t) 0xff02005d;         // real, milliseconds
constexpr int32_t brakeTimeA = (int32_t) 0xff02005e;
constexpr int32_t startTimeB = (int32_t) 0xff02005f;
constexpr int32_t brakeTimeB = (int32_t) 0xff020060;
constexpr int32_t maquillageLayout = (int32_t) 0xff020049;
constexpr int32_t pitchModePlayerA = (int32_t) 0xff020051;  // integer, 1
constexpr int32_t pitchModePlayerB = (int32_t) 0xff020052;
constexpr int32_t pitchRangePlayerA = (int32_t) 0xff020053;  // "pitchRangePlayerAv2", 0 to 6
constexpr int32_t pitchRangePlayerB = (int32_t) 0xff020054;
constexpr int32_t syncMode = (int32_t) 0xff02005a;           // integer, 2: a sync mode's id
constexpr int32_t snapActive = (int32_t) 0xff020055;         // bool, on
constexpr int32_t snapMode = (int32_t) 0xff020058;           // integer, 3 (0 to 3)
constexpr int32_t beatMatchZoom = (int32_t) 0xff020059;      // real, 5: the beat matcher's zoom
constexpr int32_t mainSyncMeterMode = (int32_t) 0xff02004a;  // integer, 6 (on) or 5 (off)
constexpr int32_t readTrackGainAtLoad = (int32_t) 0xff02005b;
constexpr int32_t resetPlayersPitchAtTrackLoad = (int32_t) 0xff02005c;
constexpr int32_t nolvaEnabled = (int32_t) 0xff020065;
constexpr int32_t nolvaAuthorizedDevices = (int32_t) 0xff020066;
constexpr int32_t useVideoPlugin = (int32_t) 0xff020067;
constexpr int32_t pluginSettingsBlob = (int32_t) 0xff020068;
constexpr int32_t language = (int32_t) 0xff020069;           // integer: an index of the language list
constexpr int32_t showBeatGrid = (int32_t) 0xff02006a;
constexpr int32_t preferencesWindowLastBounds = (int32_t) 0xff020070;
constexpr int32_t maquillageInternalSettings = (int32_t) 0xff020071;    // text: the skin engine's own state
constexpr int32_t maquillageDataSourcesSettings = (int32_t) 0xff020072; // text: its data sources' selections
constexpr int32_t pioneerHotCuesFor2000series = (int32_t) 0xff020073; // flag, false
} // namespace druvo::SettingIds
