#include <tracks_db/tracks_db_AutoPlaylistController.h>

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_Track.h>

#include <cmath>

namespace tracks_db
{
AutoPlaylistController::AutoPlaylistController()
    : sorted (new stuff::RowsSortByColumnFilter())
{
    sorted->columnName.setValue (juce::String ("trackNo"));
    sorted->rowsIn.connect (&list, true);
    ready.setValue (false);
    list.notifyListeners();
}

AutoPlaylistController::~AutoPlaylistController()
{
    sorted->rowsIn.disconnect();
}

core::Ref<stuff::Rows> AutoPlaylistController::getSortedList()
{
    // Positions change inside the same rows object (a drag, a shuffle), which
    // the port does not see: sort again on every read. The list is short.
    sorted->invalidate();
    return sorted->rowsOut.getReference();
}

int AutoPlaylistController::getNumTracks()
{
    auto rows = getSortedList();
    return rows != nullptr ? (int) rows->getSize().get() : 0;
}

core::Ref<tracks::Track> AutoPlaylistController::getTrackAt (int position)
{
    auto rows = getSortedList();
    if (rows == nullptr || position < 1 || position > (int) rows->getSize().get())
        return nullptr;
    auto row = rows->getRow (lube::Index ((int64_t) position - 1));
    return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (row.get()));
}

int AutoPlaylistController::getFadeTimeMs() const noexcept
{
    return (int) std::nearbyint (fadeTime * 1000.0);
}

void AutoPlaylistController::setFadeTime (double seconds)
{
    const auto clamped = juce::jlimit (minFadeTime, maxFadeTime, seconds);
    if (clamped == fadeTime)
        return;
    fadeTime = clamped;
    fadeTimeChanged();
}

void AutoPlaylistController::shuffle()
{
    auto rows = getSortedList();
    if (rows == nullptr)
        return;
    // Every filtered list answers the rows it is built on.
    const auto* source = rows->getSourceRows();
    auto* nodeRows = dynamic_cast<const stuff::NodeRows*> (source);
    if (nodeRows == nullptr)
        return;
    stuff::ShuffleRowsCommand command (nodeRows->getUri());
    command.execute();
}

void AutoPlaylistController::notifyStateChanged (bool running)
{
    listeners->sendStateChanged (running);
}

void AutoPlaylistController::notifyTrackChanged (int value)
{
    listeners->sendInSync (value);
}
}
