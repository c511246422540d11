#pragma once

// The process-wide set of small vector icons the browser shows for track
// status (analysis states, missing, played and playing tracks), for the
// repository nodes and for two tool-dock buttons. Each icon is built from a
// drawing compiled into the program the first time it is asked for, then
// shared. The set lives until the collection module shuts down.

#include <pipes/pipes_RefCountedDrawable.h>

#include <array>

namespace druvo
{
class TrackStatusIcons
{
public:
    enum Slot
    {
        collectionNode = 0, collectionChild1 = 1, musicChild0 = 2, musicChild2 = 3, musicChild1 = 4,
        trackListFolder = 5, autoplayList = 6, prepareList = 7, collectionChild2 = 8, playlist = 9,
        collectionChild3 = 10, smartPlaylist = 11, collectionChild4 = 12, sampleBank = 13, collectionChild5 = 14,
        analysisCrashed = 15, analysisExisting = 16, analysisMissing = 17, analysisQueued = 18, analysisStarted = 19,
        missingFile = 20, sandboxFailure = 21, unused = 22, played = 23, playingOne = 24, playingOther = 25,
        playingThree = 26, analysis = 27, information = 28,
        numSlots = 29
    };

    /** The set, made on the first call (any thread); null once deleted: a set
        once deleted is never made again. */
    static TrackStatusIcons* getInstance();
    /** At the collection module's shut-down: releases every icon. */
    static void deleteInstance();

    /** The slot's icon, built on the first request (message thread); null
        for slot 22 and for a drawing that cannot be parsed. */
    core::Ref<pipes::RefCountedDrawable> getIcon (int slot);

    /** The icon of an analysis status kind 1 to 5 ("MI" "QU" "ST" "CR" "EX"). */
    core::Ref<pipes::RefCountedDrawable> getAnalysisStatusIcon (int kind);
    /** The analysis button's icon. */
    core::Ref<pipes::RefCountedDrawable> getAnalysisIcon() { return getIcon (analysis); }
    core::Ref<pipes::RefCountedDrawable> getInformationIcon() { return getIcon (information); }
    core::Ref<pipes::RefCountedDrawable> getMissingFileIcon() { return getIcon (missingFile); }
    core::Ref<pipes::RefCountedDrawable> getPlayedIcon() { return getIcon (played); }
    /** The icons of the collection's nodes and list models. */
    core::Ref<pipes::RefCountedDrawable> getCollectionIcon() { return getIcon (collectionNode); }
    core::Ref<pipes::RefCountedDrawable> getMusicIcon() { return getIcon (musicChild0); }
    /** Icon 0 (folders) of the list trees' root models. */
    core::Ref<pipes::RefCountedDrawable> getListModelIcon() { return getIcon (trackListFolder); }
    core::Ref<pipes::RefCountedDrawable> getPlaylistsIcon() { return getIcon (collectionChild1); }
    /** Icon 2 (lists) of the playlists and history root models. */
    core::Ref<pipes::RefCountedDrawable> getPlaylistItemIcon() { return getIcon (playlist); }
    core::Ref<pipes::RefCountedDrawable> getSmartlistsIcon() { return getIcon (collectionChild2); }
    core::Ref<pipes::RefCountedDrawable> getSmartlistItemIcon() { return getIcon (smartPlaylist); }
    core::Ref<pipes::RefCountedDrawable> getSampleBanksIcon() { return getIcon (collectionChild3); }
    core::Ref<pipes::RefCountedDrawable> getSampleBankItemIcon() { return getIcon (sampleBank); }
    core::Ref<pipes::RefCountedDrawable> getHistoryIcon() { return getIcon (collectionChild4); }
    core::Ref<pipes::RefCountedDrawable> getAutoplayIcon() { return getIcon (autoplayList); }
    /** The prepare and memory lists share this one. */
    core::Ref<pipes::RefCountedDrawable> getListIcon() { return getIcon (prepareList); }
    /** The playing icon of a status parameter (1, 3 or any other). */
    core::Ref<pipes::RefCountedDrawable> getPlayingIcon (float parameter);

    /** How many drawings have been built (each slot at most once). */
    int getNumBuilt() const noexcept { return numBuilt; }

private:
    TrackStatusIcons() = default;

    std::array<core::Ref<pipes::RefCountedDrawable>, numSlots> icons;
    std::array<bool, numSlots> mustBuild { [] { std::array<bool, numSlots> a {}; a.fill (true); return a; }() };
    int numBuilt = 0;
};
}
