#include <druvo/deck_engine/druvo_HandOver.h>

#include <druvo/base/druvo_UiBehaviour.h>

namespace druvo
{
bool handOverToAudioThread (const std::function<void()>& publish, const std::function<bool()>& taken)
{
    publish();
    const auto& behaviour = UiBehaviour::current();
    for (int attempt = 0; attempt < handOverTries; ++attempt)
    {
        behaviour.waitForHandOver (attempt);
        if (taken())
            return true;
    }
    return taken();
}
} // namespace druvo
