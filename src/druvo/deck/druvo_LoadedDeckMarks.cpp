#include <druvo/deck/druvo_LoadedDeckMarks.h>

#include <core/core_MessageThread.h>
#include <core/core_ProgramSlots.h>
#include <tracks/tracks_Track.h>

namespace druvo
{
namespace
{
LoadedDeckMarks defaultMarks;
LoadedDeckMarks* installedMarks = nullptr;
const core::ProgramSlot loadedDeckMarksSlot ("druvo::LoadedDeckMarks::install", [] { return installedMarks != nullptr; });
}

void LoadedDeckMarks::trackLoaded (tracks::Track& track, int deckNumber)
{
    track.addStatusItem (statusKind, (float) deckNumber);
}

void LoadedDeckMarks::trackUnloaded (tracks::Track& track, int)
{
    track.removeStatusItem (statusKind);
}

LoadedDeckMarks& LoadedDeckMarks::current() noexcept
{
    CORE_ASSERT_MESSAGE_THREAD;
    return installedMarks != nullptr ? *installedMarks : defaultMarks;
}

void LoadedDeckMarks::install (LoadedDeckMarks* marks) noexcept
{
    installedMarks = marks;
}
} // namespace druvo
