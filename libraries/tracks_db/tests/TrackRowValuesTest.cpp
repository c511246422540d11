#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TrackQuality.h>
#include <tracks_db/tracks_db_TrackRowValues.h>

#include <lube/objects/lube_ColourLabelObject.h>
#include <lube/objects/lube_ColourObject.h>
#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_SampleRateType.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <type_traits>

using namespace tracks_db;
namespace p = tracks::property;

using tracks_db::test::HeldTrack;

TEST (TrackRowValues, TrackRowsRoundTripThroughMusic)
{
    tandro::test::TempFolder folder;
    CollectionDatabase db;
    bool isNew = false;
    ASSERT_TRUE (openCollectionDatabase (db, folder.getChildFile ("main.tandrodb"), isNew));

    core::Ref<HeldTrack> source (new HeldTrack());
    source->values[p::name] = lube::Value (juce::String ("The Song"));
    source->values[p::fullpath] = lube::Value (juce::String ("/m/song.mp3"));
    source->values[p::year] = lube::Value (1999);
    source->values[p::bpm] = lube::Value (127.5);
    source->values[p::isSample] = lube::Value (true);
    source->values[p::size] = lube::Value (int64_t (1) << 33);
    source->values[p::dateAdded] = lube::Value::of<lube::DateAndTimeType> (int64_t (1700000000123));
    source->values[p::quality] = lube::Value (quality::good);
    const lube::ColourObject colour (juce::Colour (0xff3366ccu));
    source->values[p::color] = lube::Value (lube::TypeTag<lube::ColourObjectType>(), &colour);
    tracks::CueLoops cues;
    cues.setCuePoint (8, 1500.0);
    source->values[p::cueLoops] = TrackRowValues::toValue (p::cueLoops, MusicValue::ofCueLoops (cues));

    TrackRowValues writer (*source);
    TracksRecord insert (writer);
    ASSERT_TRUE (db.getTracksTable().insert (insert));
    EXPECT_EQ (writer.getRowId(), 1);

    core::Ref<HeldTrack> read (new HeldTrack());
    TrackRowValues reader (*read);
    TracksRecord record (reader, &db.getTracksTable());
    ASSERT_TRUE (db.getTracksTable().select());
    ASSERT_TRUE (db.getTracksTable().next (record));
    EXPECT_EQ (reader.getRowId(), 1);

    EXPECT_EQ (read->getValue (lube::Id (p::name)).serialize(), "The Song");
    EXPECT_EQ (read->getFilePath(), "/m/song.mp3");
    EXPECT_EQ (read->getValue (lube::Id (p::year)).getNumeric(), 1999.0);
    EXPECT_EQ (read->getValue (lube::Id (p::bpm)).getNumeric(), 127.5);
    EXPECT_TRUE (read->getValue (lube::Id (p::isSample)).getLogic());
    EXPECT_EQ (read->getValue (lube::Id (p::size)).getNumeric(), (double) (int64_t (1) << 33));
    EXPECT_EQ (read->getValue (lube::Id (p::dateAdded)).getDate().toMilliseconds(), 1700000000123);
    EXPECT_EQ (read->getValue (lube::Id (p::quality)).getNumeric(), (double) quality::good);
    // A plain colour from outside is read back as the colour tag.
    auto* readColour = dynamic_cast<const lube::ColourLabelObject*> (read->getValue (lube::Id (p::color)).getObject());
    ASSERT_NE (readColour, nullptr);
    EXPECT_EQ (readColour->getColour().getARGB(), 0xff3366ccu);
    EXPECT_TRUE (read->getValue (lube::Id (p::color)).isEditable());
    EXPECT_TRUE (read->getValue (lube::Id (p::color)).isEnumerable());
    auto* readCues = dynamic_cast<const tracks::CueLoops*> (read->getValue (lube::Id (p::cueLoops)).getObject());
    ASSERT_NE (readCues, nullptr);
    EXPECT_TRUE (*readCues == cues);
    EXPECT_TRUE (std::isnan (read->getValue (lube::Id (p::gainDb)).getNumeric())) << "no gain: unknown";
    EXPECT_TRUE (read->getValue (lube::Id (p::artwork)).isVoid()) << "passed over";
}

TEST (TrackRowValues, RowsGetTheTrackValueTypes)
{
    const auto isType = [] (uint64_t property, const MusicValue& stored, auto tag)
    {
        using T = typename decltype (tag)::type;
        return TrackRowValues::toValue (property, stored).template is<T>();
    };
    const auto text = MusicValue::ofText ("x");
    MusicValue number;
    number.integer = 3;
    number.real = 120.0;
    EXPECT_TRUE (isType (p::name, text, std::type_identity<lube::LimitedInsensitiveStringType>()));
    EXPECT_TRUE (isType (p::genre, text, std::type_identity<tracks::GenreType>()));
    EXPECT_TRUE (isType (p::key, text, std::type_identity<tracks::KeyType>()));
    EXPECT_TRUE (isType (p::fullpath, text, std::type_identity<lube::StringType>()));
    EXPECT_TRUE (isType (p::year, number, std::type_identity<tracks::YearType>()));
    EXPECT_TRUE (isType (p::bitrate, number, std::type_identity<tracks::BitRateType>()));
    EXPECT_TRUE (isType (p::videoBitrate, number, std::type_identity<tracks::BitRateType>()));
    EXPECT_TRUE (isType (p::fileType, number, std::type_identity<tracks::FileFormatType>()));
    EXPECT_TRUE (isType (p::disc, number, std::type_identity<tracks::DiscType>()));
    EXPECT_TRUE (isType (p::bitdepth, number, std::type_identity<tracks::BitDepthType>()));
    EXPECT_TRUE (isType (p::bpm, number, std::type_identity<tracks::TempoType>()));
    EXPECT_TRUE (isType (p::sampleRate, number, std::type_identity<lube::SampleRateType>()));
    EXPECT_TRUE (isType (p::gainDb, number, std::type_identity<tracks::GainType>()));
    EXPECT_TRUE (isType (p::size, number, std::type_identity<lube::BytesType>()));
    EXPECT_TRUE (isType (p::dateAdded, number, std::type_identity<lube::DateAndTimeType>()));
    EXPECT_TRUE (isType (p::dateReleased, number, std::type_identity<lube::DateType>()));
    EXPECT_TRUE (isType (p::isSample, number, std::type_identity<lube::PrettyBoolSelectorType>()));
    EXPECT_TRUE (isType (p::quality, number, std::type_identity<tracks::TrackQualityType>()));

    EXPECT_EQ (TrackRowValues::toValue (p::bpm, number).getNumeric(), 120.0);
    EXPECT_EQ (TrackRowValues::toValue (p::bitrate, number).get<tracks::BitRateType>(), 3);
    MusicValue back;
    ASSERT_TRUE (TrackRowValues::fromValue (p::gainDb, TrackRowValues::toValue (p::gainDb, number), back));
    EXPECT_EQ (back.real, 120.0);
}

TEST (TrackQuality, RegisteredLevelsGradeTrackRows)
{
    auto& registry = *tracks::TrackQualityRegistry::getInstance();
    registry.clear();
    registerTrackQualities();
    registerTrackQualities(); // a second call adds nothing
    ASSERT_EQ (registry.getNumLevels(), 7);
    const char* codes[] = { "UN", "BG", "PO", "AV", "GO", "GR", "PE" };
    for (int id = 1; id <= 7; ++id)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (registry.codeOf (id), codes[id - 1]);
        EXPECT_EQ (registry.idOf (codes[id - 1]), id);
        EXPECT_EQ (registry.idAt (id - 1), id);
    }

    const struct { lube::Value bitrate; lube::Value fileType; const char* code; } cases[] = {
        { lube::Value::of<tracks::BitRateType> (320), lube::Value::of<tracks::FileFormatType> (3), "PE" },
        { lube::Value::of<tracks::BitRateType> (-256), lube::Value::of<tracks::FileFormatType> (5), "PE" },
        { lube::Value::of<tracks::BitRateType> (256), lube::Value::of<tracks::FileFormatType> (4), "GR" },
        { lube::Value::of<tracks::BitRateType> (95), lube::Value::of<tracks::FileFormatType> (3), "BG" },
        { lube::Value (128), lube::Value (3), "AV" },
        { lube::Value(), lube::Value(), "UN" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        core::Ref<HeldTrack> track (new HeldTrack());
        track->values[p::bitrate] = c.bitrate;
        track->values[p::fileType] = c.fileType;
        track->values[p::sampleRate] = lube::Value::of<lube::SampleRateType> (44100.0);
        EXPECT_EQ (registry.codeOf (registry.findLevel (*track)), c.code);
    }
    registry.clear();
}
