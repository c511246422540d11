// The repair of MP3 tag texts: the generic tag's texts and the text frames
// are composed (decomposed accents become precomposed letters) and then,
// when every character fits in a byte, taken as a local code page the
// character-set detector is sure of; comments are only composed.

#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_TrackFileInfo.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <gtest/gtest.h>

using namespace tracks;

namespace
{
/** The bytes as they stand in a Latin-1 frame (one character per byte). */
TagLib::String latin1Bytes (const char* bytes)
{
    return TagLib::String (bytes, TagLib::String::Latin1);
}

TagLib::String utf8Text (const char* bytes)
{
    return TagLib::String (bytes, TagLib::String::UTF8);
}

juce::String utf8 (const char* bytes)
{
    return juce::String::fromUTF8 (bytes);
}

juce::String asLatin1 (const char* bytes)
{
    juce::String text;
    for (auto* p = reinterpret_cast<const unsigned char*> (bytes); *p != 0; ++p)
        text << juce::String::charToString ((juce::juce_wchar) *p);
    return text;
}
} // namespace

TEST (Mp3TextRepair, FramesAreComposedThenDetectedCommentsOnlyComposed)
{
    // Shift-JIS and Windows-1252 bytes in Latin-1 frames, as programs of a
    // local code page wrote them.
    const char* const shiftJis = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x90\xa2\x8a\x45\x82\xcc\x89\xb9\x8a\x79";
    const char* const japanese = "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe4\xb8\x96\xe7\x95\x8c\xe3\x81\xae\xe9\x9f\xb3\xe6\xa5\xbd";
    const char* const windows1252 = "\x93" "Don\x92t Stop Me Now\x94 \x96 Queen, live \x85 the best of the year";
    const char* const quoted = "\xe2\x80\x9c" "Don\xe2\x80\x99t Stop Me Now\xe2\x80\x9d \xe2\x80\x93 Queen, live \xe2\x80\xa6 the best of the year";
    const char* const french = "Les Fr\xe8res Jacques - \xc0 la claire fontaine, chanson fran\xe7" "aise tr\xe8s c\xe9l\xe8" "bre";
    const char* const frenchUtf8 = "Les Fr\xc3\xa8res Jacques - \xc3\x80 la claire fontaine, chanson fran\xc3\xa7" "aise tr\xc3\xa8s c\xc3\xa9l\xc3\xa8" "bre";

    const struct
    {
        const char* name;
        TagLib::String stored;
        TagLib::String::Type encoding;
        juce::String repaired; // title and text frames
        juce::String comment;  // composed only
    } cases[] = {
        { "ascii", latin1Bytes ("Daft Punk - Around the World"), TagLib::String::Latin1, "Daft Punk - Around the World",
          "Daft Punk - Around the World" },
        { "shift-jis", latin1Bytes (shiftJis), TagLib::String::Latin1, utf8 (japanese), asLatin1 (shiftJis) },
        { "windows-1252", latin1Bytes (windows1252), TagLib::String::Latin1, utf8 (quoted), asLatin1 (windows1252) },
        { "latin-1", latin1Bytes (french), TagLib::String::Latin1, utf8 (frenchUtf8), asLatin1 (french) },
        // e + combining acute: composed first, and only then all in one byte each.
        { "decomposed", utf8Text ("Cafe\xcc\x81 del Mar, Ibiza sunset session"), TagLib::String::UTF8,
          utf8 ("Caf\xc3\xa9 del Mar, Ibiza sunset session"), utf8 ("Caf\xc3\xa9 del Mar, Ibiza sunset session") },
        // A character above 255 marks a text that is Unicode already.
        { "unicode", utf8Text ("Sigur R\xc3\xb3s \xe2\x80\x93 \xc3\x81g\xc3\xa6tis byrjun"), TagLib::String::UTF16,
          utf8 ("Sigur R\xc3\xb3s \xe2\x80\x93 \xc3\x81g\xc3\xa6tis byrjun"), utf8 ("Sigur R\xc3\xb3s \xe2\x80\x93 \xc3\x81g\xc3\xa6tis byrjun") },
    };
    registerFormatTaggers();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tandro::test::TempFolder folder;
        const auto file = folder.getChildFile ("text.mp3");
        ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").copyFileTo (file));
        {
            TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
            auto* tag = mpeg.ID3v2Tag (true);
            for (const char* id : { "TIT2", "TPE4", "TKEY" })
            {
                auto* frame = new TagLib::ID3v2::TextIdentificationFrame (id, c.encoding);
                frame->setText (c.stored);
                tag->addFrame (frame);
            }
            auto* comment = new TagLib::ID3v2::CommentsFrame (c.encoding);
            comment->setText (c.stored);
            tag->addFrame (comment);
            ASSERT_TRUE (mpeg.save (TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
        }
        const TrackFileInfo info (file, false);
        EXPECT_EQ (info.title, c.repaired) << c.name;
        EXPECT_EQ (info.remixer, c.repaired) << c.name;
        EXPECT_EQ (info.key, c.repaired) << c.name;
        EXPECT_EQ (info.comments, c.comment) << c.name;
    }
}
