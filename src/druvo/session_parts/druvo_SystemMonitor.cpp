#include <druvo/session_parts/druvo_SystemMonitor.h>

#include <druvo/widgets/druvo_DigitalClock.h>

namespace druvo
{
SystemMonitor::SystemMonitor()
    : clock (std::make_unique<DigitalClock>())
{
    addAndMakeVisible (*clock);
    clock->setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
    clock->setColour (juce::Label::textColourId, juce::Colour ((juce::uint8) 204, (juce::uint8) 204, (juce::uint8) 204));
}

SystemMonitor::~SystemMonitor() = default;

void SystemMonitor::resized()
{
    clock->setBounds (getLocalBounds());
}
} // namespace druvo
