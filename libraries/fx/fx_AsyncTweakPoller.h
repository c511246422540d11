#pragma once

// Turns meter values that change inside the audio callback into change
// notifications of their effect on the message thread. Runs as a unit after
// the effect's own processing: it counts the audio processed and, once a
// period has passed, sets the polled update's flag (nothing else happens on
// the audio thread). Polls only between prepare and release.

#include <fx/fx_PolledAsyncUpdater.h>
#include <fx/fx_Tweakable.h>

#include <audio/audio_Unit.h>

#include <vector>

namespace fx
{
class AsyncTweakPoller : public audio::Unit, public PolledAsyncUpdater
{
public:
    /** The effect must outlive the poller. */
    explicit AsyncTweakPoller (Tweakable& effect) : owner (effect) {}

    /** Polls a tweak every periodMs of processed audio; call before prepare. */
    void addPolledTweak (int index, double periodMs);

    int getNumPolledTweaks() const noexcept { return static_cast<int> (entries.size()); }

    void configureBuses (audio::BusLayout&) override {}
    void prepare (const audio::ProcessSetup& setup) override;
    void process (audio::ProcessContext& context) override;
    void release() override;

protected:
    void handleAsyncUpdate() override { owner.notifyChanged(); }

private:
    struct Entry
    {
        int index = 0;
        double sampleRate = 0.0; // 0: not running
        double period = 0.0;     // ms
        double start = 0.0;      // ms
        double elapsed = 0.0;    // ms
    };

    Tweakable& owner;
    std::vector<Entry> entries;
};
}
