#include <core/core_AtShutdown.h>

#include <juce_events/juce_events.h>

namespace core
{
namespace
{
struct ShutdownCall final : private juce::DeletedAtShutdown
{
    explicit ShutdownCall (void (*f)()) : function (f) {}
    ~ShutdownCall() override { function(); }

    void (*function)();
};
} // namespace

void callAtShutdown (void (*function)())
{
    if (function != nullptr)
        new ShutdownCall (function);
}
} // namespace core
