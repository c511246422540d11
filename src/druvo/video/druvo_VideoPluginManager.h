#pragma once

// The manager that loads video plug-ins and answers for them: the loaders by
// plug-in name (walked in name order), attaching to and detaching from the
// session, the plug-ins' skin patches, their menu entries and commands, and
// the unload with its question, run as one pending request at a time. The
// engine makes it as the process's plug-in manager. Message thread.

#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/video/druvo_PluginLoader.h>
#include <druvo/widgets/druvo_MenuItemList.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace control { class AliasTranslator; }

namespace druvo
{
class VideoPluginManager : public PluginManager,
                           public juce::ComponentListener,
                           private juce::AsyncUpdater,
                           private juce::Timer
{
public:
    VideoPluginManager();
    ~VideoPluginManager() override;

    /** The engine's manager, when it is this kind. */
    static VideoPluginManager* getInstance() noexcept;

    /** The Video family's number and the plug-in's device index in it. */
    static constexpr juce::uint8 videoFamily = 9;
    static constexpr int firstCommand = 0x20100, lastCommand = 0x20109;
    /** The longest the unload waits for the analysis to stop before it gives up. */
    static constexpr int analysisWaitMs = 10000;

    enum Request { none = 0, askAndUnload = 1, unloadNow = 2, retranslateAliases = 3, switchOn = 4, switchOff = 5 };

    // PluginLoading
    void loadPlugin (const juce::String& path, const juce::String& text, bool applyLayout) override;
    bool isLoaded (const juce::String& name) const override;
    void unloadPluginNamed (const juce::String& name, bool quitting) override;
    settings::SettingsManager* getPluginSettingsManager (const juce::String& name) const override;
    juce::String getFpsText (const juce::String& name) const override;

    // PluginManager
    int getNumLoadedPlugins() const noexcept override { return (int) loaders.size(); }
    void setAllPluginsActive() override;
    /** Every attached plug-in that follows the decks hears what a deck loaded. */
    void forwardTrackLoaded (int deckNumber, const juce::String& path) override;

    // The mixer's hooks. The audio thread's two (the crossfader gains and the
    // fader level read) walk the published adapters: set after an attach,
    // cleared before a detach, and an adapter is freed only while the audio
    // device is closed. They take no lock and allocate nothing.
    bool queryCrossfaderGains (float* left, float* right) noexcept override;
    bool interceptCrossfader (float left, float right, float position, int extra) noexcept override;
    void notifyCrossfaderAssignment (int assignment, int channel) noexcept override;
    bool forwardChannelData (ChannelFaderWithVuMeterAudioProcessor* fader, float* level) noexcept override;
    bool forwardChannelLevel (ChannelFaderWithVuMeterAudioProcessor* fader, float level) noexcept override;

    // The effect sections: the first attached plug-in that takes the call.
    bool switchFx (int section, bool on) override;
    bool forwardFxParameterA (int section, double depth) override;
    bool forwardFxParameterB (int section, double amount) override;
    bool forwardFxOption (int section, int selection, int effectCount = 0) override;
    bool chooseFx (int section, int selection) override;
    bool performFxControl (int section, const void* command) override;
    bool queryFxControlState (int section, int controlId, void* value) override;
    bool queryFxDisplayState (int section, bool* on, int* selection, double* depth, double* amount) override;
    bool controlsFxSection (int section) override;
    void forwardFxTweakDepth (bool on) override;
    /** A 1-based selection wrapped into 1..count (unchanged without a count). */
    static int wrapSelection (int selection, int count) noexcept;

    // The deck panel's covers and the mixer panel's relayout.
    bool forwardDeckEvent (int coversState) override;
    bool queryCoversState (int& state) override;
    void refreshPlugins() override;

    /** The first attached plug-in that can analyse the file analyses it
        (task is the analysis task, progress from start to end). The task
        pool's thread: it walks the published adapters, and an unload waits
        for an analysis under way before the library goes. */
    void analyseTrack (const juce::String& path, void* task, double start, double end);
    /** Whether an attached plug-in could be asked to analyse. Any thread. */
    bool hasAttachedPlugin() const noexcept;
    /** Analyses in a plug-in under way now. */
    int getRunningAnalyses() const noexcept { return runningAnalyses.load(); }

    /** Whether the format is one an attached plug-in brought. */
    bool isPluginFormat (const juce::AudioFormat* format) const;

    /** The most adapters published to the audio thread at once. */
    static constexpr int maximumPublished = 4;

    bool isActive() const noexcept { return active; }
    /** Every attached plug-in is detached; quitting (after the audio
        callback went), the skin keeps their patches. */
    void detachAll (bool quitting = false);
    /** At shut-down: every loader is detached (quitting) and unloaded. */
    void unloadAll();

    /** The adapter of a loaded plug-in, or null. */
    PluginInterface* getInterface (const juce::String& name) const;
    PluginLoader* getLoader (const juce::String& name) const;

    // Menus and commands
    /** Every plug-in edits the list of top-level menu menuIndex, in name order. */
    void editMenu (MenuItemList& list, int menuIndex);
    /** The name of the first entry with that command id in a plug-in's menu
        description; empty when none. */
    juce::String getCommandName (int commandId) const;
    bool isCommandTicked (int commandId);
    bool performCommand (int commandId);

    /** Applies one plug-in's menu description to the list of a top-level menu. */
    static void applyMenuDescription (const juce::String& description, MenuItemList& list, int menuIndex);

    // Skin patches
    void applyLayoutModifications (PluginLoader& loader);
    void removeLayoutModifications (PluginLoader& loader);
    /** Every loader whose patches are not in place gets them. */
    void applyAllLayoutModifications();

    // juce::ComponentListener: the main window shown.
    void componentVisibilityChanged (juce::Component& component) override;

    /** The pending request (none when nothing waits). */
    Request getPendingRequest() const noexcept { return request; }
    /** Runs the pending request now (tests; setAllPluginsActive). */
    void runPendingRequest() { handleUpdateNowIfNeeded(); }

    /** How a warning box is shown (a one-button alert unless replaced). */
    std::function<void (const juce::String& title, const juce::String& text)> showWarning;
    /** Asks whether to go on; the answer comes later through the callback
        (an OK/Cancel alert unless replaced). */
    std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)> askToContinue;
    /** Invokes a main-window command (through the control centre's command
        manager unless replaced); asynchronously when asked. */
    std::function<void (int commandId, bool async)> invokeCommand;
    /** Whether the preferences window shows the Video page. */
    std::function<bool()> isVideoPageOpen;
    /** The desktop's displays as one text (their areas and scales), read
        afresh: the framework does not follow display changes on its own. */
    std::function<juce::String()> describeDisplays;
    /** Every attached plug-in hears when the displays changed since the
        last look; looked at every displayCheckMs while one is attached. */
    void checkDisplays();
    static constexpr int displayCheckMs = 2000;
    /** Frees the message memory pool's free blocks (nothing unless the
        program installs it): an unloaded plug-in's messages leave no pool
        blocks behind. */
    std::function<void()> purgeMessageMemory;
    /** The program's registry of control names (null without a program),
        built again from the control centre at each attach and detach. */
    std::function<control::AliasTranslator*()> aliasRegistry;
    /** Whether an attach and an unload make the stored MIDI and keyboard
        mappings again (tests without the program's mappings switch it off). */
    bool remakeMappings = true;

private:
    void handleAsyncUpdate() override;
    void timerCallback() override { checkDisplays(); }
    juce::String lastDisplays;
    void post (Request kind, const juce::String& name = {});
    void attach (PluginLoader& loader);
    void detach (PluginLoader& loader, bool quitting);
    void continueUnload (const juce::String& name);
    void unloadLoaderNow (const juce::String& name);
    void setUseVideoPlugin (bool on);
    /** The MIDI and keyboard mappings made again from their settings. */
    void reapplyMappings();
    /** Waits (bounded) until no analysis runs in a plug-in; false when one still does. */
    bool waitForAnalyses();
    void publish (PluginInterface* adapter) noexcept;
    void withdraw (PluginInterface* adapter) noexcept;
    /** The adapter joins (or leaves) the mixer, its faders and the decks. */
    void connectFamilies (PluginInterface& adapter, bool connect);
    /** The first attached plug-in's object for which ask answers true. */
    bool firstTaker (const std::function<bool (pluginsdk::PluginObject&)>& ask) const;
    /** The control names again, with the plug-ins' controls among them;
        every plug-in and the skin get the registry. */
    void refreshAliases (bool retranslateMidi, bool quitting = false);
    /** Request 3: the MIDI and keyboard mappings resolve the names they could
        not, then are stored and made again. */
    void retranslateMappingAliases();
    /** Counts the refreshes that asked the mappings to resolve their names
        again (the mappings mark a name resolved with it). */
    int aliasRefreshes = 0;

    std::map<juce::String, std::unique_ptr<PluginLoader>> loaders;
    std::array<std::atomic<PluginInterface*>, maximumPublished> published {};
    std::atomic<int> runningAnalyses { 0 };
    /** Loaders whose library an analysis would not let go of in time: kept
        loaded to the end of the run rather than freed under it. */
    std::vector<std::unique_ptr<PluginLoader>> keptLoaders;
    bool active = false;
    Request request = none;
    juce::String requestName;

    JUCE_DECLARE_NON_COPYABLE (VideoPluginManager)
};
} // namespace druvo
