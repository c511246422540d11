#pragma once

// What the program's pieces do where they would stop for a person or for the
// clock: the questions and alert windows they show, the error window of a
// failed load, the collection document's file dialogs, the wait for the audio
// thread to take a hand-over, and the current objects that stand for the
// machine (the USB presence, the layout factory). An empty member does the
// real thing: a modal window, a 1 ms sleep, the built-in object.
//
// The engine is made with one (druvo::Engine::Options::behaviour) and puts it
// in use for its life; the program makes the default one unless one is in use
// already. A test puts its own in use (druvo::test::ScopedBehaviour, before
// the engine or program it makes) and changes its members.
//
// Message thread: every member is called there, except handOverWait, which is
// called on the thread that hands over (the message thread in the program).
// Install and change the behaviour in use on the message thread only.

#include <juce_core/juce_core.h>

#include <functional>

namespace juce { class AlertWindow; }
namespace gorvi { class DocumentDialogs; }

namespace druvo
{
class LayoutFactory;
class UsbPresence;

/** A window that waits for something outside the program (a sound card
    being plugged in): whoever waits changes its text and ends it. */
class WaitingWindow
{
public:
    virtual ~WaitingWindow() = default;
    virtual void setMessage (const juce::String& message) = 0;
    /** Ends the wait with a result (1: what was awaited came). */
    virtual void finish (int result) = 0;
    virtual bool isWaiting() const = 0;
};

struct UiBehaviour
{
    /** Shows the waiting window (title, message, its one button's text,
        which Escape and Return press too) always on top, and returns its
        result when it ends: 0 from the button. shown hears the window once
        it shows and null when it goes. Empty: nobody can answer, 0 at once. */
    std::function<int (const juce::String& title, const juce::String& message, const juce::String& button,
                       const std::function<void (WaitingWindow*)>& shown)> runWaitingWindow;

    /** Between two looks at whether the audio thread took a hand-over (the
        attempt, 0 to 999). Empty: sleeps 1 ms. */
    std::function<void (int attempt)> handOverWait;

    /** Shows a deck's or a pad's load error window. Empty: runs it modally. */
    std::function<void (juce::AlertWindow& window, const juce::String& message)> runErrorWindow;

    /** The audio settings' notice (a card that could not be opened...). Empty:
        an asynchronous warning box. */
    std::function<void (const juce::String& title, const juce::String& message)> showAudioNotice;

    /** The warning of a capture that does not fit the audio cache. Empty:
        written to the log only (the program puts a warning box here). */
    std::function<void (const juce::String& title, const juce::String& message)> showMemoryWarning;

    /** The alert of a pad's sample that could not be saved. Empty: an
        asynchronous warning box. */
    std::function<void (const juce::String& title, const juce::String& message)> showSaveAlert;

    /** The sample bank's "Loading Error" alert. Empty: an asynchronous warning box. */
    std::function<void (const juce::String& title, const juce::String& message)> showBankAlert;

    /** A deck's word that needs no answer (its streamed track's disk failed
        and it stopped). Empty: a notice window above the main window that
        blocks nothing and shows until it is clicked. */
    std::function<void (const juce::String& title, const juce::String& message)> showDeckNotice;

    /** The autoplay's alert. Empty: an asynchronous warning box. */
    std::function<void (const juce::String& title, const juce::String& text)> showAutoPlayAlert;

    /** The analysis command's question before it analyses again. Empty: asks modally. */
    std::function<bool()> confirmAnalysis;

    /** The analysis tool's question before it starts. Empty: asks modally. */
    std::function<bool()> confirmAnalysisLaunch;

    /** A deck, a sampler pad and the previewer open a track's file on the
        message thread, loaded when their load returns (tests that look at
        them at once). False: the file is opened on a thread of its own and
        they load when it is open. */
    bool decksOpenFilesHere = false;

    /** A capture's save makes its folder and file on the message thread, so
        that a folder that cannot be made tells the save's end before the
        save returns (tests of what hears that end). False: away from the
        message thread. */
    bool capturesSaveHere = false;

    /** The collection document's file dialogs (not owned). Null: the windows. */
    gorvi::DocumentDialogs* documentDialogs = nullptr;

    /** Stands for the machine's USB devices (not owned). Null: sysfs. */
    UsbPresence* usbPresence = nullptr;

    /** Makes the layout builder (not owned). Null: the full layout factory. */
    LayoutFactory* layoutFactory = nullptr;

    /** The behaviour in use: the one installed last, else a default one. */
    static UiBehaviour& current() noexcept;
    /** The one installed last, or null (the default is in use). */
    static UiBehaviour* installed() noexcept;

    /** Puts a behaviour in use for the scope's life (not owned), then the
        previous one again. Scopes end in the reverse order of their start. */
    class Scope
    {
    public:
        explicit Scope (UiBehaviour& behaviour) noexcept;
        ~Scope();

    private:
        UiBehaviour* previous;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    /** Waits once before the next look at a hand-over: the member, else 1 ms. */
    void waitForHandOver (int attempt) const;
};
} // namespace druvo
