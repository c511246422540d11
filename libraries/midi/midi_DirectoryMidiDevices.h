#pragma once

// MIDI devices that are files of a folder, for machines without a MIDI
// system (the program's checks): each FIFO in "in/" is an input of that
// name, whose bytes are read as a device driver reads them; each file in
// "out/" is an output, whose bytes are appended to it. The names are read
// again at each listing, so devices come and go with their files.

#include "midi_MidiDevices.h"

namespace midi
{
std::unique_ptr<MidiDeviceLayer> createDirectoryDeviceLayer (const juce::File& folder);

/** The folder that TANDRO_MIDI_DIR names, or none. */
juce::File getDeviceFolderFromEnvironment();
}
