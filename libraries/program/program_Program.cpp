#include "program_Program.h"

#include "program_Application.h"
#include "program_Services.h"
#include "program_SingleInstance.h"

#include <settings/settings_SettingsFile.h>

#include <iostream>
#include <unistd.h>

namespace program
{
namespace
{
Program* globalProgram = nullptr;

// Handed from runApplication to the framework's start, which asks for the
// application object through a plain function.
Program* startingProgram = nullptr;
int startingKind = Program::mainWindowApplication;

juce::JUCEApplicationBase* createApplicationObject()
{
    jassert (startingProgram != nullptr);
    if (startingKind == Program::invisibleApplication)
        return new Program::InvisibleApplication (*startingProgram);
    return new Program::MainWindowApplication (*startingProgram);
}

void print (const juce::String& text)
{
    std::cout << text.toStdString() << std::flush;
}
}

Program::Program (const juce::String& n, const juce::String& maker, const Version& v,
                  const juce::URL& productPage, const juce::URL& secondLink)
    : windowOptions (std::make_unique<skarn::WindowOptions>()),
      name (n), makerName (maker), links { productPage, secondLink }, version (v)
{
    jassert (globalProgram == nullptr);
    globalProgram = this;
}

Program::~Program()
{
    instanceLock.reset();
    settings.reset();
    windowOptions.reset();
    if (globalProgram == this)
        globalProgram = nullptr;
}

Program* Program::getInstance() noexcept { return globalProgram; }

juce::String Program::getTitle() const
{
    const auto channelName = version.getChannelName();
    return channelName.isEmpty() ? name : name + " " + channelName;
}

juce::String Program::getFullName() const
{
    return getTitle() + " " + version.toString();
}

juce::String Program::getWindowTitle() const
{
    auto title = getFullName();
    if (const auto suffix = getTitleSuffix(); suffix.isNotEmpty())
        title << " (" << suffix << ")";
    if (const auto document = getDocumentName(); document.isNotEmpty())
        title = document + " - " + title;
    return title;
}

juce::String Program::getRightsNotice() const
{
    return TRANS ("Copyright") + " " + juce::String::charToString ((juce::juce_wchar) 0xa9) + " "
         + getCopyrightYears() + " " + getCompanyName();
}

juce::String Program::getHelpText() const
{
    juce::String text;
    text << makerName << " " << getFullName() << " " << getRightsNotice() << "\n"
         << "\n"
         << getUsage() << "\n";
    if (const auto footer = getHelpFooter(); footer.isNotEmpty())
        text << "\n" << footer << "\n";
    return text;
}

void Program::declareCommandLineOptions (CommandLineParser& parser) const
{
    parser.addFlag ("help", "help", 'h');
    parser.addFlag ("usage", "usage", 'u');
    parser.addArgumentList ("arguments", 0, 0);
}

juce::URL Program::getLink (int index) const
{
    if (! juce::isPositiveAndBelow (index, 2))
        return {};
    const auto text = links[index].toString (true);
    return text.isEmpty() ? juce::URL() : juce::URL (TRANS (text));
}

juce::File Program::getExecutableFile() const
{
    const auto path = arguments[0];
    if (path.isEmpty())
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto base = startFolder == juce::File() ? juce::File::getCurrentWorkingDirectory() : startFolder;
    return base.getChildFile (path);
}

juce::StringArray Program::getHandOverArguments() const
{
    juce::StringArray handed (arguments);
    handed.remove (0);
    return handed;
}

juce::String Program::getUsage() const
{
    CommandLineParser parser;
    declareCommandLineOptions (parser);
    auto usage = getExecutableFile().getFileName() + " ";
    parser.appendUsage (usage);
    return usage;
}

juce::String Program::getSettingsApplicationName() const
{
    return (version.isRC() || version.isRelease()) ? name : getTitle();
}

juce::File Program::getApplicationDataDirectory() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (makerName.isNotEmpty())
        folder = folder.getChildFile (makerName);
    return folder.getChildFile (getSettingsApplicationName());
}

std::unique_ptr<settings::SettingsFile> Program::createSettings()
{
    const auto applicationName = getSettingsApplicationName();
    const auto folderName = makerName.isEmpty() ? applicationName
                                                : makerName + juce::File::getSeparatorString() + applicationName;
    settings::CmdLineOptions overrides;
    return std::make_unique<settings::SettingsFile> (overrides, applicationName, folderName, "settings");
}

void Program::adoptSettings (std::unique_ptr<settings::SettingsFile> file)
{
    settings = std::move (file);
}

void Program::updateWindowTitle()
{
    const auto title = getWindowTitle();
    if (application != nullptr)
        application->setMainWindowTitle (title);
}

juce::File Program::getInstanceLockFolder() const
{
    return SingleInstance::getRuntimeFolder();
}

int Program::run (const juce::StringArray& argumentList)
{
    arguments = argumentList;
    startFolder = juce::File::getCurrentWorkingDirectory();

    CommandLineParser::Options options;
    CommandLineParser::Values values;
    CommandLineParser parser;
    declareCommandLineOptions (parser);

    if (! parser.parse (arguments, options, values))
    {
        print ("Error: Bad command line.\n\n" + getUsage() + "\n");
        return 2;
    }
    if (options.contains ("usage") && (bool) options["usage"])
    {
        print (getUsage() + "\n");
        return 0;
    }
    if (options.contains ("help") && (bool) options["help"])
    {
        print (getHelpText() + "\n");
        return 0;
    }
    return startApplication (options, values);
}

int Program::runApplication (int kind)
{
    // First of all: a SIGTERM from now on takes the quit path instead of
    // ending the process with the signal.
    Application::catchQuitSignals();

    // The message manager belongs to this (the main) thread from here on, so
    // that a hand-over arriving early can already be queued for it.
    juce::MessageManager::getInstance();

    if (isSingleInstance())
    {
        instanceLock = std::make_unique<SingleInstance> (getInstanceLockName(), getInstanceLockFolder());
        if (! instanceLock->tryAcquire())
        {
            if (instanceLock->isHeldByAnotherInstance())
            {
                // Another instance runs: it gets this command line and comes forward.
                const auto handed = getHandOverArguments();
                const bool delivered = instanceLock->handOver (handed);
                instanceLock.reset();
                if (! delivered)
                {
                    // The command line was not delivered: never report success.
                    std::cerr << "The running instance did not answer." << std::endl;
                    return 1;
                }
                return 0;
            }
            // A runtime folder that is not private to the user cannot carry the
            // lock safely; the program runs without it.
            std::cerr << "No single-instance lock: " << instanceLock->getError().toStdString() << std::endl;
            instanceLock.reset();
        }
        else
        {
            instanceLock->onAnotherInstance = [this] (const juce::String& message, const juce::StringArray& handed)
            {
                argumentsHandedOver (handed);
                if (application != nullptr)
                    application->anotherInstanceStarted (message);
            };
        }
    }

    // Resources that the program finds beside itself are looked up from its folder.
    const auto folder = getExecutableFile().getParentDirectory();
    if (folder.isDirectory())
        folder.setAsCurrentWorkingDirectory();

    startingProgram = this;
    startingKind = kind;
    juce::JUCEApplicationBase::createInstance = &createApplicationObject;

    const auto programName = name.toStdString();
    const char* frameworkArguments[] = { programName.c_str(), nullptr };
    const int result = juce::JUCEApplicationBase::main (1, frameworkArguments);

    juce::JUCEApplicationBase::createInstance = nullptr;
    startingProgram = nullptr;
    application = nullptr;
    instanceLock.reset();
    return result;
}

//==============================================================================
const juce::String& getProgramName()    { return Program::getInstance()->getName(); }
juce::String getProgramTitle()          { return Program::getInstance()->getTitle(); }
const juce::String& getProgramMaker()   { return Program::getInstance()->getMakerName(); }
const Version& getProgramVersion()      { return Program::getInstance()->getVersion(); }
juce::URL getProgramLink (int index)    { return Program::getInstance()->getLink (index); }
juce::String getUpdateApplicationId()   { return Program::getInstance()->getUpdateApplicationId(); }
control::AliasTranslator* getAliasTranslator() { return Program::getInstance()->getAliasTranslator(); }
juce::File getApplicationDataDirectory() { return Program::getInstance()->getApplicationDataDirectory(); }
}
