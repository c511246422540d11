#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_SmartPlaylists.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_SmartPlaylistContentEditor.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <CaseTable.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
struct SmartPlaylists : ::testing::Test
{
    SmartPlaylists()
    {
        tracks::registerTrackPropertyNames();
        initialise();
        collection = Collection::create (folder.getChildFile ("main.tandrodb"));
        root = collection->getRootNode()->findChild ("Smartlists");
        smartRoot = dynamic_cast<SmartPlaylistRootModel*> (tracks::trackListFolderModelOf (root.get()));
    }

    ~SmartPlaylists() override
    {
        lists.clear();
        root = nullptr;
        if (collection != nullptr)
            collection->close();
    }

    CollectionDatabase& db() { return collection->getCollectionRepository()->getDatabase(); }

    /** A stored smart playlist with the rules. */
    SmartPlaylistModel& list (const juce::String& rules, const juce::String& name = "List")
    {
        auto child = smartRoot->createChild (name, false, {});
        auto* model = dynamic_cast<SmartPlaylistModel*> (child.get());
        EXPECT_NE (model, nullptr);
        if (rules.isNotEmpty())
            model->parseRules (rules);
        lists.push_back (child);
        return *model;
    }

    /** A scratch model (not stored) read from the rules. */
    core::Ref<SmartPlaylistModel> scratch (const juce::String& rules)
    {
        core::Ref<SmartPlaylistModel> model (new SmartPlaylistModel (collection->getCollectionRepository()->getSharedDatabase(), smartRoot));
        if (rules.isNotEmpty())
            model->parseRules (rules);
        return model;
    }

    core::Ref<stuff::Row> addTrack (const juce::String& title, double bpm, int64_t size = 0)
    {
        core::Ref<test::HeldTrack> source (new test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/" + title + juce::String (nextFile++) + ".mp3");
        source->values[p::name] = lube::Value::of<lube::StringType> (title);
        source->values[p::bpm] = lube::Value::of<tracks::TempoType> (bpm);
        if (size > 0)
            source->values[p::size] = lube::Value::of<lube::Int64Type> (size);
        auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
        const auto result = music.insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return music.getRowById (result.rowId);
    }

    /** The titles the list shows, in order. */
    juce::StringArray titles (SmartPlaylistModel& model)
    {
        auto rows = model.createRows (root.get());
        juce::StringArray out;
        if (rows == nullptr)
            return { "<no rows>" };
        for (int i = 0; i < rows->getSize().get(); ++i)
            out.add (rows->getRow (lube::Index (i))->getValue (lube::Id (p::name)).serialize());
        return out;
    }

    tandro::test::TempFolder folder;
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> root;
    SmartPlaylistRootModel* smartRoot = nullptr;
    std::vector<tracks::TrackListModelRef> lists;
    int nextFile = 0;
};
} // namespace

TEST_F (SmartPlaylists, TheRootAndItsChoices)
{
    ASSERT_NE (smartRoot, nullptr);
    EXPECT_EQ (smartRoot->getName(), "Smartlists");
    EXPECT_EQ (smartRoot->getId(), 0x70000000);
    EXPECT_EQ (smartRoot->getKindName(), "Smartlist");
    auto& info = smartRoot->getSortInfo();
    ASSERT_EQ (info.size(), 18);
    EXPECT_EQ (info.getItem (1)->key, "titleAsc");
    EXPECT_EQ (info.getItem (5)->key, "bpmAsc");
    EXPECT_EQ (info.getItem (18)->key, "playCountAsc");
    EXPECT_EQ (info.indexOf ("ratingDesc"), 8);
    EXPECT_EQ (info.indexOf ("nothing"), 0);
    const auto& columns = smartRoot->getCriteriaColumns (false);
    ASSERT_EQ (columns.getNumColumns(), 39);
    EXPECT_EQ (columns.getColumnLabel (0), "Title");
    EXPECT_EQ (columns.getColumnId (38).get(), p::dateAdded);
    EXPECT_EQ (smartRoot->getCriteriaColumns (true).getNumColumns(), 39) << "rebuilt, not doubled";

    namespace so = tracks::smartOperator;
    const struct { uint64_t property; so::Family family; } families[] = {
        { p::name, so::text }, { p::artwork, so::object }, { p::bpm, so::number }, { p::year, so::number },
        { p::dateAdded, so::date }, { p::lastPlayedDate, so::date }, { p::quality, so::choice }, { p::color, so::choice },
    };
    for (const auto& f : families)
    {
        TANDRO_TRACE_ROW (families, f);
        EXPECT_EQ (so::familyOf (smartRoot->getPrototype (lube::Id (f.property))), f.family);
    }
    EXPECT_EQ (so::getLabel (19), "contains");
    EXPECT_EQ (so::getLabel (28), "is not defined");
    EXPECT_EQ (so::getLabel (29), "");
}

TEST_F (SmartPlaylists, DefaultsWriteTheirTextAndRulesReadBack)
{
    auto model = scratch ({});
    EXPECT_EQ (model->writeRules(), "ALL;ON;OFF;titleAsc;OFF;25;LTR;");
    const char* texts[] = {
        "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;",
        "ALL;ON;ON;ratingDesc;ON;50;LTR;",
        "ANY;ON;OFF;titleAsc;OFF;25;LTR;quality,9,BG,UN;quality,9,PO,UN;",
        "ALL;OFF;ON;sizeDesc;ON;2;LMB;name,19,\"a.b\",\"\";artist,21,\"Ann\",\"\";",
        "ALL;ON;OFF;titleAsc;ON;3;LHR;",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (scratch (text)->writeRules(), text);
    }
    const struct { const char* text; bool any; int limit; int unit; int criteria; } reads[] = {
        { "ANY;ON;OFF;titleAsc;OFF;25;LTR;", true, 25, 1, 0 },
        { "any;ON;OFF;titleAsc;OFF;25;LTR;", true, 25, 1, 0 },
        { "all;ON;OFF;titleAsc;OFF;25;LTR;", true, 25, 1, 0 },
        { "ALL;ON;OFF;titleAsc;ON;99999999999999999999;LMN;", false, 2147483647, 4, 0 },
        { "ALL;ON;OFF;titleAsc;ON;7;XYZ;", false, 7, 1, 0 },
        { "ALL;ON;OFF;tit", false, 0, 1, 0 },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;bpm,15,115,135;nothing,1,2,3;bpm,11,120,120;", false, 25, 1, 1 },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;bpm,,115,135;", false, 25, 1, 0 },
    };
    for (const auto& r : reads)
    {
        TANDRO_TRACE_ROW (reads, r);
        auto read = scratch (r.text);
        EXPECT_EQ (read->isMatchAny(), r.any);
        EXPECT_EQ (read->getLimitValue(), r.limit);
        EXPECT_EQ (read->getLimitUnit(), r.unit);
        EXPECT_EQ (read->getNumCriteria(), r.criteria);
    }
    EXPECT_EQ (scratch ("ALL;ON;OFF;unknownKey;OFF;25;LTR;")->getSortIndex(), 1) << "an unknown key reads as the first choice";
}

TEST_F (SmartPlaylists, EveryTextRoundTripsThroughTheEscape)
{
    const char* values[] = { "plain", "DJ's Tool", "a,b", "semi;colon", "say \"hi\"", "back\\slash", "\\\"", "x\\", "Café", ",;\"\\" };
    for (const auto* v : values)
    {
        const auto value = juce::String::fromUTF8 (v);
        SCOPED_TRACE (value);
        auto model = scratch ({});
        auto* c = model->addCriterion();
        c->setOperator (19);
        c->setValue (lube::Value::of<lube::StringType> (value));
        const auto text = model->writeRules();
        auto read = scratch (text);
        ASSERT_EQ (read->getNumCriteria(), 1) << text;
        EXPECT_EQ (read->getCriterion (0)->getValue1().serialize(), value) << text;
        EXPECT_EQ (read->writeRules(), text);
    }
    EXPECT_EQ (tracks::SmartPlaylistModel::escapeValueText ("no special"), "no special");
    EXPECT_EQ (tracks::SmartPlaylistModel::escapeValueText ("a,b;\"c\"\\"), "a\\,b\\;\\\"c\\\"\\\\");
}

TEST_F (SmartPlaylists, FittingAnOperatorToItsColumn)
{
    auto model = scratch ({});
    auto* c = model->addCriterion();
    EXPECT_EQ (c->getColumn().get(), p::name);
    EXPECT_EQ (c->getOperator(), 19);
    c->setValue (lube::Value::of<lube::StringType> ("x"));
    c->setColumn (lube::Id (p::artist));
    EXPECT_EQ (c->getOperator(), 19) << "text to text keeps the operator";
    EXPECT_EQ (c->getValue1().serialize(), "") << "values reset to the prototype";
    c->setColumn (lube::Id (p::bpm));
    EXPECT_EQ (c->getOperator(), 11);
    EXPECT_TRUE (c->getValue1().is<tracks::TempoType>());
    c->setColumn (lube::Id (p::dateAdded));
    EXPECT_EQ (c->getOperator(), 1);
    c->setColumn (lube::Id (p::quality));
    EXPECT_EQ (c->getOperator(), 9);
    c->setColumn (lube::Id (p::artwork));
    EXPECT_EQ (c->getOperator(), 27);
}

TEST_F (SmartPlaylists, ChangesSaveThenTellExceptWhileLoading)
{
    struct Heard : tracks::SmartPlaylistModelListener
    {
        void rulesChanged (tracks::SmartPlaylistModel* m) override { texts.add (m->writeRules()); }
        void editingChanged (tracks::SmartPlaylistModel*) override { ++editing; }
        juce::StringArray texts;
        int editing = 0;
    } heard;
    auto& model = list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;");
    EXPECT_TRUE (model.isEditing()) << "a new list opens in its editor";
    model.addListener (&heard);
    model.setLimit (false, 25, 1);
    model.setAutoRefresh (true);
    model.setSort (false, 1);
    EXPECT_TRUE (heard.texts.isEmpty()) << "equal values tell nobody";
    model.setSort (true, 5);
    ASSERT_EQ (heard.texts.size(), 1);
    EXPECT_EQ (heard.texts[0], "ALL;ON;ON;bpmAsc;OFF;25;LTR;");
    EXPECT_EQ (test::text (db(), "SELECT CAST(rules AS TEXT) FROM SmartPlaylists WHERE id = " + juce::String (model.getId())),
               "ALL;ON;ON;bpmAsc;OFF;25;LTR;")
        << "saved before the listeners hear";
    model.setEditing (false);
    EXPECT_EQ (heard.editing, 1);
    EXPECT_EQ (heard.texts.size(), 1) << "editing is not stored";
    EXPECT_TRUE (model.usesColumn (lube::Id (p::bpm))) << "the sort choice";
    EXPECT_FALSE (model.usesColumn (lube::Id (p::artist)));
    model.addCriterion()->setColumn (lube::Id (p::artist));
    EXPECT_TRUE (model.usesColumn (lube::Id (p::artist)));
    model.removeListener (&heard);
}

TEST_F (SmartPlaylists, TheSelectionOfEachRuleAsSql)
{
    const struct { const char* rules; const char* sql; } cases[] = {
        { "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;", " WHERE (bpm >= 114.995 AND bpm < 135.005) ORDER BY bpm ASC;" },
        { "ANY;ON;OFF;titleAsc;OFF;25;LTR;quality,9,BG,UN;quality,9,PO,UN;",
          " WHERE (quality == 'BG') OR (quality == 'PO') ORDER BY name ASC;" },
        { "ALL;ON;ON;ratingDesc;ON;50;LTR;", " ORDER BY rating DESC LIMIT 50;" },
        { "ALL;ON;OFF;titleAsc;ON;2;LMB;", " ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"a.b\",\"\";", " WHERE (name REGEXP '.*(a\\.b).*') ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"\",\"\";", " ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,20,\"x\",\"\";name,23,\"y\",\"\";name,24,\"z\",\"\";",
          " WHERE (name NOT REGEXP '.*(x).*') AND (name REGEXP '^(y).*') AND (name REGEXP '.*(z)$') ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,21,\"O'Neil\",\"\";artist,22,\"\",\"\";",
          " WHERE (name IS 'O''Neil') AND (artist IS NOT NULL) ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;bpm,16,115,135;year,14,1999,0;",
          " WHERE (bpm < 114.995 OR bpm >= 135.005) AND (year > 1999) ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;bpm,11,120,0;rating,13,3,0;year,15,1990,1999;artwork,27,,;",
          " WHERE (bpm >= 119.995 AND bpm < 120.005) AND (rating < 3) AND (year BETWEEN 1990 AND 1999) AND (artwork IS NOT NULL) ORDER BY name ASC;" },
        // Mends: a stored operator outside its column's family tests nothing.
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,11,1);DROP TABLE Music;--,;", " ORDER BY name ASC;" },
        { "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,15,1,2;bpm,19,\"x\",\"\";", " ORDER BY name ASC;" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (scratch (c.rules)->getSelection(), c.sql);
    }
    EXPECT_EQ (SmartPlaylistModel::escapeForPattern (juce::String::fromUTF8 ("a.b(c)*É1 ")), juce::String::fromUTF8 ("a\\.b\\(c\\)\\*É1\\ "));
    EXPECT_EQ (scratch ("ALL;ON;OFF;titleAsc;OFF;25;LTR;name,11,1);DROP TABLE Music;--,;")->writeRules(),
               "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,11,,;")
        << "the operator kept and written back; the values are texts, and \"1)\" reads as none";
}

TEST_F (SmartPlaylists, TheViewSelectsSortsAndLimits)
{
    const double bpms[] = { 110, 114.99, 115, 120, 125, 130, 135, 135.004, 136, 140 };
    for (const auto bpm : bpms)
        addTrack ("t" + juce::String (bpm), bpm, (int64_t) (bpm * 1000));
    addTrack ("DJ's Tool", 90, 1000);

    auto& range = list ("ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;");
    EXPECT_EQ (titles (range), juce::StringArray ("t115", "t120", "t125", "t130", "t135", "t135.004"));
    EXPECT_EQ (titles (list ("ALL;ON;OFF;bpmDesc;ON;3;LTR;")), juce::StringArray ("t140", "t136", "t135.004"));
    EXPECT_EQ (titles (list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"DJ's\",\"\";")), juce::StringArray ("DJ's Tool"));
    EXPECT_EQ (titles (list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"dj'S t\",\"\";")), juce::StringArray ("DJ's Tool"))
        << "patterns ignore case";
    EXPECT_EQ (titles (list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"4.9\",\"\";")), juce::StringArray ("t114.99"))
        << "the full stop is no wildcard";
    EXPECT_EQ (titles (list ("ANY;ON;OFF;bpmAsc;OFF;25;LTR;bpm,16,115,135;name,21,\"t120\",\"\";")),
               juce::StringArray ("DJ's Tool", "t110", "t114.99", "t120", "t136", "t140"));
    EXPECT_EQ (titles (list ("ALL;ON;OFF;bpmAsc;OFF;25;LTR;bpm,16,115,135;name,23,\"t1\",\"\";")),
               juce::StringArray ("t110", "t114.99", "t136", "t140"));

    // The size limit: the longest prefix of the sorted result that fits.
    EXPECT_EQ (titles (list ("ALL;ON;OFF;bpmAsc;ON;1;LMB;")), juce::StringArray ("DJ's Tool", "t110", "t114.99", "t115", "t120", "t125", "t130", "t135", "t135.004"));

    // The crafted rule leaves Music whole; a property that is no Music column empties the list.
    EXPECT_TRUE (titles (list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;name,11,1);DROP TABLE Music;--,;")).size() == 11);
    EXPECT_EQ (test::text (db(), "SELECT count(*) FROM Music"), "11");
    EXPECT_TRUE (titles (list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;trackNo,17,,;")).isEmpty());

    // Rules changed later: the view follows on update.
    range.setLimit (true, 2, 1);
    range.update();
    EXPECT_EQ (titles (range), juce::StringArray ("t115", "t120"));

    EXPECT_TRUE (range.createRemoteControlTable());
    EXPECT_EQ (test::text (db(), "SELECT group_concat(name) FROM Nolva_SmartPlaylistTable"), "t115,t120");
    EXPECT_EQ (test::text (db(), "SELECT integrity_check FROM pragma_integrity_check"), "ok");
}

TEST (SmartPlaylistLimiters, SizeAndDurationCutTheLongestPrefix)
{
    struct Sized : test::HeldTrack
    {
        Sized (double megabytes, double seconds)
        {
            values[p::size] = lube::Value::of<lube::Int64Type> ((int64_t) (megabytes * 1048576.0));
            values[p::duration] = lube::Value::of<lube::RelativeTimeType> (seconds);
        }
    };
    struct Model : tracks::SmartPlaylistModel
    {
        Model() : tracks::SmartPlaylistModel ("m", lube::Id (1)) {}
        tracks::SmartPlaylistSortInfo& getSortInfo() override { return info; }
        const lube::ColumnsView& getCriteriaColumns (bool) override { return view; }
        void update() override {}
        tracks::SmartPlaylistSortInfo info;
        lube::ColumnsView view;
    } model;
    const auto accepted = [&] (std::initializer_list<std::pair<double, double>> tracks)
    {
        auto limiter = model.createLimiter();
        juce::String out;
        for (const auto& t : tracks)
        {
            core::Ref<Sized> track (new Sized (t.first, t.second));
            out << (limiter->accept (*track) ? "y" : "n");
        }
        return out;
    };
    model.setLimit (true, 2, 2);
    EXPECT_EQ (accepted ({ { 1.5, 0 }, { 0.4, 0 }, { 0.3, 0 }, { 0.1, 0 } }), "yynn");
    model.setLimit (true, 1, 3);
    EXPECT_EQ (accepted ({ { 1000, 0 }, { 24, 0 }, { 1, 0 } }), "yyn");
    model.setLimit (true, 2, 4);
    EXPECT_EQ (accepted ({ { 0, 60 }, { 0, 60 }, { 0, 1 }, { 0, 0 } }), "yynn");
    model.setLimit (true, 1, 5);
    EXPECT_EQ (accepted ({ { 0, 3000 }, { 0, 600 }, { 0, 1 } }), "yyn");
    for (const int unit : { 1, 2, 6, 0 })
    {
        model.setLimit (unit != 2, 1, unit);
        EXPECT_EQ (accepted ({ { 5000, 9000 }, { 5000, 9000 } }), "yy") << unit;
    }
}

TEST_F (SmartPlaylists, RulesAreStoredAsTheirUtf8BytesAndReadBack)
{
    auto& cafe = list ("ALL;ON;OFF;titleAsc;OFF;25;LTR;", "Cafe");
    auto* c = cafe.addCriterion();
    c->setColumn (lube::Id (p::genre));
    c->setValue (lube::Value::of<tracks::GenreType> (juce::String::fromUTF8 ("Café")));
    const auto expected = juce::String::fromUTF8 ("ALL;ON;OFF;titleAsc;OFF;25;LTR;genre,19,\"Café\",\"\";");
    const auto id = juce::String (cafe.getId());
    EXPECT_EQ (test::text (db(), "SELECT length(rules) FROM SmartPlaylists WHERE id = " + id), juce::String (expected.getNumBytesAsUTF8()));
    EXPECT_EQ (test::text (db(), "SELECT typeof(rules) FROM SmartPlaylists WHERE id = " + id), "blob");

    // A rules-only save leaves name and parent as stored.
    ASSERT_TRUE (db().execute ("UPDATE SmartPlaylists SET name = 'Renamed', parentID = 77 WHERE id = " + id + ";"));
    cafe.setLimit (true, 10, 1);
    EXPECT_EQ (test::text (db(), "SELECT name || parentID FROM SmartPlaylists WHERE id = " + id), "Renamed77");
    ASSERT_TRUE (db().execute ("UPDATE SmartPlaylists SET name = 'Cafe', parentID = 1879048192 WHERE id = " + id + ";"));

    // Bad rows: NULL rules, a blob that is no UTF-8, a truncated text.
    ASSERT_TRUE (db().execute ("INSERT INTO SmartPlaylists VALUES (NULL, 0, 1879048192, 'Null', NULL);"));
    ASSERT_TRUE (db().execute ("INSERT INTO SmartPlaylists VALUES (NULL, 0, 1879048192, 'Broken', X'FFFE41');"));
    ASSERT_TRUE (db().execute ("INSERT INTO SmartPlaylists VALUES (NULL, 0, 1879048192, 'Cut', CAST('ANY;OFF;ON;bpmDe' AS BLOB));"));
    std::vector<tracks::TrackListModelRef> children;
    smartRoot->getChildren (children);
    ASSERT_EQ (children.size(), 4u);
    std::map<juce::String, SmartPlaylistModel*> byName;
    for (auto& child : children)
        byName[child->getName()] = dynamic_cast<SmartPlaylistModel*> (child.get());
    EXPECT_EQ (byName["Cafe"]->writeRules(), juce::String::fromUTF8 ("ALL;ON;OFF;titleAsc;ON;10;LTR;genre,19,\"Café\",\"\";"));
    EXPECT_FALSE (byName["Cafe"]->isEditing()) << "editing is never stored";
    EXPECT_EQ (byName["Null"]->writeRules(), "ALL;ON;OFF;titleAsc;OFF;25;LTR;") << "no rules: the defaults";
    EXPECT_EQ (byName["Cut"]->writeRules(), "ANY;OFF;ON;titleAsc;OFF;0;LTR;");

    auto* broken = byName["Broken"];
    // Rules that cannot be read select no track, not every track.
    addTrack ("Any", 120.0);
    EXPECT_EQ (titles (*byName["Null"]), juce::StringArray ("Any"));
    EXPECT_EQ (titles (*broken), juce::StringArray());
    ASSERT_TRUE (broken->rename ("Still broken", true));
    EXPECT_EQ (test::text (db(), "SELECT hex(rules) FROM SmartPlaylists WHERE name = 'Still broken'"), "FFFE41")
        << "kept until new rules are saved";
    broken->toggleMatchAny();
    EXPECT_EQ (test::text (db(), "SELECT CAST(rules AS TEXT) FROM SmartPlaylists WHERE name = 'Still broken'"),
               "ANY;ON;OFF;titleAsc;OFF;25;LTR;");

    EXPECT_EQ (test::text (db(), "SELECT count(*) FROM SmartPlaylists WHERE rules IS NULL"), "1") << "the NULL row stays as read";

    // Moving ignores the position and stores the parent.
    auto box = smartRoot->createChild ("Folder", true, {});
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (dynamic_cast<SmartPlaylistModel*> (box.get())->isEditing());
    ASSERT_TRUE (box->moveChild (broken, 5));
    EXPECT_EQ (test::text (db(), "SELECT parentID FROM SmartPlaylists WHERE name = 'Still broken'"), juce::String (box->getId()));
}

namespace
{
/** The track list editor the smart playlists' editor wraps. */
class ContentEditorStandIn : public tracks::TrackListContentEditor
{
public:
    bool setNode (stuff::Node*) override { return true; }
    void detachNode() override {}
    tracks::TracksFilterPipeline& getFilterPipeline() override { return *pipeline; }
    core::Ref<tracks::TracksFilterPipeline> pipeline { new tracks::TracksFilterPipeline (nullptr, nullptr) };
};
} // namespace

TEST_F (SmartPlaylists, TheEditorRefreshesAStoredListASecondAfterItsRulesChange)
{
    addTrack ("Kept", 120.0);
    addTrack ("Slow", 90.0);
    core::Ref<SmartPlaylistModel> reread (scratch ("ALL;ON;ON;bpmAsc;OFF;25;LTR;nosuch,15,1,2;"));
    EXPECT_EQ (reread->getNumCriteria(), 0) << "a criterion on a property the collection lacks is dropped";

    list ({}, "Edited");
    auto node = root->findChild ("Edited");
    ASSERT_NE (node, nullptr);
    ContentEditorStandIn standIn;
    tracks::SmartPlaylistContentEditor editor (standIn);
    ASSERT_TRUE (editor.setNode (node.get()));
    ASSERT_NE (editor.getModel(), nullptr);
    auto& model = *editor.getModel();
    EXPECT_EQ (node->getRows()->getSize().get(), 2);

    auto* criterion = model.addCriterion();
    criterion->setColumn (lube::Id (p::bpm));
    criterion->setOperator (14);
    criterion->setValue (lube::Value::of<tracks::TempoType> (100.0));
    EXPECT_TRUE (editor.isRefreshPending());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isRefreshPending(); }));
    EXPECT_EQ (node->getRows()->getSize().get(), 1);
    EXPECT_TRUE (test::text (db(), "SELECT CAST(rules AS TEXT) FROM SmartPlaylists WHERE name = 'Edited'").contains ("bpm,14,100"));

    model.clearCriteria();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isRefreshPending(); }));
    EXPECT_EQ (node->getRows()->getSize().get(), 2);
    editor.detachNode();
}

TEST_F (SmartPlaylists, AChangedRowRestartsTheRefreshOnlyWhenACriterionOrTheOrderUsesItsProperty)
{
    addTrack ("Alpha", 110.0);
    addTrack ("Beta", 120.0);
    list ({}, "Watched");
    auto node = root->findChild ("Watched");
    ASSERT_NE (node, nullptr);
    ContentEditorStandIn standIn;
    tracks::SmartPlaylistContentEditor editor (standIn);
    ASSERT_TRUE (editor.setNode (node.get()));
    editor.getModel()->parseRules ("ALL;ON;ON;titleAsc;OFF;25;LTR;bpm,15,100,130;");
    ASSERT_EQ (editor.getModel()->getNumCriteria(), 1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isRefreshPending(); }));
    ASSERT_EQ (node->getRows()->getSize().get(), 2);

    const struct
    {
        const char* what;
        uint64_t property;
        lube::Value value;
        bool restarts;
    } cases[] = {
        { "genre: in no criterion, not the order", p::genre, lube::Value::of<lube::StringType> ("House"), false },
        { "bpm: the criterion's", p::bpm, lube::Value::of<tracks::TempoType> (112.0), true },
        { "title: the order's", p::name, lube::Value::of<lube::StringType> ("Gamma"), true },
        { "artist: in no criterion, not the order", p::artist, lube::Value::of<lube::StringType> ("Someone"), false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isRefreshPending(); })) << c.what;
        const int before = editor.getNumRefreshes();
        auto row = node->getRows()->getRow (lube::Index (0));
        ASSERT_NE (row, nullptr) << c.what;
        ASSERT_TRUE (row->setValue (lube::Id (c.property), c.value)) << c.what;
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (editor.isRefreshPending(), c.restarts) << c.what;
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isRefreshPending(); })) << c.what;
        EXPECT_EQ (editor.getNumRefreshes(), before + (c.restarts ? 1 : 0)) << c.what;
    }
    editor.detachNode();
}

// A refresh reads the view again: the list shows what a list made afresh
// shows, in its order and numbering, and the tracks that stay keep their rows.
TEST_F (SmartPlaylists, ARefreshKeepsTheRowsOfTheTracksThatStayAndShowsWhatAFreshListShows)
{
    auto a = addTrack ("a", 120.0), b = addTrack ("b", 125.0), c = addTrack ("c", 130.0), e = addTrack ("e", 140.0);
    auto d = addTrack ("d", 0.0);
    auto& tracks = dynamic_cast<CollectionTracks&> (*collection->getMusicRows());
    ASSERT_TRUE (db().execute ("UPDATE Music SET bpm = NULL, name = NULL WHERE id = " + juce::String ((int64_t) d->getId().get()) + ";"));
    d->setValue (lube::Id (p::name), lube::Value::of<lube::StringType> (juce::String()));

    const juce::String rules ("ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;");
    auto& model = list (rules, "Range");
    auto rows = model.createRows (root.get());
    ASSERT_NE (rows, nullptr);
    const auto shown = [&rows]
    {
        std::vector<stuff::Row*> out;
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            out.push_back (rows->getRow (lube::Index (i)).get());
        return out;
    };
    const auto sourcesOf = [] (const std::vector<stuff::Row*>& listed)
    {
        std::vector<stuff::Row*> out;
        for (auto* row : listed)
            out.push_back (dynamic_cast<tracks::TrackListTrack&> (*row).getSourceRow());
        return out;
    };
    const auto numbers = [] (const std::vector<stuff::Row*>& listed)
    {
        juce::StringArray out;
        for (auto* row : listed)
            out.add (row->getValue (lube::Id (p::trackNo)).serialize());
        return out;
    };
    // The list after a refresh, checked against a list made afresh.
    const auto refreshed = [&] (const juce::String& rulesNow)
    {
        model.clearCriteria();
        model.parseRules (rulesNow);
        tracks.getRecordUpdateThread().runPass();
        model.update();
        const auto now = shown();
        auto& fresh = list (rulesNow, "Fresh");
        auto freshRows = fresh.createRows (root.get());
        std::vector<stuff::Row*> freshSources;
        for (int64_t i = 0; freshRows != nullptr && i < freshRows->getSize().get(); ++i)
            freshSources.push_back (dynamic_cast<tracks::TrackListTrack&> (*freshRows->getRow (lube::Index (i))).getSourceRow());
        EXPECT_EQ (sourcesOf (now), freshSources) << rulesNow;
        smartRoot->removeChild (&fresh);
        return now;
    };

    const auto first = shown();
    EXPECT_EQ (sourcesOf (first), (std::vector<stuff::Row*> { a.get(), b.get(), c.get() }));

    const auto same = refreshed (rules);
    EXPECT_EQ (same, first) << "an unchanged view keeps every row";
    EXPECT_EQ (numbers (same), juce::StringArray ("1", "2", "3"));

    // A track changed while the list is open leaves it; another comes in.
    b->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (150.0));
    const auto without = refreshed (rules);
    EXPECT_EQ (without, (std::vector<stuff::Row*> { first[0], first[2] }));
    EXPECT_EQ (numbers (without), juce::StringArray ("1", "2"));

    d->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (118.0));
    const auto within = refreshed (rules);
    ASSERT_EQ (within.size(), 3u);
    EXPECT_EQ (sourcesOf ({ within[0] }), std::vector<stuff::Row*> { d.get() }) << "the track without a title or tempo before";
    EXPECT_EQ (within[1], first[0]);
    EXPECT_EQ (within[2], first[2]);
    EXPECT_EQ (numbers (within), juce::StringArray ("1", "2", "3"));

    // Another order renumbers the same rows; an empty view empties the list.
    const auto reversed = refreshed ("ALL;ON;ON;bpmDesc;OFF;25;LTR;bpm,15,115,135;");
    EXPECT_EQ (reversed, (std::vector<stuff::Row*> { within[2], within[1], within[0] }));
    EXPECT_EQ (numbers (reversed), juce::StringArray ("1", "2", "3"));
    EXPECT_TRUE (refreshed ("ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,200,210;").empty());
    EXPECT_EQ (sourcesOf (refreshed ("ALL;ON;ON;bpmAsc;ON;2;LTR;")), (std::vector<stuff::Row*> { d.get(), a.get() }))
        << "a limit cuts the list at the head";
    EXPECT_EQ (sourcesOf (refreshed ("ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,130,140;")), (std::vector<stuff::Row*> { c.get(), e.get() }));
}
