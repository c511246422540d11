#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TrackQuality.h>
#include <tracks_db/tracks_db_TrackRowValues.h>

#include <lube/objects/lube_ColourObject.h>
#include <lube/types/lube_DateAndTimeType.h>

#include <tracks/tracks_TrackProperties.h>

#include "../../../tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
// A track that keeps whatever values it is given.
class HeldTrack : public tracks::Track
{
public:
    HeldTrack() : Track (nullptr) {}
    lube::Id getId() const override { return lube::Id (1); }
    juce::String getLabel() const override { return "held"; }
    bool isColumnEditable (lube::Id) const override { return true; }
    const lube::Value& getValue (lube::Id column) const override
    {
        const auto found = values.find (column.get());
        return found != values.end() ? found->second : getEmptyValue();
    }
    bool storeValue (lube::Id column, const lube::Value& value) override
    {
        values[column.get()] = value;
        return true;
    }
    std::map<uint64_t, lube::Value> values;
};
}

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
    auto* readColour = dynamic_cast<const lube::ColourObject*> (read->getValue (lube::Id (p::color)).getObject());
    ASSERT_NE (readColour, nullptr);
    EXPECT_EQ (readColour->getColour().getARGB(), 0xff3366ccu);
    auto* readCues = dynamic_cast<const tracks::CueLoops*> (read->getValue (lube::Id (p::cueLoops)).getObject());
    ASSERT_NE (readCues, nullptr);
    EXPECT_TRUE (*readCues == cues);
    EXPECT_TRUE (std::isnan (read->getValue (lube::Id (p::gainDb)).getNumeric())) << "no gain: unknown";
    EXPECT_TRUE (read->getValue (lube::Id (p::artwork)).isVoid()) << "passed over";
}
