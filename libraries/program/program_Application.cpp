#include "program_Application.h"

#include "program_QuitWatchdog.h"
#include "program_Services.h"

#include <plugin_registrator/plugin_registrator_XmlRegistry.h>
#include <settings/settings_SettingsFile.h>
#include <skarn/skarn_WindowHelpers.h>
#include <skarn/skarn_WindowManagerHints.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <csignal>

#include <unistd.h>

namespace program
{
namespace
{
std::atomic<bool> quitSignalled { false };

extern "C" void onQuitSignal (int signal)
{
    quitSignalled.store (true);
    QuitWatchdog::signalled (signal);
}

// The settings file that could not be written (a full disk, a folder made
// read-only): a box, where there is a screen to lay one out on. The file
// tells it once until a write succeeds again.
void tellUnsavedSettings (const juce::String& title, const juce::String& message)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
}

// SIGTERM and SIGINT quit the program the way its quit command does. A signal
// handler may only raise a flag; the quit itself runs on the message thread.
// Should that thread not take it (blocked somewhere), the watchdog ends the
// process after its grace time.
struct Program::Application::SignalWatcher : private juce::Timer
{
    explicit SignalWatcher (Application& a) : application (a)
    {
        // A signal caught since catchQuitSignals is kept: its quit comes now.
        catchQuitSignals();
        startTimer (50);
    }

    ~SignalWatcher() override
    {
        stopTimer();
        std::signal (SIGTERM, SIG_DFL);
        std::signal (SIGINT, SIG_DFL);
    }

    void timerCallback() override
    {
        // The timer runs once the start-up is over and the loop turns.
        watchdog.arm();
        if (! quitSignalled.exchange (false))
            return;
        watchdog.taken();
        application.quitFromSignal = true;
        application.systemRequestedQuit();
        application.quitFromSignal = false;
    }

    Application& application;
    QuitWatchdog watchdog;
};

void Program::Application::catchQuitSignals()
{
    QuitWatchdog::prepare();
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}

Program::Application::Application (Program& p) : program (p) {}
Program::Application::~Application() = default;

void Program::Application::installQuitSignals() { signalWatcher = std::make_unique<SignalWatcher> (*this); }
void Program::Application::removeQuitSignals()  { signalWatcher.reset(); }

void Program::Application::requestQuit (bool immediate)
{
    if (immediate)
        quit();
    if (program.canQuit())
        triggerAsyncUpdate();
}

void Program::Application::requestAnsweredQuit()
{
    const juce::ScopedValueSetter<bool> answered (quitFromSignal, true);
    systemRequestedQuit();
}

// The message loop looks for its quit message only between two dispatches
// that it counts as done, and it miscounts the one that ran a modal loop (the
// quit question): the quit then waited in the loop's sleep for the next mouse
// move or click, as no message can be posted once the quit is. A byte on a
// descriptor of its own wakes the loop, which then sees the quit.
struct Program::Application::LoopWaker
{
    LoopWaker()
    {
#if JUCE_LINUX || JUCE_BSD
        if (::pipe (fds) != 0)
            fds[0] = fds[1] = -1;
        else
            juce::LinuxEventLoop::registerFdCallback (fds[0], [] (int fd) {
                char bytes[16];
                [[maybe_unused]] const auto n = ::read (fd, bytes, sizeof (bytes));
            });
#endif
    }

    ~LoopWaker()
    {
#if JUCE_LINUX || JUCE_BSD
        if (fds[0] < 0)
            return;
        juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
        ::close (fds[0]);
        ::close (fds[1]);
#endif
    }

    void wake()
    {
#if JUCE_LINUX || JUCE_BSD
        const char byte = 1;
        if (fds[1] >= 0)
            [[maybe_unused]] const auto n = ::write (fds[1], &byte, 1);
#endif
    }

    int fds[2] { -1, -1 };
};

void Program::Application::wakeMessageLoop()
{
    if (loopWaker == nullptr)
        loopWaker = std::make_unique<LoopWaker>();
    loopWaker->wake();
}

void Program::Application::handleAsyncUpdate()
{
    quit();
    wakeMessageLoop();
    program.quitRequested();
}

//==============================================================================
Program::MainWindowApplication::MainWindowApplication (Program& p) : Application (p)
{
    program.application = this;
}

Program::MainWindowApplication::~MainWindowApplication()
{
    if (program.application == this)
        program.application = nullptr;
}

void Program::MainWindowApplication::initialise (const juce::String&)
{
    installQuitSignals();
    // Before any window: the windows then offer the window manager's close request.
    skarn::announceCloseRequests();
    queuedXEvents = std::make_unique<skarn::QueuedXEventDispatcher>();
    setTaskManager (program.getTaskManager());

    // The splash screen, if the program has one; it may go by itself.
    juce::Component::SafePointer<juce::Component> splash (program.createSplashScreen());

    // 2.-3. The settings file, upgraded before anything reads it.
    program.settings = program.createSettings();
    auto& settings = *program.settings;
    setSettings (&settings);
    settings.setUnsavedTeller (tellUnsavedSettings);
    const bool existed = settings.fileExisted();
    if (settings.applyUpgrader (program.createSettingsUpgrader()) && existed)
        settings.save();

    // The program's modules; a failure ends the start here.
    if (const int result = program.initialiseBeforeInterface(); result != 0)
    {
        setApplicationReturnValue (result);
        quit();
        return;
    }

    // The control centre, with this object's commands.
    program.controlCenter = program.createControlCenter (*this);
    setControlCenter (program.controlCenter);

    // 6.-8. The framework's settings, then the program's; the stored values are read.
    {
        ProgramSettingsProvider provider (program.getWindowOptions(), program.getVersion());
        settings.addProvider (provider);
    }
    program.registerSettingsProviders();
    settings.loadStage (false, false);
    // The file records the version that writes it.
    ProgramSettings (settings).setString (ProgramSettings::programVersion, program.getVersion().toString());

    // The window may grow to the largest monitor.
    auto& options = program.getWindowOptions();
    skarn::getLargestMonitorSize (options.maximumWidth, options.maximumHeight);
    options.maximumWidth = juce::jmax (options.maximumWidth, options.width);
    options.maximumHeight = juce::jmax (options.maximumHeight, options.height);

    // 10.-11. The main window, then every listener hears the stored state.
    window = std::make_unique<Window> (program);
    if (const auto loaded = settings.loadStage (true, true); loaded.failed())
        juce::Logger::writeToLog (loaded.getErrorMessage());
    settings.notifyAllSettings();

    // 12.-15.
    // A splash of the framework's kind goes by itself once its minimum
    // display time has passed (it was told so when made): deleting it here
    // would cut that time short on a quick start.
    if (splash != nullptr && dynamic_cast<juce::SplashScreen*> (splash.getComponent()) == nullptr)
        delete splash.getComponent();
    window->setVisible (true);
    if (! existed)
        program.applyFirstRunDefaults();
    program.mainWindowShown();

    // The program's update check.
    const auto endpoint = ProgramSettings (settings).getString (ProgramSettings::updateCheckUrl);
    if (const auto id = program.getUpdateApplicationId(); id.isNotEmpty())
    {
        updateNotifier = std::make_unique<UpdateNotifier> (&settings);
        updateNotifier->setEndpoint (endpoint);
        updateNotifier->start (id, program.getVersion().toString (true, true));
    }

    // The registered video plug-in's update check.
    plugin_registrator::XmlRegistry registry;
    const juce::String pluginPath = registry.getPluginFile (9);
    if (pluginPath.isNotEmpty() && juce::File::isAbsolutePath (pluginPath) && juce::File (pluginPath).existsAsFile())
    {
        juce::String name, productId, version, versionText;
        int api = -1;
        registry.lookup (juce::File (pluginPath), name, productId, version, versionText, api);
        pluginUpdateNotifier = std::make_unique<UpdateNotifier> (&settings);
        pluginUpdateNotifier->setEndpoint (endpoint);
        pluginUpdateNotifier->start (productId, version);
    }
    initialised = true;
}

void Program::MainWindowApplication::shutdown()
{
    removeQuitSignals();

    if (window != nullptr)
    {
        window->setContentNonOwned (nullptr, false);
        window.reset();
    }

    for (auto* notifier : { &updateNotifier, &pluginUpdateNotifier })
    {
        if (*notifier != nullptr)
            (*notifier)->stop (1000);   // aborts a request still running
        notifier->reset();
    }

    if (program.settings != nullptr)
        program.settings->save();

    if (initialised || program.settings != nullptr)
        program.shutdown();

    setSettings (nullptr);
    setTaskManager (nullptr);
    program.settings.reset();
    setControlCenter (nullptr);
    if (program.controlCenter != nullptr)
    {
        program.deleteControlCenter (program.controlCenter);
        program.controlCenter = nullptr;
    }
    queuedXEvents.reset();
}

void Program::MainWindowApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (! commandLine.startsWith (program.getName() + "/"))
        return;
    if (auto* main = dynamic_cast<Window*> (getMainWindow()))
        main->bringForward();
}

void Program::MainWindowApplication::setMainWindowTitle (const juce::String& title)
{
    if (window != nullptr)
        window->setName (title);
}

//==============================================================================
Program::MainWindowApplication::Window::Window (Program& p)
    : skarn::Window (p.getWindowTitle(), p.getWindowOptions().backgroundColour, juce::DocumentWindow::allButtons, true),
      program (p),
      fullScreenState (*this),
      options (p.getWindowOptions())
{
    setMainWindow (this);
    setVisible (false);
    setWantsKeyboardFocus (false);
    setSize (options.width, options.height);

    auto* content = program.createMainComponent (fullScreenState, *this);
    if (content == nullptr)
        return;

    setLookAndFeel (&content->getLookAndFeel());
    setContentNonOwned (content, false);

    setUsingNativeTitleBar (options.nativeTitleBar);
    menuBarModel.reset (program.getMenuBarModel());
    if (menuBarModel != nullptr)
        skarn::setWindowMenuBar (*this, menuBarModel.get());
    if (auto* side = program.getMenuBarSideComponent())
        setMenuBarSideComponent (side, 209, 0);

    setTitleBarTextCentred (options.titleCentred);
    setResizable (options.resizable, false);
    setResizeLimits (options.width, options.height, options.maximumWidth, options.maximumHeight);

    if (program.getControlCenter() != nullptr)
    {
        if (auto* keys = program.getControlCenterKeyListener())
            addKeyListener (keys);
        if (auto* keys = program.getKeyListener())
            addKeyListener (keys);
        addKeyListener (&quitKeys);   // the last one added is asked first
    }

    // The stored geometry.
    if (auto* settingsFile = program.getSettings())
    {
        const ProgramSettings settings (*settingsFile);
        const bool maximised = settings.getBool (ProgramSettings::mainWindowMaximized);
        const bool kiosk = settings.getBool (ProgramSettings::mainWindowKioskMode);
        const auto position = settings.getPair (ProgramSettings::mainWindowPosition);
        const auto size = sizeLimits (settings.getPair (ProgramSettings::mainWindowSize));
        const auto frame = getFrameSize();
        setBounds (position.x, position.y,
                   juce::jmax (1, size.getWidth() - frame.getLeftAndRight()),
                   juce::jmax (1, size.getHeight() - frame.getTopAndBottom()));
        frameFit.frameCorner = position;
        frameFit.sizeWithFrame = { size.getWidth(), size.getHeight() };
        if (maximised)
        {
            frameFit.restoredSize = juce::Point<int> (getWidth(), getHeight());
            frameFit.untilUnmaximised = frame.isEmpty() && skarn::hasWindowManager();
            setFullScreen (true);
            maximisedBounds = getBounds();
        }
        else if (frame.isEmpty())
        {
            frameFit.begin();
        }
        if (kiosk)
            fullScreenState.setFullScreen (true);

        settingsFile->addListener (this);
        listening = true;
    }
}

void Program::MainWindowApplication::Window::FrameFit::begin()
{
    untilUnmaximised = false;
    target.reset();
    looks = moves = 0;
    startTimer (100);
}

void Program::MainWindowApplication::Window::fitAfterUnmaximise()
{
    if (frameFit.untilUnmaximised && ! fullScreenState.isFullScreenOrMaximised() && ! isMaximisedNow())
        frameFit.begin();
}

void Program::MainWindowApplication::Window::FrameFit::timerCallback()
{
    if (window.isMaximisedNow() || window.fullScreenState.isFullScreenOrMaximised())
    {
        stopTimer();
        return;
    }
    const juce::Point<int> sizeNow (window.getWidth(), window.getHeight());
    if (target)
    {
        // A size that is not the fitted one is the DJ's: it stays.
        if (sizeNow != fittedSize)
        {
            stopTimer();
            return;
        }
        // Where the window lies now, against where it belongs.
        const auto now = skarn::getWindowScreenPosition (window);
        const auto off = now ? *target - *now : juce::Point<int>();
        if (off.isOrigin() || ++moves > 3)
        {
            stopTimer();
            return;
        }
        // The next ask is off the last one by what the window lies off.
        asked += off;
        window.setTopLeftPosition (asked);
        return;
    }
    // Un-maximised to anything but what it was shown with, the window was
    // given its size by the DJ, not restored by the manager.
    if (restoredSize && sizeNow != *restoredSize)
    {
        stopTimer();
        return;
    }
    const auto frame = window.getFrameSize();
    if (frame.isEmpty())
    {
        // The manager frames a window once it is shown: the looks are
        // counted from then (a slow start shows it seconds after it is made).
        if (window.isShowing() && ++looks >= 50)
            stopTimer();
        return;
    }
    const auto limited = window.sizeLimits (sizeWithFrame);
    target = frameCorner + juce::Point<int> (frame.getLeft(), frame.getTop());
    asked = *target;
    window.setBounds (target->x, target->y, juce::jmax (1, limited.getWidth() - frame.getLeftAndRight()),
                      juce::jmax (1, limited.getHeight() - frame.getTopAndBottom()));
    fittedSize = { window.getWidth(), window.getHeight() };
}

Program::MainWindowApplication::Window::~Window()
{
    frameFit.stopTimer();
    placeSettle.stopTimer();
    if (listening)
        if (auto* settings = program.getSettings())
            settings->removeListener (this);
    skarn::clearWindowMenuBar (*this);
    menuBarModel.reset();
    setLookAndFeel (nullptr);
}

bool Program::MainWindowApplication::Window::isStarting() const
{
    // Without an application object (a tool, a test) the window is never starting.
    auto* app = juce::JUCEApplicationBase::getInstance();
    return app != nullptr && app->isInitialising();
}

juce::BorderSize<int> Program::MainWindowApplication::Window::getFrameSize() const
{
    // Read from the window manager as it stands: the framework's copy can
    // still be the frame of the window's last state (a maximised window's
    // title bar alone) when the window tells it moved.
    if (const auto frame = skarn::getWindowManagerFrame (*const_cast<Window*> (this)))
        return *frame;
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

juce::Rectangle<int> Program::MainWindowApplication::Window::sizeLimits (juce::Point<int> size) const
{
    int w = size.x, h = size.y;
    if (auto* c = const_cast<Window*> (this)->getConstrainer())
    {
        w = juce::jlimit (c->getMinimumWidth(), juce::jmax (c->getMinimumWidth(), c->getMaximumWidth()), w);
        h = juce::jlimit (c->getMinimumHeight(), juce::jmax (c->getMinimumHeight(), c->getMaximumHeight()), h);
    }
    return { 0, 0, w, h };
}

void Program::MainWindowApplication::Window::closeButtonPressed()
{
    if (auto* app = dynamic_cast<Application*> (juce::JUCEApplicationBase::getInstance()))
        app->requestQuit (false);
}

// The keyboard mapping does not hold the quit command: its keys are the
// framework's own, shown in the File menu beside Quit, and live in the command
// manager. Asked before the mapping's listener, which takes every key.
bool Program::MainWindowApplication::Window::QuitKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    constexpr auto quitCommand = juce::StandardApplicationCommandIDs::quit;
    if (auto* centre = program.getControlCenter())
        if (auto* commands = program.getCommandManager (*centre))
            if (commands->getKeyMappings()->containsMapping (quitCommand, key))
                return commands->invokeDirectly (quitCommand, true);
    return false;
}

bool Program::MainWindowApplication::Window::isMaximisedNow()
{
    // The window manager's word: the framework's flag keeps what the program
    // last asked for, also after the DJ un-maximised the window through the
    // manager.
    if (skarn::hasWindowManager())
        return skarn::isMaximisedByWindowManager (*this);
    // Nothing maximises a window without one: the stored wish stands until
    // the window is given another size or place.
    return isFullScreen() && maximisedBounds && getBounds() == *maximisedBounds;
}

void Program::MainWindowApplication::Window::moved()
{
    skarn::Window::moved();
    if (isStarting() || ! listening)
        return;
    fitAfterUnmaximise();
    storePlace (false);
}

void Program::MainWindowApplication::Window::storePlace (bool settled)
{
    if (! settled)
        placeSettle.startTimer (250);
    // A maximised window's place is the screen's: the un-maximised one's is kept.
    if (! listening || fullScreenState.isFullScreenOrMaximised() || isMaximisedNow())
        return;
    const auto frame = getFrameSize();
    const auto at = getPosition();
    if (! settled && storedPlace && storedPlace->window == at && storedPlace->frame != frame)
        return;
    storedPlace = StoredPlace { at, frame };
    // The frame's corner, where a window manager puts the frame back.
    const juce::ScopedValueSetter<bool> own (storingOwnGeometry, true);
    ProgramSettings (*program.getSettings()).setPair (ProgramSettings::mainWindowPosition, at - juce::Point<int> (frame.getLeft(), frame.getTop()));
}

void Program::MainWindowApplication::Window::resized()
{
    skarn::Window::resized();
    if (isStarting() || ! listening)
        return;
    fitAfterUnmaximise();

    // What the window is now is stored; it is not applied back to the window
    // (the framework's stale maximised flag would undo the DJ's change).
    const juce::ScopedValueSetter<bool> own (storingOwnGeometry, true);
    ProgramSettings settings (*program.getSettings());
    if (! fullScreenState.isFullScreenOrMaximised())
    {
        const bool maximised = isMaximisedNow();
        if (getWidth() > 0 && getHeight() > 0 && ! maximised)
        {
            const auto frame = getFrameSize();
            settings.setPair (ProgramSettings::mainWindowSize,
                              { getWidth() + frame.getLeftAndRight(), getHeight() + frame.getTopAndBottom() });
            settings.setBool (ProgramSettings::mainWindowMaximized, false);
        }
        else if (maximised)
        {
            settings.setBool (ProgramSettings::mainWindowMaximized, true);
        }
    }
    settings.setBool (ProgramSettings::mainWindowKioskMode, fullScreenState.isFullScreen());
}

void Program::MainWindowApplication::Window::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    ProgramSettings settings (manager);
    switch (storingOwnGeometry ? -1 : id)
    {
        case ProgramSettings::mainWindowPosition:
        {
            if (fullScreenState.isFullScreenOrMaximised() || isFullScreen())
                return;
            const auto position = settings.getPair (id);
            if (getPosition() != position)
                setTopLeftPosition (position);
            settings.setBool (ProgramSettings::mainWindowMaximized, false);
            break;
        }
        case ProgramSettings::mainWindowSize:
        {
            if (! options.resizable)
                return;
            if (isFullScreen() && ! fullScreenState.isFullScreenOrMaximised())
                return;
            const auto size = settings.getPair (id);
            if (fullScreenState.isFullScreenOrMaximised())
            {
                // Leaving kiosk mode restores these bounds.
                const auto position = settings.getPair (ProgramSettings::mainWindowPosition);
                fullScreenState.setSavedState (juce::String (position.x) + " " + juce::String (position.y) + " "
                                               + juce::String (size.x) + " " + juce::String (size.y));
                return;
            }
            const auto limited = sizeLimits (size);
            const auto frame = getFrameSize();
            const int w = juce::jmax (1, limited.getWidth() - frame.getLeftAndRight());
            const int h = juce::jmax (1, limited.getHeight() - frame.getTopAndBottom());
            if (w != getWidth() || h != getHeight())
                setSize (w, h);
            settings.setBool (ProgramSettings::mainWindowMaximized, false);
            break;
        }
        case ProgramSettings::mainWindowMaximized:
        {
            if (! options.resizable || fullScreenState.isFullScreenOrMaximised())
                return;
            const bool maximised = settings.getBool (id);
            if (maximised != isFullScreen())
                setFullScreen (maximised);
            break;
        }
        default:
            break;
    }

    if (program.shouldSaveSettingsImmediately (id))
        if (auto* file = program.getSettings())
            file->save();
}

void Program::MainWindowApplication::Window::bringForward()
{
    juce::Logger::writeToLog ("Another instance started: bringing the main window to the front.");
    if (isMinimised())
        setMinimised (false);
    setVisible (true);
    toFront (true);
}

//==============================================================================
Program::InvisibleApplication::InvisibleApplication (Program& p) : Application (p)
{
    program.application = this;
}

void Program::InvisibleApplication::initialise (const juce::String&)
{
    installQuitSignals();
    setTaskManager (program.getTaskManager());
    const auto folderName = program.getMakerName().isEmpty()
                                ? program.getName()
                                : program.getMakerName() + juce::File::getSeparatorString() + program.getName();
    settings::CmdLineOptions overrides;
    program.settings = std::make_unique<settings::SettingsFile> (overrides, program.getName(), folderName, "settings");
    setSettings (program.settings.get());
    program.initialiseBeforeInterface();
}

void Program::InvisibleApplication::shutdown()
{
    removeQuitSignals();
    program.shutdown();
    setSettings (nullptr);
    setTaskManager (nullptr);
    program.settings.reset();
}
}
