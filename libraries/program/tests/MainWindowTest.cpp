#include <program/program_Application.h>
#include <program/program_ProgramSettings.h>
#include <program/program_Services.h>
#include <settings/settings_SettingsFile.h>
#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>


using namespace program;
using Window = Program::MainWindowApplication::Window;

namespace
{
class WindowProgram : public Program
{
public:
    WindowProgram() : Program ("Deck", "Maker", Version (2, 3, 0, "Release")) {}
    int startApplication (const CommandLineParser::Options&, const CommandLineParser::Values&) override { return 0; }
    juce::Component* createMainComponent (skarn::FullScreenState&, skarn::Window&) override
    {
        return withContent ? &content : nullptr;
    }
    bool shouldSaveSettingsImmediately (int id) override { asked.add (id); return false; }

    bool withContent = true;
    juce::Component content;
    juce::Array<int> asked;
};

struct Fixture
{
    Fixture()
    {
        auto file = std::make_unique<settings::SettingsFile> (overrides, temp.getChildFile ("Deck.settings"));
        ProgramSettingsProvider provider (program.getWindowOptions(), program.getVersion());
        file->addProvider (provider);
        file->loadStage (false, false);
        file->loadStage (true, true);
        program.adoptSettings (std::move (file));
    }

    ProgramSettings settings() { return ProgramSettings (*program.getSettings()); }

    std::unique_ptr<Window> open()
    {
        auto window = std::make_unique<Window> (program);
        window->setVisible (true);
        auto* w = window.get();
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([w] { return w->getPeer() != nullptr && w->isShowing(); }));
        EXPECT_TRUE (tandro::test::runPendingMessages());
        return window;
    }

    tandro::test::TempFolder temp;
    settings::CmdLineOptions overrides;
    WindowProgram program;
};
}

TEST (MainWindow, OpensWhereItWasAndNeverBelowTheMinimum)
{
    Fixture f;
    f.settings().setPair (ProgramSettings::mainWindowPosition, { 30, 40 });
    f.settings().setPair (ProgramSettings::mainWindowSize, { 1400, 800 });
    {
        auto window = f.open();
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (30, 40, 1400, 800));
        EXPECT_EQ (window->getName(), "Deck 2.3.0");
        EXPECT_EQ (getMainWindow(), window.get());
    }
    EXPECT_EQ (getMainWindow(), nullptr);

    f.settings().setPair (ProgramSettings::mainWindowSize, { 800, 600 });
    auto window = f.open();
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (30, 40, 1280, 720));
}

TEST (MainWindow, FollowsAndStoresItsGeometry)
{
    Fixture f;
    auto window = f.open();

    // A stored position moves the window; a moved window stores its position.
    f.settings().setPair (ProgramSettings::mainWindowPosition, { 70, 80 });
    EXPECT_EQ (window->getPosition(), juce::Point<int> (70, 80));
    window->setTopLeftPosition (15, 25);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return f.settings().getPair (ProgramSettings::mainWindowPosition) == juce::Point<int> (15, 25); }));
    EXPECT_EQ (f.settings().getPair (ProgramSettings::mainWindowPosition), juce::Point<int> (15, 25));

    window->setSize (1300, 750);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return f.settings().getPair (ProgramSettings::mainWindowSize) == juce::Point<int> (1300, 750); }));
    EXPECT_EQ (f.settings().getPair (ProgramSettings::mainWindowSize), juce::Point<int> (1300, 750));
    f.settings().setPair (ProgramSettings::mainWindowSize, { 1350, 760 });
    EXPECT_EQ (window->getBounds().getWidth(), 1350);
    EXPECT_FALSE (f.settings().getBool (ProgramSettings::mainWindowMaximized));

    // Every setting the window hears is offered for an immediate save.
    EXPECT_TRUE (f.program.asked.contains (ProgramSettings::mainWindowSize));
}

TEST (MainWindow, KioskModeKeepsTheStoredGeometryForLater)
{
    Fixture f;
    f.settings().setPair (ProgramSettings::mainWindowPosition, { 30, 40 });
    f.settings().setBool (ProgramSettings::mainWindowKioskMode, true);
    auto window = f.open();
    auto& state = window->getFullScreenState();
    ASSERT_TRUE (state.isFullScreen());
    const auto covered = window->getBounds();

    // Moving in kiosk mode stores nothing.
    window->setTopLeftPosition (5, 5);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (f.settings().getPair (ProgramSettings::mainWindowPosition), juce::Point<int> (30, 40));
    window->setBounds (covered);

    // A size arriving now does not touch the window; it is where leaving kiosk mode goes.
    f.settings().setPair (ProgramSettings::mainWindowSize, { 1500, 900 });
    EXPECT_EQ (window->getBounds(), covered);
    EXPECT_EQ (state.getSavedState(), "30 40 1500 900");

    state.setFullScreen (false);
    window->setSize (window->getWidth(), window->getHeight());   // a resize after the switch
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return window->getBounds() == juce::Rectangle<int> (30, 40, 1500, 900); }));
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (30, 40, 1500, 900));
    EXPECT_FALSE (f.settings().getBool (ProgramSettings::mainWindowKioskMode));
}

TEST (MainWindow, WithoutContentItStaysEmptyAndDoesNotListen)
{
    Fixture f;
    f.program.withContent = false;
    auto window = f.open();
    EXPECT_EQ (window->getContentComponent(), nullptr);
    EXPECT_EQ (window->getBounds().getWidth(), 1280);
    f.settings().setPair (ProgramSettings::mainWindowPosition, { 70, 80 });
    EXPECT_NE (window->getPosition(), juce::Point<int> (70, 80));
}

namespace
{
class QuitProgram : public WindowProgram
{
public:
    bool canQuit() override { ++asks; return agree; }
    void quitRequested() override { ++quits; }
    bool agree = false;
    int asks = 0, quits = 0;
};
}

TEST (MainWindow, RefusedQuitKeepsTheProgramRunning)
{
    tandro::test::ScopedStandaloneProgram standalone;
    QuitProgram program;
    Program::MainWindowApplication application (program);
    EXPECT_EQ (program.getApplication(), &application);
    application.requestQuit (false);
    application.systemRequestedQuit();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (program.asks, 2);
    EXPECT_EQ (program.quits, 0);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}
