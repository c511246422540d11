#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_TrackStatus.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_Types.h>
#include <lube/types/lube_Values.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tracks;

namespace
{
const double notANumber = std::nan ("");
}

TEST (TrackValueTypes, DisplayTexts)
{
    struct Case { const char* name; lube::Value value; const char* text; };
    const Case cases[] = {
        { "gain 12", lube::Value::of<GainType> (12.0f), "12.0" },
        { "gain -3.5", lube::Value::of<GainType> (-3.5f), "-3.5" },
        { "gain -12", lube::Value::of<GainType> (-12.0f), "-12.0" },
        { "gain 12.05", lube::Value::of<GainType> (12.05f), "" },
        { "gain NaN", lube::Value::of<GainType> ((float) notANumber), "" },
        { "tempo 40", lube::Value::of<TempoType> (40.0), "40.00" },
        { "tempo 128", lube::Value::of<TempoType> (128.0), "128.00" },
        { "tempo 499.99", lube::Value::of<TempoType> (499.99), "499.99" },
        { "tempo 500", lube::Value::of<TempoType> (500.0), "" },
        { "tempo 0", lube::Value::of<TempoType> (0.0), "" },
        { "disc 0", lube::Value::of<DiscType> ((int16_t) 0), "" },
        { "disc 1", lube::Value::of<DiscType> ((int16_t) 1), "1" },
        { "disc 99", lube::Value::of<DiscType> ((int16_t) 99), "99" },
        { "track 0", lube::Value::of<TrackIndexType> (0), "" },
        { "track 100", lube::Value::of<TrackIndexType> (100), "" },
        { "track 7", lube::Value::of<TrackIndexType> (7), "7" },
        { "year 0", lube::Value::of<YearType> (0), "" },
        { "year 2012", lube::Value::of<YearType> (2012), "2012" },
        { "year 9999", lube::Value::of<YearType> (9999), "9999" },
        { "year 10000", lube::Value::of<YearType> (10000), "" },
        { "play count", lube::Value::of<PlayCountType> (12), "12" },
        { "format 5", lube::Value::of<FileFormatType> (5), "AAC File" },
        { "format 19", lube::Value::of<FileFormatType> (19), "WEBM File" },
        { "format 20", lube::Value::of<FileFormatType> (20), "" },
        { "format -1", lube::Value::of<FileFormatType> (-1), "" },
        { "bit rate 0", lube::Value::of<BitRateType> (0), "" },
        { "bit rate 128", lube::Value::of<BitRateType> (128), "128 kbps" },
        { "bit rate -128", lube::Value::of<BitRateType> (-128), "128 kbps (VBR)" },
        { "bit rate lowest", lube::Value::of<BitRateType> (std::numeric_limits<int32_t>::min()), "2147483648 kbps (VBR)" },
        { "bit depth 0", lube::Value::of<BitDepthType> (0u), "" },
        { "bit depth 1", lube::Value::of<BitDepthType> (1u), "1 bit" },
        { "bit depth 16", lube::Value::of<BitDepthType> (16u), "16 bits" },
        { "frame rate 0", lube::Value::of<FrameRateType> (0.0), "" },
        { "frame rate 25", lube::Value::of<FrameRateType> (25.0), "25 fps" },
        { "frame rate 23.976", lube::Value::of<FrameRateType> (23.976), "23.976 fps" },
        { "media 0", lube::Value::of<MediaTypeType> (0), "Music" },
        { "media 1", lube::Value::of<MediaTypeType> (1), "Video" },
        { "media 2", lube::Value::of<MediaTypeType> (2), "Unknown" },
        { "media 3", lube::Value::of<MediaTypeType> (3), "" },
        { "genre", lube::Value::of<GenreType> (juce::String ("House")), "House" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.value.getPresentationText(), juce::String (c.text));
    }
}

TEST (TrackValueTypes, Orders)
{
    const auto sign = [] (int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); };
    struct Case { const char* name; lube::Value a, b; int expected; bool exact; };
    const Case cases[] = {
        { "code 20 before AAC", lube::Value::of<FileFormatType> (20), lube::Value::of<FileFormatType> (5), -1, false },
        { "AAC before AIFF", lube::Value::of<FileFormatType> (5), lube::Value::of<FileFormatType> (2), -1, false },
        { "WAV after Unknown", lube::Value::of<FileFormatType> (1), lube::Value::of<FileFormatType> (0), 1, false },
        { "MP3 before MP4", lube::Value::of<FileFormatType> (3), lube::Value::of<FileFormatType> (6), -1, false },
        { "capital X", lube::Value::of<ResolutionType> (juce::String ("1920X1080")), lube::Value::of<ResolutionType> (juce::String ("1920x1080")), 0, false },
        { "turned", lube::Value::of<ResolutionType> (juce::String ("1280x720")), lube::Value::of<ResolutionType> (juce::String ("720x1280")), 0, false },
        { "huge after", lube::Value::of<ResolutionType> (juce::String ("100000x100000")), lube::Value::of<ResolutionType> (juce::String ("1920x1080")), 1, false },
        { "no x like empty", lube::Value::of<ResolutionType> (juce::String ("1920")), lube::Value::of<ResolutionType> (juce::String ()), 0, false },
        { "garbage like empty", lube::Value::of<ResolutionType> (juce::String ("big")), lube::Value::of<ResolutionType> (juce::String ()), 0, false },
        { "spaces and signs", lube::Value::of<ResolutionType> (juce::String (" +1920 x\t1080px")), lube::Value::of<ResolutionType> (juce::String ("1920x1080")), 0, false },
        { "negative side", lube::Value::of<ResolutionType> (juce::String ("-2x5")), lube::Value::of<ResolutionType> (juce::String ()), -1, false },
        { "not ASCII, read the same", lube::Value::of<ResolutionType> (juce::String (juce::CharPointer_UTF8 ("1920\xc3\x97" "1080 x 2"))), lube::Value::of<ResolutionType> (juce::String ("1920x2")), 0, false },
        { "beyond 32 bits a side", lube::Value::of<ResolutionType> (juce::String ("99999999999x2")), lube::Value::of<ResolutionType> (juce::String ("2147483647x2")), 0, false },
        { "16:9 against 4:3", lube::Value::of<AspectRatioType> (juce::String ("16:9")), lube::Value::of<AspectRatioType> (juce::String ("4:3")), 444, true },
        { "zero divisor", lube::Value::of<AspectRatioType> (juce::String ("16:0")), lube::Value::of<AspectRatioType> (juce::String ("0:1")), 0, true },
        { "huge ratio clamped", lube::Value::of<AspectRatioType> (juce::String ("1e300:1")), lube::Value::of<AspectRatioType> (juce::String ("1:1")), std::numeric_limits<int32_t>::max(), true },
        { "colour depth text order", lube::Value::of<ColorBitDepthType> (juce::String ("10 bits")), lube::Value::of<ColorBitDepthType> (juce::String ("8 bits")), -1, false },
        { "tempo NaN first", lube::Value::of<TempoType> (notANumber), lube::Value::of<TempoType> (40.0), -1, false },
        { "tempo NaN equal", lube::Value::of<TempoType> (notANumber), lube::Value::of<TempoType> (notANumber), 0, false },
        { "gain NaN first", lube::Value::of<GainType> ((float) notANumber), lube::Value::of<GainType> (-12.0f), -1, false },
        { "frame rate NaN first", lube::Value::of<FrameRateType> (notANumber), lube::Value::of<FrameRateType> (0.0), -1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int r = c.a.compare (c.b);
        EXPECT_EQ (c.exact ? r : sign (r), c.expected);
        if (! c.exact)
        {
            EXPECT_EQ (sign (c.b.compare (c.a)), -c.expected);
        }
    }
}

TEST (TrackValueTypes, FileFormatsSortAlphabetically)
{
    lube::Values list;
    for (int code = 20; code >= 0; --code)
        list.add (lube::Value::of<FileFormatType> (code));
    list.sort();
    juce::StringArray texts;
    for (int i = 0; i < list.size(); ++i)
        texts.add (list.get (i).getPresentationText());
    EXPECT_EQ (texts.joinIntoString (","),
               ",AAC File,AIFF File,AVI File,DIVX File,FLAC File,FLV File,M4A File,M4V File,MKV File,MOV File,"
               "MP3 File,MP4 File,MPG File,OGG File,Unknown,VOB File,WAV File,WEBM File,WMA File,WMV File");
}

TEST (TrackValueTypes, ResolutionsSortByAreaKeepingEqualOnesInOrder)
{
    // Sorting reads each text once; the order must be compare()'s, stable.
    const char* texts[] = { "1920x1080", "", "720x1280", "big", "1280X720", "320x240", "100000x100000", "1280x720" };
    lube::Values list;
    for (auto* t : texts)
        list.add (lube::Value::of<ResolutionType> (juce::String (t)));
    lube::Values mixed (list);
    mixed.add (lube::Value::of<lube::StringType> (juce::String ("1x1"))); // another type: compare() decides

    list.sort();
    juce::StringArray sorted;
    for (int i = 0; i < list.size(); ++i)
        sorted.add (list.get (i).getPresentationText());
    EXPECT_EQ (sorted.joinIntoString (","), ",big,320x240,720x1280,1280X720,1280x720,1920x1080,100000x100000");

    mixed.sort();
    for (int i = 1; i < mixed.size(); ++i)
        EXPECT_LE (mixed.get (i - 1).compare (mixed.get (i)), 0) << i;
}

TEST (TrackValueTypes, ItemsOfTheEnumerableTypes)
{
    auto colour = lube::Value::of<ColorBitDepthType> (juce::String ("12 bits"));
    EXPECT_EQ (colour.getNumItems().get(), 4);
    EXPECT_EQ (colour.getItemIndex().get(), 0);
    colour.setItemIndex (lube::Index (2));
    EXPECT_EQ (colour.getPresentationText(), "16 bits");
    EXPECT_EQ (colour.getItemIndex().get(), 2);

    struct Case { const char* name; lube::Value value; lube::Index index; const char* after; };
    const Case cases[] = {
        { "resolution 1", lube::Value::of<ResolutionType> (juce::String ("1920x1080")), lube::Index (1), "1280x720" },
        { "aspect 3", lube::Value::of<AspectRatioType> (juce::String ("4:3")), lube::Index (3), "16:9" },
        { "format 8", lube::Value::of<FileFormatType> (0), lube::Index (8), "FLAC File" },
        { "media 1", lube::Value::of<MediaTypeType> (0), lube::Index (1), "Video" },
        // Outside the list: the value stays as it was.
        { "resolution 4", lube::Value::of<ResolutionType> (juce::String ("720x480")), lube::Index (4), "720x480" },
        { "resolution -1", lube::Value::of<ResolutionType> (juce::String ("720x480")), lube::Index (-1), "720x480" },
        { "colour 9", lube::Value::of<ColorBitDepthType> (juce::String ("8 bits")), lube::Index (9), "8 bits" },
        { "format 20", lube::Value::of<FileFormatType> (3), lube::Index (20), "MP3 File" },
        { "media 3", lube::Value::of<MediaTypeType> (2), lube::Index (3), "Unknown" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto v = c.value;
        v.setItemIndex (c.index);
        EXPECT_EQ (v.getPresentationText(), juce::String (c.after));
    }
    EXPECT_EQ (lube::Value::of<ResolutionType> (juce::String ("1280x720")).getItemIndex().get(), 1);
    EXPECT_EQ (lube::Value::of<ResolutionType> (juce::String ("1280X720")).getItemIndex().get(), 0);
    EXPECT_EQ (lube::Value::of<FileFormatType> (7).getItemIndex().get(), 7);
    EXPECT_EQ (lube::Value::of<FileFormatType> (7).getNumItems().get(), 20);
    EXPECT_EQ (lube::Value::of<MediaTypeType> (1).getNumItems().get(), 3);
}

TEST (TrackValueTypes, RangesAndFormatters)
{
    struct Case { const char* name; lube::Value value; double low; bool lowOpen; double high; bool highOpen; double def; double step; };
    const Case cases[] = {
        { "gain", lube::Value::of<GainType> (0.0f), -12, false, 12, false, 0, 0.1 },
        { "tempo", lube::Value::of<TempoType> (0.0), 40, false, 500, true, 120, 0.01 },
        { "disc", lube::Value::of<DiscType> ((int16_t) 0), 1, false, 99, false, 0, 1 },
        { "track", lube::Value::of<TrackIndexType> (0), 1, false, 99, false, 1, 1 },
        { "year", lube::Value::of<YearType> (0), 0, true, 9999, false, (double) juce::Time::getCurrentTime().getYear(), 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lube::NumericRange r;
        c.value.getNumericRange (r);
        EXPECT_EQ (r.getRange().getLowerBound(), c.low);
        EXPECT_EQ (r.getRange().isLowerOpen(), c.lowOpen);
        EXPECT_EQ (r.getRange().getUpperBound(), c.high);
        EXPECT_EQ (r.getRange().isUpperOpen(), c.highOpen);
        EXPECT_EQ (r.getDefault(), c.def);
        EXPECT_EQ (r.getStep(), c.step);
    }
    std::unique_ptr<lube::NumberFormatter> gain (lube::Value::of<GainType> (0.0f).createNumberFormatter());
    EXPECT_EQ (gain->format (-3.5), "-3.5");
    EXPECT_EQ (gain->format (notANumber), "");
    std::unique_ptr<lube::NumberFormatter> bpm (lube::Value::of<TempoType> (0.0).createNumberFormatter());
    EXPECT_EQ (bpm->format (128), "128.00");
}

TEST (TrackValueTypes, TextFormsAndRefusedText)
{
    auto bpm = lube::Value::of<TempoType> (127.5);
    EXPECT_EQ (bpm.serialize(), "127.5");
    EXPECT_TRUE (bpm.parseText ("128"));
    EXPECT_EQ (bpm.getNumeric(), 128.0);
    EXPECT_TRUE (bpm.is<TempoType>());
    EXPECT_FALSE (bpm.parseText ("fast"));
    EXPECT_EQ (bpm.getNumeric(), 128.0);
    EXPECT_TRUE (bpm.is<TempoType>());

    auto year = lube::Value::of<YearType> (2001);
    EXPECT_FALSE (year.parseText ("1.5e"));
    EXPECT_EQ (year.getNumeric(), 2001.0);
}

TEST (TrackValueTypes, RegisteredInIdOrderVideoTypesNot)
{
    registerTrackValueTypes();
    auto& types = *lube::Types::getInstance();
    struct Case { const char* name; uint64_t id; const lube::Type* type; };
    const Case cases[] = {
        { "TrackStatus", 3001, &TrackStatusType::instance() },
        { "TrackQuality", 3002, &TrackQualityType::instance() }, { "Tempo", 3003, &TempoType::instance() },
        { "Disc", 3004, &DiscType::instance() }, { "PlayCount", 3005, &PlayCountType::instance() },
        { "TrackIndex", 3006, &TrackIndexType::instance() }, { "Year", 3007, &YearType::instance() },
        { "FileFormat", 3008, &FileFormatType::instance() }, { "BitRate", 3009, &BitRateType::instance() },
        { "BitDepth", 3010, &BitDepthType::instance() }, { "Genre", 3011, &GenreType::instance() },
        { "Key", 3012, &KeyType::instance() }, { "Gain", 3017, &GainType::instance() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (types.getType (juce::String (c.name)), c.type);
        EXPECT_EQ (types.getType (lube::Id (c.id)), c.type);
        EXPECT_EQ (types.getId (c.type).get(), c.id);
    }
    for (const lube::Type* video : { (const lube::Type*) &MediaTypeType::instance(), (const lube::Type*) &ResolutionType::instance(),
                                     (const lube::Type*) &ColorBitDepthType::instance(), (const lube::Type*) &AspectRatioType::instance(),
                                     (const lube::Type*) &FrameRateType::instance() })
        EXPECT_EQ (std::find (types.getTypes().begin(), types.getTypes().end(), video), types.getTypes().end());
}
