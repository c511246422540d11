#pragma once

// Deletes, on the message thread, the beat grids that the audio engines have
// let go of, so that no grid is ever deleted on the audio thread.

#include <juce_events/juce_events.h>

#include <vector>

namespace tracks
{
class BeatGridBase;
}

namespace druvo
{
class BeatGridTrasher : private juce::Timer
{
public:
    BeatGridTrasher() = default;
    ~BeatGridTrasher() override;

    /** Takes the grid over (message thread); it is deleted once no holder counts it. */
    void add (tracks::BeatGridBase* grid);

    /** Deletes the kept grids whose reference count is 0 (message thread). */
    void collect();

    int getKeptCount() const noexcept { return (int) kept.size(); }
    bool isCollecting() const noexcept { return isTimerRunning(); }

    static constexpr int periodMs = 1000;

private:
    void timerCallback() override { collect(); }

    std::vector<tracks::BeatGridBase*> kept;
    int keepThreshold = 1;
};
} // namespace druvo
