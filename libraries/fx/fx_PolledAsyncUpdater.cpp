#include <fx/fx_PolledAsyncUpdater.h>

namespace fx
{
class PolledAsyncUpdater::Ticker final : private juce::Timer
{
public:
    explicit Ticker (PolledAsyncUpdater& o) : owner (o) { startTimer (pollIntervalMs); }
    ~Ticker() override { stopTimer(); }

private:
    void timerCallback() override { owner.handleUpdateNowIfNeeded(); }

    PolledAsyncUpdater& owner;
};

PolledAsyncUpdater::PolledAsyncUpdater()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
    {
        messageThread = mm->getCurrentMessageThread();
        ticker = std::make_unique<Ticker> (*this);
    }
}

PolledAsyncUpdater::~PolledAsyncUpdater()
{
    ticker.reset();
}

void PolledAsyncUpdater::handleUpdateNowIfNeeded()
{
    if (pending.exchange (false, std::memory_order_acq_rel))
        handleAsyncUpdate();
}

bool PolledAsyncUpdater::isMessageThread() const noexcept
{
    return messageThread != nullptr && juce::Thread::getCurrentThreadId() == messageThread;
}
}
