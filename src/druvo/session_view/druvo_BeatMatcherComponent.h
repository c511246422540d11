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
// The component is also the "Sync Tools" view: both decks' waveforms one
// above the other ("waveFormA" over "waveFormB" of the code layout), each
// scaled by its deck's playback rate so that beats of matched decks stand
// at the same columns, with a zoom of 0.5 to 10 (kept in
// "beatMatchZoomSelector"), the external-control mode messages of each
// deck, the "AUTO" overlay while auto-play mixes, and drops: a track
// dropped on the upper half loads deck A, on the lower half deck B.
//
// Threads: message thread only.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/session_parts/druvo_Device.h>
#include <druvo/session_view/druvo_BeatClockMatcher.h>
#include <druvo/waveform/druvo_PeakTimeLine.h>
#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <druvo/waveform/druvo_RotaryClockMeter.h>
#include <druvo/waveform/druvo_TimeLinePlayer.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_LayoutBoxes.h>

#include <settings/settings_SettingsManager.h>
#include <skarn/skarn_DropZone.h>
#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <core/core_RefCounted.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tracks
{
class Track;
}

namespace druvo
{
class Player;
class PlayerWaveformDeck;

class BeatMatcherComponent : public Device,
                             public juce::Component,
                             private juce::Slider::Listener,
                             public PlayerListener,
                             private settings::SettingsListener,
                             public skarn::DropZone,
                             public tracks_db::AutoPlaylistControllerListener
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
        /** The two decks the view shows (not owned; they outlive the view);
            none: the halves stay empty. */
        std::array<Player*, 2> decks { { nullptr, nullptr } };
        /** The auto-play controller's listener list the view joins (not owned). */
        tracks_db::AutoPlaylistControllerListeners* autoplayListeners = nullptr;
        /** Whether the program's external control is enabled; default: whenever
            a deck is externally controlled. */
        std::function<bool()> externalControlEnabled;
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

    //==============================================================================
    // The view
    static constexpr double minimumZoom = 0.5, maximumZoom = 10.0, zoomStep = 0.5, defaultZoom = 5.0;
    static constexpr int messageMs = 2000;

    /** The root of the view's code layout. */
    ComponentBox& getLayoutBox() const noexcept { return *layoutBox; }
    DruvoSlider& getZoomSlider() noexcept { return zoomSlider; }
    TimeLinePlayer& getTimeLinePlayer (int side) noexcept;
    /** The matcher timeline side 0 or 1 draws: the deck's peaks (deck A's
        grow up from the middle, deck B's down from it), its lead-in and -out
        marks and its beat grid. */
    MatcherTimeLine& getTimeLine (int side) noexcept;
    /** The label that shows the side's external-control mode for two seconds. */
    juce::Label& getMessageBox (int side) noexcept;
    /** The side's beat-grid timeline and matcher timeline, which the deck
        panel keeps informed of beat-grid edits; side true is deck A. */
    std::vector<TimeLine*> getBeatGridTargets (bool firstSide);
    /** Has side 0 or 1 follow its deck's beat-grid controller (not owned;
        null lets go of it): the peaks are drawn grey but for the controller's
        beat range, in the side's colour, and the beat grid shown is the
        controller's working grid. The view registers its timelines with the
        controller and lets go of it when it goes; bind null before the
        controller is deleted. */
    void setBeatGridController (int side, BeatGridController* controller);
    BeatGridController* getBeatGridController (int side) const noexcept;
    /** The deck a pointer at that height is over: 0 above half the view's height, else 1. */
    int deckUnder (int y) const noexcept;
    /** Zoom times 1000 over the width (1 below a width of 1), times each deck's rate. */
    void updateTimeScales();

    /** The main sync meter (mode in "mainSyncMeterToggleMode"): clock 1 is
        side 0's input, clock 2 side 1's. */
    SyncMeter& getSyncMeter() noexcept { return *syncMeter; }
    /** The frame of the main sync meter, placed by the skin as "mainSyncMeter". */
    RotaryClockMeterWrapper& getSyncMeterWrapper() noexcept { return *syncMeterWrapper; }

    /** The main sync meter's beat-clock listener of side 0 or 1 (not owned;
        the view's own meter input unless another is given; null: none). It
        listens to the side's deck clock, or to its sampler's while the
        sampler plays linked. */
    void setSyncMeterListener (int side, BeatClockListener* listener);
    /** The sampler control bar's link: linked moves the side's meter input
        from the deck's clock to the sampler's clock, unlinked back. */
    void setMeterSource (BeatClock* samplerClock, bool linked, int side);
    /** Whether side 0 or 1's meter listens to the sampler's clock. */
    bool isMeterSourceSampler (int side) const noexcept { return meterFromSampler[side == 0 ? 0 : 1]; }

    // juce::Component
    /** The view takes the mouse (drops above all) wherever no child does,
        whatever the skin block around it lets through. */
    bool hitTest (int, int) override { return true; }
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // PlayerListener
    void trackChanged (Player* deck) override;
    void trackModified (Player* deck) override;
    void leadInOutChanged (Player* deck, double, double) override;
    void positionChanged (Player* deck, double positionMs) override;
    void directionChanged (Player* deck, bool forward) override;
    void playbackStateChanged (Player* deck, int state, bool hasSource) override;
    void pitchChanged (Player*, double, double, bool) override { updateTimeScales(); }
    void pitchModeChanged (Player*, int) override {}
    void vinylModeChanged (Player*, int) override {}
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}
    void tempoChanged (Player*, double) override {}
    void externalControlStateChanged (Player* deck, int mode, bool outOfSync, bool positionTracking) override;

    // skarn::DropZone
    bool isInterestedInDrag (const juce::String& description, juce::Component* source) override;
    void itemDroppedOnZone (const juce::String& description, juce::Component* source, int x, int y) override;
    bool isInterestedInFiles (const juce::StringArray& files) override;
    void filesDroppedOnZone (const juce::StringArray& files, int x, int y) override;
    juce::MouseCursor getDragCursor (int x, int y) override;
    void paintDropHighlight (juce::Graphics& g, juce::Component* source) override;

    // tracks_db::AutoPlaylistControllerListener
    void autoplayStateChanged (bool) override { repaint(); }
    void autoplayInSync (int kind) override;

private:
    struct Side;
    struct MeterInput;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buildView();
    void releaseView();
    Side* sideOf (const Player* deck) const noexcept;
    BeatClock* deckClock (int side) const;
    BeatClock* samplerClock (int side) const;
    /** The deck's clocks report no phase on their own: the side's meter
        listener reads the clock it is on at each position report of the
        deck and when the deck starts or stops. */
    void feedMeter (int side);
    /** Moves the side's meter listener to the clock (off the other one first). */
    void routeMeter (int side, BeatClock* from, BeatClock* to);
    void loadIntoDeck (int deck, core::Ref<tracks::Track> track);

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

    std::unique_ptr<ComponentBox> layoutBox;
    DruvoSlider zoomSlider { "zoomSelector" };
    std::array<std::unique_ptr<Side>, 2> sides;
    bool scaleByPitch = true;
    std::unique_ptr<SyncMeter> syncMeter;
    std::unique_ptr<RotaryClockMeterWrapper> syncMeterWrapper;
    std::array<std::unique_ptr<MeterInput>, 2> meterInputs;
    std::array<BeatClockListener*, 2> meterListeners { { nullptr, nullptr } };
    std::array<bool, 2> meterFromSampler { { false, false } };
    juce::MouseCursor acceptCursor, refuseCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatMatcherComponent)
};
} // namespace druvo
