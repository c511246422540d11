#pragma once

// The five output routing presets: which of the mixer's twelve output
// channels (0-1 monitor, 2-3 master, 4-5 to 10-11 the direct outputs of
// channels A to D) reach the three output pairs (destinations 0 to 5), their
// names, the mixing mode that goes with each, and the program's availability
// profile. Route tables are built once, before the program's main runs, and
// never change: the audio thread copies them whole.

#include <druvo/device/druvo_RoutingAudioProcessor.h>

#include <array>

namespace druvo
{
class RoutingPresets
{
public:
    static constexpr int numPresets = 5;
    static constexpr int numSources = 12;
    static constexpr int numDestinations = 6;

    enum Number
    {
        simpleStereo = 0,
        dualStereo = 1,
        splitMono = 2,
        externalMixerCue = 3,
        externalMixerSampler = 4,
        keepRoutes = 5,
        silence = 6,
        identity = 7
    };

    /** The preset's name, the empty string for other numbers. */
    static juce::String name (int number);

    /** The routes of presets 0 to 4; an identity map of 12 sources and 6
        destinations for any other number. */
    static const core::IndexMapping& mapping (int number);

    /** The same routes as prebuilt tables (the identity for other numbers). */
    static const RoutingAudioProcessor::RouteTable& table (int number);
    static const RoutingAudioProcessor::RouteTable& silentTable();

    /** The mixer's mixing mode for a preset: 0 → 2 (simple stereo), 3 and 4 → 1
        (external mixer), any other value → 0 (cue mix). */
    static int mixingMode (int number) noexcept;

    /** The availability profile (0 is the program's: all five available, no
        renamed preset). */
    struct Profile
    {
        std::array<juce::String, numPresets> displayName;
        std::array<bool, numPresets> available { true, true, true, true, true };
    };
    static void setProfile (const Profile& profile);
    static const Profile& getProfile();
};

/** The label of a source slot of the routing display: 0 "MASTER", 1 "CUE",
    2 to 5 "A" to "D", "??" otherwise. */
juce::String routingSlotName (int number);
} // namespace druvo
