#include <druvo/widgets/druvo_CardWaitingWindow.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
namespace
{
class AlertWaitingWindow final : public WaitingWindow
{
public:
    explicit AlertWaitingWindow (juce::AlertWindow& w) : window (w) {}
    void setMessage (const juce::String& message) override
    {
        window.setMessage (message);
        window.repaint();
    }
    void finish (int result) override { window.exitModalState (result); }
    bool isWaiting() const override { return window.isCurrentlyModal(); }

private:
    juce::AlertWindow& window;
};
}

int runCardWaitingWindow (const juce::String& title, const juce::String& message, const juce::String& button,
                          const std::function<void (WaitingWindow*)>& shown)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);
    window->addButton (button, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    window->setAlwaysOnTop (true);
    window->centreAroundComponent (nullptr, window->getWidth(), window->getHeight());
    AlertWaitingWindow waiting (*window);
    if (shown)
        shown (&waiting);
    const int result = window->runModalLoop();
    if (shown)
        shown (nullptr);
    return result;
}
} // namespace druvo
