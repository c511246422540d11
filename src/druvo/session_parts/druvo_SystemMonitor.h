#pragma once

// The session's clock display: the time of day in small grey letters,
// filling the component (the skin places it as "systemMonitor").

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class DigitalClock;

class SystemMonitor : public juce::Component
{
public:
    SystemMonitor();
    ~SystemMonitor() override;

    DigitalClock& getClock() noexcept { return *clock; }
    void resized() override;

private:
    std::unique_ptr<DigitalClock> clock;
};
} // namespace druvo
