#include <core/core_MessageThread.h>

#include <juce_events/juce_events.h>

namespace core
{
bool isMessageThread() noexcept
{
    // The manager's own isThisTheMessageThread takes a lock; the thread it
    // names is set when the manager is made (the program never moves it), so
    // reading it directly gives the same answer without one.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
}
