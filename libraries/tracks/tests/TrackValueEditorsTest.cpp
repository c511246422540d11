#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackValueEditors.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_Value.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tracks;

namespace
{
struct EditEnds : lube::ValueEditorListener
{
    void editFinished (lube::ValueEditor*) override { ++count; }
    int count = 0;
};

lube::ValueRef held (const lube::Value& v) { return lube::ValueRef (new lube::Value (v)); }
std::unique_ptr<lube::ValueEditor> editorOf (lube::Value v) { return v.createEditor(); }

// Each type makes its own editor, which it recognises, and which takes only
// values of exactly that type.
struct MadeEditor
{
    const char* name;
    lube::Value value;
};
} // namespace

TEST (TrackValueEditors, EachTypeMakesAndRecognisesItsEditorWhichRefusesOtherTypes)
{
    const MadeEditor cases[] = {
        { "warp", lube::Value::of<WarpModeType> (0) },           { "pad", lube::Value::of<SamplePadIndexType> (1) },
        { "rolling", lube::Value::of<RollingFrequencyType> (2) }, { "playback", lube::Value::of<PlaybackModeType> (1) },
        { "genre", lube::Value::of<GenreType> (juce::String ("House")) }, { "key", lube::Value::of<KeyType> (juce::String ("Am")) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_TRUE (c.value.isEditable());
        auto editor = editorOf (c.value);
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (c.value.isOwnEditor (editor.get()));
        EXPECT_TRUE (editor->setValue (held (c.value)));
        for (const auto& other : cases)
        {
            if (&other == &c)
                continue;
            EXPECT_FALSE (c.value.isOwnEditor (editorOf (other.value).get())) << other.name;
            EXPECT_FALSE (editor->setValue (held (other.value))) << other.name;
        }
        // The bases of the types are refused too.
        EXPECT_FALSE (editor->setValue (held (lube::Value ((int32_t) 1))));
        EXPECT_FALSE (editor->setValue (held (lube::Value (juce::String ("House")))));
        EXPECT_FALSE (editor->hasValue());
    }
}

// The warp modes are listed "Master Tempo", "Speed", "None (disabled)" but
// stored 1, 0, 2; every list stores the code of the item picked and ends the
// edit, and shows the item of the code it is given.
TEST (TrackValueEditors, FixedListsStoreTheCodeOfThePickedItem)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<lube::ValueEditor>()> make;
        lube::Value value;
        std::vector<juce::String> texts;
        std::vector<int> codes; // by the items' order
    };
    const Case cases[] = {
        { "warp", [] { return std::make_unique<WarpModeEditor>(); }, lube::Value::of<WarpModeType> (2),
          { "Master Tempo", "Speed", "None (disabled)" }, { 1, 0, 2 } },
        { "rolling", [] { return std::make_unique<RollingFrequencyEditor>(); }, lube::Value::of<RollingFrequencyType> (0),
          { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "Full" }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "playback", [] { return std::make_unique<PlaybackModeEditor>(); }, lube::Value::of<PlaybackModeType> (0),
          { "Loop", "1-Shot", "Hold" }, { 0, 1, 2 } },
        { "pad", [] { return std::make_unique<SamplePadIndexEditor>(); }, lube::Value::of<SamplePadIndexType> (4),
          { "No Index", "1", "2", "3", "4", "5", "6", "7", "8" }, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto made = c.make();
        auto& box = dynamic_cast<juce::ComboBox&> (*made);
        ASSERT_EQ (box.getNumItems(), (int) c.texts.size());
        EXPECT_FALSE (box.isTextEditable());
        auto value = held (c.value);
        ASSERT_TRUE (made->setValue (value));
        EditEnds ends;
        made->addEditorListener (&ends);
        // Picking the item already shown changes nothing and ends nothing.
        int expectedEnds = 0;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), c.texts[(size_t) i]);
            const bool other = value->getNumeric() != (double) c.codes[(size_t) i];
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
            expectedEnds += other ? 1 : 0;
            EXPECT_EQ (value->getNumeric(), (double) c.codes[(size_t) i]) << c.texts[(size_t) i];
            EXPECT_EQ (ends.count, expectedEnds);
            EXPECT_EQ (box.getText(), c.texts[(size_t) i]);
        }
        EXPECT_GE (expectedEnds, box.getNumItems() - 1);
        // A change from elsewhere is shown without being written back.
        value->setNumeric (c.codes[0]);
        EXPECT_EQ (box.getText(), c.texts[0]);
        EXPECT_EQ (ends.count, expectedEnds);
        made->removeEditorListener (&ends);
        made->clearValue();
        EXPECT_EQ (box.getText(), "");
    }
}

TEST (TrackValueEditors, PadIndexShowsNoPadAndPadsItCannotHaveEmpty)
{
    const struct { int pad; const char* text; } cases[] = { { 0, "" }, { 3, "3" }, { 8, "8" }, { 9, "" }, { -1, "" } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SamplePadIndexEditor editor;
        auto value = held (lube::Value::of<SamplePadIndexType> (c.pad));
        ASSERT_TRUE (editor.setValue (value));
        EXPECT_EQ (editor.getText(), c.text);
        EXPECT_EQ (value->get<SamplePadIndexType>(), c.pad) << "attaching writes nothing";
    }
    SamplePadIndexEditor editor;
    auto value = held (lube::Value::of<SamplePadIndexType> (5));
    ASSERT_TRUE (editor.setValue (value));
    editor.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (value->get<SamplePadIndexType>(), 0);
    EXPECT_EQ (editor.getText(), "No Index");
}

// A genre or key is typed freely or picked from the usual ones; what is typed
// is stored as typed (a genre cut at 256 characters). A genre ends the edit
// with each change, a key does not.
TEST (TrackValueEditors, GenresAndKeysAreTypedOrPicked)
{
    EXPECT_EQ (GenreEditor::getOfferedGenres().size(), 148);
    EXPECT_EQ (GenreEditor::getOfferedGenres()[0], "A Cappella");
    EXPECT_EQ (GenreEditor::getOfferedGenres()[147], "Vocal");
    const auto& keys = KeyEditor::getOfferedKeys();
    ASSERT_EQ (keys.size(), 35);
    EXPECT_EQ (keys[0], "off");
    EXPECT_EQ (keys[1], "Ab");
    EXPECT_EQ (keys[17], "G#");
    EXPECT_EQ (keys[18], "Abm");
    EXPECT_EQ (keys[34], "G#m");

    GenreEditor genre;
    EXPECT_TRUE (genre.isTextEditable());
    EXPECT_EQ (genre.getNumItems(), 148);
    auto genreValue = held (lube::Value::of<GenreType> (juce::String ("House")));
    ASSERT_TRUE (genre.setValue (genreValue));
    EXPECT_EQ (genre.getText(), "House");
    EditEnds genreEnds;
    genre.addEditorListener (&genreEnds);
    genre.setText ("Deep House", juce::sendNotificationSync);
    EXPECT_EQ (genreValue->serialize(), "Deep House");
    EXPECT_EQ (genreEnds.count, 1);
    genre.setSelectedItemIndex (GenreEditor::getOfferedGenres().indexOf ("Trance"), juce::sendNotificationSync);
    EXPECT_EQ (genreValue->serialize(), "Trance");
    EXPECT_EQ (genreEnds.count, 2);
    genre.setText (juce::String::repeatedString ("x", 300), juce::sendNotificationSync);
    EXPECT_EQ (genreValue->serialize().length(), 256);
    genre.removeEditorListener (&genreEnds);

    KeyEditor key;
    auto keyValue = held (lube::Value::of<KeyType> (juce::String ("C")));
    ASSERT_TRUE (key.setValue (keyValue));
    EXPECT_EQ (key.getText(), "C");
    EditEnds keyEnds;
    key.addEditorListener (&keyEnds);
    key.setSelectedItemIndex (keys.indexOf ("Am"), juce::sendNotificationSync);
    EXPECT_EQ (keyValue->serialize(), "Am");
    key.setText ("11A", juce::sendNotificationSync);
    EXPECT_EQ (keyValue->serialize(), "11A");
    EXPECT_EQ (keyEnds.count, 0);
    key.removeEditorListener (&keyEnds);

    // A change made elsewhere is shown.
    keyValue->set<KeyType> (juce::String ("Em"));
    EXPECT_EQ (key.getText(), "Em");
    key.clearValue();
    EXPECT_EQ (key.getText(), "");
}
