#pragma once

// The framework's application objects: they connect the program object to
// the GUI framework's application class and message loop and run start-up
// and shut-down in a fixed order, calling the program's hooks at named
// points. MainWindowApplication opens the settings, builds the services and
// the main window; InvisibleApplication runs the same hooks without a window.

#include "program_Program.h"
#include "program_UpdateNotifier.h"

#include <skarn/skarn_QueuedXEventDispatcher.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace program
{
class Program::Application : public juce::JUCEApplication,
                             protected juce::AsyncUpdater
{
public:
    explicit Application (Program& p);
    ~Application() override;

    const juce::String getApplicationName() override { return program.getName(); }
    const juce::String getApplicationVersion() override { return program.getVersion().toString(); }
    // The single-instance policy is kept by the program's own lock before the
    // framework starts (Program::runApplication).
    bool moreThanOneInstanceAllowed() override { return true; }
    void systemRequestedQuit() override { requestQuit (false); }
    /** True while the program decides on a quit that SIGTERM or SIGINT asked
        for (a system shut-down, a test harness), or one the DJ has answered
        already (requestAnsweredQuit): no question is asked then. */
    bool isQuitFromSignal() const noexcept { return quitFromSignal; }

    /** The quit protocol: with immediate set the message loop is told to quit
        at once; then, when the program agrees, the quit goes ahead. */
    void requestQuit (bool immediate);
    /** A quit the DJ chose in a question of the program's own (a locked
        collection's at the start): it asks nothing more, as one that a
        signal asked for. */
    void requestAnsweredQuit();

    virtual void setMainWindowTitle (const juce::String&) {}

    Program& getProgram() noexcept { return program; }

    /** Catches SIGTERM and SIGINT from the first moment of a start: a signal
        that comes before the application object exists is kept, and its quit
        is made once the message loop runs. */
    static void catchQuitSignals();

protected:
    void handleAsyncUpdate() override;
    void installQuitSignals();
    void removeQuitSignals();

    Program& program;

private:
    struct SignalWatcher;
    std::unique_ptr<SignalWatcher> signalWatcher;
    struct LoopWaker;
    std::unique_ptr<LoopWaker> loopWaker;
    void wakeMessageLoop();
    bool quitFromSignal = false;
};

//==============================================================================
class Program::MainWindowApplication : public Program::Application
{
public:
    class Window;

    explicit MainWindowApplication (Program& p);
    ~MainWindowApplication() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void setMainWindowTitle (const juce::String& title) override;

    Window* getWindow() const noexcept { return window.get(); }
    UpdateNotifier* getUpdateNotifier() const noexcept { return updateNotifier.get(); }

private:
    // From the first moment of the start to the end of the shut-down: X events
    // that a request read into Xlib's queue are dispatched without waiting
    // for the next one.
    std::unique_ptr<skarn::QueuedXEventDispatcher> queuedXEvents;
    std::unique_ptr<Window> window;
    std::unique_ptr<UpdateNotifier> updateNotifier;
    std::unique_ptr<UpdateNotifier> pluginUpdateNotifier;
    bool initialised = false;
};

//==============================================================================
class Program::MainWindowApplication::Window : public skarn::Window,
                                               private settings::SettingsListener
{
public:
    explicit Window (Program& p);
    ~Window() override;

    skarn::FullScreenState& getFullScreenState() noexcept { return fullScreenState; }

    void closeButtonPressed() override;
    void moved() override;
    void resized() override;

    /** Restored from minimised, made visible and brought to the front. */
    void bringForward();

private:
    void settingChanged (settings::SettingsManager&, int32_t id) override;
    bool isStarting() const;
    /** Whether a window manager holds the window maximised now. */
    bool isMaximisedNow();
    juce::BorderSize<int> getFrameSize() const;
    juce::Rectangle<int> sizeLimits (juce::Point<int> size) const;

    /** The keys the menu shows beside Quit quit as the menu entry does. */
    struct QuitKeys final : juce::KeyListener
    {
        explicit QuitKeys (Program& p) : program (p) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        Program& program;
    };

    /** A window manager frames the window only once it is shown, and the
        stored place is the frame's corner and the stored size holds the
        frame: once the frame is known (looked for every 100 ms, for 5 s
        from when the window shows),
        the window is placed again with it, and moved by what it then lies
        off (managers read a program's move as the frame's place or the
        window's own), at most three times. A maximised start cannot place
        the un-maximised window so: the manager keeps, as the place to
        restore, the frameless one the window was shown with, so the fit
        waits until the window is first un-maximised. */
    struct FrameFit final : juce::Timer
    {
        explicit FrameFit (Window& w) : window (w) {}
        void timerCallback() override;
        /** Looks for the frame from the start again. */
        void begin();
        Window& window;
        juce::Point<int> frameCorner, sizeWithFrame;
        std::optional<juce::Point<int>> target;
        juce::Point<int> asked;
        int looks = 0, moves = 0;
        bool untilUnmaximised = false;
        juce::Point<int> fittedSize;                   // the size the fit gave the window
        std::optional<juce::Point<int>> restoredSize;  // the size a maximised start showed it with
    };
    /** Begins the fit a maximised start left waiting, once the window is no
        longer maximised. */
    void fitAfterUnmaximise();
    /** Stores the frame's corner of the un-maximised window, and looks at
        it again a moment after the last move (settled): a window manager
        changes the frame and the state apart (openbox gives a window it
        maximises the frame of a maximised one before it says it is
        maximised, and one it restores its own frame after it has moved it
        back), so a move between the two reads a place and a frame of two
        states. A frame that changes around a window that stays where it is
        is only stored settled. */
    void storePlace (bool settled);

    struct StoredPlace
    {
        juce::Point<int> window;
        juce::BorderSize<int> frame;
    };
    struct PlaceSettle final : juce::Timer
    {
        explicit PlaceSettle (Window& w) : window (w) {}
        void timerCallback() override
        {
            stopTimer();
            window.storePlace (true);
        }
        Window& window;
    };

    Program& program;
    QuitKeys quitKeys { program };
    FrameFit frameFit { *this };
    bool storingOwnGeometry = false;   // the window's own change is being stored
    std::optional<StoredPlace> storedPlace;   // what the last stored place was made of
    PlaceSettle placeSettle { *this };
    std::optional<juce::Rectangle<int>> maximisedBounds;   // where a start asked to maximise it
    std::unique_ptr<juce::MenuBarModel> menuBarModel;
    skarn::FullScreenState fullScreenState;
    skarn::WindowOptions options;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (Window)
};

//==============================================================================
class Program::InvisibleApplication : public Program::Application
{
public:
    explicit InvisibleApplication (Program& p);
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
};
}
