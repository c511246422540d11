#include "quorvel_QuorvelProgram.h"

#include <control/control_ControlCenter.h>
#include <task/task_TaskManager.h>

namespace quorvel
{
namespace
{
// Stands in the main window until the program's editor takes its place.
class EmptyMainComponent final : public juce::Component
{
public:
    EmptyMainComponent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
}

QuorvelProgram::QuorvelProgram (const juce::String& name, const program::Version& version,
                                const juce::URL& productPage, const juce::URL& secondLink)
    : Program (name, "Quorvel", version, productPage, secondLink),
      taskManager (std::make_unique<task::TaskManager> (2))
{
    auto& options = getWindowOptions();
    options.width = 1280;
    options.height = 720;
    options.startMaximised = true;
}

QuorvelProgram::~QuorvelProgram() = default;

void QuorvelProgram::declareCommandLineOptions (program::CommandLineParser& parser) const
{
    parser.addArgumentList ("repositoriesToEdit", 0, 0);
}

int QuorvelProgram::startApplication (const program::CommandLineParser::Options&, const program::CommandLineParser::Values& values)
{
    repositoriesToEdit = values;
    return runApplication (mainWindowApplication);
}

juce::Component* QuorvelProgram::createMainComponent (skarn::FullScreenState&, skarn::Window&)
{
    if (mainComponent == nullptr)
        mainComponent = std::make_unique<EmptyMainComponent>();
    return mainComponent.get();
}

settings::SettingsUpgrader* QuorvelProgram::createSettingsUpgrader()
{
    // The family's upgrader of older settings files is held by this object and
    // answered here once it exists; until then stored entries are read as they are.
    return nullptr;
}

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

void QuorvelProgram::shutdown()
{
    mainComponent.reset();
    // Nothing may run against the objects that go with the program.
    taskManager->removeAllJobs();
}
}
