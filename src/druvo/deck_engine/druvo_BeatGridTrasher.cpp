#include <druvo/deck_engine/druvo_BeatGridTrasher.h>

#include <core/core_MessageThread.h>
#include <tracks/tracks_BeatGrid.h>

namespace druvo
{
BeatGridTrasher::~BeatGridTrasher()
{
    collect();
    stopTimer();
    kept.clear(); // grids still held are left to their holders
}

void BeatGridTrasher::add (tracks::BeatGridBase* grid)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (grid == nullptr)
        return;
    kept.push_back (grid);
    if (! isTimerRunning() && (int) kept.size() > keepThreshold)
        startTimer (periodMs);
}

void BeatGridTrasher::collect()
{
    CORE_ASSERT_MESSAGE_THREAD;
    std::vector<tracks::BeatGridBase*> survivors;
    survivors.reserve (kept.size());
    for (auto* grid : kept)
    {
        if (grid->getReferenceCount() > 0)
            survivors.push_back (grid);
        else
            delete grid;
    }
    kept.swap (survivors);
    if ((int) kept.size() <= keepThreshold)
        stopTimer();
}
} // namespace druvo
