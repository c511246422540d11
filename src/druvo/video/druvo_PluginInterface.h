#pragma once

// The host's adapter around one video plug-in object: it owns the object and
// the plug-in's own settings store, registers the plug-in's settings there,
// stores them as one text, and is the shell the plug-in calls back. Every
// answer read from the plug-in is bounded: counts, indices and texts the
// plug-in hands back are checked before use. Message thread.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/sampler/druvo_SamplePlayerListener.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <control/control_Controller.h>
#include <fx/fx_Tweakable.h>
#include <pluginsdk/pluginsdk_PluginObject.h>
#include <pluginsdk/pluginsdk_PluginShell.h>
#include <settings/settings_SettingsManager.h>
#include <settings/settings_SettingsProvider.h>
#include <tracks/tracks_Artwork.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace druvo
{
class ChannelFaderWithVuMeterAudioProcessor;
class CrossFaderMixerAudioProcessor;
class DJMixerAudioProcessor;

class PluginInterface : public PlayerListener,
                        public BeatGridControllerListener,
                        public BeatClockListener,
                        public pluginsdk::PluginShell,
                        public settings::SettingsProvider,
                        public settings::SettingsListener,
                        public juce::ChangeListener,
                        public fx::TweakableListener,
                        public FxInputChangeListener,
                        public tracks::ArtworkExtractor,
                        public VideoPluginHost
{
public:
    /** Takes the object (null: an adapter that answers "no" everywhere). */
    explicit PluginInterface (pluginsdk::PluginObject* object);
    ~PluginInterface() override;

    static constexpr int maximumSettings = 256;
    static constexpr int maximumLayoutModifications = 64;
    static constexpr int maximumMediaFormats = 16;
    /** The longest text read from the plug-in (menu description, keys). */
    static constexpr int maximumTextLength = 64 * 1024;

    void setName (const juce::String& newName) { name = newName; }
    const juce::String& getName() const noexcept { return name; }
    pluginsdk::PluginObject* getObject() const noexcept { return object.get(); }
    PluginSettingsManager* getPluginSettings() const noexcept { return store.get(); }

    bool isActive() const noexcept { return active.load (std::memory_order_acquire); }
    /** On: the tweak depth, then the two activation steps. Off: deactivation. */
    void setActive (bool on);
    bool wantsNotifications (const char* family);
    /** Asks the plug-in which families it follows and keeps the answers. */
    void readWantedFamilies();
    bool followsDecks() const noexcept { return wantsDecks; }
    bool followsMixer() const noexcept { return wantsMixer; }
    bool followsSamplers() const noexcept { return wantsSamplers; }
    bool followsFx() const noexcept { return wantsFx; }

    // The two effect sections (indices 0-1), heard while the adapter keeps them.
    /** Keeps section index (null: none): the section it kept before is left,
        the new one's selection is restored from "fx1 selection" or "fx2
        selection" and it announces its parameters. */
    void setFxSection (int index, MiniFx* section);
    MiniFx* getFxSection (int index) const noexcept { return index == 0 || index == 1 ? fxSections[(size_t) index] : nullptr; }
    /** The effect a stored 1-based selection picks among count effects:
        1 the first, 0 the last. */
    static int storedSelectionIndex (int stored, int count) noexcept;
    /** A kept section changed: the plug-in hears its state. */
    void tweakableChanged (fx::Tweakable& sender) override;
    /** The mixer reports a section's input. */
    void fxInputChanged (int input, int section) override;
    /** What the sample players tell, passed on to the plug-in (the adapter
        cannot be their listener itself: its deck listener shares the names). */
    SamplePlayerListener& getSamplePlayerListener() noexcept { return samplerForward; }
    /** Tells the plug-in what a deck (1 = A) loaded; an empty path: it unloaded. */
    void trackLoaded (int deckNumber, const juce::String& path);
    void setControlFamily (juce::uint8 family);
    void aboutToDetach();
    void setFxTweakDepth (bool on);
    void setAliasRegistry (control::AliasTranslator* registry);
    // The plug-in's controller mapping documents, made into controllers of
    // the MIDI and keyboard lists (as secondary ones) from its attach to its
    // detach. At most maximumDocuments of each kind, none over maximumDocumentBytes.
    static constexpr int maximumDocuments = 64;
    static constexpr int maximumDocumentBytes = 1024 * 1024;
    void addControllerDocuments();
    void removeControllerDocuments();
    const std::vector<core::Ref<control::Controller>>& getMidiControllers() const noexcept { return midiControllers; }
    const std::vector<core::Ref<control::Controller>>& getKeyboardControllers() const noexcept { return keyboardControllers; }
    /** The documents of a list the plug-in handed out that are usable. */
    static std::vector<pluginsdk::ControllerDocument> usableDocuments (const pluginsdk::ControllerDocumentList* list);

    /** The mixer panel laid itself out again. */
    void layoutChanged() { if (object != nullptr) object->layoutChanged(); }
    /** Analysis, on the task pool's thread. */
    bool canAnalyse (const juce::String& path) { return object != nullptr && object->canAnalyse (path); }
    void analyse (const juce::String& path, void* task, double start, double end)
    {
        if (object != nullptr && std::isfinite (start) && std::isfinite (end))
            object->analyse (path, task, (float) start, (float) end);
    }
    /** The desktop's displays changed. */
    void displaysChanged() { if (object != nullptr) object->displaysChanged(); }

    /** The store as a "PROPERTIES" document (lines wrapped at 60). */
    juce::String saveSettingsText() const;
    /** Fills the store from such a text; a text that does not parse changes nothing. */
    bool restoreSettingsText (const juce::String& text);

    juce::String getFpsText() const;
    /** The menu description, or empty (null, over the length limit). */
    juce::String getMenuDescription() const;
    bool performCommand (int commandId);
    bool isCommandTicked (int commandId);
    bool isDeckInUse (int deckNumber);

    /** The plug-in's media formats (at most maximumMediaFormats, no nulls);
        they stay the plug-in's. */
    juce::Array<juce::AudioFormat*> getMediaFormats();
    /** The formats the host registered for the plug-in while attached. */
    juce::Array<juce::AudioFormat*>& getRegisteredFormats() noexcept { return registeredFormats; }
    bool ownsReader (juce::AudioFormatReader* reader);

    // The mixer: its crossfader stage and four channel faders (channels 1-4
    // at indices 0-3), heard while the adapter keeps them.
    /** Keeps the mixer (null: none) and listens to its crossfader stage. */
    void setMixer (DJMixerAudioProcessor* mixer);
    /** Keeps channel fader index 0-3 (null: none) and listens to it. */
    void setChannelFader (int index, ChannelFaderWithVuMeterAudioProcessor* fader);
    /** The index 0-3 of a kept fader, or -1. Any thread. */
    int channelIndexOf (const ChannelFaderWithVuMeterAudioProcessor* fader) const noexcept;

    /** The plug-in's crossfader gains, each within 0..1; false when it
        supplies none or one is not finite. Audio thread: no lock, no
        allocation. */
    bool queryCrossfaderGains (float& left, float& right) noexcept;
    /** Lets the plug-in adjust a kept fader's level in place (within 0..1;
        a level that is not finite is ignored). Audio and message threads. */
    bool filterChannelLevel (const ChannelFaderWithVuMeterAudioProcessor* fader, float& level) noexcept;
    /** Offers a kept fader's new level; true when the plug-in took it over. */
    bool offerChannelLevel (const ChannelFaderWithVuMeterAudioProcessor* fader, float level);
    bool offerCrossfader (float left, float right, float position, int extra);
    void crossfaderAssignmentChanged (int side, int channel);

    /** The count, within 0..maximumLayoutModifications. */
    int getNumLayoutModifications() const;
    const pluginsdk::LayoutModification* getLayoutModification (int index) const;
    void layoutModificationsApplied();
    void layoutModificationsRemoved();

    // tracks::ArtworkExtractor: the plug-in's picture of a media file, asked
    // on the tagger's thread while the adapter is among the extractors.
    juce::Image extract (const juce::File& mediaItem) override;

    // VideoPluginHost
    control::Controllable* getVideoTarget() override { return object.get(); }
    BeatGridControllerListener* getBeatGridListener() override { return this; }

    // PlayerListener: the decks' notifications, most as argument-less ones
    // (the plug-in asks back through the shell).
    void trackChanged (Player*) override;
    void positionChanged (Player*, double) override;
    void directionChanged (Player*, bool) override;
    void playbackStateChanged (Player*, int, bool) override;
    void pitchChanged (Player*, double, double, bool) override;
    void pitchModeChanged (Player*, int) override;
    void pitchRangeChanged (Player*, int) override;
    void vinylModeChanged (Player*, int) override;
    void cueStateChanged (Player*, int cueState) override;
    void cuePointChanged (Player*, double positionMs, bool valid) override;
    void locatorChanged (Player*, int locatorIndex, tracks::CueLoop loop, bool present) override;
    void loopEngaged (Player*) override;
    void loopDisengaged (Player*) override;
    void activeLoopChanged (Player*, LoopRange loop) override;
    void tempoChanged (Player*, double) override;
    void bendStateChanged (Player*, bool, bool) override;
    void pitchStepStateChanged (Player*, bool, bool, bool) override;
    void endOfTrackAlarmChanged (Player*, bool) override;
    void beatFlashChanged (Player*, bool) override;
    void trackModified (Player*) override;
    void externallyControlledChanged (Player*, bool) override;
    void externalControlStateChanged (Player*, int, bool, bool) override;
    void leadInOutChanged (Player*, double, double) override;
    void keylockChanged (Player*, bool) override;
    void gainChanged (Player*, float) override;
    void loadProgressChanged (Player*, const LoadProgress*) override;
    void audioPlaybackSettingsChanged (Player*, double, int) override;
    void smartSeekLengthChanged (Player*, int) override;
    void smartSeekChanged (Player*, bool, bool) override;
    void loadingStateChanged (Player*, bool, bool) override;
    void slipStateChanged (Player*, bool, bool) override;
    void duplicateRequested (Player*) override;

    // BeatGridControllerListener: a deck's grid editor, segment and grid.
    void editorShownChanged (BeatGridController*, bool) override;
    void beatRangeChanged (BeatGridController*) override;
    void gridChanged (BeatGridController*) override;

    // BeatClockListener: where a clock stands in its bar and in sixteen beats.
    void beatClockChanged (BeatClock& clock, int sourceId) override;
    void beatClockTicked (BeatClock&, int, double, double) override;
    /** The sampler clock's free-running value is not passed on. */
    void beatClockValue (BeatClock&, double) override {}
    /** The two percentages the plug-in is given for a clock: through the bar
        and through sixteen beats (both 0 when the clock gives no bar). */
    static std::pair<double, double> beatClockRatios (const BeatClock& clock);
    /** Listens to the deck's clock (its audio processor), leaving the one
        heard before for that deck; called again whenever the deck tells
        something, since the session gives a deck its processor late. */
    void followClock (Player* deck);
    /** Stops listening to every deck's clock. */
    void dropClocks();

    // juce::ChangeListener: the crossfader stage and the kept faders moved.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // settings::SettingsProvider (the plug-in's settings, in its store)
    int32_t getNumSettings() override;
    void getSettingIds (juce::Array<int32_t>& ids) override;
    void describeSetting (int32_t id, settings::Setting& record) override;

    // settings::SettingsListener (the store)
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    // pluginsdk::PluginShell
    double getDeckPosition (int deck) override;
    float getCrossfaderSideLevel (int side) override;
    const char* getTrackLocation (int trackId) override;
    juce::pointer_sized_int attachNativeWindow (const char* componentId, pluginsdk::RenderLock* lock) override;
    void recreateNativeWindow (const char* componentId) override;
    void detachNativeWindow (const char* componentId) override;
    /** Every native window the plug-in took lets go of its lock (the lock is
        the plug-in's and goes with it). */
    void releaseNativeWindows();
    control::ControlCenter* getControlCenter() override;
    maquillage::DataSourceRegistry* getDataSourceRegistry() override;
    int getNumMonitors() override;
    juce::LookAndFeel* getLookAndFeel() override { return &juce::LookAndFeel::getDefaultLookAndFeel(); }
    void showMessage (int iconType, const char* title, const char* message) override;
    juce::String makeString (const char* text, bool translate) override;
    void broadcastLogicState (int family, int index, int control, bool value) override;
    void broadcastIntegerState (int family, int index, int control, int value) override;
    settings::BoolPropertyEditor* createBoolEditor() override;
    settings::ListPropertyEditor* createListEditor (const juce::StringArray items) override;
    juce::Image createImage (int pixelFormat, int width, int height, bool clear, int imageType) override;
    settings::SettingsManager* getSettingsManager() override { return store.get(); }
    const juce::File& getTemporaryFolder() override;
    void sendCurrentState() override;
    void setSettingValue (int settingId, int value) override;
    void setFxState (int section, int selection, bool on, double depth, double amount) override;
    void notifyFxChanged (int section) override;
    void getFxState (int section, bool& on, int& selection, double& depth, double& amount) override;
    /** The effect a plug-in's selection picks: selection - 1 from 2 on, else the first. */
    static int effectIndexForSelection (int selection) noexcept { return selection >= 2 ? selection - 1 : 0; }
    void setCrossfaderPosition (double position, bool moveSlider, bool flag) override;
    void getCrossfaderState (float& leftGain, float& rightGain, float& position) override;
    void notifyChannelFadersChanged() override;
    void getChannelFaderLevel (int channel, float& level) override;
    void setChannelFaderLevel (int channel, float level, int) override;
    void notifyChannelFaderChanged (int channel, int) override;
    juce::String runScript (const char* script) override;
    bool evaluateCondition (const char* script, int flag) override;
    bool canLoadDeckA() override { return canLoadDeck (0); }
    bool canLoadDeckB() override { return canLoadDeck (1); }
    void* getTakeOverState (control::ControlAddress address) override;
    void reportDeckLoadError (int deck) override;
    void markTrackPlayed (int trackId) override;
    /** The status kind a played track is given. */
    static constexpr int32_t playedStatusKind = 9;

    /** A plug-in text, or empty: null, or longer than the limit. */
    static juce::String boundedText (const char* text, int limit = maximumTextLength);
    /** A message text as shown: translated, the product word replaced by the program's name. */
    static juce::String messageText (const juce::String& text, const juce::String& programName);
    /** How a plug-in's message box is shown (an alert unless replaced). */
    std::function<void (juce::MessageBoxIconType, const juce::String&, const juce::String&)> showAlert;

private:
    /** The shell is the message thread's: a call from another thread is
        refused (and logged) before it touches anything. */
    static bool onMessageThread (const char* operation);

    class SamplerForward final : public SamplePlayerListener
    {
    public:
        explicit SamplerForward (PluginInterface& o) : owner (o) {}
        void sampleChanged (SamplePlayer*) override { notify (&pluginsdk::PluginObject::notify127); }
        void sampleAboutToChange (SamplePlayer*) override { notify (&pluginsdk::PluginObject::notify126); }
        void playPositionChanged (SamplePlayer*, double) override { notify (&pluginsdk::PluginObject::notify131); }
        void playbackStateChanged (SamplePlayer*, int, bool) override { notify (&pluginsdk::PluginObject::notify130); }
        void pitchChanged (SamplePlayer*, float, double) override { notify (&pluginsdk::PluginObject::notify128); }
        void pitchModeChanged (SamplePlayer*, int) override { notify (&pluginsdk::PluginObject::notify129); }
        void loopSwitchedOn (SamplePlayer*) override { notify (&pluginsdk::PluginObject::notify123); }
        void loopSwitchedOff (SamplePlayer*) override { notify (&pluginsdk::PluginObject::notify124); }
        void activeLoopChanged (SamplePlayer*, LoopRange) override { notify (&pluginsdk::PluginObject::notify122); }
        void tempoChanged (SamplePlayer*, double) override { notify (&pluginsdk::PluginObject::notify117); }
        void endWarningChanged (SamplePlayer*, bool) override { notify (&pluginsdk::PluginObject::notify119); }
        void sampleInfoChanged (SamplePlayer*) override { notify (&pluginsdk::PluginObject::notify125); }
        void loopRangeChanged (SamplePlayer*, double, double) override { notify (&pluginsdk::PluginObject::notify120); }
        void gainChanged (SamplePlayer*, float) override { notify (&pluginsdk::PluginObject::notify133); }
        void readyRangeChanged (SamplePlayer*, const core::TimeRange&) override { notify (&pluginsdk::PluginObject::notify118); }
        void audioSettingsChanged (SamplePlayer*, double, int) override { notify (&pluginsdk::PluginObject::notify116); }
        void loadingChanged (SamplePlayer*, bool, bool) override { notify (&pluginsdk::PluginObject::notify121); }
        void notified (SamplePlayer*) override { notify (&pluginsdk::PluginObject::notify132); }
        void volumeChanged (SamplePlayer*, float) override { notify (&pluginsdk::PluginObject::notify140); }
        void muteChanged (SamplePlayer*, bool) override { notify (&pluginsdk::PluginObject::notify94); }
        void syncChanged (SamplePlayer*, bool) override { notify (&pluginsdk::PluginObject::notify137); }
        // The bend, the play mode and the loop size are not passed on.

    private:
        void notify (void (pluginsdk::PluginObject::*position)()) const
        {
            if (auto* o = owner.getObject())
                (o->*position)();
        }
        PluginInterface& owner;
    };

    struct ObjectDeleter { void operator() (pluginsdk::PluginObject* o) const { delete o; } };

    juce::String name;
    std::unique_ptr<PluginSettingsManager> store;
    std::unique_ptr<pluginsdk::PluginObject, ObjectDeleter> object;
    void stopListeningToMixer();
    static bool canLoadDeck (int deck);
    ChannelFaderWithVuMeterAudioProcessor* faderAt (int channel) const noexcept;

    // Read by the audio thread's crossfader and level questions.
    std::atomic<bool> active { false };
    bool tweakDepth = false;
    bool wantsDecks = false, wantsMixer = false, wantsSamplers = false, wantsFx = false;
    std::array<MiniFx*, 2> fxSections {};
    std::vector<core::Ref<control::Controller>> midiControllers, keyboardControllers;
    void dropFxSections();
    std::array<BeatClock*, 2> deckClocks {};
    SamplerForward samplerForward { *this };
    std::string trackLocation; // the last text getTrackLocation handed out
    /** The skin's native windows given the plug-in's lock. */
    juce::Array<juce::Component::SafePointer<skarn::HeavyWeightWindowComponent>> lockedWindows;
    juce::Array<juce::AudioFormat*> registeredFormats;
    DJMixerAudioProcessor* mixer = nullptr;
    CrossFaderMixerAudioProcessor* crossfader = nullptr;
    std::array<std::atomic<ChannelFaderWithVuMeterAudioProcessor*>, 4> faders {};

    JUCE_DECLARE_NON_COPYABLE (PluginInterface)
};
} // namespace druvo
