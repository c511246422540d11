#pragma once

// The spine of the DJ session. The main window editor creates exactly one
// before the skin layout is loaded; its constructor builds the session's
// engine and panel objects in a fixed order, registers their control targets
// with the control centre and the device mapper, and declares the session's
// modifier channels and commands. After the layout is built the editor runs
// startSession, bindLayout and finishStartup, and restoreLayout after every
// layout (re)load. While the program runs the session follows the keyboard
// focus: the deck, sampler or effect section that holds it makes its side
// of the screen the active side.
//
// The six focus units (two deck panels, two sampler panels, two effect
// sections) are reached through SessionUnit, so the panels plug in as they
// come; until then the session makes units that only find their skin block
// and keep their indicator state.
//
// The session is the browser's way to its decks (DeckAccess).

#include <druvo/deck/druvo_DeckAccess.h>
#include <druvo/session_view/druvo_BeatClockMatcher.h>
#include <druvo/session_view/druvo_DeviceMapper.h>
#include <druvo/session_parts/druvo_SessionUnit.h>
#include <druvo/session_parts/druvo_SessionControls.h>
#include <druvo/session/druvo_SessionDeck.h>

#include <control/control_Controlled.h>
#include <core/core_RefCounted.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace settings { class SettingsManager; }
namespace gorvi { class PlayerRegistry; class Player; class Mixer; }
namespace tracks_db { class AutoPlaylistControllerListeners; }

namespace druvo
{
class Player;
class MixerComponent;
class Recorder;
class SessionAudioProcessor;
class VirtualAudioIO;
class SamplePlayer;
class SamplePlayerComponent;
class SamplerComponent;
class SamplePlayerListener;
class BeatMatcherComponent;
class DeckAnswers;
class PreviewPlayer;
class QuantizeWrapper;
class SystemMonitor;
class ContinuousStereoVuMeter;
class ExternalControlHud;
class ExternalControlDevice;
class ControlMediaManager;

/** What a loaded video plug-in offers the session: its control target, if
    it has one. */
class BeatGridControllerListener;

class VideoPluginHost
{
public:
    virtual ~VideoPluginHost() = default;
    virtual control::Controllable* getVideoTarget() = 0;
    /** Hears the deck panels' beat-grid editors while attached (null: none). */
    virtual BeatGridControllerListener* getBeatGridListener() { return nullptr; }
};

class SessionComponent : public control::Controlled, public juce::FocusChangeListener, public DeckAccess
{
public:
    static constexpr int numPlayers = 2, numFxSections = 2, numSamplers = 2, numPads = 8;

    /** Side colours: the first side (deck A, sampler 1) and the second. */
    static juce::Colour sideColour (int side);

    struct Options
    {
        /** The settings the audio objects read; none in tests without settings. */
        settings::SettingsManager* settings = nullptr;
        /** The decks' processors for the session graph; default: the deck engine's. */
        SessionDeckFactory deckProcessors;
        /** Makes the six focus units; default: LayoutSessionUnit. */
        std::function<std::unique_ptr<SessionUnit> (SessionUnit::Kind kind, int index)> units;
        /** The recorder the recorder target and the mixer read; default: the
            engine's (which then hears the decks first and takes the graph's
            recorded channels), or an inert one without it. Not owned. */
        RecorderStatus* recorder = nullptr;
        /** Starts and stops the recording; default: the program's audio interface. */
        std::function<void (bool)> switchRecording;
        /** The autoplay controller's listener list, which the mixer panel
            joins, and whether autoplay runs or has a transition pending;
            default: no list, never busy. Not owned; outlives the session. */
        tracks_db::AutoPlaylistControllerListeners* autoplayListeners = nullptr;
        std::function<bool()> autoplayBusy;
    };

    /** Makes the session and keeps it as the instance; nextTarget (the
        editor's target, not owned) comes behind the device mapper. */
    static SessionComponent& create (control::Controllable* nextTarget, Options options);
    static SessionComponent& create (control::Controllable* nextTarget);
    /** Deletes the session, if there is one. */
    static void deleteInstance();

    // Start-up, in the editor's order.
    /** Connects the audio objects and installs the callback: from here the
        audio thread runs the session graph. */
    void startSession();
    /** Makes the deck and sampler blocks take mouse clicks for themselves and
        their children, and the keyboard focus. */
    void bindLayout();
    /** Chooses the active deck. */
    void finishStartup();
    /** After every layout (re)load. */
    void restoreLayout();

    /** A video plug-in's control target joins (or leaves) the session's
        devices as Video 1; nothing for none. */
    void attachPlugin (VideoPluginHost* plugin);
    void detachPlugin (VideoPluginHost* plugin);

    /** The body of finishStartup and of both session commands. */
    void switchActivePlayer();

    // Static accessors (message thread; valid while the session exists).
    static SessionComponent* getInstance() noexcept;
    static Player* getActivePlayer() noexcept;
    static Player* getPlayer (int index) noexcept;
    static int getNumPlayers() noexcept { return numPlayers; }
    /** The deck registry, made at most once per run: null after the session
        deleted it. */
    static gorvi::PlayerRegistry* getPlayerRegistry();
    static SessionAudioProcessor* getSessionAudioProcessor() noexcept;
    /** The sync-tools device (SyncTools 1), and the matcher it drives. */
    static BeatMatcherComponent* getBeatMatcher() noexcept;
    /** The browser's pre-listening on the monitor output. */
    static PreviewPlayer* getPreviewPlayer() noexcept;
    /** The skin's quantize toggle and size binding; null without a layout manager. */
    QuantizeWrapper* getQuantizeWrapper() const noexcept { return quantize.get(); }
    /** The input meters: 0 left ("leftInputMeter"), 1 right. */
    ContinuousStereoVuMeter* getInputMeter (int side) const noexcept { return side == 0 || side == 1 ? inputMeters[(size_t) side].get() : nullptr; }
    /** The control decks' overlays: 0 left, 1 right. */
    ExternalControlHud* getExternalControlHud (int side) const noexcept { return side == 0 || side == 1 ? overlays[(size_t) side].get() : nullptr; }
    ControlMediaManager* getControlMediaManager() const noexcept { return controlMedia; }
    /** The external-control target (AudioController 1, "ExtControlDevice"). */
    ExternalControlDevice* getExternalControlDevice() const noexcept { return externalControl.get(); }
    SystemMonitor* getSystemMonitor() const noexcept { return systemMonitor.get(); }
    BeatClockMatcher& getBeatClockMatcher() noexcept { return matcher; }
    /** Negative sampler index: the active sampler; negative pad: pad 0. */
    static SamplePlayer* getSamplePlayer (int sampler, int pad) noexcept;
    /** The control target of sampler 0 (C) or 1 (D), or null. */
    static SamplerComponent* getSamplerComponent (int sampler) noexcept;
    static int getNumSamplers() noexcept { return numSamplers; }
    /** 8 also for an index that is not a sampler's. */
    static int getNumPads (int sampler) noexcept;

    // State of the focus rules.
    DeviceMapper& getDeviceMapper() noexcept { return mapper; }
    SessionUnit& getUnit (SessionUnit::Kind kind, int index) const;
    SessionUnit* getFocusedUnit() const noexcept { return focusedUnit; }
    /** 0 or 1: the deck of the active deck panel. */
    int getActivePlayerIndex() const noexcept { return activePlayerIndex; }
    int getActiveSamplerIndex() const noexcept { return activeSamplerIndex; }
    RecorderControllable& getRecorderTarget() const noexcept { return *recorderTarget; }
    VirtualAudioIO& getVirtualAudioIO() const noexcept { return *virtualAudio; }
    /** The mixer panel (Mixer 1); null once the session is going. */
    MixerComponent* getMixerPanel() const noexcept { return mixerPanel; }
    static MixerComponent* getMixerComponent() noexcept;

    // control::Controllable / juce::ApplicationCommandTarget
    bool perform (const InvocationInfo& info) override;
    using control::Controlled::perform;
    void adjustCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;

    void globalFocusChanged (juce::Component* focused) override;

    // DeckAccess
    bool loadSelection (const stuff::Uri& selection, int deckIndex, const DeckLoadOptions& load) override;
    bool isLoadedInBusyDeck (stuff::Rows& rows) override;

    ~SessionComponent() override;

private:
    SessionComponent (control::Controllable* nextTarget, Options options);

    void applyFocus();
    void registerControls (control::Controllable* target);
    bool holdsFocus (SessionUnit& unit) const;
    int sideOf (const SessionUnit* unit) const;
    SessionUnit* unitAt (int kind, int indexToUse) const { return units[(size_t) kind][(size_t) indexToUse].get(); }

    BeatClockMatcher matcher; // made before the mapper, destroyed after it
    DeviceMapper mapper;
    control::Controllable* nextTarget = nullptr;
    Options options;
    InertRecorder inertRecorder;
    Recorder* liveRecorder = nullptr; // the engine's, when it is the one used

    std::unique_ptr<VirtualAudioIO> virtualAudio;
    std::unique_ptr<SessionAudioProcessor> sessionAudio;
    std::unique_ptr<BeatMatcherComponent> beatMatcher;
    std::unique_ptr<PreviewPlayer> previewPlayer;
    std::array<std::unique_ptr<ExternalControlHud>, 2> overlays;
    std::unique_ptr<ExternalControlDevice> externalControl; // AudioController 1
    ControlMediaManager* controlMedia = nullptr; // the external-control engine
    bool ownsControlMedia = false;                // made by this session, deleted with it
    std::unique_ptr<QuantizeWrapper> quantize;
    std::array<std::unique_ptr<ContinuousStereoVuMeter>, 2> inputMeters;
    std::unique_ptr<SystemMonitor> systemMonitor;
    // The deck panels' answers to the controllers, read through
    // PlayerComponent::getOutputs; made before the panels, destroyed after.
    std::unique_ptr<DeckAnswers> deckAnswers;
    std::array<std::array<std::unique_ptr<SessionUnit>, 2>, 3> units;
    std::unique_ptr<RecorderControllable> recorderTarget;
    MixerComponent* mixerPanel = nullptr;    // owned through mixerInterface
    core::Ref<gorvi::Mixer> mixerInterface; // the mixer panel's counted part
    std::vector<Player*> decks; // owned through the deck registry
    std::vector<core::Ref<gorvi::Player>> unregisteredDecks; // when the registry was refused
    std::vector<core::Ref<SamplePlayer>> samplePlayers;      // eight per sampler, in pad order
    std::vector<std::unique_ptr<SamplePlayerComponent>> padControllers;
    std::unique_ptr<SamplePlayerListener> recorderFollower;  // the recorder hears the pads first

    SessionUnit* focusedUnit = nullptr;
    int activePlayerIndex = 0;
    int activeSamplerIndex = 0;
    bool audioInstalled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionComponent)
};
}
