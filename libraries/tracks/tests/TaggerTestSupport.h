#pragma once

// What the format taggers' tests share: the fields every tagger writes.

#include <tracks/tracks_TrackFileInfo.h>

#include <gtest/gtest.h>

namespace tracks::test
{
/** The title "Café", artist, album, genre, comments and year 2012, written
    through the record's tagger; readBackCommonFields checks them. */
inline void writeCommonFields (TrackFileInfo& info)
{
    EXPECT_TRUE (info.setTitle (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9"))));
    EXPECT_TRUE (info.setArtist ("Artist"));
    EXPECT_TRUE (info.setAlbum ("Album"));
    EXPECT_TRUE (info.setGenre ("House"));
    EXPECT_TRUE (info.setComments ("Nice"));
    EXPECT_TRUE (info.setYear (2012));
}

inline void readBackCommonFields (const TrackFileInfo& info)
{
    EXPECT_EQ (info.title, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
    EXPECT_EQ (info.artist + "|" + info.album + "|" + info.genre + "|" + info.comments, "Artist|Album|House|Nice");
    EXPECT_EQ (info.year, 2012);
}
} // namespace tracks::test
