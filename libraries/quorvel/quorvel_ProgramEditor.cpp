#include "quorvel_ProgramEditor.h"

#include "quorvel_BuildFlags.h"
#include "quorvel_CollectionListener.h"
#include "quorvel_MessageMemoryFactory.h"
#include "quorvel_ModalWindowKeeper.h"
#include "quorvel_ToolDock.h"
#include "quorvel_QuitWindowQueryComponent.h"
#include "quorvel_QuorvelProgram.h"
#include "quorvel_SettingIds.h"
#include "quorvel_SkinBinaryData.h"
#include "quorvel_StartupSteps.h"
#include "quorvel_Toolbar.h"

#include <babylon/babylon_Localisation.h>
#include <control/control_ControlCenter.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <tracks_db/tracks_db_Collection.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/remote/druvo_WebCollection.h>
#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/session_view/druvo_SamplerCommands.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/video/druvo_PluginSettings.h>
#include <druvo/video/druvo_VideoPluginManager.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_Palette.h>
#include <gorvi/gorvi_TracksRack.h>
#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_CollectionDocument.h>
#include <maquillage/maquillage_ComponentAdditionalBehaviour.h>
#include <maquillage/maquillage_LayoutComponent.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <mapped/mapped_KeyboardControllerMapping.h>
#include <program/program_ProgramSettings.h>
#include <settings/settings_PropertyEditor.h>
#include <task/task_TaskManager.h>
#include <trace/trace_Traces.h>

namespace quorvel
{
namespace
{
constexpr const char* editorPhase = "editor";
constexpr const char* editorEndPhase = "editor-end";

struct CommandRow
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* suffix;
    const char* category;
    int flags;
};

// The table of the main-window commands (the recent-collection and plug-in
// ranges are made by rule).
const CommandRow commandRows[] = {
    { CommandIds::importFile, "ImportFile", "Import File", "...", "General", mainWindowCommandFlag },
    { CommandIds::importDirectory, "ImportDirectory", "Import Directory", "...", "General", mainWindowCommandFlag },
    { CommandIds::importPlaylist, "ImportPlaylist", "Import Playlist", "...", "General", mainWindowCommandFlag },
    { CommandIds::importXmlCollection, "ImportXMLCollection", "Import Third Party Database", "...", "General", mainWindowCommandFlag },
    { CommandIds::newCollection, "NewCollection", "Create collection", "...", "General", mainWindowCommandFlag },
    { CommandIds::openCollection, "OpenCollection", "Open collection", "...", "General", mainWindowCommandFlag },
    { CommandIds::saveCollectionAs, "SaveCollectionAs", "Save collection as", "...", "General", mainWindowCommandFlag },
    { CommandIds::optimizeCollection, "OptimizeCollection", "Optimize collection", "", "General", mainWindowCommandFlag },
    { CommandIds::resolveAllMissingTracks, "ResolveAllMissingTracks", "Resolve all missing tracks", "...", "General", mainWindowCommandFlag },
    { CommandIds::preferences, "Preferences", "Preferences", "...", "General", mainWindowCommandFlag },
    { CommandIds::pluginPreferences, "Plugin Preferences", "Plugin Preferences", "...", "General", mainWindowCommandFlag },
    { CommandIds::closePreferences, "Close Preferences", "Close Preferences", "...", "General", mainWindowCommandFlag + juce::ApplicationCommandInfo::hiddenFromKeyEditor },
    { CommandIds::showBeatmatcher, "ShowBeatmatcher", "Beatmatcher", "", "View", mainWindowCommandFlag },
    { CommandIds::showFXs, "ShowFXs", "FXs", "", "View", mainWindowCommandFlag },
    { CommandIds::showSyncZone, "ShowSyncZone", "Sync Zone", "", "View", mainWindowCommandFlag },
    { CommandIds::expandCollapseCollection, "ExpandCollapseCollection", "Collection View Expanded", "", "View", mainWindowCommandFlag },
    { CommandIds::showSamplers, "ShowSamplers", "Samplers", "", "View", mainWindowCommandFlag },
    { CommandIds::fullScreen, "FullScreen", "Full Screen", "", "View", mainWindowCommandFlag },
    { CommandIds::showLocators, "ShowLocators", "Locators", "", "View", mainWindowCommandFlag },
    { CommandIds::showCovers, "ShowCovers", "Covers / External Control", "", "View", mainWindowCommandFlag },
    { CommandIds::about, "About", "About", "...", "", mainWindowCommandFlag },
    { CommandIds::reloadLayoutAndStyle, "ReloadLayoutAndStyle", "Reload Layout And Style", "", "", mainWindowCommandFlag + juce::ApplicationCommandInfo::hiddenFromKeyEditor },
    { CommandIds::togglePlugin, "TogglePlugin", "Load/Unload plugin", "", "", mainWindowCommandFlag + juce::ApplicationCommandInfo::hiddenFromKeyEditor },
};

const CommandRow* findRow (juce::CommandID id)
{
    for (const auto& row : commandRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

using Bit = druvo::MaquillageLayoutSettings::Bit;

maquillage::LayoutManager* layout() { return maquillage::LayoutManager::getInstance(); }

/** The switch of skin designers: with it set to 1 the program opens other
    skins than its own. */
constexpr const char* skinDesignSwitch = "TANDRO_SKIN_DEBUG";

/** Under the skin designers' switch, Ctrl+F5 in the main window asks for a
    skin to open (the skin engine's "Open layout"). */
struct SkinDesignKeys final : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (key != juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier, 0))
            return false;
        if (auto* engine = layout())
        {
            const juce::ApplicationCommandTarget::InvocationInfo info (maquillage::LayoutManager::openLayoutCommand);
            if (auto* commands = engine->getCommandManager())
                commands->invoke (info, true);
            else
                engine->invoke (info, true);
        }
        return true;
    }
};

bool skinDesignSwitchIsOn() { return juce::SystemStats::getEnvironmentVariable (skinDesignSwitch, {}) == "1"; }
}

//==============================================================================
class ProgramEditor::BodyComponent final : public juce::Component, public maquillage::ComponentAdditionalBehaviour
{
public:
    BodyComponent() { setName ("body"); }
    juce::String getTagName() const override { return "body"; }
};

//==============================================================================
ProgramEditor::ProgramEditor (QuorvelProgram& p, skarn::Window& w, skarn::FullScreenState& f)
    : program (p), window (w), fullScreen (f)
{
    traceStep (editorPhase, 1, "empty members");
    modalWindows = std::make_unique<ModalWindowKeeper>();
    traceStep (editorPhase, 2, "surface style, task pool suspended");
    auto* tasks = program.getTaskManager();
    // Bounded: a job that never pauses is logged and the window is built beside it.
    if (tasks != nullptr)
        tasks->suspendBounded ("start-up");
    traceStep (editorPhase, 3, "look-and-feel, session, toolbar");
    lookAndFeel = std::make_unique<druvo::DruvoLookAndFeel>();
    {
        druvo::SessionComponent::Options options;
        options.settings = program.getSettings();
        options.autoplayListeners = &gorvi::AutoPlayController::listeners();
        options.autoplayBusy = [] { return gorvi::AutoPlayController::isInstalledBusy(); };
        sessionComponent = &druvo::SessionComponent::create (this, std::move (options));
    }
    auto* centre = program.getControlCenter();
    if (auto* settings = program.getSettings())
        toolbar = std::make_unique<Toolbar> (*settings, centre, layout());
    traceStep (editorPhase, 4, "command creators");
    installCommandCreators();
    traceStep (editorPhase, 5, "tracks rack");
    tracksRack = gorvi::TracksRackBrowsableContainer::getInstance();
    tracksRack->setNextControllable (sessionComponent);
    if (centre != nullptr)
        centre->registerGlobalControls (*tracksRack);
    traceStep (editorPhase, 6, "tool dock");
    toolDock = std::make_unique<ToolDock> (druvo::SessionComponent::getPreviewPlayer());
    toolDock->setNextControllable (tracksRack);
    if (centre != nullptr)
        centre->registerGlobalControls (*toolDock);
    traceStep (editorPhase, 7, "web collection");
    if (buildFlags.remoteControl)
    {
        webCollection = std::make_unique<druvo::WebCollection>();
        // The device's previews reach the tool dock's preview panel.
        toolDock->secondRowsInput.connect (&webCollection->previewPort, true);
    }
    traceStep (editorPhase, 8, "collection panel");
    collectionPanel = std::make_unique<gorvi::CollectionComponent> (*sessionComponent, program.getSettings());
    collectionPanel->setName ("collection");
    collectionPanel->setNextControllable (toolDock.get());
    collectionPanel->setToolDock (toolDock.get());
    if (centre != nullptr)
        centre->registerGlobalControls (*collectionPanel);
    collectionPanel->collectionInput.connect (&druvo::getCollectionPort(), false);
    addPort (&druvo::getCollectionPort());
    traceStep (editorPhase, 9, "collection listener");
    collectionListener = std::make_unique<CollectionListener> (tasks);
    collectionListener->collectionInput.connect (&druvo::getCollectionPort(), false);
    traceStep (editorPhase, 10, "last collection");
    gorvi::CollectionDocument::openAtStartup (program.getSettings(), program.getRepositoriesToEdit());
    traceStep (editorPhase, 11, "skin engine");
    if (auto* engine = layout())
    {
        engine->initialise (&window, program.getSettings(), SettingIds::maquillageInternalSettings,
                            SettingIds::maquillageDataSourcesSettings, skinDesignSwitchIsOn(), true);
        // The engine's commands (reloads, "openLayout" of a skin button, the
        // debug window's buttons) run through the window's command manager:
        // the engine comes after the editor in its chain of targets.
        if (centre != nullptr)
        {
            engine->setCommandManager (&centre->getCommandManager());
            centre->registerCommandsOf (*engine);
        }
        engine->setLookAndFeel (lookAndFeel.get());
    }
    traceStep (editorPhase, 12, "layout settings, body");
    layoutSettings = std::make_unique<druvo::MaquillageLayoutSettings> (
        program.getSettings(), [] (const juce::String& id, bool& shown)
        {
            auto* engine = layout();
            auto* part = engine != nullptr ? engine->findComponentById (id) : nullptr;
            if (part == nullptr)
                return false;
            // What the skin asks for: the layout pass shows it so.
            shown = part->getDescribedStyle().visible.get();
            return true;
        });
    body = std::make_unique<BodyComponent>();
    if (auto* engine = layout())
    {
        engine->registerComponentPlugin (body.get(), "body");
        engine->registerComponentPlugin (collectionPanel.get(), "collection");
    }
    traceStep (editorPhase, 13, "built-in skin");
    if (auto* engine = layout())
    {
        engine->loadApplication (new SkinBinaryData(), true, true, true);
        mainLayout = engine->getMainComponent();
    }
    restoreSessionLayout();
    traceStep (editorPhase, 14, "skin parts' look-and-feel");
    applyLookAndFeelToSkinParts();
    enableSkinCommandButtons();
    traceStep (editorPhase, 15, "kiosk mode");
    if (auto* settings = program.getSettings())
        if (program::ProgramSettings (*settings).getBool (program::ProgramSettings::mainWindowKioskMode))
            runScript ("showSensitivZone();");
    traceStep (editorPhase, 16, "about window");
    // Without a screen (no X display) there is no desktop to put the window
    // on, and the framework's placing would dereference the missing display.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        aboutWindow = program.createAboutWindow();
    if (aboutWindow != nullptr)
    {
        // On the desktop from now on, hidden until the About command: a
        // temporary window that every press in the program reaches (a press
        // outside hides it).
        aboutWindow->setVisible (false);
        aboutWindow->addToDesktop (0x802);
        juce::Desktop::getInstance().addGlobalMouseListener (aboutWindow);
    }
    traceStep (editorPhase, 17, "tooltips");
    if (mainLayout != nullptr)
    {
        mainLayout->setColour (juce::TooltipWindow::backgroundColourId, druvo::Palette::nearBlack());
        mainLayout->setColour (juce::TooltipWindow::textColourId, druvo::Palette::lightGrey());
        mainLayout->setColour (juce::TooltipWindow::outlineColourId, druvo::Palette::lightGrey());
    }
    tooltipLookAndFeel = std::make_unique<druvo::DruvoLookAndFeel>();
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
    tooltipWindow->setLookAndFeel (tooltipLookAndFeel.get());
    traceStep (editorPhase, 18, "command table");
    {
        juce::Array<juce::CommandID> ids;
        getAllCommands (ids);
        for (const auto id : ids)
        {
            juce::ApplicationCommandInfo info (id);
            getCommandInfo (id, info);
            if (info.shortName.isNotEmpty())
                addCommandControl (info);
        }
        if (centre != nullptr)
        {
            if (auto* application = juce::JUCEApplication::getInstance())
                centre->registerCommandsOf (*application);
            // The editor's commands are declared once, through its controls:
            // declaring them from the command table as well would give each
            // id two descriptions (category "General" or "View", then
            // "Application").
            centre->registerGlobalControls (*this);
        }
    }
    traceStep (editorPhase, 19, "settings listener");
    if (auto* settings = program.getSettings())
    {
        settings->addListener (this);
        listening = true;
    }
    traceStep (editorPhase, 20, "root target");
    if (centre != nullptr)
        centre->setRootTarget (collectionPanel.get());
    traceStep (editorPhase, 21, "session start");
    sessionComponent->startSession();
    sessionComponent->bindLayout();
    sessionComponent->finishStartup();
    traceStep (editorPhase, 22, "plug-in manager");
    if (auto* plugins = druvo::VideoPluginManager::getInstance())
    {
        window.addComponentListener (plugins);
        pluginWindow = &window;
        plugins->isVideoPageOpen = [] { return druvo::PluginSettingsComponent::getOpenPage() != nullptr; };
        plugins->purgeMessageMemory = []
        {
            if (auto* memory = getMessageMemoryFactory())
                memory->trim();
        };
        if (toolbar != nullptr)
            toolbar->getMenuBarModel().setMenuEditor ([] (druvo::MenuItemList& list, int menuIndex)
            {
                if (auto* manager = druvo::VideoPluginManager::getInstance())
                    manager->editMenu (list, menuIndex);
            });
    }
    traceStep (editorPhase, 23, "task pool resumed");
    if (tasks != nullptr)
        tasks->resume();
}

ProgramEditor::~ProgramEditor()
{
    // The main window may be gone already (it goes first at shut-down).
    if (skinDesignKeys != nullptr && skinDesignWindow != nullptr)
        skinDesignWindow->removeKeyListener (skinDesignKeys.get());
    if (auto* plugins = druvo::VideoPluginManager::getInstance(); plugins != nullptr && pluginWindow != nullptr)
        pluginWindow->removeComponentListener (plugins);
    traceStep (editorEndPhase, 1, "preferences window");
    if (preferencesWindow != nullptr)
    {
        preferencesWindow->removeChangeListener (this);
        delete preferencesWindow;
        preferencesWindow = nullptr;
    }
    traceStep (editorEndPhase, 2, "settings listener");
    if (auto* settings = program.getSettings(); settings != nullptr && listening)
        settings->removeListener (this);
    listening = false;
    traceStep (editorEndPhase, 3, "root target");
    if (auto* centre = program.getControlCenter())
        centre->setRootTarget (nullptr);
    traceStep (editorEndPhase, 4, "collection listener, panel, layout settings");
    collectionListener.reset();
    // The tool dock's preview panel plays through the session: it goes first.
    if (collectionPanel != nullptr)
    {
        collectionPanel->setToolDock (nullptr);
        collectionPanel->setNextControllable (tracksRack);
    }
    toolDock.reset();
    layoutSettings.reset();
    traceStep (editorEndPhase, 5, "collection port");
    removePort (&druvo::getCollectionPort());
    traceStep (editorEndPhase, 6, "web collection, toolbar");
    webCollection.reset();
    fileChooser.reset();
    toolbar.reset();
    traceStep (editorEndPhase, 7, "session");
    // The command creators go before the session they load. The collection
    // panel, which asks the session about its decks, makes no call from here
    // to its end in the undoing's last skin step: no message is handled in between.
    clearCommandCreators();
    if (tracksRack != nullptr)
        tracksRack->setNextControllable (nullptr);
    // Autoplay lets go of the session's mixer before the session goes.
    if (auto* autoplay = gorvi::getAutoPlayController())
    {
        autoplay->stop();
        autoplay->mixerInput.setReference (nullptr);
        autoplay->setMixer (nullptr);
    }
    druvo::SessionComponent::deleteInstance();
    sessionComponent = nullptr;
    traceStep (editorEndPhase, 8, "plug-in manager");
    if (auto* plugins = druvo::VideoPluginManager::getInstance())
    {
        plugins->unloadAll();
        plugins->isVideoPageOpen = [] { return false; };
        plugins->purgeMessageMemory = [] {};
    }
    traceStep (editorEndPhase, 9, "tooltips, look-and-feel, body, skin engine");
    tooltipWindow.reset();
    tooltipLookAndFeel.reset();
    if (auto* engine = maquillage::LayoutManager::getInstance())
        engine->setLookAndFeel (nullptr);
    maquillage::LayoutManager::deleteInstance();
    mainLayout = nullptr;
    body.reset();
    collectionPanel.reset();
    lookAndFeel.reset();
    traceStep (editorEndPhase, 10, "surface style");
}

juce::Component* ProgramEditor::getBodyComponent() const noexcept { return body.get(); }

juce::ApplicationCommandTarget* ProgramEditor::getNextCommandTarget() { return layout(); }

void ProgramEditor::installCommandCreators()
{
    druvo::registerAnalysisCommandCreators();
    // The browser's menus load the session's decks through the hook.
    druvo::LoadInPlayerCommandFactory::getInstance().setCreator (druvo::LoadPlayerCommand::creatorFor (*sessionComponent));
    // The samplers' pads and bank selectors.
    druvo::LoadInSamplerCommandFactory::getInstance().setCreator (druvo::LoadSamplerCommand::creator());
    druvo::LoadSampleBankCommandFactory::getInstance().setCreator (druvo::LoadSampleBankCommand::creator());
}

void ProgramEditor::clearCommandCreators()
{
    druvo::AnalyzeCommandFactory::getInstance().setCreator (nullptr);
    druvo::CancelAnalysisCommandFactory::getInstance().setCreator (nullptr);
    druvo::LoadInPlayerCommandFactory::getInstance().setCreator (nullptr);
    druvo::LoadInSamplerCommandFactory::getInstance().setCreator (nullptr);
    druvo::LoadSampleBankCommandFactory::getInstance().setCreator (nullptr);
}

bool ProgramEditor::isCommandBuilt (juce::CommandID id) const
{
    using namespace CommandIds;
    switch (id)
    {
        case about:
            return aboutWindow != nullptr;
        default:
            return true;
    }
}

void ProgramEditor::importItems (bool folders)
{
    const auto import = [] (const juce::Array<juce::File>& chosen) { gorvi::CollectionDocument::importItems (chosen); };
    if (importChooser)
    {
        importChooser (folders, import);
        return;
    }
    fileChooser = std::make_unique<juce::FileChooser> (folders ? TRANS ("Import Directories") : TRANS ("Import Files"),
                                                       juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                       folders ? juce::String() : juce::String (gorvi::CollectionDocument::importFilter));
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectMultipleItems
                      | (folders ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles);
    fileChooser->launchAsync (flags, [import] (const juce::FileChooser& chooser) { import (chooser.getResults()); });
}

void ProgramEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The preferences window closes: it deletes itself after this.
    if (source == nullptr || source != preferencesWindow)
        return;
    preferencesWindow->removeChangeListener (this);
    if (auto* keys = keyboardEventPool())
        preferencesWindow->removeKeyListener (keys);
    runScript ("toggleComponentState('preferences', false);");
    preferencesWindow = nullptr;
}

void ProgramEditor::createPreferencesWindow()
{
    int width = 0, height = 0;
    program.getPreferencesWindowSize (width, height);
    PreferencesWindow::setContentSize (width, height);
    preferencesWindow = new PreferencesWindow (program.getName(), program.getSettings(), preferencesContent);
    preferencesWindow->addChangeListener (this);
    // The keyboard mapping keeps working while the window has the focus.
    if (auto* keys = keyboardEventPool())
        preferencesWindow->addKeyListener (keys);
}

juce::KeyListener* ProgramEditor::keyboardEventPool() const
{
    auto* centre = program.getControlCenter();
    if (centre == nullptr)
        return nullptr;
    auto mapping = centre->getControllerMapping (control::ControllerMapping::KeyboardKind, 0);
    auto* keyboard = dynamic_cast<control::KeyboardControllerMapping*> (mapping.get());
    return keyboard != nullptr ? keyboard->getEventPool() : nullptr;
}

void ProgramEditor::togglePreferences()
{
    if (preferencesWindow != nullptr)
    {
        if (preferencesWindow->isVisible())
        {
            preferencesWindow->setVisible (false);
            runScript ("toggleComponentState('preferences', false);");
        }
        else
        {
            preferencesWindow->setVisible (true);
            preferencesWindow->toFront (true);
            runScript ("toggleComponentState('preferences', true);");
        }
        return;
    }
    createPreferencesWindow();
    runScript ("toggleComponentState('preferences', true);");
    preferencesWindow->setVisible (true);
    preferencesWindow->toFront (true);
}

void ProgramEditor::showPreferencesPage (const juce::String& pageName)
{
    if (preferencesWindow == nullptr)
        createPreferencesWindow();
    preferencesWindow->setVisible (true);
    preferencesWindow->toFront (true);
    preferencesWindow->selectPage (pageName);
}

void ProgramEditor::closePreferencesWindow()
{
    // The window refuses while another modal window blocks it.
    if (preferencesWindow != nullptr)
        preferencesWindow->closeButtonPressed();
}

juce::String ProgramEditor::getEditorText() const
{
    if (auto* collection = druvo::getCollectionPort().getPointer())
        return collection->getFile().getFileNameWithoutExtension();
    return {};
}

void ProgramEditor::bindCollectionPanel() {}

void ProgramEditor::refreshAfterStartup()
{
    // Added once the window has its own key listeners: the last one added
    // hears a key first, and the keyboard mapping's takes every key.
    if (skinDesignKeys == nullptr && skinDesignSwitchIsOn())
    {
        skinDesignKeys = std::make_unique<SkinDesignKeys>();
        skinDesignWindow = &window;
        window.addKeyListener (skinDesignKeys.get());
    }

    // Only an edition with the video plug-in feature has anything to do here:
    // an installed plug-in this program cannot drive is switched off, and
    // the DJ is shown the Video page, which says what to update.
    if (! buildFlags.videoPlugin || ! druvo::isInstalledPluginIncompatible())
        return;
    auto* settings = program.getSettings();
    if (settings == nullptr || ! settings->hasSetting (SettingIds::useVideoPlugin))
        return;
    const bool wasOn = settings->getValue (SettingIds::useVideoPlugin).getBool();
    settings->setValue (SettingIds::useVideoPlugin, settings::PropertyValue (false));
    if (wasOn)
        if (auto* centre = program.getControlCenter())
            centre->getCommandManager().invokeDirectly (CommandIds::pluginPreferences, false);
}

bool ProgramEditor::quit (bool ask)
{
    if (quitting)
    {
        // A quit nobody can answer (a signal) comes while the question is
        // open: the question is answered Yes, and that quit goes ahead.
        if (! ask && quitQuestion != nullptr)
            quitQuestion->exitModalState (1);
        return false;
    }
    quitting = true;
    if (ask && ! askBeforeQuitting())
    {
        quitting = false;
        return false;
    }

    traceStep (quitPhase, 3, "preferences closed");
    auto* centre = program.getControlCenter();
    if (centre == nullptr || ! centre->getCommandManager().invokeDirectly (CommandIds::closePreferences, false))
        closePreferencesWindow();
    traceStep (quitPhase, 4, "shut-down message");
    {
        juce::String title, message;
        juce::URL link;
        juce::Image image;
        // No program of this system has anything to say at shut-down.
        program.getShutdownMessage (title, message, link, image);
    }
    // The pre-listening stops first: it is heard on the headphones until the
    // audio callback goes, after the decks.
    if (auto* preview = druvo::SessionComponent::getPreviewPlayer())
    {
        const bool wasOn = preview->isPreviewOn() || preview->isPlaying();
        preview->stopPreview();
        traceStep (quitPhase, 5, wasOn ? "preview stopped" : "no preview was playing");
    }
    else
        traceStep (quitPhase, 5, "no preview player");
    traceStep (quitPhase, 6, "analysis queue");
    if (auto* analysis = druvo::AnalysisTaskOwner::getInstanceWithoutCreating())
        analysis->cancelAll();
    traceStep (quitPhase, 7, "decks unloaded");
    for (int i = 0; i < druvo::SessionComponent::getNumPlayers(); ++i)
        if (auto* deck = druvo::SessionComponent::getPlayer (i))
            deck->unloadTrack (druvo::Player::UnloadOptions {});
    // The decks' last edits (cues, loops) are in: what the collection still
    // refuses (a full disk) is said before the window goes, not dropped.
    tellUnsavedTrackEdits (ask);
    traceStep (quitPhase, 8, "audio callback");
    if (auto* audio = druvo::AudioIO::getInstance())
        audio->setCallback (nullptr);
    // The skin keeps the plug-ins' patches: the window goes next.
    traceStep (quitPhase, 9, "video plug-ins");
    auto* plugins = druvo::VideoPluginManager::getInstance();
    if (plugins != nullptr)
        plugins->detachAll (true);
    traceStep (quitPhase, 10, "plug-in manager listener");
    if (auto* engine = layout(); plugins != nullptr && engine != nullptr && engine->getMainWindow() != nullptr)
        engine->getMainWindow()->removeComponentListener (plugins);
    if (plugins != nullptr && pluginWindow != nullptr)
        pluginWindow->removeComponentListener (plugins);
    traceStep (quitPhase, 11, "quit");
    return true;
}

void ProgramEditor::tellUnsavedTrackEdits (bool ask)
{
    auto* collection = druvo::getCollectionPort().getPointer();
    auto* repository = collection != nullptr ? collection->getCollectionRepository() : nullptr;
    if (repository == nullptr)
        return;
    const auto words = repository->wordsBeforeQuit (unsavedEditsWaitMs);
    if (words.isEmpty())
        return;
    const auto title = TRANS ("Track edits not saved");
    juce::Logger::writeToLog (title + ": " + words);
    // A quit nobody can answer (a signal) leaves the log line as its word.
    if (ask)
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, words);
}

bool ProgramEditor::askBeforeQuitting()
{
    auto* settings = program.getSettings();
    if (settings == nullptr)
        return true;
    const bool securityMode = settings->getValue (SettingIds::securityMode).getBool();
    if (! securityMode && ! settings->getValue (SettingIds::alwaysAskBeforeQuitting).getBool())
        return true;

    juce::AlertWindow box (TRANS ("Quit TANDRO?").replace ("TANDRO", program.getName()), {},
                           juce::MessageBoxIconType::WarningIcon);
    box.addButton (TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton (TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    box.setAlwaysOnTop (true);

    // Without "Security Mode" the DJ may switch the question off from here:
    // ticking sets "Always Ask Before Quitting" to false at once.
    std::unique_ptr<juce::Component> toggle;
    std::unique_ptr<QuitWindowQueryComponent> part;
    if (! securityMode)
    {
        settings::BoolPropertyEditor editor ({}, false, true);
        toggle = settings->createEditorComponent (SettingIds::alwaysAskBeforeQuitting, editor);
        if (toggle != nullptr)
            toggle->setName ("QuitWindowQueryToggle");
        part = std::make_unique<QuitWindowQueryComponent> (TRANS ("Don't ask when Security Mode is disabled."), toggle.get());
        part->setSize (300, 30);
        box.addCustomComponent (part.get());
    }

    quitQuestion = &box;
    const int result = quitQuestionRunner ? quitQuestionRunner (box) : box.runModalLoop();
    quitQuestion = nullptr;
    if (part != nullptr)
        box.removeCustomComponent (0);
    part.reset();
    toggle.reset();
    return result != 0;
}

//==============================================================================
void ProgramEditor::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    using namespace CommandIds;
    for (const juce::CommandID id : { newCollection, openCollection, saveCollectionAs, optimizeCollection, resolveAllMissingTracks })
        commands.add (id);
    for (juce::CommandID id = openRecentCollection; id <= openRecentCollectionLast; ++id)
        commands.add (id);
    for (const juce::CommandID id : { importFile, importDirectory, importPlaylist, importXmlCollection, preferences,
                                      pluginPreferences, closePreferences, showBeatmatcher, showFXs, showSyncZone,
                                      showLocators, showCovers, showSamplers, expandCollapseCollection,
                                      CommandIds::fullScreen, about, togglePlugin })
        commands.add (id);
    for (juce::CommandID id = firstPluginCommand; id <= lastPluginCommand; ++id)
        commands.add (id);
}

void ProgramEditor::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    using namespace CommandIds;
    info.commandID = id;
    if (id >= openRecentCollection && id <= openRecentCollectionLast)
    {
        info.setInfo ("OpenRecentCollection", "Open recent " + juce::String (id - openRecentCollection), "General",
                      mainWindowCommandFlag + juce::ApplicationCommandInfo::hiddenFromKeyEditor);
        return;
    }
    if (id >= firstPluginCommand && id <= lastPluginCommand)
    {
        // A plug-in names the commands it uses; the others stay reserved.
        auto* plugins = druvo::VideoPluginManager::getInstance();
        const auto name = plugins != nullptr ? plugins->getCommandName (id) : juce::String();
        if (name.isEmpty())
        {
            const auto reserved = juce::String (id) + " reserved";
            info.setInfo (reserved, reserved, "Video", mainWindowCommandFlag + juce::ApplicationCommandInfo::hiddenFromKeyEditor);
            return;
        }
        info.setInfo (name, name, "Video", mainWindowCommandFlag);
        info.setTicked (plugins->isCommandTicked (id));
        return;
    }
    const auto* row = findRow (id);
    if (row == nullptr)
    {
        info.setInfo ({}, {}, {}, juce::ApplicationCommandInfo::hiddenFromKeyEditor);
        return;
    }

    int flags = row->flags;
    const auto& word = *layoutSettings;
    const auto tick = [&flags] (bool on) { if (on) flags |= juce::ApplicationCommandInfo::isTicked; };
    const bool expanded = word.isSet (Bit::session);
    switch (id)
    {
        case showBeatmatcher: tick (! word.isSet (Bit::hud)); break;
        case showFXs:         tick (! word.isSet (Bit::fxLine)); break;
        case showSyncZone:    tick (! word.isSet (Bit::syncZone)); break;
        case showSamplers:    tick (! word.isSet (Bit::samplerLineA)); break;
        case showLocators:    tick (word.isSet (Bit::extendedLineA)); break;
        case showCovers:      tick (word.isSet (Bit::controlDecks)); break;
        case expandCollapseCollection: tick (expanded); break;
        default: break;
    }
    if (expanded && (id == showSyncZone || id == showSamplers || id == showLocators || id == showCovers))
        flags |= juce::ApplicationCommandInfo::isDisabled;
    if (! isCommandBuilt (id))
        flags |= juce::ApplicationCommandInfo::isDisabled;

    info.setInfo (row->shortName, juce::String (row->description) + row->suffix, row->category, flags);
}

bool ProgramEditor::runScript (const juce::String& script)
{
    if (auto* engine = layout())
    {
        engine->evaluateScript (script);
        return true;
    }
    return false;
}

void ProgramEditor::viewCommand (const char* script, Bit bit)
{
    runScript (script);
    layoutSettings->refresh (bit);
}

void ProgramEditor::applyLookAndFeelToSkinParts()
{
    auto* engine = layout();
    if (engine == nullptr)
        return;
    for (const char* id : { "toolbar", "hud", "fxLine", "session" })
        if (auto* part = engine->findComponentById (id))
            part->setLookAndFeel (lookAndFeel.get());
}

void ProgramEditor::enableSkinCommandButtons()
{
    // The skin's buttons bound to a main-window command ("app(Preferences)")
    // show disabled while the command's capability is missing.
    auto* engine = layout();
    if (engine == nullptr || engine->getMainComponent() == nullptr)
        return;
    juce::Array<juce::CommandID> ids;
    getAllCommands (ids);
    std::function<void (maquillage::LayoutComponent&)> visit = [&] (maquillage::LayoutComponent& part)
    {
        for (const auto kind : { maquillage::LayoutComponent::inputAddress, maquillage::LayoutComponent::clickAddress })
        {
            const auto& address = part.getAddress (kind);
            if (! address.startsWithIgnoreCase ("app("))
                continue;
            for (const auto id : ids)
                if (const auto* row = findRow (id); row != nullptr && address.equalsIgnoreCase ("app(" + juce::String (row->shortName) + ")"))
                    part.setEnabled (isCommandBuilt (id));
        }
        for (auto* child : part.getChildLayoutComponents())
            visit (*child);
    };
    visit (*engine->getMainComponent());
}

void ProgramEditor::restoreSessionLayout()
{
    if (sessionComponent != nullptr)
    {
        sessionComponent->restoreLayout();
        // Autoplay moves the session's crossfader.
        if (auto* autoplay = gorvi::getAutoPlayController())
            autoplay->mixerInput.setReference (static_cast<gorvi::Mixer*> (sessionComponent->getMixerPanel()));
    }
}

void ProgramEditor::showAboutWindow()
{
    if (aboutWindow == nullptr)
        return;
    if (mainLayout != nullptr)
        aboutWindow->setBounds (aboutWindow->getBounds().withCentre (mainLayout->getScreenBounds().getCentre()));
    aboutWindow->setVisible (true);
    aboutWindow->setAlwaysOnTop (true);
    aboutWindow->toFront (true);
    aboutWindow->enterModalState (true);
    // The window may still count as the focused one from its last showing;
    // its native window asks for the focus all the same.
    aboutWindow->grabKeyboardFocus();
    if (auto* peer = aboutWindow->getPeer())
        peer->grabFocus();
}

void ProgramEditor::toggleFullScreen()
{
    fullScreen.setFullScreen (! fullScreen.isFullScreenOrMaximised());
    runScript (fullScreen.isFullScreenOrMaximised() ? "showSensitivZone();" : "hideSensitivZone();");
    runScript (fullScreen.isFullScreen() ? "toggleComponentState('fullscreen', true);"
                                         : "toggleComponentState('fullscreen', false);");
}

bool ProgramEditor::perform (const InvocationInfo& invocation)
{
    using namespace CommandIds;
    const auto id = invocation.commandID;
    switch (id)
    {
        case showBeatmatcher: viewCommand ("toggleComponent('hud');", Bit::hud); return true;
        case showFXs: viewCommand ("toggleFxLine();", Bit::fxLine); return true;
        case showSyncZone: viewCommand ("toggleComponent('syncZone');", Bit::syncZone); return true;
        case expandCollapseCollection: viewCommand ("browseCollection();", Bit::session); return true;
        case showSamplers: viewCommand ("toggleSamplers();", Bit::samplerLineA); return true;
        case showLocators: viewCommand ("toggleLocators();", Bit::extendedLineA); return true;
        case showCovers: viewCommand ("toggleCovers();", Bit::controlDecks); return true;
        case CommandIds::fullScreen: toggleFullScreen(); return true;
        case optimizeCollection:
            if (auto* collection = druvo::getCollectionPort().getPointer())
                collection->optimize();
            return true;
        case reloadLayoutAndStyle:
            if (auto* engine = layout())
                engine->reloadLayoutAndStyle();
            applyLookAndFeelToSkinParts();
    enableSkinCommandButtons();
            restoreSessionLayout();
            return true;
        case togglePlugin:
            if (auto* settings = program.getSettings(); settings != nullptr && settings->hasSetting (SettingIds::useVideoPlugin))
                settings->setValue (SettingIds::useVideoPlugin,
                                    settings::PropertyValue (! settings->getValue (SettingIds::useVideoPlugin).getBool()));
            return true;
        case importFile: importItems (false); return true;
        case importDirectory: importItems (true); return true;
        case importPlaylist: return gorvi::CollectionDocument::importPlaylist();
        case newCollection: gorvi::CollectionDocument::createNew(); return true;
        case openCollection: return gorvi::CollectionDocument::open();
        case saveCollectionAs: return gorvi::CollectionDocument::saveAs();
        case about:
            showAboutWindow();
            return true;
        case preferences: togglePreferences(); return true;
        case pluginPreferences: showPreferencesPage ("Video"); return true;
        case closePreferences: closePreferencesWindow(); return true;
        case importXmlCollection: return gorvi::CollectionDocument::importThirdPartyDatabase();
        case resolveAllMissingTracks: return gorvi::CollectionDocument::resolveAllMissingTracks();
        default:
            break;
    }
    if (id >= openRecentCollection && id <= openRecentCollectionLast)
        return gorvi::CollectionDocument::openRecent (id - openRecentCollection);
    // The plug-ins' commands, and anything outside the table: the plug-ins answer.
    auto* plugins = druvo::VideoPluginManager::getInstance();
    return plugins != nullptr && plugins->performCommand (id);
}

void ProgramEditor::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::language)
        return;
    if (auto* localisation = babylon::Localisation::getInstance())
        localisation->setLanguage (manager.getValue (id).getInt());
}

void ProgramEditor::portsChanged()
{
    if (hasChanged (&druvo::getCollectionPort()))
        program.updateWindowTitle();
}
}
