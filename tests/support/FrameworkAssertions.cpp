// What becomes of a failed framework assertion that reaches a log: a test
// failure while the tests run, the end of the process otherwise. Kept apart
// from the test main, so a benchmark can link the helpers with its own main().

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<bool> testsRunning { false };
juce::CriticalSection allowancesLock;
juce::StringArray allowances;
}

void tandro::test::setFrameworkAssertionsFailTests (bool running) { testsRunning = running; }

tandro::test::ScopedFrameworkAssertionAllowance::ScopedFrameworkAssertionAllowance (const juce::String& w) : where (w)
{
    const juce::ScopedLock sl (allowancesLock);
    allowances.add (where);
}

tandro::test::ScopedFrameworkAssertionAllowance::~ScopedFrameworkAssertionAllowance()
{
    const juce::ScopedLock sl (allowancesLock);
    allowances.removeString (where);
}

void tandro::test::reportFrameworkAssertion (const juce::String& message)
{
    {
        const juce::ScopedLock sl (allowancesLock);
        for (const auto& allowed : allowances)
            if (message.contains (allowed))
                return;
    }
    if (testsRunning.load())
    {
        ADD_FAILURE() << message;
        return;
    }
    std::fprintf (stderr, "%s (outside the tests)\n", message.toRawUTF8());
    std::fflush (stderr);
    // For finding what the leak detector counts: the process goes on to its
    // normal end, where LeakSanitizer (told not to look in the globals with
    // LSAN_OPTIONS=use_globals=0) names where each object left was made.
    if (std::getenv ("TANDRO_ASSERTIONS_AT_EXIT_GO_ON") != nullptr)
        return;
    std::_Exit (3);
}
