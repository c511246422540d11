#include <babylon/babylon_BuiltInTranslations.h>
#include <babylon/babylon_Localisation.h>
#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackValueEditors.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_Value.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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

// A fixed list's editor, a value it takes, its items' texts and the codes
// they store.
struct FixedListCase
{
    const char* name;
    std::function<std::unique_ptr<lube::ValueEditor>()> make;
    lube::Value value;
    std::vector<juce::String> texts;
    std::vector<int> codes; // by the items' order
};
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
        { "gain", lube::Value::of<GainType> (1.5f) },            { "format", lube::Value::of<FileFormatType> (3) },
        { "media", lube::Value::of<MediaTypeType> (1) },        { "resolution", lube::Value::of<ResolutionType> (juce::String ("1280x720")) },
        { "depth", lube::Value::of<ColorBitDepthType> (juce::String ("8 bits")) },
        { "aspect", lube::Value::of<AspectRatioType> (juce::String ("16:9")) },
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
    const FixedListCase cases[] = {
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

// The knob shows a gain that is no number at 0 without storing anything;
// turning it stores the gain, a double-click goes back to 0, and it covers
// the editor wherever the editor sits.
TEST (TrackValueEditors, TheGainKnob)
{
    GainEditor editor;
    auto& knob = editor.getSlider();
    EXPECT_EQ (knob.getName(), "Track Gain");
    EXPECT_EQ (knob.getMinimum(), -12.0);
    EXPECT_EQ (knob.getMaximum(), 12.0);
    EXPECT_EQ (knob.getInterval(), 0.1);
    EXPECT_EQ (knob.getTextValueSuffix(), " dB");
    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffd3d3d3));

    auto value = held (lube::Value::of<GainType> (std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE (editor.setValue (value));
    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_TRUE (std::isnan (value->get<GainType>()));
    knob.setValue (-3.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value->get<GainType>(), -3.5f);
    value->set<GainType> (2.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 2.0);
    knob.setValue (knob.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value->get<GainType>(), 0.0f);

    juce::Component cell;
    cell.setSize (400, 100);
    cell.addAndMakeVisible (editor);
    editor.setBounds (150, 40, 120, 20);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 120, 20));
    EXPECT_EQ (knob.getTextBoxWidth(), 100);
    EXPECT_EQ (knob.getTextBoxHeight(), 18);
    editor.clearValue();
    EXPECT_EQ (knob.getValue(), 0.0);
}

// The lists of the enumerable and video types are rebuilt at each attach
// without writing anything (nor later, from a change message); only a pick
// writes. An empty video value stays empty until an option is picked.
TEST (TrackValueEditors, EnumerableAndVideoListsWriteOnlyWhatIsPicked)
{
    struct Case
    {
        const char* name;
        lube::Value value;
        int items;
        const char* firstItem;
        const char* shown;
        int pick;
        const char* stored; // the value's text after the pick
    };
    const Case cases[] = {
        { "format", lube::Value::of<FileFormatType> (8), 20, "Unknown", "FLAC File", 3, "MP3 File" },
        { "media", lube::Value::of<MediaTypeType> (0), 3, "Music", "Music", 1, "Video" },
        { "empty resolution", lube::Value::of<ResolutionType> (juce::String()), 4, "FullHD 1080p", "", 0, "1920x1080" },
        { "resolution", lube::Value::of<ResolutionType> (juce::String ("1280x720")), 4, "FullHD 1080p", "HDTV 720p", 3, "320x240" },
        { "other resolution", lube::Value::of<ResolutionType> (juce::String ("1024x768")), 4, "FullHD 1080p", "FullHD 1080p", 1, "1280x720" },
        { "empty depth", lube::Value::of<ColorBitDepthType> (juce::String()), 4, "8 bits", "", 2, "16 bits" },
        { "empty aspect", lube::Value::of<AspectRatioType> (juce::String()), 4, "3:2", "", 3, "16:9" },
        { "aspect", lube::Value::of<AspectRatioType> (juce::String ("4:3")), 4, "3:2", "4:3", 0, "3:2" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto made = editorOf (c.value);
        ASSERT_NE (made, nullptr);
        auto& box = dynamic_cast<juce::ComboBox&> (*made);
        auto value = held (c.value);
        const auto before = value->serialize();
        for (int attach = 0; attach < 2; ++attach)
        {
            ASSERT_TRUE (made->setValue (value));
            tandro::test::runPendingMessages();
            EXPECT_EQ (box.getNumItems(), c.items);
            EXPECT_EQ (box.getItemText (0), c.firstItem);
            EXPECT_EQ (box.getText(), c.shown);
            EXPECT_EQ (value->serialize(), before) << "attaching wrote";
        }
        box.setSelectedItemIndex (c.pick, juce::sendNotificationSync);
        EXPECT_EQ (value->getPresentationText(), c.stored);
        EXPECT_EQ (box.getSelectedItemIndex(), c.pick);
    }
}

// Turned with the mouse, the knob stores the gain and its drag ends the edit;
// a double-click's first click turns nothing and leaves the knob there, and
// the second puts the gain back to 0.
TEST (TrackValueEditors, TheGainKnobTurnsAndADoubleClickReturnsToZero)
{
    GainEditor editor;
    editor.setSize (120, 20);
    auto value = held (lube::Value::of<GainType> (0.0f));
    ASSERT_TRUE (editor.setValue (value));
    EditEnds ends;
    editor.addEditorListener (&ends);
    tandro::test::TestWindow window (editor);
    tandro::test::PeerInput input (editor);
    // The drag starts away from where the clicks go, so that the first of
    // them is not counted as the drag's second click.
    const juce::Point<int> knob (15, 3), dragStart (3, 18);

    input.drag (dragStart, dragStart.translated (0, -40));
    EXPECT_GT (value->get<GainType>(), 0.0f);
    EXPECT_EQ (ends.count, 1);

    input.click (knob);
    EXPECT_EQ (ends.count, 1) << "a click that turns nothing ends nothing";
    input.click (knob);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return value->get<GainType>() == 0.0f; }));
    EXPECT_EQ (editor.getSlider().getValue(), 0.0);
    editor.removeEditorListener (&ends);
}

// In German the warp modes read as the built-in translation gives them, in
// the list and in the cells alike, and still store their own codes; the lists
// whose texts are not translated read as in English.
TEST (TrackValueEditors, GermanTextsOfTheListsComeFromTheBuiltInTranslation)
{
    babylon::Localisation::deleteInstance();
    auto& localisation = *babylon::Localisation::getInstance();
    for (const auto& translation : babylon::getBuiltInTranslations())
        localisation.registerLanguage (translation.languageId, translation.bytes, translation.size);
    localisation.setLanguage (2);
    tandro::test::runPendingMessages();

    const FixedListCase cases[] = {
        { "warp", [] { return std::make_unique<WarpModeEditor>(); }, lube::Value::of<WarpModeType> (2),
          { "Master-Tempo", "Geschwindigkeit", "None (disabled)" }, { 1, 0, 2 } },
        { "rolling", [] { return std::make_unique<RollingFrequencyEditor>(); }, lube::Value::of<RollingFrequencyType> (0),
          { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "Full" }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "playback", [] { return std::make_unique<PlaybackModeEditor>(); }, lube::Value::of<PlaybackModeType> (0),
          { "Loop", "1-Shot", "Hold" }, { 0, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto made = c.make();
        auto& box = dynamic_cast<juce::ComboBox&> (*made);
        ASSERT_EQ (box.getNumItems(), (int) c.texts.size());
        auto value = held (c.value);
        ASSERT_TRUE (made->setValue (value));
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), c.texts[(size_t) i]);
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
            EXPECT_EQ (value->getNumeric(), (double) c.codes[(size_t) i]) << c.texts[(size_t) i];
            // The cell shows what the list shows.
            EXPECT_EQ (value->getPresentationText(), c.texts[(size_t) i]);
        }
        made->clearValue();
    }

    localisation.setLanguage (0);
    tandro::test::runPendingMessages();
    EXPECT_EQ (lube::Value::of<WarpModeType> (1).getPresentationText(), "Master Tempo");
    EXPECT_EQ (lube::Value::of<WarpModeType> (0).getPresentationText(), "Speed");
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*std::make_unique<WarpModeEditor>()).getItemText (0), "Master Tempo");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    babylon::Localisation::deleteInstance();
}
