#pragma once

// The switches fixed when the program is built: which optional parts a build
// offers. One program-wide record, written before main() runs and only read
// afterwards, directly by the code that needs a switch. In this program every
// switch is off, but for remote control, which the environment variable
// TANDRO_REMOTE_CONTROL=1 turns on.

#include <juce_core/juce_core.h>

namespace quorvel
{
struct BuildFlags
{
    /** The splash screen says "PRE-RELEASE VERSION". */
    bool preRelease = false;
    /** Without preRelease, the splash screen says "ALPHA VERSION" (alpha) or "BETA VERSION". */
    bool testBuild = false;
    bool alpha = false;
    /** CDJ players are driven over HID: their five MIDI mapping documents
        leave the built-in controller list. */
    bool cdjHidSupport = false;
    /** The remote-control settings group is offered and its settings stored. */
    bool remoteControl = false;
    /** Needed for the video plug-in's settings group, its stored settings and
        the splash screen's plug-in text (the readers add conditions of their own). */
    bool videoPlugin = false;
};

/** The program's record; a test edition of the program names its own. */
extern const BuildFlags& buildFlags;

/** The build-channel banner the splash screen paints over its picture, or
    empty for none. */
juce::String splashBannerText (const BuildFlags& flags = buildFlags);
} // namespace quorvel
