#include "quorvel_QuorvelProgram.h"

#include "quorvel_AliasRegistry.h"
#include "quorvel_MessageMemoryFactory.h"
#include "quorvel_MessageMemoryPoolFactory.h"

#include <babylon/babylon_BuiltInTranslations.h>
#include <babylon/babylon_Localisation.h>
#include <control/control_ControlCenter.h>
#include <lube/lube_Library.h>
#include <lunet/lunet_Library.h>
#include <settings/settings_SettingsFile.h>
#include <skarn/skarn_TextHelpers.h>
#include <task/task_TaskManager.h>
#include <trace/trace_Traces.h>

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
      aliasRegistry (std::make_unique<AliasRegistry>()),
      taskManager (std::make_unique<task::TaskManager> (2))
{
    setAliasTranslator (aliasRegistry.get());
    installMessageMemoryFactory (std::make_unique<MessageMemoryPoolFactory>());

    auto& options = getWindowOptions();
    options.width = 1280;
    options.height = 720;
    options.startMaximised = true;
}

QuorvelProgram::~QuorvelProgram()
{
    setAliasTranslator (nullptr);
    // The message loop has ended: no pooled message is left to release.
    deleteMessageMemoryFactory();
}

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
    return &settingsUpgrader;
}

control::ControlCenter* QuorvelProgram::createControlCenter (juce::ApplicationCommandTarget& commands)
{
    auto* centre = new control::ControlCenter();
    centre->registerCommandsOf (commands);
    aliasRegistry->registerControls (*centre);
    aliasRegistry->registerBuiltInSynonyms();
    return centre;
}

void QuorvelProgram::deleteControlCenter (control::ControlCenter* centre)
{
    delete centre;
}

std::unique_ptr<settings::SettingsFile> QuorvelProgram::createSettings()
{
    auto file = Program::createSettings();
    registerBuiltInLanguages (*file);
    return file;
}

void QuorvelProgram::registerBuiltInLanguages (settings::SettingsManager&)
{
    auto* localisation = babylon::Localisation::getInstance();
    if (localisation == nullptr)
        return;
    for (const auto& translation : babylon::getBuiltInTranslations())
        localisation->registerLanguage (translation.languageId, translation.bytes, translation.size);
    // The language setting itself is defined with the application's settings
    // catalogue, which names its id to the manager there.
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

int QuorvelProgram::initialiseBeforeInterface()
{
    // The signal-processing kernels are chosen before any audio object exists,
    // then the object system's registries are made.
    trace::info ("qv_program:549", "Initializing the application...");
    lunet::Library::initialise();
    lube::initialise();
    return 0;
}

void QuorvelProgram::mainWindowShown()
{
    trace::info ("qv_program:574", "Application initialisation done.");
}

void QuorvelProgram::shutdown()
{
    mainComponent.reset();
    // Nothing may run against the objects that go with the program.
    taskManager->removeAllJobs();
    lube::shutdown();
    skarn::releaseCharsetDetection();
    lunet::Library::shutdown();
}
}
