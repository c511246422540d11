#pragma once

// The nine functions of the sound-card control library ("libtirvoctl.so"),
// with C linkage, as the program resolves them by name. The program's own
// declarations: the program and the stand-in library are built from this
// header alone.

#include <cstdint>

extern "C"
{
/** Sets one attenuator pair: left and right attenuation steps, mute 0 or 1. */
typedef int (*TirvoSetChannelFunction) (std::uint8_t leftStep, std::uint8_t rightStep, int mute);
/** The two input switches; 0 when the card answered. */
typedef int (*TirvoGetInputStatusFunction) (int* inputs12, int* inputs34);
/** The firmware's version in three bytes. */
typedef int (*TirvoGetFirmwareVersionFunction) (std::uint8_t* major, std::uint8_t* minor, std::uint8_t* build);
}

/** The exported names, in the order the program binds them: the seven
    attenuator pairs (channels 0 to 6), then the two queries. */
#define TIRVOCTL_FUNCTION_NAMES                                                                                            \
    { "SetInput12", "SetInput34", "SetMointor12", "SetMointor34", "SetOutput12", "SetOutput34", "SetOutput56",             \
      "GetInput_status", "GetFirmwareVersion" }
