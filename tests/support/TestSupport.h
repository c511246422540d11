#pragma once

// Helpers shared by the test programs: a real JUCE message loop that tests can
// turn, and scratch folders that clean up after themselves.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace tandro::test
{
/** Runs the message loop of the calling (message) thread until the condition
    holds or the time runs out. Returns the condition's last answer. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Waits on the calling thread, without turning the message loop, until the
    condition holds or the time runs out. Returns the condition's last answer. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Delivers every message posted so far: a marker is posted behind them and the
    loop runs until it arrives. Each further round also delivers what the
    handlers of the round before posted. Use it to show that nothing more
    arrives, instead of waiting for a while. Returns false if a marker did not
    arrive within the time-out. */
bool runPendingMessages (int rounds = 2, int timeoutMs = 10000);

/** Runs the message loop for the given time. Prefer a condition
    (runMessageLoopUntil) or runPendingMessages: a fixed wait is either too
    long or, on a loaded machine, too short. */
void runMessageLoopFor (int milliseconds);

/** A fresh empty folder under the system temp folder, deleted with the object. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const juce::File& getFile() const noexcept { return folder; }
    juce::File getChildFile (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** The names of the folder's entries (files, folders, hidden ones too), sorted;
    a small disk's own filler (".filler") left out. */
juce::StringArray namesIn (const juce::File& folder);

/** Collects what is logged through juce::Logger while it exists (any thread),
    and puts the logger that was there before back. */
class ScopedLogCapture : private juce::Logger
{
public:
    ScopedLogCapture();
    ~ScopedLogCapture() override;
    /** The lines logged so far. */
    juce::StringArray getLines() const;
    /** True when a logged line contains the text. */
    bool contains (const juce::String& text) const;

private:
    void logMessage (const juce::String& message) override;
    juce::Logger* previous;
    mutable juce::CriticalSection lock;
    juce::StringArray lines;
    JUCE_DECLARE_NON_COPYABLE (ScopedLogCapture)
};

/** Fails the running test with a failed framework assertion's log line
    (ends the process when no test runs). The test main's logger calls it;
    loggers that tests install call it for such lines too. */
void reportFrameworkAssertion (const juce::String& message);

/** Set by the test main around the tests: outside them a reported assertion
    ends the process. */
void setFrameworkAssertionsFailTests (bool running);

/** While it exists, a failed framework assertion whose log line contains the
    text (a "file.cpp:line" of the framework) is not a failure: for the
    framework's own faults that a test cannot avoid. Say why where it is used. */
class ScopedFrameworkAssertionAllowance
{
public:
    explicit ScopedFrameworkAssertionAllowance (const juce::String& where);
    ~ScopedFrameworkAssertionAllowance();

private:
    juce::String where;
    JUCE_DECLARE_NON_COPYABLE (ScopedFrameworkAssertionAllowance)
};

/** The absolute path of the running test program's data folder, or an empty
    text for a program that has none. Each library's test program gets its own
    definition from a source file that the build writes, so the path is in no
    unit's compile flags (which would make every unit's compiler-cache entry
    depend on where the source tree lies). */
const char* testDataDirectoryPath() noexcept;

/** The folder of a library's test data (libraries/<name>/tests/data). */
inline juce::File testDataFolder()
{
    const auto path = juce::String::fromUTF8 (testDataDirectoryPath());
    return path.isEmpty() ? juce::File() : juce::File (path);
}

/** Switches the process to a comma-decimal numeric locale (de_DE.UTF-8) from
    another thread for its lifetime, the way the X11 key handling switches it
    while the test thread formats or reads numbers; back to "C" at the end.
    isActive() is false when the machine has no such locale. */
class CommaDecimalLocale
{
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    bool isActive() const noexcept { return active; }

private:
    bool active = false;
    JUCE_DECLARE_NON_COPYABLE (CommaDecimalLocale)
};
}
