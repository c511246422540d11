#pragma once

// The root object of a program built on this framework. The entry point
// constructs exactly one on its stack, calls run with the process's argument
// list and destroys it when run returns. It carries the program's identity,
// the main window's options, the parsed command line and the services that
// the application objects create during start-up; its virtual hooks are the
// seams through which a program class plugs its own start-up, interface,
// settings and shut-down steps into the fixed order of the application
// objects (program_Application.h).

#include "program_CommandLineParser.h"
#include "program_ProgramSettings.h"
#include "program_Version.h"

#include <skarn/skarn_FullScreenState.h>
#include <skarn/skarn_Window.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace control { class ControlCenter; class AliasTranslator; }
namespace task { class TaskManager; }
namespace settings { class SettingsFile; class SettingsUpgrader; }

namespace program
{
class SingleInstance;

class Program
{
public:
    class Application;
    class MainWindowApplication;
    class InvisibleApplication;

    enum ApplicationKind { mainWindowApplication = 0, invisibleApplication = 1 };

    Program (const juce::String& name, const juce::String& makerName, const Version& version,
             const juce::URL& productPage = {}, const juce::URL& secondLink = {});
    virtual ~Program();

    //==============================================================================
    // Hooks, with working defaults.
    virtual juce::String getFullName() const;
    virtual juce::String getUpdateApplicationId() const { return {}; }
    virtual juce::String getCompanyName() const { return makerName; }
    virtual juce::String getTitleSuffix() const { return {}; }
    virtual juce::String getWindowTitle() const;
    virtual juce::String getHelpFooter() const { return {}; }
    virtual juce::String getHelpText() const;
    virtual juce::String getDocumentName() const { return {}; }
    virtual bool isSingleInstance() const { return false; }
    /** Default: flags "help" (-h) and "usage" (-u) and the list "arguments". */
    virtual void declareCommandLineOptions (CommandLineParser& parser) const;
    /** The last step of run; its result is the exit code. */
    virtual int startApplication (const CommandLineParser::Options& options, const CommandLineParser::Values& values) = 0;
    virtual juce::Component* createMainComponent (skarn::FullScreenState&, skarn::Window&) { return nullptr; }
    /** The program's settings file; the default is named after the program
        (after its title for channels other than RC and Release). */
    virtual std::unique_ptr<settings::SettingsFile> createSettings();
    virtual juce::MenuBarModel* getMenuBarModel() { return nullptr; }
    virtual juce::Component* getMenuBarSideComponent() { return nullptr; }
    virtual juce::Component* createSplashScreen() { return nullptr; }
    virtual juce::String getCopyrightYears() const { return "2007-2026"; }
    virtual task::TaskManager* getTaskManager() { return nullptr; }
    virtual void applyFirstRunDefaults() {}
    virtual void mainWindowShown() {}
    virtual void registerSettingsProviders() {}
    virtual bool shouldSaveSettingsImmediately (int /*settingId*/) { return false; }
    /** Applied to the stored entries before any setting reads them; null:
        none. Not owned by the caller. */
    virtual settings::SettingsUpgrader* createSettingsUpgrader() { return nullptr; }
    virtual bool canQuit() { return true; }
    virtual void quitRequested() {}
    virtual juce::KeyListener* getKeyListener() { return nullptr; }
    /** Anything but 0 ends start-up before the interface exists. */
    virtual int initialiseBeforeInterface() { return 0; }
    virtual void shutdown() {}

    /** The control centre is made and deleted by the program class (the
        framework does not know its type); null: the program has none. */
    virtual control::ControlCenter* createControlCenter (juce::ApplicationCommandTarget& /*commands*/) { return nullptr; }
    virtual void deleteControlCenter (control::ControlCenter*) {}
    /** The control centre's command manager, which holds the key presses the
        menus show; null: the program has none. */
    virtual juce::ApplicationCommandManager* getCommandManager (control::ControlCenter&) { return nullptr; }
    /** The key listener of the control centre's keyboard mapping, if any. */
    virtual juce::KeyListener* getControlCenterKeyListener() { return nullptr; }
    /** What a second start hands to the running instance: by default the
        arguments after the program's path, as given. */
    virtual juce::StringArray getHandOverArguments() const;
    /** A second start handed its arguments over (message thread). */
    virtual void argumentsHandedOver (const juce::StringArray&) {}

    //==============================================================================
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getMakerName() const noexcept { return makerName; }
    juce::String getTitle() const;
    const Version& getVersion() const noexcept { return version; }
    juce::URL getLink (int index) const;
    /** The program file; a relative path resolves against the start folder. */
    juce::File getExecutableFile() const;
    /** The working folder when run was called (runApplication later moves
        the working folder to the program's own). */
    const juce::File& getStartFolder() const noexcept { return startFolder; }
    juce::String getUsage() const;
    juce::File getApplicationDataDirectory() const;
    juce::String getRightsNotice() const;
    settings::SettingsFile* getSettings() const noexcept { return settings.get(); }
    /** Makes the settings file the program's (the application objects do this
        at start-up; a program that runs without them may do it itself). */
    void adoptSettings (std::unique_ptr<settings::SettingsFile> file);
    control::ControlCenter* getControlCenter() const noexcept { return controlCenter; }
    control::AliasTranslator* getAliasTranslator() const noexcept { return aliasTranslator; }
    void setAliasTranslator (control::AliasTranslator* t) noexcept { aliasTranslator = t; }
    skarn::WindowOptions& getWindowOptions() noexcept { return *windowOptions; }
    const juce::StringArray& getArguments() const noexcept { return arguments; }
    Application* getApplication() const noexcept { return application; }
    void updateWindowTitle();

    /** Parses the command line and starts the program; returns the exit code. */
    int run (const juce::StringArray& arguments);
    /** Runs the framework's application of the given kind; returns its exit code.
        With a single-instance program, a second start hands its command line
        to the running instance and returns 0 at once. */
    int runApplication (int kind);

    /** The name of the lock the single-instance policy takes. */
    juce::String getInstanceLockName() const { return name; }
    /** Where the instance lock lives; the user's runtime folder by default. */
    virtual juce::File getInstanceLockFolder() const;

    static Program* getInstance() noexcept;

private:
    friend class MainWindowApplication;
    friend class InvisibleApplication;

    juce::String getSettingsApplicationName() const;

    std::unique_ptr<skarn::WindowOptions> windowOptions;
    Application* application = nullptr;
    juce::String name, makerName;
    juce::URL links[2];
    Version version;
    juce::StringArray arguments;
    juce::File startFolder;
    control::ControlCenter* controlCenter = nullptr;
    control::AliasTranslator* aliasTranslator = nullptr;
    std::unique_ptr<settings::SettingsFile> settings;
    std::unique_ptr<SingleInstance> instanceLock;

    JUCE_DECLARE_NON_COPYABLE (Program)
};

//==============================================================================
// The running program; each must be called while it exists.
const juce::String& getProgramName();
juce::String getProgramTitle();
const juce::String& getProgramMaker();
const Version& getProgramVersion();
juce::URL getProgramLink (int index);
juce::String getUpdateApplicationId();
control::AliasTranslator* getAliasTranslator();
juce::File getApplicationDataDirectory();
}
