#pragma once

// The "Sync Tools" device of the session (family SyncTools, index 1): the
// control target that carries every tempo-match and beat-sync command
// between the two decks (A, B) and the two samplers (C, D), the snap and
// quantize settings, the main sync meter's mode and the feedback outputs for
// controller lights. Its ids, names and captions are the vocabulary that
// controller mappings and skins use for sync.
//
// A match or sync of "A with B" (or "B with A") chooses the clocks first:
// the B side gives its sampler's clock when the deck's clock stands while
// the sampler's runs, else the deck's; the A side adjusts its deck when that
// holds a track with a beat grid, else its sampler when that runs. A deck
// clock without a beat grid counts as absent; without both clocks nothing
// happens.
//
// The view of the beat matcher (the two timelines) is drawn by this
// component; this part is its control side.
//
// Threads: message thread only.

#include <druvo/panels/druvo_Device.h>
#include <druvo/session_view/druvo_BeatClockMatcher.h>

#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace druvo
{
class BeatMatcherComponent : public Device, public juce::Component, private settings::SettingsListener
{
public:
    static constexpr int numControls = 63;
    static constexpr int meterModeOn = 6, meterModeOff = 5;

    /** What the clock choice reads of one of the matcher's four clocks. */
    struct ClockStatus
    {
        /** A deck: a track loaded and a valid beat grid; a sampler: its clock started. */
        bool usable = false;
        bool running = false;
    };

    struct Options
    {
        /** The settings read and written; default: the program's. Not owned. */
        settings::SettingsManager* settings = nullptr;
        /** Whether auto-play runs or has a transition pending (every action
            is then ignored); default: never. */
        std::function<bool()> autoplayBusy;
        /** The index of the active deck; default: the session's. */
        std::function<int()> activeDeck;
        /** The state of a clock; default: read from the session's decks and samplers. */
        std::function<ClockStatus (BeatClockMatcher::Clock)> clockStatus;
    };

    /** The matcher is the session's (not owned; it outlives this component). */
    BeatMatcherComponent (BeatClockMatcher& matcher, juce::Colour firstSide, juce::Colour secondSide, Options options);
    BeatMatcherComponent (BeatClockMatcher& matcher, juce::Colour firstSide, juce::Colour secondSide);
    ~BeatMatcherComponent() override;

    BeatClockMatcher& getBeatClockMatcher() const noexcept { return matcher; }
    /** The colour of the first (0) or the second (1) side. */
    juce::Colour getSideColour (int side) const noexcept { return sideColours[side == 0 ? 0 : 1]; }

    /** Matches (tempoOnly) or syncs the A side on the B side, clocks chosen as above. */
    void matchAWithB (bool tempoOnly);
    /** The same with the sides exchanged. */
    void matchBWithA (bool tempoOnly);

    /** After every layout load: the snap value, then every deck-to-deck
        feedback switched off. */
    void refreshOutputs();

    // Control target
    int getNumControls() override { return numControls; }
    bool getControlInfo (int position, control::ControlInfo& info) override;
    bool performHere (const control::ControlCommand& command, const control::Modifiers& modifiers) override;
    bool getValue (int controlId, control::ControlValue& value) override { return getControlValue (controlId, value); }
    bool describe (const control::ControlAddress& address, control::ControlInfo& info) override
    {
        return describeControl (address, info);
    }
    using Device::getControlValue;
    bool getControlValue (int controlId, control::ControlValue& value) const;
    static bool describeControl (const control::ControlAddress& address, control::ControlInfo& info);

    /** The main sync meter's mode control: on when its setting is 6. */
    bool isMeterModeOn() const;
    void setMeterModeOn (bool on);

private:
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    settings::SettingsManager* settingsManager() const;
    bool isAutoplayBusy() const { return options.autoplayBusy && options.autoplayBusy(); }
    bool isDeckAActive() const;
    ClockStatus statusOf (BeatClockMatcher::Clock clock) const;
    ClockStatus sessionClockStatus (BeatClockMatcher::Clock clock) const;
    /** Aligns the adjusted side (A or B) on the other, clocks chosen as the header says. */
    void matchSide (bool sideA, bool tempoOnly);
    void performPair (int controlId);
    int readInt (int32_t id) const;
    bool readBool (int32_t id) const;
    void store (int32_t id, const settings::PropertyValue& value);

    BeatClockMatcher& matcher;
    Options options;
    juce::Colour sideColours[2];
    settings::SettingsManager* listened = nullptr;
    bool constructing = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatMatcherComponent)
};
} // namespace druvo
