#pragma once

// The mixer's channel filter: a stereo bi-filter unit, its effect, and the
// micro holder around it, preset by the built-in sheet so that one knob
// ("Amount", channel 0) low-passes below the middle and high-passes above it.

#include <fx/fx_BiFilterFx.h>
#include <fx/fx_MacroFx.h>
#include <fx/fx_TweakSheet.h>

namespace fx
{
/** The built-in channel-filter sheet: 191 records, 15312 bytes. */
const std::vector<unsigned char>& channelFilterSheet();

/** The records of that sheet, in their order. */
std::vector<TweakSheetModel::Record> channelFilterSheetRecords();

/** A new channel filter with the sheet applied to its macro holder. */
core::Ref<MultiMicroFx<2>> createChannelFilter();
}
