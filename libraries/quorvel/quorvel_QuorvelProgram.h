#pragma once

// The program class shared by every edition of the family: a single-instance
// program of the maker "Quorvel" whose command line is a list of repositories
// to edit and whose main window starts maximised at 1280 by 720 at least. It
// fills the framework's hooks with the start-up, interface and shut-down
// steps of every subsystem, in a fixed order (each step is traced, see
// quorvel_StartupSteps.h), and adds the edition hooks that an edition
// answers with its identity, sound cards and controllers.

#include <program/program_Program.h>
#include <quorvel/quorvel_SettingsUpgrader.h>

#include <druvo/device/druvo_AudioDeviceSettings.h>
#include <druvo/controllers/druvo_BuiltInMappings.h>
#include <lube/types/lube_Style.h>

#include <settings/settings_SettingsManager.h>

#include <memory>
#include <vector>

namespace task { class TaskManager; }

namespace druvo { class AudioIOFactory; class Engine; }

namespace quorvel { class AliasRegistry; class ProgramEditor; }

namespace quorvel
{
class QuorvelProgram : public program::Program, public settings::SettingsListener
{
public:
    QuorvelProgram (const juce::String& name, const program::Version& version,
                    const juce::URL& productPage = {}, const juce::URL& secondLink = {});
    ~QuorvelProgram() override;

    //==============================================================================
    // The framework's hooks.
    juce::String getCompanyName() const override { return "Quorvel Corporation"; }
    juce::String getDocumentName() const override;
    bool isSingleInstance() const override { return true; }
    void declareCommandLineOptions (program::CommandLineParser&) const override;
    int startApplication (const program::CommandLineParser::Options&, const program::CommandLineParser::Values&) override;
    juce::Component* createMainComponent (skarn::FullScreenState&, skarn::Window&) override;
    /** The framed splash over getSplashImage, shown at least 1500 ms and gone
        on a click; null when the edition has no splash picture. */
    juce::Component* createSplashScreen() override;
    std::unique_ptr<settings::SettingsFile> createSettings() override;
    task::TaskManager* getTaskManager() override { return taskManager.get(); }
    void applyFirstRunDefaults() override;
    void mainWindowShown() override;
    void registerSettingsProviders() override;
    settings::SettingsUpgrader* createSettingsUpgrader() override;
    bool canQuit() override;
    juce::KeyListener* getKeyListener() override;
    /** The keyboard mapping's event pool, once the control set-up made it. */
    juce::KeyListener* getControlCenterKeyListener() override;
    int initialiseBeforeInterface() override;
    void shutdown() override;
    control::ControlCenter* createControlCenter (juce::ApplicationCommandTarget& commands) override;
    void deleteControlCenter (control::ControlCenter*) override;
    juce::ApplicationCommandManager* getCommandManager (control::ControlCenter& centre) override;
    juce::StringArray getHandOverArguments() const override;
    void argumentsHandedOver (const juce::StringArray& arguments) override;

    //==============================================================================
    // The edition hooks, in their slot order.
    virtual juce::Image getSplashImage() = 0;
    virtual void getKnownAudioDevices (std::vector<druvo::KnownAudioDevice>& list) = 0;
    virtual bool isEditionControllerPresent() = 0;
    /** The About window (owned by the caller), or null for none; the
        family's own paints its own background. */
    virtual juce::Component* createAboutWindow();
    virtual bool getShutdownMessage (juce::String& message, juce::String& linkText, juce::URL& link, juce::Image& image);
    virtual void getPreferencesWindowSize (int& width, int& height);
    virtual int getMidiSettingsMode() { return 0; }
    virtual bool hasRecordingPage() { return true; }
    /** 0: the toolbar has the recorder panel. */
    virtual uint8_t getRecordingPageOption() { return 0; }
    virtual int32_t getDefaultLanguage();
    virtual void getBuiltInControllerMappings (std::vector<druvo::BuiltInMappingDocument>& list);
    virtual bool shouldRegisterMidiControllerList() { return true; }
    virtual bool addShortcutListener (juce::MenuBarModel* model);
    virtual bool removeShortcutListener (juce::MenuBarModel* model);

    //==============================================================================
    /** Hears autoSelect while the application is still starting. */
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** Registers French, German, Spanish and Italian, after English, from the
        translation texts built into the program. */
    static void registerBuiltInLanguages (settings::SettingsManager&);

    /** The language to start in: the installer's choice, else the user
        interface's language, else English (0). */
    static int32_t getStartupLanguage();

    /** The repositories named on the command line; a relative path is made
        absolute against the folder the program was started in, a Uri stays. */
    const juce::StringArray& getRepositoriesToEdit() const noexcept { return repositoriesToEdit; }
    /** The collections the command line names, relative paths made absolute
        against the start folder; the editor opens the first it can. */
    void setRepositoriesToEdit (const juce::StringArray& given);
    static juce::StringArray resolveRepositories (const juce::StringArray& given, const juce::File& startFolder);

    /** The eight edition flags; all clear in this family's editions. */
    static bool getEditionFlag (int number) noexcept;

    ProgramEditor* getEditor() const noexcept { return editor.get(); }
    /** The engine's process-wide objects: made at the "known sound cards"
        step of the start-up, gone at the "media format manager" step of the
        shut-down; null outside. */
    druvo::Engine* getEngine() const noexcept { return engine.get(); }
    AliasRegistry& getAliasRegistry() noexcept { return *aliasRegistry; }

    /** Whether the audio device selection of autoSelect ran in this run. */
    bool hasAutoSelected() const noexcept { return autoSelectDone; }

protected:
    /** The control set-up, part of the interface initialisation. */
    void setUpControls();
    /** The step of the interface initialisation that makes the editor. */
    virtual void createEditor (skarn::FullScreenState&, skarn::Window&);
    /** The application's own settings provider. */
    virtual void registerApplicationProvider (settings::SettingsManager& manager);
    /** The factory of the engine's audio interface, asked once at the "known
        sound cards" step: a ConcreteAudioIOFactory whose failed first open
        shows a message box (the log without a screen). */
    virtual std::unique_ptr<druvo::AudioIOFactory> createAudioIOFactory();

private:
    // Declared before the editor, which uses it, so that it goes after it
    // even when the shut-down did not run.
    std::unique_ptr<druvo::Engine> engine;
    std::unique_ptr<ProgramEditor> editor;
    std::unique_ptr<task::TaskManager> taskManager;
    SettingsUpgrader settingsUpgrader;
    std::unique_ptr<AliasRegistry> aliasRegistry;
    std::unique_ptr<juce::LookAndFeel> collectionLookAndFeel;
    std::unique_ptr<lube::Style> defaultStyle;
    std::unique_ptr<juce::Component> placeholder;
    juce::StringArray repositoriesToEdit;
    bool autoSelectDone = false;
    bool startupDone = false;
    bool listening = false;
    /** The screen saver was turned off with the interface (only with a screen). */
    bool screenSaverOff = false;
};
}
