#pragma once

// The row of one track in any track repository (the collection, a list, a
// folder of files, an imported library): its status and the hooks through
// which decks, analysis and browser hand it a beat grid, cue points and
// artwork. The kinds of track decide where the values live.

#include <tracks/tracks_TrackStatus.h>

#include <stuff/stuff_Row.h>

#include <lube/types/lube_Value.h>

namespace tracks
{
class BeatGridBase;
class CueLoops;

class Track : public stuff::Row, public lube::DynamicPropertyListener
{
public:
    /** The row bit that every track sets. */
    static constexpr uint32_t trackFlag = 0x80;
    /** Set while the status holds the missing-file item (kind 1). */
    static constexpr uint32_t missingFileFlag = 0x4000;
    static constexpr int32_t missingFileKind = 1;

    explicit Track (stuff::Rows* owner);
    ~Track() override;

    /** The row's bits, the track bit, and the missing-file bit while the
        status holds kind 1. */
    uint32_t getFlags() const override;

    /** A property as it is shown (property ids of tracks_TrackProperties.h);
        empty when it is not set. */
    juce::String getPresentedText (uint64_t property) const;

    /** The row that carries this track's data (itself here; list rows
        answer their source). */
    virtual stuff::Row* getSourceRow() { return this; }
    /** The track that carries this track's data: changes of status, cue
        points and artwork go there, so that a list row reaches the track it shows. */
    virtual Track* getSourceTrack() { return this; }

    /** Ignored here; the collection's track keeps the grid. The caller keeps
        ownership of the grid. */
    virtual void setBeatGrid (const BeatGridBase& grid);
    /** Ignored here; the collection's track stores a copy. */
    virtual void setCueLoops (const CueLoops& cueLoops);
    /** Ignored here. */
    virtual void setArtwork (const lube::Value& artwork, int artworkStatus);

    /** The "fullpath" value as text; empty when the track has none. */
    virtual juce::String getFilePath() const;

    /** The "artwork" value of the source track. */
    virtual void loadArtwork (lube::Value& artwork);

    //==============================================================================
    /** A copy: the items are shared, the map is copied. */
    TrackStatus getStatus() const;

    /** Stores the status and announces the status property, unless it equals
        the current one (same kinds, same item objects). */
    void setStatus (const TrackStatus& newStatus);

    /** A new item of the kind with the parameter, stored through setStatus.
        A kind the status factory does not hold changes nothing. */
    void addStatusItem (int32_t kind, float parameter = 0.0f);
    void removeStatusItem (int32_t kind);

    /** Sets the parameter of the status's item of that kind in place (the
        item is shared) and always announces the status property; nothing
        when the status holds no such item. */
    void setStatusItemParameter (int32_t kind, float parameter);

    /** Takes over, into a copy of this track's status, the kinds that are
        copied with a status from the source track's status; stores the copy
        and announces the status property. */
    void mergeSourceStatus();

    /** The status value, what the kinds answer for the status property. */
    const lube::Value& getStatusValue() const noexcept { return status; }

    // lube::DynamicPropertyListener: a track ignores both.
    void propertyChanged (lube::DynamicPropertyContainer*, const juce::String&) override {}
    void propertyRemoved (lube::DynamicPropertyContainer*, const juce::String&) override {}

    const juce::String& getClassName() const override;

private:
    void storeStatus (const TrackStatus& newStatus);

    lube::Value status;
};
}
