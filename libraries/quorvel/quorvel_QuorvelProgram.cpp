#include "quorvel_QuorvelProgram.h"

#include "quorvel_AboutWindow.h"
#include "quorvel_AliasRegistry.h"
#include "quorvel_BuildFlags.h"
#include "quorvel_BuiltInControllers.h"
#include "quorvel_FramedSplashScreen.h"
#include "quorvel_MessageMemoryFactory.h"
#include "quorvel_MessageMemoryPoolFactory.h"
#include "quorvel_ProgramEditor.h"
#include "quorvel_SettingIds.h"
#include "quorvel_StartupSteps.h"
#include "quorvel_TestProbe.h"
#include "quorvel_Toolbar.h"

#include <babylon/babylon_BuiltInTranslations.h>
#include <program/program_Application.h>
#include <rec/rec_AsynchronousOutputStream.h>
#include <babylon/babylon_Localisation.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControllerFactory.h>
#include <crash/crash_CrashHandler.h>
#include <crash/crash_StackDump.h>
#include <druvo/controllers/druvo_CDJ2000.h>
#include <druvo/controllers/druvo_CDJ2000Nexus.h>
#include <druvo/controllers/druvo_CDJ350.h>
#include <druvo/controllers/druvo_CDJ850.h>
#include <druvo/controllers/druvo_CDJ900.h>
#include <druvo/controllers/druvo_CdjDrivers.h>
#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_engine/druvo_ScopeControlMedia.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/druvo_Engine.h>
#include <druvo/druvo_Modules.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/preferences/druvo_AudioSettings.h>
#include <druvo/preferences/druvo_SettingsPanel.h>
#include <druvo/remote/druvo_NolvaSettings.h>
#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/settings/druvo_DisplaySettings.h>
#include <druvo/settings/druvo_KeyboardMapping.h>
#include <druvo/settings/druvo_MidiMapping.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/video/druvo_PluginSettings.h>
#include <druvo/widgets/druvo_CardWaitingWindow.h>
#include <druvo/widgets/druvo_RefreshManager.h>
#include <gorvi/gorvi_CollectionRepositoryLookAndFeel.h>
#include <gorvi/gorvi_InfoSectionFactory.h>
#include <gorvi/gorvi_Module.h>
#include <hid_control/hid_control_HID.h>
#include <legacy/legacy_DpkFinder.h>
#include <quorvel/quorvel_InterfaceFonts.h>
#include <lube/lube_Library.h>
#include <lunet/lunet_Library.h>
#include <maquillage/maquillage_DataSource.h>
#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiMappingPreset.h>
#include <midi/midi_MidiSetup.h>
#include <nolva/nolva_Module.h>
#include <settings/settings_SettingsFile.h>
#include <skarn_text/skarn_TextHelpers.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <task/task_TaskManager.h>
#include <task/task_TaskManagerThreadPool.h>
#include <trace/trace_Trace.h>
#include <trace/trace_Traces.h>
#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>
#include <itracks/itracks_SettingsProvider.h>

#include <utility>

namespace quorvel
{
namespace
{
// Where the interface's start and end traces say they come from: the
// program's source and the lines its traces have always named.
constexpr const char* programTraceSource = "qv_program";
constexpr int interfaceStartTraceLine = 549;
constexpr int interfaceDoneTraceLine = 574;

// Stands in the main window when no editor could be made.
class EmptyMainComponent final : public juce::Component
{
public:
    EmptyMainComponent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

bool looksLikeUri (const juce::String& text)
{
    // "scheme:" with a scheme of two letters or more (a drive letter is not one).
    const auto colon = text.indexOfChar (':');
    return colon > 1 && text.substring (0, colon).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
}

// The audio interface's words (a failed first open, a device that stopped,
// a lost device that plays again), which the interface also logs: a message
// box, where there is a screen to lay one out on. Each box takes the place of
// the one it left open, which no longer tells how things stand: a server that
// goes and comes back again and again leaves one box, not a pile.
void showAudioDeviceBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    static juce::Component::SafePointer<juce::Component> open;
    if (auto* previous = open.getComponent())
        previous->exitModalState (0);
    auto* box = juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, text, TRANS ("OK"), {}, {}, icon, 1, nullptr);
    box->enterModalState (true, nullptr, true);
    open = box;
}

void showAudioDeviceWarning (const juce::String& title, const juce::String& text)
{
    showAudioDeviceBox (juce::MessageBoxIconType::WarningIcon, title, text);
}

void showAudioDeviceNotice (const juce::String& title, const juce::String& text)
{
    showAudioDeviceBox (juce::MessageBoxIconType::InfoIcon, title, text);
}

// The user's controller documents that did not read at start, said once in
// one box: each was set aside beside where it was, and its controller has
// its built-in mapping, or none.
void tellSetAsideControllerDocuments (const std::vector<control::ControllerFactory::SetAsideDocument>& documents)
{
    if (documents.empty())
        return;
    juce::StringArray lines;
    for (const auto& document : documents)
    {
        const auto what = document.kind == control::ControllerDocument::keyboardKind ? TRANS ("The keyboard mapping")
                                                                                      : TRANS ("The MIDI mapping");
        const auto named = what + " \"" + document.file.getFileName() + "\" ";
        lines.add (document.keptAs != juce::File()
                       ? named + TRANS ("could not be read and was set aside.") + " " + TRANS ("It is kept as") + " \""
                             + document.keptAs.getFileName() + "\"."
                       : named + TRANS ("could not be read and is left out; it could not be set aside."));
    }
    // A box of its own (the audio interface's words replace one another);
    // each document is in the log already.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Controller Mappings"),
                                                lines.joinIntoString ("\n"));
}
} // namespace

QuorvelProgram::QuorvelProgram (const juce::String& nameToUse, const program::Version& versionToUse,
                                const juce::URL& productPage, const juce::URL& secondLink)
    : Program (nameToUse, "Quorvel", versionToUse, productPage, secondLink)
{
    traceStep (constructionPhase, 1, "settings listener, no editor");
    traceStep (constructionPhase, 2, "task manager");
    taskManager = std::make_unique<task::TaskManager> (2);
    traceStep (constructionPhase, 3, "settings upgrader");
    traceStep (constructionPhase, 4, "alias registry");
    aliasRegistry = std::make_unique<AliasRegistry>();
    setAliasTranslator (aliasRegistry.get());
    traceStep (constructionPhase, 5, "message memory pool");
    installMessageMemoryFactory (std::make_unique<MessageMemoryPoolFactory>());
    traceStep (constructionPhase, 6, "window options");
    auto& options = getWindowOptions();
    options.width = 1280;
    options.height = 720;
    options.startMaximised = true;
}

QuorvelProgram::~QuorvelProgram()
{
    setAliasTranslator (nullptr);
    aliasRegistry.reset();
    // Stops the worker threads.
    taskManager.reset();
    // The message loop has ended: no pooled message is left to release.
    deleteMessageMemoryFactory();
}

bool QuorvelProgram::getEditionFlag (int number) noexcept
{
    // The build switches by their numbers; 2 and 5 mean nothing here.
    switch (number)
    {
        case 0: return buildFlags.preRelease;
        case 1: return buildFlags.testBuild;
        case 3: return buildFlags.alpha;
        case 4: return buildFlags.cdjHidSupport;
        case 6: return buildFlags.remoteControl;
        case 7: return buildFlags.videoPlugin;
        default: return false;
    }
}

//==============================================================================
juce::String QuorvelProgram::getDocumentName() const
{
    return editor != nullptr ? editor->getEditorText() : juce::String();
}

void QuorvelProgram::declareCommandLineOptions (program::CommandLineParser& parser) const
{
    parser.addArgumentList ("repositoriesToEdit", 0, 0);
}

juce::StringArray QuorvelProgram::resolveRepositories (const juce::StringArray& given, const juce::File& startFolder)
{
    juce::StringArray resolved;
    for (const auto& item : given)
    {
        if (item.isEmpty() || looksLikeUri (item) || juce::File::isAbsolutePath (item))
            resolved.add (item);
        else
            resolved.add (startFolder.getChildFile (item).getFullPathName());
    }
    return resolved;
}

void QuorvelProgram::setRepositoriesToEdit (const juce::StringArray& given)
{
    repositoriesToEdit = resolveRepositories (given, getStartFolder());
    for (const auto& item : repositoriesToEdit)
        trace::info ("qv_program", "repository to edit: " + item);
}

int QuorvelProgram::startApplication (const program::CommandLineParser::Options&, const program::CommandLineParser::Values& values)
{
    setRepositoriesToEdit (values);
    return runApplication (mainWindowApplication);
}

juce::StringArray QuorvelProgram::getHandOverArguments() const
{
    // The running instance has another working folder: it gets absolute paths.
    return repositoriesToEdit;
}

void QuorvelProgram::argumentsHandedOver (const juce::StringArray& handedOverArguments)
{
    trace::info ("qv_program", "handed over: " + handedOverArguments.joinIntoString (" "));
}

//==============================================================================
std::unique_ptr<settings::SettingsFile> QuorvelProgram::createSettings()
{
    auto file = Program::createSettings();
    traceStep (settingsPhase, 1, "built-in translations");
    registerBuiltInLanguages (*file);
    traceStep (settingsPhase, 2, "language setting");
    file->setLanguageSettingId (SettingIds::language);
    return file;
}

void QuorvelProgram::registerBuiltInLanguages (settings::SettingsManager&)
{
    auto* localisation = babylon::Localisation::getInstance();
    if (localisation == nullptr)
        return;
    for (const auto& translation : babylon::getBuiltInTranslations())
        localisation->registerLanguage (translation.languageId, translation.bytes, translation.size);
}

int32_t QuorvelProgram::getStartupLanguage()
{
    const bool running = program::Program::getInstance() != nullptr;
    const auto title = running ? program::getProgramTitle() : juce::String();
    const auto version = running ? program::getProgramVersion().toString() : juce::String();
    if (const auto installer = babylon::getInstallerLanguage ("Quorvel", title, version); installer != -1)
        return installer;
    if (const auto system = babylon::getUserInterfaceLanguage(); system != -1)
        return system;
    return 0;
}

int32_t QuorvelProgram::getDefaultLanguage()
{
    return getStartupLanguage();
}

settings::SettingsUpgrader* QuorvelProgram::createSettingsUpgrader()
{
    return &settingsUpgrader;
}

//==============================================================================
int QuorvelProgram::initialiseBeforeInterface()
{
    traceStep (preInterfacePhase, 1, "object system");
    lube::initialise();
    traceStep (preInterfacePhase, 2, "repository model");
    // The column kinds the browser's stored column views are read with.
    stuff::initialiseModule();
    traceStep (preInterfacePhase, 3, "track model");
    tracks::initialise();
    traceStep (preInterfacePhase, 4, "collection database");
    tracks_db::initialise();
    traceStep (preInterfacePhase, 5, "crash handler");
    crash::installExceptionFilter();
    // A folder named in TANDRO_CRASH_REPORTS takes a report (signal, address,
    // the faulting thread's stack) of a crash from here on, in any build:
    // the app checks show it when the program ended by a signal.
    if (const auto reports = juce::SystemStats::getEnvironmentVariable ("TANDRO_CRASH_REPORTS", {}); reports.isNotEmpty())
        if (juce::File::isAbsolutePath (reports) && juce::File (reports).createDirectory())
            crash::Dumper::instance (juce::File (reports).getFullPathName().toRawUTF8());
    // A program that seems to hang writes its threads' stacks on SIGQUIT.
    crash::installStackDumpOnQuitSignal();
    traceStep (preInterfacePhase, 6, "signal-processing primitives");
    lunet::Library::initialise();
    traceStep (preInterfacePhase, 7, "job ordering");
    task::initialiseJobOrdering();
    traceStep (preInterfacePhase, 8, "browser module");
    gorvi::initialise();
    gorvi::registerCommandProviders();
    traceStep (preInterfacePhase, 9, "known sound cards");
    {
        // The engine's objects, the audio interface among them, before the
        // edition's hook, which may select its card through the interface.
        druvo::Engine::Options options;
        options.audio = createAudioIOFactory();
        options.settings = getSettings();
        // The real dialogs and waits, unless a test put its own in use.
        if (druvo::UiBehaviour::installed() == nullptr)
        {
            options.behaviour = std::make_unique<druvo::UiBehaviour>();
            // The media layer draws nothing: its capture warning is shown here.
            options.behaviour->showMemoryWarning = [] (const juce::String& title, const juce::String& text)
            { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text); };
            options.behaviour->runWaitingWindow = druvo::runCardWaitingWindow;
        }
        // The card manager writes the input settings the card's switches give.
        if (auto* cards = druvo::U46Manager::getInstance())
            cards->setSettings (getSettings());
        engine = std::make_unique<druvo::Engine> (std::move (options));
        std::vector<druvo::KnownAudioDevice> devices;
        getKnownAudioDevices (devices);
        engine->getKnownAudioDevices().setDevices (std::move (devices));
    }
    // The engine made the audio interface at the step before.
    traceStep (preInterfacePhase, 10, "audio interface");
    traceStep (preInterfacePhase, 11, "application modules");
    druvo::initialiseModules();
    traceStep (preInterfacePhase, 12, "collection look-and-feel");
    collectionLookAndFeel = std::make_unique<gorvi::CollectionRepositoryLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (collectionLookAndFeel.get());
    // The style that surfaces without one of their own or an ancestor's use.
    defaultStyle = std::make_unique<lube::Style>();
    lube::Style::setDefault (defaultStyle.get());
    traceStep (preInterfacePhase, 13, "peak-file folders");
    // The earlier program's peak files are looked for in the application
    // data's "Peak" folder first.
    if (auto* finder = obsolete::DpkFinder::getInstance())
        finder->refreshDirectories();
    traceStep (preInterfacePhase, 14, "settings listener");
    if (auto* programSettings = getSettings())
    {
        programSettings->addListener (this);
        listening = true;
    }
    traceStep (preInterfacePhase, 15, "done");
    return 0;
}

void QuorvelProgram::registerSettingsProviders()
{
    auto* manager = getSettings();
    if (manager == nullptr)
        return;

    traceStep (providersPhase, 1, "external-control page");
    // Without a timecode decoder, TANDRO_EXTERNAL_CONTROL=scope puts the
    // stand-in engine in: the control decks show their signal.
    static const bool standInEngine = druvo::ScopeExternalControlFactory::installFromEnvironment();
    juce::ignoreUnused (standInEngine);
    if (druvo::ExternalControlFactory::getFactory().isAvailable())
        manager->enableExternalControlPage();
    traceStep (providersPhase, 2, "browser providers");
    gorvi::registerSettingsProviders (*manager);
    {
        gorvi::GorviSettingsProvider provider;
        manager->addProvider (provider);
    }
    traceStep (providersPhase, 3, "collection providers");
    {
        tracks_db::TracksDbSettingsProvider provider;
        manager->addProvider (provider);
    }
    {
        itracks_settings::ItracksSettingsProvider provider;
        manager->addProvider (provider);
    }
    traceStep (providersPhase, 4, "application provider");
    registerApplicationProvider (*manager);
    traceStep (providersPhase, 5, "audio settings");
    if (druvo::AudioIO::getInstance() != nullptr)
        manager->setAudioSettings (new druvo::AudioSettings (*manager));
    traceStep (providersPhase, 6, "recent sessions");
    manager->createRecentSessionsSettings();
    traceStep (providersPhase, 7, "keyboard settings");
    manager->setKeyboardSettings (new druvo::KeyboardSettings());
    traceStep (providersPhase, 8, "MIDI mapping slots");
    midi::setMidiDeviceCount (8);
    traceStep (providersPhase, 9, "MIDI settings");
    if (getMidiSettingsMode() != 3)
        manager->setMidiSettings (new druvo::MidiSettings(), getMidiSettingsMode());
    traceStep (providersPhase, 10, "display settings");
    manager->setDisplaySettings (new druvo::DisplaySettings (*manager));
    traceStep (providersPhase, 11, "recording page");
    if (hasRecordingPage())
        manager->enableRecordingPage (getRecordingPageOption());
    traceStep (providersPhase, 12, "remote-control settings");
    if (buildFlags.remoteControl)
        manager->setRemoteSettings (new druvo::NolvaSettings (*manager));
    traceStep (providersPhase, 13, "video plug-in settings");
    if (buildFlags.videoPlugin)
        if (auto* plugins = druvo::PluginManager::getInstance())
            manager->setVideoSettings (new druvo::PluginSettings (*manager, *plugins));
    traceStep (providersPhase, 14, "display refresh");
    if (auto* refresh = druvo::RefreshManager::getInstance())
    {
        manager->addListener (refresh);
        manager->sendAllSettings (*refresh);
    }
    traceStep (providersPhase, 15, "recorder");
}

juce::Component* QuorvelProgram::createSplashScreen()
{
    const auto picture = getSplashImage();
    // Without a screen (no X display) the framework's splash window has no
    // display to open on and would dereference the missing one.
    if (! picture.isValid() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return nullptr;
    const auto& running = getVersion();
    // The framework counts the splash's time from the making of its window;
    // here it counts from the first paint, so that a window slow to show (a
    // busy machine) still stays its whole time on the screen.
    const auto asked = juce::Time::getCurrentTime();
    auto* splash = new FramedSplashScreen (getMakerName(), getName(), running.toString (false, false),
                                           running.getChannelName (true), picture);
    if (! splash->paintNow())
        return nullptr;
    splash->deleteAfterDelay (juce::RelativeTime::milliseconds (1500) + (juce::Time::getCurrentTime() - asked), true);
    return splash;
}

juce::Component* QuorvelProgram::createAboutWindow()
{
    return new QuorvelAboutWindow (juce::Image());
}

juce::Component* QuorvelProgram::createMainComponent (skarn::FullScreenState& fullScreen, skarn::Window& window)
{
    traceStep (interfacePhase, 1, "initialising");
    trace::info (trace::makeLocation (programTraceSource, interfaceStartTraceLine), "Initializing the application...");
    traceStep (interfacePhase, 2, "sound-card manager");
    druvo::U46Manager::getInstance();
    traceStep (interfacePhase, 3, "screen saver off");
    // Without a screen (no X display) the framework's screen-saver call
    // dereferences the missing display: there is no screen saver to stop.
    screenSaverOff = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (screenSaverOff)
        juce::Desktop::setScreenSaverEnabled (false);
    {
        // The trace names the face the interface draws in.
        const auto face = applyInterfaceFonts();
        const auto line = "interface fonts, face " + (face.isEmpty() ? juce::String ("of the framework") : face);
        traceStep (interfacePhase, 4, line.toRawUTF8());
    }
    traceStep (interfacePhase, 5, "editor");
    createEditor (fullScreen, window);
    traceStep (interfacePhase, 6, "control set-up");
    setUpControls();
    // The MIDI page's learn dialogs open over the main window.
    druvo::installMidiLearn (&window);
    traceStep (interfacePhase, 7, "collection panel");
    if (editor != nullptr)
        editor->bindCollectionPanel();
    traceStep (interfacePhase, 8, "state request");
    if (midi::MidiSetup::hasInstance())
        midi::MidiSetup::getInstance().playOutputSequence ("StateRequest", 0);
    traceStep (interfacePhase, 9, "broadcast states");
    if (auto* centre = getControlCenter())
        centre->broadcastAllStates();
    traceStep (interfacePhase, 10, "done");
    trace::info (trace::makeLocation (programTraceSource, interfaceDoneTraceLine), "Application initialisation done.");
    traceStep (interfacePhase, 11, "main layout");
    if (editor != nullptr)
        if (auto* main = editor->getMainLayoutComponent())
            return main;
    if (placeholder == nullptr)
        placeholder = std::make_unique<EmptyMainComponent>();
    return placeholder.get();
}

void QuorvelProgram::createEditor (skarn::FullScreenState& fullScreen, skarn::Window& window)
{
    editor = std::make_unique<ProgramEditor> (*this, window, fullScreen);
    // The preferences window shows the settings panel.
    editor->setPreferencesContentCreator ([] (settings::SettingsManager& manager, int width, int height)
                                          {
                                              auto panel = std::make_unique<druvo::SettingsPanel> (manager);
                                              panel->setSize (width, height);
                                              PreferencesWindow::Content content;
                                              auto* shown = panel.get();
                                              content.selectPage = [shown] (const juce::String& page) { shown->setCurrentPage (page); };
                                              content.component = std::move (panel);
                                              return content;
                                          });
}

void QuorvelProgram::setUpControls()
{
    auto* centre = getControlCenter();
    traceStep (controlPhase, 1, "alias registry");
    if (centre != nullptr)
    {
        aliasRegistry->registerControls (*centre);
        aliasRegistry->registerBuiltInSynonyms();
    }
    traceStep (controlPhase, 2, "controller factory");
    if (auto* factory = control::ControllerFactory::getInstance())
    {
        factory->initialise (getApplicationDataDirectory());
        installBuiltInControllers (*factory);
    }
    traceStep (controlPhase, 3, "keyboard mapping");
    druvo::applyKeyboardMapping (aliasRegistry.get());
    if (editor != nullptr)
        if (auto* toolbar = editor->getToolbar())
            addShortcutListener (&toolbar->getMenuBarModel());
    traceStep (controlPhase, 4, "alias registry to MIDI and skin");
    midi::MidiSetup::getInstance().setAliasRegistry (aliasRegistry.get());
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->setAliasRegistry (aliasRegistry.get());
    traceStep (controlPhase, 5, "built-in controllers");
    {
        std::vector<druvo::BuiltInMappingDocument> documents;
        getBuiltInControllerMappings (documents);
        std::vector<midi::MidiControllerList::Entry> entries;
        for (const auto& document : documents)
            entries.push_back ({ document.text, (int) document.length, document.internal });
        // The user's documents ("Controllers/Midi" of the application data
        // folder) come first, in every edition; the list is registered with
        // the factory (new documents' ids avoid it) where the edition asks.
        midi::MidiControllerList::initialise (entries, shouldRegisterMidiControllerList());
    }
    traceStep (controlPhase, 6, "remote-control module");
    nolva::Module::getInstance();
    traceStep (controlPhase, 7, "remote-control mapping");
    {
        auto& setup = midi::MidiSetup::getInstance();
        // The mappings are made over the control centre.
        setup.setControlCenter (centre);
        if (auto remote = setup.createControllerMapping())
        {
            remote->selectDevices (midi::remoteDeviceName, midi::remoteDeviceName);
            if (auto* list = midi::MidiControllerList::getInstance())
                remote->setController (list->findControllerForDevice (midi::remoteDeviceName));
            setup.controllerMappingChanged (remote.get());
        }
    }
    traceStep (controlPhase, 8, "MIDI set-up");
    // The players driven over HID: their listeners, and their own MIDI ports
    // kept out of the MIDI inputs before the inputs are opened.
    druvo::getCdjHost().aliases = aliasRegistry.get();
    druvo::CDJ350HIDHard::registerDriver();
    druvo::CDJ400HIDHard::registerDriver();
    druvo::CDJ850HIDHard::registerDriver();
    druvo::CDJ900HIDHard::registerDriver();
    druvo::CDJ2000HIDHard::registerDriver();
    druvo::CDJ2000NexusHIDHard::registerDriver();
    druvo::registerCdjMidiPortNames (getSettings());
    traceStep (controlPhase, 9, "MIDI mappings");
    druvo::applyMidiMappings();
    traceStep (controlPhase, 10, "MIDI inputs");
    // The first read of the device list; the inputs read it again every 2 s.
    midi::MidiInputs::getInstance().timerCallback();
    traceStep (controlPhase, 11, "controller documents set aside");
    if (auto* factory = control::ControllerFactory::getInstance())
        tellSetAsideControllerDocuments (factory->takeSetAsideDocuments());
}

void QuorvelProgram::applyFirstRunDefaults()
{
    auto* manager = getSettings();
    if (manager == nullptr)
        return;
    traceStep (firstRunPhase, 1, "routing mode");
    manager->setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) (isEditionControllerPresent() ? 1 : 0)));
    traceStep (firstRunPhase, 2, "pitch modes");
    manager->setValue (SettingIds::pitchModePlayerA, settings::PropertyValue ((int32_t) 1));
    manager->setValue (SettingIds::pitchModePlayerB, settings::PropertyValue ((int32_t) 1));
    traceStep (firstRunPhase, 3, "language");
    manager->setValue (SettingIds::language, settings::PropertyValue ((int32_t) getDefaultLanguage()));
    traceStep (firstRunPhase, 4, "known sound card");
    if (auto* known = druvo::KnownAudioDevices::getInstance())
        known->autoSelect (false);
    traceStep (firstRunPhase, 5, "automatic device selection");
    if (auto* audio = druvo::AudioIO::getInstance())
        audio->getDeviceManager().setAutoSelectDevices (true);
    traceStep (firstRunPhase, 6, "sound-card manager");
    if (auto* cards = druvo::U46Manager::getInstance())
        cards->setEnabled (true);
}

void QuorvelProgram::mainWindowShown()
{
    if (editor != nullptr)
        editor->refreshAfterStartup();
    TestProbe::startIfRequested();
    startupDone = true;
}

void QuorvelProgram::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::autoSelect || startupDone || autoSelectDone)
        return;
    auto* file = getSettings();
    if (file == nullptr || &manager != file || ! file->isLoaded())
        return;
    autoSelectDone = true;
    if (auto* known = druvo::KnownAudioDevices::getInstance(); known != nullptr && manager.getValue (id).getBool())
        known->autoSelect (true);
}

bool QuorvelProgram::canQuit()
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->saveState();
    // A quit from a signal asks nothing: nobody could answer.
    const auto* app = getApplication();
    const bool ask = app == nullptr || ! app->isQuitFromSignal();
    return editor != nullptr ? editor->quit (ask) : true;
}

juce::KeyListener* QuorvelProgram::getControlCenterKeyListener()
{
    auto* keyboard = druvo::getKeyboardControllerMapping();
    return keyboard != nullptr ? keyboard->getEventPool() : nullptr;
}

juce::KeyListener* QuorvelProgram::getKeyListener()
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        return layout->getScriptEngine();
    return nullptr;
}

void QuorvelProgram::shutdown()
{
    auto* manager = getSettings();
    traceStep (shutdownPhase, 1, "settings listener");
    if (manager != nullptr && listening)
        manager->removeListener (this);
    listening = false;
    traceStep (shutdownPhase, 2, "pending jobs");
    taskManager->removeAllJobs();
    traceStep (shutdownPhase, 3, "collection port");
    druvo::getCollectionPort().clear();
    traceStep (shutdownPhase, 4, "display refresh");
    if (auto* refresh = druvo::RefreshManager::getInstanceIfExists(); refresh != nullptr && manager != nullptr)
        manager->removeListener (refresh);
    traceStep (shutdownPhase, 5, "shutdown sequence");
    druvo::removeMidiLearn();
    // The controllers' lights go dark before anything they show goes.
    if (midi::MidiSetup::hasInstance())
    {
        midi::MidiSetup::getInstance().playOutputSequence ("Shutdown", 1);
        // and stay dark: the states of the closing program reach them no more.
        midi::MidiSetup::getInstance().setControlCenter (nullptr);
    }
    traceStep (shutdownPhase, 6, "editor");
    editor.reset();
    placeholder.reset();
    // The skin's script engine went out of use with the editor's layout; it
    // goes now, while the control centre it listens to is still there.
    maquillage::GuiActionManager::deleteInstance();
    // The skin's data sources went with its components; their saved states
    // were written by the quit.
    maquillage::DataSourceRegistry::deleteInstance();
    // The interface is gone: the screen saver, off since the interface was
    // made, is allowed again here rather than by the framework's desktop
    // when it is deleted, which would make the windowing system's object
    // again while the framework deletes its shut-down objects.
    if (std::exchange (screenSaverOff, false))
        juce::Desktop::setScreenSaverEnabled (true);
    traceStep (shutdownPhase, 7, "MIDI controller list");
    midi::MidiControllerList::deleteInstance();
    traceStep (shutdownPhase, 8, "MIDI set-up and inputs");
    druvo::removeShutdownSettingsListener();
    hid_control::HID::DeviceManager::deleteInstance();
    druvo::getCdjHost().aliases = nullptr;
    midi::MidiSetup::deleteInstance();
    druvo::resetMidiMappingsApplied();
    midi::MidiInputs::deleteInstance();
    traceStep (shutdownPhase, 9, "application modules");
    druvo::shutdownModules();
    traceStep (shutdownPhase, 10, "browser module");
    gorvi::shutdown();
    // The Info sections' editors ask for the desktop as they go: before the
    // framework's shut-down objects, not among them.
    gorvi::InfoSectionFactory::deleteInstance();
    traceStep (shutdownPhase, 11, "media format manager");
    // The engine's objects go in the reverse of their making (druvo_Engine.h):
    // the analysis task owner first, then the known cards, the audio
    // interface, the media format manager with its readers, the reader
    // threads, the refresh manager, the plug-in manager and the sync modes.
    // The audio settings listen to the audio interface's device manager:
    // they go first, their last state kept with the other settings.
    if (auto* file = getSettings())
        file->releaseAudioSettings();
    engine.reset();
    // The recorders went with the engine: their shared writing thread now.
    rec::SharedAsynchronousOutputStreamThread::deleteInstance();
    traceStep (shutdownPhase, 12, "localisation and signal processing");
    babylon::Localisation::deleteInstanceForGood();
    machine::releaseLocalStorage();
    lunet::Library::shutdown();
    traceStep (shutdownPhase, 13, "singletons");
    if (auto* centre = getControlCenter())
        centre->clearControllerMappings();
    druvo::releaseKeyboardControllerMapping();
    midi::MidiPresetRegistry::shutdown();
    control::KeyboardPresetRegistry::deleteInstance();
    nolva::Module::deleteInstance();
    // It listens to the settings, which outlive this.
    obsolete::DpkFinder::deleteInstance();
    // The audio interface went with the engine.
    traceStep (shutdownPhase, 14, "audio interface");
    traceStep (shutdownPhase, 15, "sound-card manager and validator");
    druvo::U46Manager::deleteInstance();
    druvo::U46Validator::deleteInstance();
    traceStep (shutdownPhase, 16, "libraries");
    tracks_db::shutdown();
    tracks::shutdown();
    lube::shutdown();
    skarn::releaseCharsetDetection();
    traceStep (shutdownPhase, 17, "collection look-and-feel");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    collectionLookAndFeel.reset();
    lube::Style::setDefault (nullptr);
    defaultStyle.reset();
    druvo::LayoutBuilder::deleteInstance();
    traceStep (shutdownPhase, 18, "alias translator");
}

std::unique_ptr<druvo::AudioIOFactory> QuorvelProgram::createAudioIOFactory()
{
    return std::make_unique<druvo::ConcreteAudioIOFactory> (showAudioDeviceWarning, showAudioDeviceNotice);
}

void QuorvelProgram::registerApplicationProvider (settings::SettingsManager& manager)
{
    // A temporary: the manager takes the records during the registration.
    // The settings of a part that this build leaves out are not stored.
    druvo::QuorvelSettingsOptions options;
    options.remoteControlFeature = buildFlags.remoteControl;
    options.videoPluginFeature = buildFlags.videoPlugin;
    druvo::QuorvelSettingsProvider provider (getMidiSettingsMode(), hasRecordingPage(), std::move (options));
    manager.addProvider (provider);
}

//==============================================================================
control::ControlCenter* QuorvelProgram::createControlCenter (juce::ApplicationCommandTarget& commands)
{
    auto* centre = new control::ControlCenter();
    centre->registerCommandsOf (commands);
    return centre;
}

void QuorvelProgram::deleteControlCenter (control::ControlCenter* centre)
{
    delete centre;
}

juce::ApplicationCommandManager* QuorvelProgram::getCommandManager (control::ControlCenter& centre)
{
    return &centre.getCommandManager();
}

//==============================================================================
bool QuorvelProgram::getShutdownMessage (juce::String&, juce::String&, juce::URL&, juce::Image&)
{
    return false;
}

void QuorvelProgram::getPreferencesWindowSize (int& width, int& height)
{
    width = 600;
    height = 634;
}

void QuorvelProgram::getBuiltInControllerMappings (std::vector<druvo::BuiltInMappingDocument>& list)
{
    // A build that drives the CDJ players over HID leaves their MIDI documents out.
    druvo::appendFamilyMappings (list, buildFlags.cdjHidSupport);
}

bool QuorvelProgram::addShortcutListener (juce::MenuBarModel* model)
{
    auto* centre = getControlCenter();
    auto* menuBar = dynamic_cast<QuorvelMenuBar*> (model);
    if (centre == nullptr || menuBar == nullptr)
        return false;
    auto* keyboard = dynamic_cast<control::KeyboardControllerMapping*> (centre->getControllerMapping (control::ControllerMapping::KeyboardKind).get());
    if (keyboard == nullptr)
        return false;
    menuBar->watchKeyMappings (keyboard->getInputSet());
    return true;
}

bool QuorvelProgram::removeShortcutListener (juce::MenuBarModel* model)
{
    auto* centre = getControlCenter();
    auto* menuBar = dynamic_cast<QuorvelMenuBar*> (model);
    if (centre == nullptr || menuBar == nullptr
        || dynamic_cast<control::KeyboardControllerMapping*> (centre->getControllerMapping (control::ControllerMapping::KeyboardKind).get()) == nullptr)
        return false;
    menuBar->stopWatchingKeyMappings();
    return true;
}
}
