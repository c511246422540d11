#pragma once

// The program class shared by every edition of the family: a single-instance
// program of the maker "Quorvel" whose command line is a list of repositories
// to edit and whose main window starts maximised at 1280 by 720 at least.
// Editions derive from it and give their name, version and update identity.

#include <program/program_Program.h>
#include <quorvel/quorvel_SettingsUpgrader.h>

#include <memory>

namespace task { class TaskManager; }

namespace quorvel { class AliasRegistry; }

namespace quorvel
{
class QuorvelProgram : public program::Program
{
public:
    QuorvelProgram (const juce::String& name, const program::Version& version,
                    const juce::URL& productPage = {}, const juce::URL& secondLink = {});
    ~QuorvelProgram() override;

    juce::String getCompanyName() const override { return "Quorvel Corporation"; }
    bool isSingleInstance() const override { return true; }
    void declareCommandLineOptions (program::CommandLineParser&) const override;
    int startApplication (const program::CommandLineParser::Options&, const program::CommandLineParser::Values&) override;
    juce::Component* createMainComponent (skarn::FullScreenState&, skarn::Window&) override;
    settings::SettingsUpgrader* createSettingsUpgrader() override;
    task::TaskManager* getTaskManager() override { return taskManager.get(); }
    control::ControlCenter* createControlCenter (juce::ApplicationCommandTarget& commands) override;
    void deleteControlCenter (control::ControlCenter*) override;
    std::unique_ptr<settings::SettingsFile> createSettings() override;
    int initialiseBeforeInterface() override;
    void mainWindowShown() override;
    void shutdown() override;

    /** Registers French, German, Spanish and Italian, after English, from the
        translation texts built into the program. */
    static void registerBuiltInLanguages (settings::SettingsManager&);

    /** The language to start in: the installer's choice, else the user
        interface's language, else English (0). */
    static int32_t getStartupLanguage();

    /** The repositories named on the command line, as given. */
    const juce::StringArray& getRepositoriesToEdit() const noexcept { return repositoriesToEdit; }

private:
    std::unique_ptr<AliasRegistry> aliasRegistry;
    SettingsUpgrader settingsUpgrader;
    std::unique_ptr<task::TaskManager> taskManager;
    juce::StringArray repositoriesToEdit;
    std::unique_ptr<juce::Component> mainComponent;
};
}
