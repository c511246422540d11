#include <gorvi/gorvi_InfoLookAndFeel.h>
#include <gorvi/gorvi_InfoPane.h>
#include <gorvi/gorvi_InfoSectionFactory.h>
#include <gorvi/gorvi_InfoSections.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_TrackTagCommands.h>

#include <lube/objects/lube_PropertyNames.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RatingType.h>
#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_TracksTable.h>
#include <gorvi/gorvi_CollectionDocument.h>

#include <PlaylistWorld.h>
#include "CollectionHome.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace p = tracks::property;

//==============================================================================
// What needs no collection.

TEST (InfoTrackFileType, CodesOfTheTable)
{
    tandro::test::TempFolder folder;
    const struct
    {
        juce::String path;
        int code;
    } cases[] = {
        { "/m/a.mp3", 1 },       { "/m/a.M4A", 2 },       { "/m/a.aac", 2 },        { "/m/a.wav", 3 },        { "/m/a.AIFF", 4 },
        { "/m/a.aif", 4 },       { "/m/l.m3u", 5 },       { "/m/l.pls", 6 },        { "/m/a.ogg", 7 },        { "/m/a.flac", 8 },
        { "/m/l.xml", 9 },       { "http://host/x", 11 }, { "HTTP://HOST/X", 0 },   { "/m/old.tlz", 12 },     { "/m/old.drux", 12 },
        { "/m/a.mp2", 14 },      { "/m/a.mpc", 14 },      { "/m/v.m4v", 15 },       { "/m/v.avi", 16 },       { "/m/v.mpeg", 17 },
        { "/m/v.mkv", 18 },      { "/m/v.vob", 19 },      { "/m/v.flv", 20 },       { "/m/v.divx", 21 },      { "/m/v.mov", 22 },
        { "/m/v.webm", 23 },     { "/m/v.wmv", 24 },      { "/m/a.wma", 25 },       { "/m/a.txt", 0 },        { "", 0 },
        { "http://host/a.mp3", 1 }, { folder.getFile().getFullPathName(), 13 }, { folder.getFile().getChildFile ("none").getFullPathName(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (gorvi::getTrackFileType (c.path), c.code) << c.path;
}

TEST (InfoTagReload, NamesOverFiftyCharactersAreCut)
{
    const juce::String fifty = juce::String::repeatedString ("a", 50);
    EXPECT_EQ (gorvi::reloadStatusText (fifty), fifty);
    EXPECT_EQ (gorvi::reloadStatusText (fifty + "b"), juce::String::repeatedString ("a", 47) + "...");
    EXPECT_EQ (gorvi::reloadStatusText (juce::String::repeatedString ("x", 10000)).length(), 50);
    EXPECT_EQ (gorvi::reloadStatusText ({}), juce::String());
}

TEST (InfoTagReload, TheTwentyNinePropertiesInOrder)
{
    const auto& ids = gorvi::getReloadedTagProperties();
    ASSERT_EQ (ids.size(), 29u);
    EXPECT_EQ (ids.front(), p::name);
    EXPECT_EQ (ids[16], p::albumArtist);
    EXPECT_EQ (ids.back(), p::videoBitrate);
}

TEST (InfoSectionRack, ButtonWidths)
{
    EXPECT_EQ (gorvi::InfoSectionCommandRack::buttonWidthFor ({}), 80);
    const juce::String wide = juce::String::repeatedString ("W", 20);
    EXPECT_EQ (gorvi::InfoSectionCommandRack::buttonWidthFor (wide), juce::Font (14.0f).getStringWidth (wide) + 10);
    EXPECT_GT (gorvi::InfoSectionCommandRack::buttonWidthFor (wide), 80);
}

TEST (InfoFileSection, LocationHeights)
{
    const struct
    {
        float textWidth;
        int available;
        int height;
    } cases[] = {
        { 100.0f, 345, 18 }, { 345.0f, 345, 18 }, { 346.0f, 345, 36 }, { 862.5f, 345, 54 }, { 0.0f, 345, 0 }, { 100.0f, 0, 18 }, { 100.0f, -40, 18 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (gorvi::FileInfoSection::locationHeightFor (c.textWidth, c.available), c.height) << c.textWidth << " in " << c.available;
}

TEST (InfoSectionUtilities, FindsTheFirstComponentWithTheProperty)
{
    juce::Component root, a, b, inner;
    root.addChildComponent (a);
    root.addChildComponent (b);
    a.addChildComponent (inner);
    root.getProperties().set ("cmdId", 2);
    inner.getProperties().set ("cmdId", 2);
    b.getProperties().set ("cmdId", 2);
    EXPECT_EQ (gorvi::findComponentWithProperty (&root, "cmdId", 2, true), &root);
    EXPECT_EQ (gorvi::findComponentWithProperty (&root, "cmdId", 2, false), &inner);
    EXPECT_EQ (gorvi::findComponentWithProperty (&root, "cmdId", 3, false), nullptr);
    gorvi::setReadOnly (&b, true);
    EXPECT_FALSE (b.isEnabled());
    gorvi::setReadOnly (&b, false);
    EXPECT_TRUE (b.isEnabled());
}

//==============================================================================
// Over a real collection.

/** The section's field of the property, or null. */
const gorvi::InfoSection::Field* fieldOfSection (const gorvi::InfoSection& section, uint64_t property)
{
    for (const auto& f : section.getFields())
        if (f.property == property)
            return &f;
    return nullptr;
}

class InfoWithCollection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<gorvi_test::CollectionHome>();
        collection = env->open();
        ASSERT_NE (collection, nullptr);
        // The program's start-up names the track properties.
        tracks::registerTrackPropertyNames();
        tracks::registerCollectionTrackPropertyNames();
        rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        ASSERT_NE (rows, nullptr);
        const juce::String titles[] = { "Alpha", "Beta", "Gamma" };
        for (int i = 0; i < 3; ++i)
        {
            auto file = env->getChildFile ("music/t" + juce::String (i) + ".mp3");
            if (i < 2)
                file.create();
            core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack (1, nullptr, file.getFullPathName()));
            const auto result = rows->insertRow (source.get(), true);
            ASSERT_TRUE (result.accepted);
            ids.push_back (result.rowId);
            track (i)->setValue (lube::Id (p::name), lube::Value (titles[i]));
            track (i)->setValue (lube::Id (p::artist), lube::Value (juce::String ("Mira")));
        }
    }

    void TearDown() override
    {
        if (auto* factory = gorvi::InfoSectionFactory::getExistingInstance())
            factory->releaseRows();
        env.reset();
    }

    core::Ref<stuff::Row> track (int i) const { return rows->getRowById (ids[(size_t) i]); }
    stuff::Uri musicUri() const { return stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(); }
    stuff::Uri selection (std::initializer_list<int> which) const
    {
        lube::IdSelection chosen;
        for (int i : which)
            chosen.add (ids[(size_t) i]);
        return stuff::makeIdSelectionUri (musicUri(), chosen);
    }
    core::Ref<stuff::Rows> rowsOf (std::initializer_list<int> which) const
    {
        return stuff::RepositoryRegistry::getQueriedRows (selection (which), true);
    }

    std::unique_ptr<gorvi_test::CollectionHome> env;
    tracks_db::Collection* collection = nullptr;
    stuff::NodeRows* rows = nullptr;
    std::vector<lube::Id> ids;
};

TEST_F (InfoWithCollection, TheReaderGivesTheSharedValueOrThePrototype)
{
    const lube::Id artist (p::artist), name (p::name);
    auto [same, editable] = stuff::RowsColumnValueReader::read (rowsOf ({ 0, 1 }).get(), artist);
    EXPECT_EQ (same.getPresentationText(), "Mira");
    EXPECT_TRUE (editable);
    auto [differ, e2] = stuff::RowsColumnValueReader::read (rowsOf ({ 0, 1 }).get(), name);
    EXPECT_EQ (differ.getPresentationText(), rows->getColumns().getPrototype (name).getPresentationText());
    auto [none, e3] = stuff::RowsColumnValueReader::read (nullptr, name);
    EXPECT_TRUE (none.isVoid());
    EXPECT_FALSE (e3);
    auto [unknown, e4] = stuff::RowsColumnValueReader::read (rowsOf ({ 0 }).get(), lube::Id());
    EXPECT_TRUE (unknown.isVoid());
    EXPECT_FALSE (e4);
}

TEST_F (InfoWithCollection, TheWriterSetsEveryRowAndNothingForAVoidValue)
{
    auto two = rowsOf ({ 0, 2 });
    EXPECT_EQ (stuff::RowsColumnValueWriter::write (*two, lube::Id (p::genre), lube::Value (juce::String ("House"))), 2);
    EXPECT_EQ (track (0)->getValue (lube::Id (p::genre)).getPresentationText(), "House");
    EXPECT_EQ (track (2)->getValue (lube::Id (p::genre)).getPresentationText(), "House");
    EXPECT_NE (track (1)->getValue (lube::Id (p::genre)).getPresentationText(), "House");
    EXPECT_EQ (stuff::RowsColumnValueWriter::write (*two, lube::Id (p::genre), lube::Value()), 0);
    EXPECT_EQ (track (0)->getValue (lube::Id (p::genre)).getPresentationText(), "House");
}

TEST_F (InfoWithCollection, TheFactoryListsSectionsByPrefixAndCount)
{
    auto* factory = gorvi::InfoSectionFactory::getInstance();
    ASSERT_NE (factory, nullptr);
    using F = gorvi::InfoSectionFactory;
    const std::vector<int> oneCollection { F::summary, F::details, F::album, F::stats, F::audio, F::video, F::file };
    const std::vector<int> severalCollection { F::batchSummary, F::batchDetails, F::batchAlbum, F::batchStats };
    const struct
    {
        const char* uri;
        int64_t count;
        std::vector<int> kinds;
    } cases[] = {
        { "database-tracks:///Music", 1, oneCollection },   { "history-tracks:///", 1, oneCollection },
        { "prepare-tracks:///", 1, oneCollection },         { "auto-tracks:///", 1, oneCollection },
        { "database-tracks:///Music", 2, severalCollection }, { "history-tracks:///2026", 20, severalCollection },
        { "itunes-tracks:///Playlists", 1, { F::extSummary } }, { "file-tracks:///home", 2, { F::batchExtSummary } },
        { "rekordbox-tracks:///", 1, {} },                  { "database-tracks:///Music", 0, {} },
        { "", 1, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (factory->kindsFor (stuff::Uri (c.uri), c.count), c.kinds) << c.uri << " x " << c.count;

    const auto sections = factory->createSections (selection ({ 0 }), rowsOf ({ 0 }).get());
    juce::StringArray shown;
    for (auto* s : sections)
        shown.add (s->getId());
    EXPECT_EQ (shown.joinIntoString (","), "summary,details,album,stats,audio,video,file");
    juce::StringArray batch;
    for (auto* section : factory->createSections (selection ({ 0, 1 }), rowsOf ({ 0, 1 }).get()))
        batch.add (section->getName());
    EXPECT_EQ (batch.joinIntoString (","), "BatchSummaryInfoSection,BatchDetailsInfoSection,BatchAlbumInfoSection,BatchStatsInfoSection");
    EXPECT_EQ (F::getSectionIds().joinIntoString (","), "summary,details,album,stats,audio,video,file");
}

TEST_F (InfoWithCollection, TheStateTextIsWrappedXmlAndBadTextChangesNothing)
{
    gorvi::InfoContentComponent content;
    content.showSelection (selection ({ 0 }));
    ASSERT_GT (content.getNumSections(), 3);
    content.setSectionOpen (0, true);
    content.setSectionOpen (5, true); // video
    const auto text = content.makeStateText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE (text.contains ("<sections>")) << text;
    EXPECT_TRUE (text.contains ("<OPEN id=\"summary\"/>")) << text;
    EXPECT_TRUE (text.contains ("<OPEN id=\"video\"/>")) << text;
    EXPECT_LT (text.indexOf ("summary"), text.indexOf ("video"));
    EXPECT_TRUE (text.containsChar ('\n'));

    content.setSectionOpen (1, false);
    for (const auto* bad : { "not xml", "", "<sections><OPEN id=\"details\"" })
    {
        content.applyStateText (bad);
        EXPECT_FALSE (content.isSectionOpen (1)) << bad;
    }
    content.applyStateText ("<x><y id=\"details\"/><y id=\"nothing\"/></x>");
    EXPECT_TRUE (content.isSectionOpen (1));
    EXPECT_TRUE (content.isSectionOpen (0));

    // The setting's default opens the summary only.
    gorvi::InfoContentComponent fresh;
    fresh.showSelection (selection ({ 1 }));
    fresh.applyStateText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sections><OPEN id=\"summary\"/></sections>");
    EXPECT_TRUE (fresh.isSectionOpen (0));
    for (int i = 1; i < fresh.getNumSections(); ++i)
        EXPECT_FALSE (fresh.isSectionOpen (i)) << i;
}

TEST_F (InfoWithCollection, SectionsAreRebuiltOnlyForAnotherNodeOrCountClass)
{
    gorvi::InfoContentComponent content;
    const struct
    {
        std::vector<int> rows;
        bool clear;
        int rebuilds;
        int count;
    } steps[] = {
        { { 0 }, false, 1, 1 }, { { 1 }, false, 1, 1 }, { { 0, 1 }, false, 2, 2 }, { { 1, 2 }, false, 2, 2 },
        { { 2 }, false, 3, 1 }, { {}, true, 4, 0 },     { {}, true, 4, 0 },
    };
    for (const auto& s : steps)
    {
        if (s.clear)
        {
            content.showSelection (stuff::Uri());
        }
        else
        {
            lube::IdSelection chosen;
            for (int i : s.rows)
                chosen.add (ids[(size_t) i]);
            content.showSelection (stuff::makeIdSelectionUri (musicUri(), chosen));
        }
        EXPECT_EQ (content.getRebuilds(), s.rebuilds);
        EXPECT_EQ (content.getShownCount(), s.count);
    }
    EXPECT_EQ (content.getNumSections(), 0);
    // A list that is gone shows nothing.
    content.showSelection (stuff::Uri ("database-tracks:///NoSuchList"));
    EXPECT_EQ (content.getNumSections(), 0);
}

TEST_F (InfoWithCollection, ASectionShowsItsTrackAndWritesAnEdit)
{
    gorvi::DetailsInfoSection section;
    section.setSize (385, section.getHeight());
    tandro::test::TestWindow window (section);
    section.setRows (rowsOf ({ 0 }).get());

    const auto fieldOf = [&section] (uint64_t property) { return fieldOfSection (section, property); };
    const auto* title = fieldOf (p::name);
    ASSERT_NE (title, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gorvi::InfoSection::getShownText (*title) == "Alpha"; }))
        << gorvi::InfoSection::getShownText (*title);;

    // Another track of the same list: the same section, the new values.
    section.setRows (rowsOf ({ 1 }).get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gorvi::InfoSection::getShownText (*title) == "Beta"; }));
    if (auto* shownTitle = dynamic_cast<juce::TextEditor*> (dynamic_cast<gorvi::InfoValueEditor*> (title->widget)->getShownComponent()))
    {
        EXPECT_EQ (shownTitle->getText(), "Beta");
    }

    // An edit goes into the track at once.
    auto* remixer = dynamic_cast<gorvi::InfoValueEditor*> (fieldOf (p::remixedBy)->widget);
    ASSERT_NE (remixer, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return remixer->getEdited().isDefined(); }));
    auto* text = dynamic_cast<juce::TextEditor*> (remixer->getShownComponent());
    ASSERT_NE (text, nullptr);
    text->setText ("Lio Marsh", true);
    dynamic_cast<lube::TextValueEditor*> (text)->commit();
    EXPECT_TRUE (remixer->editedPort.getValue()) << typeid (*remixer->getShownEditor()).name() << " " << text->getText() << " held "
                                                  << remixer->getEdited().getPresentationText();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return track (1)->getValue (lube::Id (p::remixedBy)).getPresentationText() == "Lio Marsh"; }));
    EXPECT_NE (track (0)->getValue (lube::Id (p::remixedBy)).getPresentationText(), "Lio Marsh");

    // A change made elsewhere shows in the section.
    track (1)->setValue (lube::Id (p::name), lube::Value (juce::String ("Beta 2")));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gorvi::InfoSection::getShownText (*title) == "Beta 2"; }));

    // Both tag commands are on for a present file, off for a missing one.
    auto& rack = section.getRack();
    const auto enabledOf = [&rack] (int n) { return gorvi::findComponentWithProperty (&rack, "cmdId", n, false)->isEnabled(); };
    EXPECT_TRUE (enabledOf (1) && enabledOf (2));
    section.setRows (rowsOf ({ 2 }).get());
    EXPECT_FALSE (enabledOf (1) || enabledOf (2));
    // The next track does not take the edit made for the one before.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gorvi::InfoSection::getShownText (*title) == "Gamma"; }));
    tandro::test::runMessageLoopFor (100);
    EXPECT_NE (track (2)->getValue (lube::Id (p::remixedBy)).getPresentationText(), "Lio Marsh");
    EXPECT_EQ (track (2)->getValue (lube::Id (p::name)).getPresentationText(), "Gamma");
    section.setRows (nullptr);
}

TEST_F (InfoWithCollection, TheAlbumSectionShowsTheTracksAlbumAndWritesNoAlbumWithoutATrack)
{
    track (0)->setValue (lube::Id (p::album), lube::Value (juce::String ("Coastline")));
    gorvi::AlbumInfoSection section;
    EXPECT_EQ (section.getHeight(), 150);
    stuff::RowsPort albums;
    albums.setReference (collection->getAlbumsRows());
    section.albumRowsInput.connect (&albums, true);
    section.setSize (385, 150);
    tandro::test::TestWindow window (section);
    section.setRows (rowsOf ({ 0 }).get());
    const gorvi::InfoSection::Field* title = nullptr;
    for (const auto& f : section.getFields())
        if (f.property == p::album)
            title = &f;
    ASSERT_NE (title, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gorvi::InfoSection::getShownText (*title) == "Coastline"; }));
    EXPECT_EQ (section.getFields().size(), 4u);
    EXPECT_EQ (section.getAlbumReaders().size(), 2u);

    // Taken away, the album side would be every album: its writers are off.
    section.setRows (nullptr);
    for (const auto property : { p::rating, p::artwork })
    {
        auto* writer = dynamic_cast<stuff::RowsColumnValueWriter*> (section.getWriters().at (property).get());
        ASSERT_NE (writer, nullptr);
        EXPECT_FALSE (writer->active.getValue());
    }
    section.albumRowsInput.disconnect();
}

namespace
{
/** Types the text into the editor's text field and leaves it, as Return does. */
bool typeInto (juce::Component& component, const juce::String& text)
{
    if (auto* field = dynamic_cast<lube::TextValueEditor*> (&component); field != nullptr && field->isVisible())
    {
        field->setText (text, true);
        field->commit();
        return true;
    }
    // The type's own editor: a list to choose from that also takes a typed text.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component); box != nullptr && box->isVisible())
    {
        box->setText (text, juce::sendNotificationSync);
        return true;
    }
    for (auto* child : component.getChildren())
        if (child->isVisible() && typeInto (*child, text))
            return true;
    return false;
}

bool typeInto (gorvi::InfoValueEditor& editor, const juce::String& text)
{
    auto* shown = editor.getShownComponent();
    return shown != nullptr && typeInto (*shown, text);
}

gorvi::InfoValueEditor* batchEditorOf (gorvi::InfoSection& section, uint64_t property)
{
    for (const auto& f : section.getFields())
        if (f.property == property)
            return dynamic_cast<gorvi::InfoValueEditor*> (f.widget);
    return nullptr;
}
} // namespace

TEST_F (InfoWithCollection, TheBatchSummaryCountsWhatTheTracksDoNotShare)
{
    gorvi::BatchSummaryInfoSection section;
    // Six rows of 37, the colour, analysis and quality lists' row, the borders and the rack's 40.
    EXPECT_EQ (section.getHeight(), 6 * 37 + 18 + 1 + 108 + 2 * 5 + 40);
    section.setSize (385, section.getHeight());
    tandro::test::TestWindow window (section);
    const auto shownOf = [&section] (uint64_t property) {
        for (const auto& f : section.getFields())
            if (f.property == property)
                return gorvi::InfoSection::getShownText (f);
        return juce::String ("(none)");
    };
    track (1)->setValue (lube::Id (p::name), lube::Value (juce::String ("Alpha")));
    const struct
    {
        std::vector<int> rows;
        uint64_t property;
        const char* shown;
    } cases[] = {
        { { 0, 1, 2 }, p::name, "2 Titles" }, { { 0, 1 }, p::name, "Alpha" }, { { 0, 1, 2 }, p::artist, "Mira" },
        { { 0, 1, 2 }, p::genre, "Unknown Genre(s)" },
    };
    for (const auto& c : cases)
    {
        lube::IdSelection chosen;
        for (int i : c.rows)
            chosen.add (ids[(size_t) i]);
        section.setRows (stuff::RepositoryRegistry::getQueriedRows (stuff::makeIdSelectionUri (musicUri(), chosen), true).get());
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return shownOf (c.property) == c.shown; }))
            << lube::getPropertyName (lube::Id (c.property)) << ": " << shownOf (c.property) << ", " << c.shown << " expected";
    }
    section.setRows (nullptr);
}

TEST_F (InfoWithCollection, BatchDetailsWriteOnlyTheEditedValuesOnApply)
{
    gorvi::BatchDetailsInfoSection section;
    EXPECT_EQ (section.getHeight(), 567);
    section.setSize (385, 567);
    tandro::test::TestWindow window (section);
    auto all = rowsOf ({ 0, 1, 2 });
    section.setRows (all.get());
    auto* genre = batchEditorOf (section, p::genre);
    auto* year = batchEditorOf (section, p::year);
    auto* title = batchEditorOf (section, p::name);
    ASSERT_TRUE (genre != nullptr && year != nullptr && title != nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return genre->getEdited().isDefined() && year->getEdited().isDefined(); }));

    // Nothing edited: nothing written.
    EXPECT_EQ (section.applyBatchEdits(), 0);

    // Not a number in a numeric field: refused, nothing pending.
    const auto yearShown = year->getEdited().getPresentationText();
    typeInto (*year, "soon");
    tandro::test::runMessageLoopFor (50);
    EXPECT_FALSE (dynamic_cast<gorvi::BatchValuePortEditor*> (year->getParentComponent())->isModified());
    EXPECT_EQ (year->getEdited().getPresentationText(), yearShown);
    EXPECT_EQ (section.applyBatchEdits(), 0);

    ASSERT_TRUE (typeInto (*genre, "House"));
    ASSERT_TRUE (typeInto (*year, "2024"));
    auto* wrapper = dynamic_cast<gorvi::BatchValuePortEditor*> (genre->getParentComponent());
    ASSERT_NE (wrapper, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return wrapper->isModified(); }));
    tandro::test::runMessageLoopFor (100);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (track (i)->getValue (lube::Id (p::genre)).getPresentationText(), "House") << "written before Apply Changes";

    section.performAction (1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (track (i)->getValue (lube::Id (p::genre)).getPresentationText(), "House") << i;
        EXPECT_EQ (track (i)->getValue (lube::Id (p::year)).getPresentationText(), "2024") << i;
        EXPECT_EQ (track (i)->getValue (lube::Id (p::artist)).getPresentationText(), "Mira") << i;
    }
    EXPECT_EQ (track (0)->getValue (lube::Id (p::name)).getPresentationText(), "Alpha");
    EXPECT_EQ (track (2)->getValue (lube::Id (p::name)).getPresentationText(), "Gamma");

    // A new selection after an apply writes nothing into it.
    section.setRows (rowsOf ({ 1 }).get());
    tandro::test::runMessageLoopFor (200);
    EXPECT_EQ (track (1)->getValue (lube::Id (p::name)).getPresentationText(), "Beta");

    // Revert brings the stored value back into an edited field.
    section.setRows (all.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return genre->getEdited().getPresentationText() == "House"; }));
    ASSERT_TRUE (typeInto (*genre, "Techno"));
    section.performAction (2);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return genre->getEdited().getPresentationText() == "House"; }));
    EXPECT_EQ (section.applyBatchEdits(), 0);
    EXPECT_EQ (track (0)->getValue (lube::Id (p::genre)).getPresentationText(), "House");
    section.setRows (nullptr);
}

//==============================================================================
// The several-track widgets, fed by a port of their own.

namespace
{
lube::Values valuesOf (std::initializer_list<const char*> texts)
{
    lube::Values list;
    for (const auto* t : texts)
        list.add (lube::Value (juce::String (t)));
    return list;
}

struct FedRepresentatives
{
    explicit FedRepresentatives (bool editable) : viewer (6, editable)
    {
        viewer.setSize (200, 108);
        viewer.valuesPort.connect (&source, true);
    }
    ~FedRepresentatives() { viewer.valuesPort.disconnect(); }
    void feed (const lube::Values& list)
    {
        source.setValue (list);
        viewer.portsChanged();
    }
    lube::ValuesPort source;
    gorvi::ValuesPortRepresentativesViewer viewer;
};
} // namespace

TEST (InfoRepresentatives, EachDifferentValueWithItsCountOrTheOneValueToEdit)
{
    const struct
    {
        std::initializer_list<const char*> values;
        bool editable;
        bool list;
        const char* shown;
        bool singleEnabled;
    } cases[] = {
        { { "A", "A", "B" }, true, true, "A (2), B (1)", false },
        { { "B", "A", "B", "C" }, false, true, "A (1), B (2), C (1)", false },
        { { "A", "A", "A" }, true, false, "A", true },
        { { "A", "A", "A" }, false, false, "A", false },
        { {}, true, false, "", false },
    };
    for (const auto& c : cases)
    {
        FedRepresentatives fed (c.editable);
        tandro::test::TestWindow window (fed.viewer);
        fed.feed (valuesOf (c.values));
        EXPECT_EQ (fed.viewer.showsList(), c.list) << c.shown;
        EXPECT_EQ (fed.viewer.getShownText(), c.shown);
        EXPECT_EQ (fed.viewer.getSingleEditor().isVisible(), juce::String (c.shown).isNotEmpty() && ! c.list) << c.shown;
        EXPECT_EQ (fed.viewer.getSingleEditor().isEnabled(), c.singleEnabled) << c.shown;
        EXPECT_FALSE (fed.viewer.pickedPort.getValue()) << c.shown;
    }
}

TEST (InfoRepresentatives, APickIsTheValueToApplyAndANewListForgetsIt)
{
    FedRepresentatives fed (true);
    tandro::test::TestWindow window (fed.viewer);
    fed.feed (valuesOf ({ "A", "A", "B" }));
    ASSERT_EQ (fed.viewer.getModel().getNumRows(), 2);
    EXPECT_EQ (fed.viewer.getModel().getLargestCount(), 2);
    fed.viewer.pick (1);
    EXPECT_TRUE (fed.viewer.pickedPort.getValue());
    EXPECT_EQ (fed.viewer.pickedValuePort.getValue().getPresentationText(), "B");
    EXPECT_FALSE (fed.viewer.showsList());
    EXPECT_TRUE (fed.viewer.getSingleEditor().isEnabled());
    // Past the end, and on a read-only list: nothing picked.
    fed.feed (valuesOf ({ "A", "A", "B" }));
    EXPECT_FALSE (fed.viewer.pickedPort.getValue()) << "a new list forgets the pick";
    fed.viewer.pick (5);
    EXPECT_FALSE (fed.viewer.pickedPort.getValue());
    FedRepresentatives readOnly (false);
    tandro::test::TestWindow other (readOnly.viewer);
    readOnly.feed (valuesOf ({ "A", "B" }));
    readOnly.viewer.pick (0);
    EXPECT_FALSE (readOnly.viewer.pickedPort.getValue());
    EXPECT_TRUE (readOnly.viewer.showsList());
}

TEST (InfoRepresentatives, TenThousandSelectedRowsAreCounted)
{
    const struct
    {
        int distinct;
        int largest;
    } cases[] = { { 7, 1429 }, { 10000, 1 } };
    for (const auto& c : cases)
    {
        lube::Values list;
        list.reserve (10000);
        for (int i = 0; i < 10000; ++i)
            list.add (lube::Value (juce::String ("v") + juce::String (i % c.distinct)));
        FedRepresentatives fed (true);
        tandro::test::TestWindow window (fed.viewer);
        fed.feed (list);
        EXPECT_EQ (fed.viewer.getModel().getNumRows(), c.distinct);
        EXPECT_EQ (fed.viewer.getModel().getLargestCount(), c.largest);
        int total = 0;
        for (const auto& [value, count] : fed.viewer.getModel().getCounts())
            total += count;
        EXPECT_EQ (total, 10000);
        // The list paints only the rows in view.
        auto image = fed.viewer.createComponentSnapshot (fed.viewer.getLocalBounds());
        EXPECT_TRUE (image.isValid());
    }
}

// Ten thousand tracks of a real collection selected at once: the summary
// counts every one, its titles and artists as numbers and its ratings as a
// list of each rating with how many tracks hold it.
TEST (InfoWithManyTracks, TenThousandSelectedTracksOfACollectionAreCountedInTheSummary)
{
    constexpr int numTracks = 10000;
    gorvi_test::CollectionHome env;
    const auto file = gorvi::getDefaultCollectionFolder().getChildFile ("Many.tandrodb");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    {
        tracks_db::CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (tracks_db::openCollectionDatabase (db, file, isNew));
        ASSERT_TRUE (db.beginTransaction (true));
        using tracks_db::MusicValue;
        for (int i = 0; i < numTracks; ++i)
        {
            tracks_db::PlainMusicTrack t;
            // 5,000 titles, each twice; 7 artists; 3 ratings.
            t.setMusicValue (p::name, MusicValue::ofText ("Track " + juce::String (i % 5000)));
            t.setMusicValue (p::artist, MusicValue::ofText ("Artist " + juce::String (i % 7)));
            t.setMusicValue (p::rating, MusicValue::ofInteger (51 * (1 + i % 3)));
            t.setMusicValue (p::fullpath, MusicValue::ofText ("/music/" + juce::String (i) + ".mp3"));
            tracks_db::TracksRecord record (t);
            ASSERT_TRUE (db.getTracksTable().insert (record)) << i;
        }
        ASSERT_TRUE (db.commit());
    }
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (nullptr, { file.getFullPathName() }));
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    ASSERT_EQ (collection->getFile(), file);
    tracks::registerTrackPropertyNames();
    tracks::registerCollectionTrackPropertyNames();
    auto rows = collection->getMusicRows();
    ASSERT_EQ (rows->getSize().get(), numTracks);
    lube::IdSelection all;
    for (int i = 0; i < numTracks; ++i)
        all.add (rows->getRow (lube::Index (i))->getId());
    const auto node = stuff::RepositoryRegistry::getNode (collection->getMusicUri());
    ASSERT_NE (node, nullptr);
    {
        gorvi::BatchSummaryInfoSection section;
        section.setSize (385, section.getHeight());
        tandro::test::TestWindow window (section);
        const auto fieldOf = [&section] (uint64_t property) { return fieldOfSection (section, property); };
        const auto* title = fieldOf (p::name);
        const auto* artist = fieldOf (p::artist);
        ASSERT_TRUE (title != nullptr && artist != nullptr);
        auto* rating = dynamic_cast<gorvi::ValuesPortRepresentativesViewer*> (fieldOf (p::rating)->widget);
        ASSERT_NE (rating, nullptr);

        section.setRows (stuff::RepositoryRegistry::getQueriedRows (stuff::makeIdSelectionUri (node->getUri(), all), true).get());
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gorvi::InfoSection::getShownText (*title) == "5000 Titles"; }, 30000))
            << gorvi::InfoSection::getShownText (*title);
        EXPECT_EQ (gorvi::InfoSection::getShownText (*artist), "7 Artists");
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rating->getModel().getNumRows() == 3; }, 30000)) << rating->getShownText();
        int total = 0;
        for (const auto& [value, count] : rating->getModel().getCounts())
        {
            EXPECT_TRUE (count == 3334 || count == 3333) << value.getPresentationText() << ": " << count;
            total += count;
        }
        EXPECT_EQ (total, numTracks);
        EXPECT_EQ (rating->getModel().getLargestCount(), 3334);
        auto image = section.createComponentSnapshot (section.getLocalBounds());
        EXPECT_TRUE (image.isValid());
        section.setRows (nullptr);
    }
    if (auto* factory = gorvi::InfoSectionFactory::getExistingInstance())
        factory->releaseRows();
}

TEST (InfoBatchEditor, ThePendingMarkAndTheApplyFlag)
{
    auto* inner = new juce::Component();
    gorvi::BatchValuePortEditor wrapper (inner);
    wrapper.setSize (200, 18);
    EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (20, 0, 180, 18));
    pipes::BoolPort edited;
    edited.setValue (false);
    wrapper.modifiedPort.connect (&edited, true);
    tandro::test::TestWindow window (wrapper);
    const auto markAt = [&wrapper] (int x, int y) {
        juce::Image image (juce::Image::ARGB, 200, 18, true);
        juce::Graphics g (image);
        wrapper.paintContent (g, lube::Style::getDefault());
        return image.getPixelAt (x, y);
    };
    EXPECT_NE (markAt (10, 9), juce::Colour (0xffffff00));
    edited.setValue (true);
    edited.trigger();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return wrapper.isModified(); }));
    EXPECT_EQ (markAt (10, 9), juce::Colour (0xffffff00)) << "inside the mark";
    EXPECT_LT (markAt (6, 9).getGreen(), 0xff) << "its orange outline";
    EXPECT_EQ (markAt (6, 9).getRed(), 0xff) << "its orange outline";
    EXPECT_EQ (markAt (3, 9).getAlpha(), 0) << "outside the mark";
    EXPECT_EQ (markAt (10, 15).getAlpha(), 0) << "below the mark";
    // A new edit after an apply clears the apply flag.
    wrapper.applyPort.setValue (true);
    edited.setValue (true);
    edited.trigger();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! wrapper.applyPort.getValue(); }));
    wrapper.modifiedPort.disconnect();
}

TEST_F (InfoWithCollection, TheBatchSummaryAppliesOnlyThePickedRating)
{
    const int ratings[] = { 3, 3, 5 };
    for (int i = 0; i < 3; ++i)
        track (i)->setValue (lube::Id (p::rating), lube::Value::of<lube::Int32Type> (ratings[i]));
    gorvi::BatchSummaryInfoSection section;
    section.setSize (385, section.getHeight());
    tandro::test::TestWindow window (section);
    section.setRows (rowsOf ({ 0, 1, 2 }).get());
    gorvi::ValuesPortRepresentativesViewer* rating = nullptr;
    for (const auto& f : section.getFields())
        if (f.property == p::rating)
            rating = dynamic_cast<gorvi::ValuesPortRepresentativesViewer*> (f.widget);
    ASSERT_NE (rating, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rating->getModel().getNumRows() == 2; })) << rating->getShownText();
    EXPECT_EQ (rating->getModel().getLargestCount(), 2);

    // Nothing picked: nothing written.
    section.performAction (1);
    EXPECT_EQ (track (2)->getValue (lube::Id (p::rating)).getNumeric(), 5.0);

    // The higher rating picked and applied: all three hold it, nothing else changed.
    rating->pick (1);
    auto* wrapper = dynamic_cast<gorvi::BatchValuePortEditor*> (rating->getParentComponent());
    ASSERT_NE (wrapper, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return wrapper->isModified(); }));
    EXPECT_EQ (track (0)->getValue (lube::Id (p::rating)).getNumeric(), 3.0) << "written before Apply Changes";
    section.performAction (1);
    const juce::String titles[] = { "Alpha", "Beta", "Gamma" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (track (i)->getValue (lube::Id (p::rating)).getNumeric(), 5.0) << i;
        EXPECT_EQ (track (i)->getValue (lube::Id (p::name)).getPresentationText(), titles[i]) << i;
    }
    section.setRows (nullptr);
}

TEST_F (InfoWithCollection, ABatchEditOfVanishedRowsWritesNothing)
{
    gorvi::BatchDetailsInfoSection section;
    section.setSize (385, 567);
    tandro::test::TestWindow window (section);
    section.setRows (rowsOf ({ 0, 1 }).get());
    auto* genre = batchEditorOf (section, p::genre);
    ASSERT_NE (genre, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return genre->getEdited().isDefined(); }));
    ASSERT_TRUE (typeInto (*genre, "Dub"));
    // The selection is gone before the apply: the edit goes with it.
    section.setRows (nullptr);
    section.performAction (1);
    section.setRows (rowsOf ({ 0, 1 }).get());
    tandro::test::runMessageLoopFor (100);
    section.performAction (1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (track (i)->getValue (lube::Id (p::genre)).getPresentationText(), "Dub") << i;
    section.setRows (nullptr);
}

TEST_F (InfoWithCollection, TheBatchAlbumWritesRatingIntoTheAlbumsAndTitlesIntoTheTracks)
{
    const char* albumsOf[] = { "Coastline", "Coastline", "Harbor" };
    for (int i = 0; i < 3; ++i)
        track (i)->setValue (lube::Id (p::album), lube::Value (juce::String (albumsOf[i])));
    // The albums are made from the stored tracks.
    auto* albumList = dynamic_cast<tracks_db::Albums*> (collection->getAlbumsRows().get());
    ASSERT_NE (albumList, nullptr);
    ASSERT_TRUE (albumList->synchronise());
    ASSERT_EQ (albumList->getSize().get(), 2);
    gorvi::BatchAlbumInfoSection section;
    EXPECT_EQ (section.getHeight(), 180);
    stuff::RowsPort albums;
    albums.setReference (collection->getAlbumsRows());
    section.albumRowsInput.connect (&albums, true);
    section.setSize (385, 180);
    tandro::test::TestWindow window (section);
    section.setRows (rowsOf ({ 0, 1, 2 }).get());
    EXPECT_EQ (section.getAlbumReaders().size(), 2u);
    // A rating applied on the album side goes into the tracks' albums, not the tracks.
    auto albumSide = section.getAlbumSide().getReference();
    ASSERT_NE (albumSide, nullptr);
    ASSERT_GT (albumSide->getSize().get(), 0);
    ASSERT_LT (albumSide->getSize().get(), collection->getAlbumsRows()->getSize().get() + 1);
    gorvi::InfoValueEditor* rating = nullptr;
    for (const auto& f : section.getFields())
        if (f.property == p::rating)
            rating = dynamic_cast<gorvi::InfoValueEditor*> (f.widget);
    ASSERT_NE (rating, nullptr);
    const auto trackRating = track (0)->getValue (lube::Id (p::rating));
    rating->editedValuePort.setValue (lube::Value::of<stuff::RatingType> (4));
    rating->editedPort.setValue (true);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        return dynamic_cast<gorvi::BatchValuePortEditor*> (rating->getParentComponent())->isModified();
    }));
    section.performAction (1);
    for (int64_t i = 0; i < albumSide->getSize().get(); ++i)
        EXPECT_EQ (albumSide->getRow (lube::Index (i))->getValue (lube::Id (p::rating)).getNumeric(), 4.0) << i;
    EXPECT_EQ (track (0)->getValue (lube::Id (p::rating)), trackRating);

    auto* title = batchEditorOf (section, p::album);
    ASSERT_NE (title, nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return title->getEdited().isDefined(); }));
    ASSERT_TRUE (typeInto (*title, "Shoreline"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        return dynamic_cast<gorvi::BatchValuePortEditor*> (title->getParentComponent())->isModified();
    }));
    section.performAction (1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (track (i)->getValue (lube::Id (p::album)).getPresentationText(), "Shoreline") << i;
    EXPECT_EQ (track (0)->getValue (lube::Id (p::name)).getPresentationText(), "Alpha");
    section.setRows (nullptr);
    section.albumRowsInput.disconnect();
}

TEST_F (InfoWithCollection, TheSectionsPlaceTheirWidgetsAtBothWidths)
{
    for (const int w : { 200, 385 })
    {
        const int l = (int) std::floor (0.65 * w);
        gorvi::BatchSummaryInfoSection summary;
        EXPECT_EQ (summary.getHeight(), 399);
        summary.setSize (w, 399);
        EXPECT_EQ (summary.getArtworkEditor().getBounds(), juce::Rectangle<int> (l, 15, 122, 120)) << w;
        EXPECT_EQ (summary.getRack().getBounds(), juce::Rectangle<int> (10, 369, w - 20, 20)) << w;
        for (const auto& f : summary.getFields())
        {
            auto* box = f.widget->getParentComponent() == &summary ? f.widget : f.widget->getParentComponent();
            const auto b = box->getBounds();
            if (f.property == p::artwork)
                continue;
            if (f.property == p::isSample || f.property == p::rating)
            {
                EXPECT_GE (b.getX(), l) << w << " " << f.property;
                EXPECT_LE (b.getRight(), w - 5) << w << " " << f.property;
                EXPECT_EQ (b.getHeight(), f.property == p::rating ? 108 : 36) << w << " " << f.property;
            }
            else
            {
                EXPECT_GE (b.getX(), dynamic_cast<gorvi::BatchValuePortViewer*> (f.widget) != nullptr ? 10 : 5) << w << " " << f.property;
                EXPECT_LE (b.getRight(), l - 5) << w << " " << f.property;
                EXPECT_EQ (b.getHeight(), f.property == p::color || f.property == p::analysisStatus || f.property == p::quality ? 108 : 18)
                    << w << " " << f.property;
            }
        }
        // The title row's viewer: 5 in from the border, 5 narrower.
        EXPECT_EQ (summary.getFields().front().widget->getBounds(), juce::Rectangle<int> (10, 5 + 18 + 1, l - 15, 18)) << w;

        gorvi::BatchExtSummaryInfoSection ext;
        EXPECT_EQ (ext.getHeight(), 369);
        ext.setSize (w, 369);
        EXPECT_EQ (ext.getFields().back().widget->getBounds(), juce::Rectangle<int> (10, 10 + 6 * 37 + 19, w - 20, 108)) << w;

        gorvi::BatchAlbumInfoSection album;
        album.setSize (w, 180);
        EXPECT_EQ (album.getArtworkEditor().getBounds(), juce::Rectangle<int> (w - 142, 15, 122, 120)) << w;
        EXPECT_EQ (album.getRack().getBounds(), juce::Rectangle<int> (10, 145, w - 20, 20)) << w;
        EXPECT_EQ (album.getFields().front().widget->getParentComponent()->getBounds(),
                   juce::Rectangle<int> (10, 10 + 19, w - 142 - 20, 18)) << w;

        gorvi::SummaryInfoSection one;
        one.setSize (w, one.getHeight());
        EXPECT_EQ (one.getHeight(), 242);
        EXPECT_EQ (one.getArtworkEditor()->getBounds(), juce::Rectangle<int> (w - 122, 0, 102, 120)) << w;

        gorvi::AlbumInfoSection oneAlbum;
        EXPECT_EQ (oneAlbum.getHeight(), 150);
        oneAlbum.setSize (w, 150);
        for (const auto& f : oneAlbum.getFields())
            if (f.property == p::artwork)
                EXPECT_EQ (f.widget->getBounds(), juce::Rectangle<int> (w - 122, 15, 102, 120)) << w;
            else
                EXPECT_EQ (f.widget->getRight(), w - 122 - 10) << w << " " << f.property;
    }
}

TEST_F (InfoWithCollection, TheFileSectionFollowsTheMissingFile)
{
    gorvi::FileInfoSection section;
    section.setSize (385, section.getHeight());
    tandro::test::TestWindow window (section);
    const auto enabledOf = [&section] (int n) { return gorvi::findComponentWithProperty (&section.getRack(), "cmdId", n, false)->isEnabled(); };

    section.setRows (rowsOf ({ 0 }).get());
    EXPECT_FALSE (section.showsMissingForm());
    EXPECT_TRUE (enabledOf (1));
    EXPECT_FALSE (enabledOf (2));
    EXPECT_FALSE (section.getStatusViewer().isVisible());
    EXPECT_EQ (section.getLocationHeight() % 18, 0);

    section.setRows (rowsOf ({ 2 }).get());
    EXPECT_TRUE (section.showsMissingForm());
    EXPECT_FALSE (enabledOf (1));
    EXPECT_TRUE (enabledOf (2));
    EXPECT_TRUE (section.getStatusViewer().isVisible());
    EXPECT_EQ (section.getStatusViewer().getWidth(), 18);
    EXPECT_LT (section.getStatusViewer().getX(), section.getPathViewer().getX());
    section.setRows (nullptr);
}

namespace
{
template <class T>
T* findDescendant (juce::Component& component)
{
    if (auto* found = dynamic_cast<T*> (&component))
        return found;
    for (auto* child : component.getChildren())
        if (auto* found = findDescendant<T> (*child))
            return found;
    return nullptr;
}

bool holdsPicture (const lube::Value& v)
{
    const auto* artwork = v.is<tracks::ArtworkType>() ? v.get<tracks::ArtworkType>() : nullptr;
    return artwork != nullptr && artwork->hasImage();
}
} // namespace

// A cover that does not decode: the stored one shows the placeholder and
// stays as it is; a picture file that does not decode is refused with a
// message and the track keeps the cover it had.
TEST_F (InfoWithCollection, ACoverThatDoesNotDecodeShowsThePlaceholderAndABadFileKeepsTheOldCover)
{
    juce::Image red (juce::Image::RGB, 100, 100, true);
    red.clear (red.getBounds(), juce::Colours::red);
    const tracks::ArtworkRef cover (new tracks::ArtworkObject (red));
    track (0)->setValue (lube::Id (p::artwork), lube::Value::of<tracks::ArtworkType> (cover));
    juce::MemoryBlock junk ("this is no picture at all", 25);
    track (1)->setValue (lube::Id (p::artwork), lube::Value::of<tracks::ArtworkType> (tracks::ArtworkRef (new tracks::ArtworkObject (junk))));

    gorvi::SummaryInfoSection section;
    section.setSize (385, section.getHeight());
    tandro::test::TestWindow window (section);
    auto* holder = dynamic_cast<gorvi::InfoValueEditor*> (section.getArtworkEditor());
    ASSERT_NE (holder, nullptr);
    const auto centreColour = [holder]
    {
        auto image = holder->createComponentSnapshot (holder->getLocalBounds());
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2 - 5);
    };

    section.setRows (rowsOf ({ 0 }).get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holdsPicture (holder->getEdited()); }))
        << holder->getEdited().getPresentationText();
    auto* editor = findDescendant<tracks::ArtworkValueEditor> (*holder);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (centreColour().toDisplayString (false), juce::Colours::red.toDisplayString (false));

    tandro::test::TempFolder folder;
    const auto bad = folder.getChildFile ("cover.png");
    ASSERT_TRUE (bad.replaceWithText ("PNG? no: a text file named like a picture"));
    juce::StringArray failures;
    editor->onLoadFailure = [&failures] (const juce::String& title, const juce::String&) { failures.add (title); };
    EXPECT_FALSE (editor->loadArtworkFile (bad));
    EXPECT_EQ (failures, juce::StringArray ("Format not supported"));
    tandro::test::runMessageLoopFor (100);
    const auto kept = track (0)->getValue (lube::Id (p::artwork));
    ASSERT_TRUE (holdsPicture (kept));
    EXPECT_EQ (kept.get<tracks::ArtworkType>()->compare (*cover), 0) << "the old cover is kept";
    EXPECT_EQ (centreColour().toDisplayString (false), juce::Colours::red.toDisplayString (false));

    // A picture file that decodes goes into the track.
    juce::Image blue (juce::Image::RGB, 30, 30, true);
    blue.clear (blue.getBounds(), juce::Colours::blue);
    const auto good = folder.getChildFile ("good.png");
    {
        juce::FileOutputStream out (good);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (blue, out));
    }
    EXPECT_TRUE (editor->loadArtworkFile (good));
    EXPECT_EQ (failures.size(), 1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        const auto now = track (0)->getValue (lube::Id (p::artwork));
        return holdsPicture (now) && now.get<tracks::ArtworkType>()->compare (*cover) != 0;
    })) << "the picture taken was not written";
    EXPECT_EQ (centreColour().toDisplayString (false), juce::Colours::blue.toDisplayString (false));
    EXPECT_FALSE (holdsPicture (track (1)->getValue (lube::Id (p::artwork)))) << "only the shown track takes it";

    // The track whose stored cover does not decode: the placeholder, and the value untouched.
    section.setRows (rowsOf ({ 1 }).get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holder->getEdited().is<tracks::ArtworkType>() && ! holdsPicture (holder->getEdited()); }));
    tandro::test::runMessageLoopFor (50);
    EXPECT_NE (centreColour().toDisplayString (false), juce::Colours::red.toDisplayString (false));
    EXPECT_TRUE (track (1)->getValue (lube::Id (p::artwork)).is<tracks::ArtworkType>());
    EXPECT_TRUE (holdsPicture (track (0)->getValue (lube::Id (p::artwork))));
    editor->onLoadFailure = nullptr;
    section.setRows (nullptr);
}

TEST_F (InfoWithCollection, ResetPropertySetsThePrototypeInEveryRow)
{
    const lube::Id counter (p::counter);
    track (0)->setValue (counter, lube::Value (2));
    track (1)->setValue (counter, lube::Value (5));
    auto status = stuff::RowsResetPropertyCommand (rowsOf ({ 0, 1 }).get(), counter).execute();
    EXPECT_TRUE (lube::succeeded (status.get()));
    EXPECT_EQ (track (0)->getValue (counter), rows->getColumns().getPrototype (counter));
    EXPECT_EQ (track (1)->getValue (counter), rows->getColumns().getPrototype (counter));
    EXPECT_EQ (stuff::RowsResetPropertyCommand (nullptr, counter).getName(), "reset-property");
    EXPECT_TRUE (lube::succeeded (stuff::RowsResetPropertyCommand (nullptr, counter).execute().get()));
}

TEST_F (InfoWithCollection, TagValuesToCopyKeepTheCollectionsAlbumArtistAndTempo)
{
    auto target = track (0);
    target->setValue (lube::Id (p::albumArtist), lube::Value (juce::String ("Crew")));
    target->setValue (lube::Id (p::bpm), lube::Value (124.5));
    core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack (9, nullptr, "/x/t0.mp3"));
    source->setValue (lube::Id (p::name), lube::Value (juce::String ("Alpha (Dawn)")));
    source->setValue (lube::Id (p::artist), lube::Value (juce::String ("Mira")));
    source->setValue (lube::Id (p::albumArtist), lube::Value (juce::String()));
    source->setValue (lube::Id (p::bpm), lube::Value (0.0));
    juce::StringArray copied;
    for (const auto& [property, value] : gorvi::tagValuesToCopy (*source, *target))
        copied.add (lube::getPropertyName (lube::Id (property)) + "=" + value.getPresentationText());
    EXPECT_TRUE (copied.contains ("name=Alpha (Dawn)")) << copied.joinIntoString ("|");
    for (const auto& line : copied)
    {
        EXPECT_FALSE (line.startsWith ("artist=")) << "an equal value is not copied";
        EXPECT_FALSE (line.startsWith ("albumArtist=")) << "an empty album artist is not copied";
        EXPECT_FALSE (line.startsWith ("bpm=")) << "a tempo of 0 is not copied";
    }
}

// The worker skips WAV and AIFF tracks, shows long names cut, and changes no
// track itself: the message thread applies what it gathered.
TEST_F (InfoWithCollection, TheUpdaterSkipsWavAndAiffAndAppliesOnTheMessageThread)
{
    std::vector<core::Ref<stuff::Row>> view, imported;
    const juce::String longName = juce::String::repeatedString ("n", 51);
    const struct
    {
        const char* path;
        juce::String name;
    } files[] = { { "/x/one.wav", "Wave" }, { "/x/two.AIFF", "Aiff" }, { "/x/three.mp3", longName } };
    for (int i = 0; i < 3; ++i)
    {
        auto target = track (i);
        target->setValue (lube::Id (p::fullpath), lube::Value (juce::String (files[i].path)));
        view.push_back (target);
        core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack ((uint64_t) (20 + i), nullptr, files[i].path));
        source->setValue (lube::Id (p::name), lube::Value (files[i].name));
        imported.push_back (core::Ref<stuff::Row> (source.get()));
    }
    gorvi::TracksUpdater updater (rows, view, imported);
    EXPECT_TRUE (updater.runThread());
    EXPECT_EQ (updater.getShownNames(), juce::StringArray (gorvi::reloadStatusText (longName)));
    EXPECT_EQ (track (2)->getValue (lube::Id (p::name)).getPresentationText(), "Gamma") << "the worker changed the track";
    EXPECT_EQ (updater.apply(), 1);
    EXPECT_EQ (track (2)->getValue (lube::Id (p::name)).getPresentationText(), longName);
    EXPECT_EQ (track (0)->getValue (lube::Id (p::name)).getPresentationText(), "Alpha");
    EXPECT_EQ (track (1)->getValue (lube::Id (p::name)).getPresentationText(), "Beta");
}

TEST_F (InfoWithCollection, AReloadOfAMissingFileMarksItAndReportsIt)
{
    gorvi::ReloadTracksTagCommand reload (rowsOf ({ 2 }).get());
    auto status = reload.execute();
    ASSERT_NE (status, nullptr);
    EXPECT_FALSE (status->isOk());
    ASSERT_EQ (reload.getUnread().size(), 1);
    EXPECT_TRUE (reload.getUnread()[0].endsWith ("t2.mp3"));
    EXPECT_TRUE (tracks_db::CollectionTrack::fromRow (track (2).get())->isSourceMissing());
    EXPECT_EQ (track (2)->getValue (lube::Id (p::name)).getPresentationText(), "Gamma");
    EXPECT_TRUE (lube::succeeded (gorvi::ReloadTracksTagCommand (static_cast<stuff::Rows*> (nullptr)).execute().get()));
    EXPECT_EQ (gorvi::ReloadTracksTagCommand (static_cast<stuff::Rows*> (nullptr)).getName(), "batch-reload-tags");
    EXPECT_EQ (gorvi::UpdateTracksTagCommand (nullptr).getName(), "batch-update-tags");
}

TEST_F (InfoWithCollection, ThePaneFollowsTheSelectionOnlyWhileShowing)
{
    gorvi::InfoLookAndFeel look;
    gorvi::InfoPane pane;
    pane.setLookAndFeel (&look);
    pane.setSize (385, 700);
    stuff::UriPort source;
    pane.selectionInput.connect (&source, true);
    tandro::test::TestWindow window (pane);

    source.setValue (selection ({ 0 }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return pane.getContent().getNumSections() == 7; }, 5000));
    EXPECT_EQ (pane.getContent().getWidth(), pane.getViewport().getMaximumVisibleWidth());

    pane.setVisible (false);
    const int before = pane.getContent().getRebuilds();
    source.setValue (selection ({ 0, 1 }));
    tandro::test::runMessageLoopFor (600);
    EXPECT_EQ (pane.getContent().getRebuilds(), before) << "a hidden pane follows nothing";
    pane.setVisible (true);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return pane.getContent().getShownCount() == 2; }, 5000));
    pane.selectionInput.disconnect();
    pane.setLookAndFeel (nullptr);
}
} // namespace
