#pragma once

// The program class shared by every edition of the family: a single-instance
// program of the maker "Quorvel" whose command line is a list of repositories
// to edit and whose main window starts maximised at 1280 by 720 at least.
// Editions derive from it and give their name, version and update identity.

#include <program/program_Program.h>

#include <memory>

namespace task { class TaskManager; }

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
    void shutdown() override;

    /** The repositories named on the command line, as given. */
    const juce::StringArray& getRepositoriesToEdit() const noexcept { return repositoriesToEdit; }

private:
    // The family's control alias registry and settings upgrader become members
    // here: the constructor hands the registry to setAliasTranslator, and
    // createSettingsUpgrader answers the upgrader (not a new object).
    std::unique_ptr<task::TaskManager> taskManager;
    juce::StringArray repositoriesToEdit;
    std::unique_ptr<juce::Component> mainComponent;
};
}
