#pragma once

// The behaviour of the dialogs, alerts and waits (UiBehaviour) in tests.
//
// The engine's and the browser's test programs put testBehaviour() in use for
// all their tests, in one place (their test environment): a window that would
// wait for a person is not shown, so a test that meets one it did not expect
// goes on and fails on what it checks instead of hanging.
//
// ScopedBehaviour is a test's own: a copy of the one in use, in use for the
// helper's life, whose members the test sets. Make it before the engine,
// program or widgets that ask it, and let it go after them (first among a
// fixture's members).

#include <druvo/base/druvo_UiBehaviour.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace druvo::test
{
/** A load's error window is written to the log, not shown; the analysis
    questions are answered no; a deck, a pad and the previewer open their
    track's file before their load returns; everything else does the real thing. */
inline UiBehaviour testBehaviour()
{
    UiBehaviour b;
    b.runErrorWindow = [] (juce::AlertWindow&, const juce::String& message)
    { juce::Logger::writeToLog ("test: a load's error window, not shown: " + message); };
    b.confirmAnalysis = [] { return false; };
    b.confirmAnalysisLaunch = [] { return false; };
    b.decksOpenFilesHere = true;
    return b;
}

/** Puts testBehaviour() in use from start() to stop() (a test environment's set-up and tear-down). */
class TestBehaviourInUse
{
public:
    void start()
    {
        behaviour = testBehaviour();
        inUse.emplace (behaviour);
    }
    void stop() { inUse.reset(); }

private:
    UiBehaviour behaviour;
    std::optional<UiBehaviour::Scope> inUse;
};

class ScopedBehaviour
{
public:
    ScopedBehaviour() : behaviour (UiBehaviour::current()), inUse (behaviour) {}

    UiBehaviour& get() noexcept { return behaviour; }
    UiBehaviour* operator->() noexcept { return &behaviour; }

private:
    UiBehaviour behaviour;
    UiBehaviour::Scope inUse;

    JUCE_DECLARE_NON_COPYABLE (ScopedBehaviour)
};
} // namespace druvo::test
