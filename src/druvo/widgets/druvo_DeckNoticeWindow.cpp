#include <druvo/widgets/druvo_DeckNoticeWindow.h>

#include <druvo/base/druvo_UiBehaviour.h>

#include <core/core_AtShutdown.h>
#include <skarn/skarn_TransientInfo.h>

#include <limits>
#include <memory>
#include <vector>

namespace druvo
{
namespace
{
constexpr int noticeWidth = 560;
constexpr int noticeHeight = 56;
constexpr int noticeGap = 8;
// Long enough to stay until the DJ clicks it away.
constexpr int untilClickedMs = std::numeric_limits<int>::max();

class DeckNoticeWindow final : public juce::Component, private juce::Timer
{
public:
    DeckNoticeWindow (const juce::String& title, const juce::String& message)
        : info (message, untilClickedMs, true)
    {
        setName (title);
        setOpaque (false);
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        info.setWantsKeyboardFocus (false);
        info.setMouseClickGrabsKeyboardFocus (false);
        info.setBackgroundColour (juce::Colour (0xf0301c1c));
        info.setOutlineColour (juce::Colour (0xffe05a4a));
        addAndMakeVisible (info);
        info.show (message);
        startTimer (200);
    }

    void resized() override { info.setBounds (getLocalBounds()); }

    bool isClosed() const noexcept { return ! info.isVisible(); }

    std::function<void()> onClosed;

private:
    void timerCallback() override
    {
        if (isClosed() && ! juce::Desktop::getInstance().getAnimator().isAnimating (&info))
        {
            stopTimer();
            if (onClosed)
                onClosed(); // deletes this
        }
    }

    skarn::TransientInfo info;
};

std::vector<std::unique_ptr<DeckNoticeWindow>>& notices()
{
    static std::vector<std::unique_ptr<DeckNoticeWindow>> shown;
    return shown;
}

/** The biggest window showing: the main window. */
juce::Rectangle<int> mainWindowArea()
{
    auto& desktop = juce::Desktop::getInstance();
    juce::Rectangle<int> best;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing()
                                                && dynamic_cast<DeckNoticeWindow*> (c) == nullptr
                                                && c->getScreenBounds().getWidth() * c->getScreenBounds().getHeight()
                                                       > best.getWidth() * best.getHeight())
            best = c->getScreenBounds();
    if (best.isEmpty())
        if (const auto* display = desktop.getDisplays().getPrimaryDisplay())
            best = display->userArea;
    return best;
}

void closeNotice (DeckNoticeWindow* window)
{
    auto& shown = notices();
    for (auto it = shown.begin(); it != shown.end(); ++it)
        if (it->get() == window)
        {
            auto gone = std::move (*it);
            shown.erase (it);
            juce::MessageManager::callAsync ([held = std::shared_ptr<DeckNoticeWindow> (gone.release())] {});
            return;
        }
}
} // namespace

void showDeckNoticeWindow (const juce::String& title, const juce::String& message)
{
    static const bool registered = []
    {
        core::callAtShutdown ([] { closeDeckNoticeWindows(); });
        return true;
    }();
    juce::ignoreUnused (registered);

    auto& shown = notices();
    const auto area = mainWindowArea();
    const int width = juce::jmin (noticeWidth, juce::jmax (200, area.getWidth() - 2 * noticeGap));
    const int y = area.getY() + noticeGap + (int) shown.size() * (noticeHeight + noticeGap);

    auto window = std::make_unique<DeckNoticeWindow> (title, message);
    auto* raw = window.get();
    raw->onClosed = [raw] { closeNotice (raw); };
    raw->setBounds (area.getCentreX() - width / 2, y, width, noticeHeight);
    // A passing window: no frame, no task-bar entry, and no keyboard taken from the main window.
    raw->setAlwaysOnTop (true);
    raw->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    raw->setVisible (true);
    shown.push_back (std::move (window));
}

int getNumDeckNoticeWindows()
{
    int n = 0;
    for (const auto& window : notices())
        n += window->isClosed() ? 0 : 1;
    return n;
}

void closeDeckNoticeWindows()
{
    notices().clear();
}
void tellDeckNotice (const juce::String& title, const juce::String& message)
{
    juce::Logger::writeToLog (message);
    if (auto& show = UiBehaviour::current().showDeckNotice)
        show (title, message);
    else
        showDeckNoticeWindow (title, message);
}
} // namespace druvo
