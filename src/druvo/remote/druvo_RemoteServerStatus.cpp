#include <druvo/remote/druvo_RemoteServerStatus.h>

#include <mutex>

namespace druvo::RemoteServerStatus
{
namespace
{
std::mutex& statusLock()
{
    static std::mutex m;
    return m;
}

juce::String& problemText()
{
    static juce::String text;
    return text;
}
} // namespace

juce::String getProblem()
{
    const std::lock_guard<std::mutex> held (statusLock());
    return problemText();
}

void setProblem (const juce::String& text)
{
    const std::lock_guard<std::mutex> held (statusLock());
    problemText() = text;
}
} // namespace druvo::RemoteServerStatus
