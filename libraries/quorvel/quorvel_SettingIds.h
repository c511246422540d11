#pragma once

// The application settings that the program's start-up, first run, editor
// and commands read and write: druvo's catalogue of ids.

#include <druvo/base/druvo_SettingIds.h>

namespace quorvel
{
namespace SettingIds = druvo::SettingIds;
}
