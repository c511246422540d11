// The program's entry: the application object and its main window.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>

namespace
{
std::atomic<bool> quitSignalled { false };

extern "C" void onQuitSignal (int) { quitSignalled.store (true); }

class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name)
        : DocumentWindow (name, juce::Colours::black, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        centreWithSize (1280, 720);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class TandroDeckApplication final : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "TandroDeck"; }
    const juce::String getApplicationVersion() override { return "0.1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        std::signal (SIGTERM, onQuitSignal);
        std::signal (SIGINT, onQuitSignal);
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();
        mainWindow.reset();
    }

private:
    // A signal handler may only set a flag; the quit itself runs on the message thread.
    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
            systemRequestedQuit();
    }

    std::unique_ptr<MainWindow> mainWindow;
};
}

START_JUCE_APPLICATION (TandroDeckApplication)
