#include <core/core_MessageThread.h>

#include <juce_events/juce_events.h>

namespace core
{
bool isMessageThread() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}
}
