#pragma once

// The kinds of track-list models the browser tells apart: playlists, smart
// playlists (their rules model has its own header), sample banks (with the samplers that
// hold them) and history lists (with their creation time). The stores derive
// from them.

#include <tracks/tracks_SmartPlaylistModel.h>
#include <tracks/tracks_TrackListModel.h>

#include <juce_events/juce_events.h>

namespace tracks
{
class PlaylistModel : public TrackListModel
{
public:
    using TrackListModel::TrackListModel;
    juce::String getKindName() const override { return "Playlist"; }
};

class SampleBankModel : public TrackListModel
{
public:
    using TrackListModel::TrackListModel;
    juce::String getKindName() const override { return "Sample Bank"; }

    /** Bit 1: loaded in sampler C; bit 2: in sampler D. */
    int getLoadedSamplers() const noexcept { return loaded; }
    void setLoadedSamplers (int bits) noexcept { loaded = bits; }

private:
    int loaded = 0;
};

class HistoryModel : public TrackListModel
{
public:
    using TrackListModel::TrackListModel;
    juce::String getKindName() const override { return "History"; }

    juce::Time getCreationTime() const noexcept { return created; }
    void setCreationTime (juce::Time t) noexcept { created = t; }

private:
    juce::Time created;
};
}
