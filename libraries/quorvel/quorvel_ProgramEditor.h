#pragma once

// The content of the main window. It is no component itself: it opens the
// last collection, registers the window's native parts with the skin engine
// by id, loads the built-in skin and is the target of the main-window
// commands (framework commands that are also application-space trigger
// controls: "app(ShowFXs)"). Every construction step is traced ("editor
// <n>"), and so is its undoing ("editor-end <n>").

#include "quorvel_PreferencesWindow.h"

#include <control/control_Controlled.h>
#include <druvo/session_view/druvo_MaquillageLayoutSettings.h>
#include <pipes/pipes_PortHolder.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace skarn { class FullScreenState; class Window; }
namespace druvo { class SessionComponent; class WebCollection; }
namespace gorvi { class CollectionComponent; }

namespace quorvel
{
class QuorvelProgram;
class Toolbar;
class CollectionListener;
class ToolDock;
class ModalWindowKeeper;

/** The main-window command ids. */
namespace CommandIds
{
enum : juce::CommandID
{
    importFile = 0x20010, importDirectory = 0x20011, importPlaylist = 0x20012, importXmlCollection = 0x20013,
    newCollection = 0x20020, openCollection = 0x20021, saveCollectionAs = 0x20022, optimizeCollection = 0x20024,
    resolveAllMissingTracks = 0x20025, openRecentCollection = 0x20030, openRecentCollectionLast = 0x20037,
    preferences = 0x20040, pluginPreferences = 0x20041, closePreferences = 0x20042,
    showBeatmatcher = 0x20050, showFXs = 0x20051, showSyncZone = 0x20052, expandCollapseCollection = 0x20053,
    showSamplers = 0x20054, fullScreen = 0x20055, showLocators = 0x20056, showCovers = 0x20057,
    about = 0x20060, reloadLayoutAndStyle = 0x20080, togglePlugin = 0x20099,
    firstPluginCommand = 0x20100, lastPluginCommand = 0x20109
};
}

/** The program's own command flag, carried by every main-window command. */
inline constexpr int mainWindowCommandFlag = 64;

class ProgramEditor : public juce::ChangeListener,
                      public control::Controlled,
                      public settings::SettingsListener,
                      public pipes::PortHolder
{
public:
    ProgramEditor (QuorvelProgram& program, skarn::Window& window, skarn::FullScreenState& fullScreen);
    ~ProgramEditor() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The open collection's file name without its extension; empty without one. */
    juce::String getEditorText() const;

    void bindCollectionPanel();
    void refreshAfterStartup();
    /** Whether the program may end now. When asked to, and "Always Ask
        Before Quitting" or "Security Mode" is on, the DJ is asked first
        ("Quit Tandro DJ Kv?"); a No keeps everything running and answers
        false. Otherwise the preferences window closes, analysis stops, the
        decks are unloaded and the audio callback removed, and the answer is
        true. A second quit while the first runs answers false; one that does
        not ask, coming while the question is open, answers it Yes. */
    bool quit (bool ask = true);

    /** Runs the quit question and answers the button chosen (1 Yes, 0 No).
        The default runs the box's modal loop; tests answer it themselves. */
    using QuitQuestionRunner = std::function<int (juce::AlertWindow& box)>;
    void setQuitQuestionRunner (QuitQuestionRunner runner) { quitQuestionRunner = std::move (runner); }

    /** Installs what the preferences window shows (the settings panel);
        windows made from now on ask it for their content. Without one they
        show an empty area of the content size. */
    void setPreferencesContentCreator (PreferencesWindow::ContentCreator creator) { preferencesContent = std::move (creator); }
    /** The preferences window while one exists (shown or hidden). */
    PreferencesWindow* getPreferencesWindow() const noexcept { return preferencesWindow; }
    juce::Component* getMainLayoutComponent() const noexcept { return mainLayout; }

    // Commands
    /** The skin engine: its reload and open commands follow the editor's. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;
    using control::Controlled::perform;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "qv_ProgramEditor"; }

    druvo::MaquillageLayoutSettings& getLayoutSettings() noexcept { return *layoutSettings; }
    juce::Component* getBodyComponent() const noexcept;
    gorvi::CollectionComponent* getCollectionPanel() const noexcept { return collectionPanel.get(); }
    /** The session, the control target behind the tracks rack: it exists
        from construction step 3 to the undoing's step 7. */
    druvo::SessionComponent* getSession() const noexcept { return sessionComponent; }
    /** The toolbar's parts (menu bar, limiter, clock): from the step that
        makes the look-and-feel, session and toolbar to the undoing's step
        that deletes the web collection and toolbar. */
    Toolbar* getToolbar() const noexcept { return toolbar.get(); }
    CollectionListener* getCollectionListener() const noexcept { return collectionListener.get(); }
    /** Keeps alerts, questions and progress windows above the main window. */
    ModalWindowKeeper* getModalWindowKeeper() const noexcept { return modalWindows.get(); }

    /** Shows a chooser of files (or folders) to import and calls back with
        the chosen ones, none when cancelled. The default opens an
        asynchronous file chooser; tests install their own. */
    using ImportChooser = std::function<void (bool folders, std::function<void (const juce::Array<juce::File>&)> chosen)>;
    void setImportChooser (ImportChooser chooser) { importChooser = std::move (chooser); }

private:
    class BodyComponent;

    bool runScript (const juce::String& script);
    void viewCommand (const char* script, druvo::MaquillageLayoutSettings::Bit bit);
    void applyLookAndFeelToSkinParts();
    void enableSkinCommandButtons();
    void toggleFullScreen();
    void restoreSessionLayout();
    void importItems (bool folders);
    void showAboutWindow();
    void installCommandCreators();
    static void clearCommandCreators();
    bool isCommandBuilt (juce::CommandID id) const;
    void togglePreferences();
    void createPreferencesWindow();
    /** The keyboard mapping's key pool, when the keyboard has a mapping. */
    juce::KeyListener* keyboardEventPool() const;
    void showPreferencesPage (const juce::String& pageName);
    void closePreferencesWindow();
    bool askBeforeQuitting();
    /** The quit's last try at the track edits the collection refused; those
        it still refuses are said in a box ("Track edits not saved") naming
        their tracks, or only logged when nobody can answer. */
    void tellUnsavedTrackEdits (bool ask);
    static constexpr int unsavedEditsWaitMs = 5000;

    QuorvelProgram& program;
    skarn::Window& window;
    skarn::FullScreenState& fullScreen;
    std::unique_ptr<ModalWindowKeeper> modalWindows;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<Toolbar> toolbar;
    std::unique_ptr<CollectionListener> collectionListener;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::KeyListener> skinDesignKeys; // only under the skin designers' switch
    juce::Component::SafePointer<juce::Component> skinDesignWindow;
    /** The window the plug-in manager listens to (it may go before the editor). */
    juce::Component::SafePointer<juce::Component> pluginWindow;
    ImportChooser importChooser;
    // The targets of the control chain: collection panel, tool dock, tracks
    // rack (the browser's process-wide rack of browsable elements), session,
    // then this editor.
    std::unique_ptr<ToolDock> toolDock;
    /** The remote device's server and actions (only when remote control is built in). */
    std::unique_ptr<druvo::WebCollection> webCollection;
    control::Controlled* tracksRack = nullptr;
    std::unique_ptr<gorvi::CollectionComponent> collectionPanel;
    std::unique_ptr<druvo::MaquillageLayoutSettings> layoutSettings;
    std::unique_ptr<BodyComponent> body;
    druvo::SessionComponent* sessionComponent = nullptr; // the session's own instance
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<juce::LookAndFeel> tooltipLookAndFeel;
    juce::Component* mainLayout = nullptr;
    juce::Component* aboutWindow = nullptr; // the program's, not owned
    PreferencesWindow* preferencesWindow = nullptr; // deletes itself when closed
    PreferencesWindow::ContentCreator preferencesContent;
    QuitQuestionRunner quitQuestionRunner;
    juce::Component::SafePointer<juce::AlertWindow> quitQuestion; // while it is asked
    bool quitting = false;
    bool listening = false;
};
}
