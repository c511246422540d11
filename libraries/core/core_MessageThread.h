#pragma once

// The one answer to "is this the message thread?" for the whole program.

#include <juce_core/juce_core.h>

namespace core
{
/** True when the caller runs on the message thread.

    A process with no message manager (a command-line run, a test program that
    never starts JUCE's GUI side) has no message loop to hand work to, so there
    every thread counts as the message thread: work runs where it is asked for
    instead of waiting in a queue that nothing would ever drain.

    Any thread may ask, the audio thread included: the answer takes no lock
    and allocates nothing. */
bool isMessageThread() noexcept;
}

/** Asserts (in builds with assertions) that the caller runs on the message
    thread, by the rule of core::isMessageThread. Put it at the entry points
    that a header marks as message-thread only. */
#define CORE_ASSERT_MESSAGE_THREAD jassert (::core::isMessageThread())
