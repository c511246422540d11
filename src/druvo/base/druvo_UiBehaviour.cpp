#include <druvo/base/druvo_UiBehaviour.h>

#include <chrono>
#include <thread>

namespace druvo
{
namespace
{
UiBehaviour*& installedBehaviour() noexcept
{
    static UiBehaviour* installed = nullptr;
    return installed;
}
} // namespace

UiBehaviour& UiBehaviour::current() noexcept
{
    static UiBehaviour fallback;
    if (auto* installed = installedBehaviour())
        return *installed;
    return fallback;
}

UiBehaviour* UiBehaviour::installed() noexcept { return installedBehaviour(); }

UiBehaviour::Scope::Scope (UiBehaviour& behaviour) noexcept : previous (installedBehaviour())
{
    installedBehaviour() = &behaviour;
}

UiBehaviour::Scope::~Scope() { installedBehaviour() = previous; }

void UiBehaviour::waitForHandOver (int attempt) const
{
    if (handOverWait)
        handOverWait (attempt);
    else
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace druvo
