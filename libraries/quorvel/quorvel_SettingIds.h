#pragma once

// The application settings that the program's start-up, first run, editor
// and commands read and write (the catalogue that defines them is druvo's).

#include <cstdint>

namespace quorvel::SettingIds
{
constexpr int32_t routingMode = (int32_t) 0xff020000;
constexpr int32_t autoSelect = (int32_t) 0xff020009;
constexpr int32_t keyboardControllerMapping = (int32_t) 0xff02001a;
constexpr int32_t maquillageLayout = (int32_t) 0xff020049;
constexpr int32_t pitchModePlayerA = (int32_t) 0xff020051;
constexpr int32_t pitchModePlayerB = (int32_t) 0xff020052;
constexpr int32_t useVideoPlugin = (int32_t) 0xff020067;
constexpr int32_t language = (int32_t) 0xff020069;
constexpr int32_t maquillageInternalSettings = (int32_t) 0xff020071;
constexpr int32_t maquillageDataSourcesSettings = (int32_t) 0xff020072;
constexpr int32_t historyNamingPattern = (int32_t) 0x5005;
} // namespace quorvel::SettingIds
