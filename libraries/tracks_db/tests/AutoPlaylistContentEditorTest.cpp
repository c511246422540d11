#include <tracks_db/tracks_db_AutoPlaylistContentEditor.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_ListCommands.h>
#include <tracks_db/tracks_db_RepositoryLookAndFeel.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>
#include <control/control_StateChangeListener.h>
#include <lube/types/lube_StringType.h>
#include <services/services_Services.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackStatusFactory.h>
#include <tracks/tracks_TrackStatusItem.h>
#include <tracks/tracks_TrackTable.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

using namespace tracks_db;
namespace p = tracks::property;
using Bar = AutoPlaylistContentEditor::ControlBar;

namespace
{
/** The engine's half: keeps what it was asked. */
struct BarAskedController : AutoPlaylistController
{
    void play (tracks::Track* track, int player) override
    {
        asked.add ("play " + (track != nullptr ? track->getValue (lube::Id (p::fullpath)).getPresentationText() : juce::String ("top"))
                   + " on " + juce::String (player));
    }
    void stop() override { asked.add ("stop"); }
    void previous() override { asked.add ("previous"); }
    void next() override { asked.add ("next"); }
    void fadeTimeChanged() override { asked.add ("fade " + juce::String (getFadeTimeMs())); }
    juce::StringArray asked;
};

/** Buttons named as the browser names them. */
struct BarButtonsLookAndFeel : RepositoryLookAndFeel
{
    static std::unique_ptr<juce::DrawableButton> make (const char* name)
    {
        return std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    }
    std::unique_ptr<juce::DrawableButton> createAutoplayPlayButton() override { return make ("Autoplay-Play"); }
    std::unique_ptr<juce::DrawableButton> createAutoplayTargetButton() override { return make ("Autoplay-Target"); }
    std::unique_ptr<juce::DrawableButton> createAutoplayPreviousButton() override { return make ("Autoplay-Prev"); }
    std::unique_ptr<juce::DrawableButton> createAutoplayNextButton() override { return make ("Autoplay-Next"); }
    std::unique_ptr<juce::DrawableButton> createAutoplayRepeatButton() override { return make ("Autoplay-Repeat"); }
    std::unique_ptr<juce::DrawableButton> createAutoplayShuffleButton() override { return make ("Autoplay-Shuffle"); }
    std::unique_ptr<juce::DrawableButton> createAutoplaySyncButton() override { return make ("Autoplay-Sync"); }
};

struct HeardBarStates : control::StateChangeListener
{
    void stateChanged (const control::ControlState& state) override
    {
        heard.add (juce::String (state.address.getControl()) + "=" + state.value.toString());
    }
    juce::StringArray heard;
};

constexpr juce::uint8 barTrackerFamily = 4, barTrackerIndex = 1;

struct AutoplayEditor : ::testing::Test
{
    AutoplayEditor()
    {
        tracks::registerTrackPropertyNames();
        initialise();
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&states);
        collection = Collection::create (folder.getChildFile ("main.tandrodb"));
        auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
        for (int i = 0; i < 4; ++i)
        {
            core::Ref<test::HeldTrack> source (new test::HeldTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/t" + juce::String (i) + ".wav");
            tracks.push_back (music.getRowById (music.insertRow (source.get(), true).rowId));
        }
        node = collection->getAutoPlayNode();
        list = dynamic_cast<AutoTracks*> (node->getRows().get());
        controller.list.setReference (node->getRows());
        editor = std::make_unique<AutoPlaylistContentEditor> (&controller, barTrackerFamily, barTrackerIndex, "Tracks Rack",
                                                              AutoPlaylistContentEditor::ControlNumbers { 32, 33, 34, 35, 36, 37, 38, 39 });
        editor->setSize (1000, 400);
        editor->setLookAndFeel (&lookAndFeel);
    }

    ~AutoplayEditor() override
    {
        editor->setLookAndFeel (nullptr);
        editor.reset();
        controller.list.setReference (nullptr);
        list = nullptr;
        node = nullptr;
        tracks.clear();
        collection->close();
        centre.removeStateChangeListener (&states);
        program::setControlCenter (nullptr);
    }

    void add (std::initializer_list<int> which)
    {
        list->beginInsert();
        for (int i : which)
            list->insertRow (tracks[(size_t) i].get(), true);
        list->endInsert();
    }

    Bar& bar() { return editor->getControlBar(); }
    juce::Button& button (int which) { return *bar().getButton (which); }
    bool perform (int number, const control::ControlAction& action)
    {
        return bar().perform (control::ControlCommand (control::ControlAddress (barTrackerFamily, barTrackerIndex, 0, (juce::uint8) number), action),
                              control::Modifiers());
    }
    bool setInteger (int number, int value) { return perform (number, control::ControlAction (control::ControlAction::SetInteger, control::ControlValue::integer (value))); }
    bool setLogic (int number, bool value) { return perform (number, control::ControlAction (control::ControlAction::SetLogic, control::ControlValue::logic (value))); }
    bool trigger (int number) { return perform (number, control::ControlAction (control::ControlAction::Trigger)); }
    control::ControlValue read (int number)
    {
        control::ControlValue value;
        bar().getControlValue (control::ControlAddress (barTrackerFamily, barTrackerIndex, 0, (juce::uint8) number), value);
        return value;
    }
    void makeReady (bool ready) { controller.ready.setValue (ready); }
    tracks::TableEditor& table()
    {
        for (auto* child : editor->getTableView().getChildren())
            if (auto* t = dynamic_cast<tracks::TableEditor*> (child))
                return *t;
        throw std::runtime_error ("no table");
    }
    void select (std::initializer_list<int> viewRows)
    {
        lube::IndexSelection selection (lube::Index (table().getNumRows()));
        for (int r : viewRows)
            selection.add (lube::Index (r));
        table().setSelection (selection);
    }

    tandro::test::TempFolder folder;
    control::ControlCenter centre;
    HeardBarStates states;
    core::Ref<Collection> collection;
    std::vector<core::Ref<stuff::Row>> tracks;
    core::Ref<stuff::Node> node;
    AutoTracks* list = nullptr;
    BarAskedController controller;
    BarButtonsLookAndFeel lookAndFeel;
    std::unique_ptr<AutoPlaylistContentEditor> editor;
};
} // namespace

TEST_F (AutoplayEditor, TakesOnlyTheAutoplayListAndEnablesStartWhileTheListHasTracks)
{
    ASSERT_TRUE (bar().hasButtons()) << "the look-and-feel made them";
    EXPECT_FALSE (editor->setNode (collection->getPrepareNode().get()));
    EXPECT_FALSE (editor->setNode (nullptr));
    ASSERT_TRUE (editor->setNode (node.get()));
    EXPECT_EQ (editor->getNode(), node.get());
    EXPECT_FALSE (button (Bar::startStopButton).isEnabled()) << "an empty list";
    add ({ 0 });
    EXPECT_TRUE (button (Bar::startStopButton).isEnabled());
    list->beginRemove();
    list->removeRow (list->getRow (0).get(), true);
    list->endRemove();
    EXPECT_FALSE (button (Bar::startStopButton).isEnabled()) << "the last track removed";

    // Stop from a controller while disabled: nothing.
    EXPECT_TRUE (setLogic (32, false));
    EXPECT_TRUE (setLogic (32, true));
    EXPECT_TRUE (controller.asked.isEmpty()) << controller.asked.joinIntoString (", ");

    editor->setController (nullptr);
    add ({ 1 });
    EXPECT_FALSE (button (Bar::startStopButton).isEnabled()) << "nothing to start without a controller";
    editor->setController (&controller);
    EXPECT_TRUE (button (Bar::startStopButton).isEnabled());
}

TEST_F (AutoplayEditor, TheBarLaysItsPartsOutAroundTheMiddle)
{
    ASSERT_TRUE (editor->setNode (node.get()));
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (0, 0, 1000, 60));
    EXPECT_EQ (editor->getTableView().getBounds(), juce::Rectangle<int> (0, 60, 1000, 340));
    const struct { int width, x0; } cases[] = { { 440, 0 }, { 1000, 280 }, { 441, 1 } };
    for (const auto& c : cases)
    {
        editor->setSize (c.width, 400);
        const int x = c.x0;
        const juce::Rectangle<int> wanted[] = { { x, 15, 64, 32 }, { x + 64, 15, 24, 32 }, { x + 108, 15, 64, 32 }, { x + 172, 15, 64, 32 },
                                                { x + 396, 20, 44, 22 }, { x + 440, 20, 44, 22 }, { x + 484, 20, 44, 22 } };
        for (int i = 0; i < Bar::numButtons; ++i)
            EXPECT_EQ (button (i).getBounds(), wanted[i]) << c.width << " button " << i;
        EXPECT_EQ (bar().getLabel().getBounds(), juce::Rectangle<int> (x + 241, 15, 150, 20)) << c.width;
        EXPECT_EQ (bar().getSlider().getBounds(), juce::Rectangle<int> (x + 256, 35, 120, 10)) << c.width;
    }
    EXPECT_EQ (button (Bar::startStopButton).getTooltip(), "Start Autoplay");
    EXPECT_EQ (button (Bar::targetButton).getTooltip(), "Target Player");
    EXPECT_EQ (button (Bar::previousButton).getTooltip(), "Previous Track");
    EXPECT_EQ (button (Bar::nextButton).getTooltip(), "Next Track");
    EXPECT_EQ (button (Bar::repeatButton).getTooltip(), "Repeat");
    EXPECT_EQ (button (Bar::shuffleButton).getTooltip(), "Shuffle");
    EXPECT_TRUE (button (Bar::syncButton).getTooltip().contains ("\nWarning: It's highly recommended"));
    EXPECT_EQ (bar().getLabel().getName(), "fadeTime");
    EXPECT_EQ (bar().getLabel().getText(), "Fade Time");
    auto& slider = bar().getSlider();
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 20.0);
    EXPECT_EQ (slider.getInterval(), 1.0);
    EXPECT_EQ (slider.getValue(), 7.0);
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), juce::Colour (51, 51, 51));
    EXPECT_EQ (slider.findColour (juce::Slider::backgroundColourId), juce::Colour (0xff808080));

    // A snapshot for a person to look at.
    editor->setSize (1000, 400);
    tandro::test::TestWindow window (*editor);
    tandro::test::saveSnapshot (*editor, "autoplay_bar");
}

TEST_F (AutoplayEditor, WithoutTheControllerReadyOnlyStartAndStopStayUsable)
{
    ASSERT_TRUE (editor->setNode (node.get()));
    add ({ 0, 1 });
    for (bool started : { false, true })
    {
        makeReady (false);
        bar().setStarted (started);
        for (int b : { Bar::targetButton, Bar::previousButton, Bar::nextButton })
            EXPECT_FALSE (button (b).isEnabled()) << started << " " << b;
        EXPECT_FALSE (bar().getSlider().isEnabled());
        EXPECT_TRUE (button (Bar::startStopButton).isEnabled());
    }
    makeReady (true);
    EXPECT_TRUE (bar().getSlider().isEnabled());
    EXPECT_TRUE (button (Bar::previousButton).isEnabled()) << "started";
    EXPECT_FALSE (button (Bar::targetButton).isEnabled()) << "not while started";
    controller.notifyStateChanged (false);
    EXPECT_FALSE (bar().isStarted());
    EXPECT_TRUE (button (Bar::targetButton).isEnabled());
    EXPECT_FALSE (button (Bar::nextButton).isEnabled());
    EXPECT_EQ (button (Bar::startStopButton).getTooltip(), "Start Autoplay");
    controller.notifyStateChanged (true);
    EXPECT_TRUE (button (Bar::startStopButton).getToggleState());
    EXPECT_EQ (button (Bar::startStopButton).getTooltip(), "Stop Autoplay");
    EXPECT_EQ (states.heard[states.heard.size() - 1], "32=true") << states.heard.joinIntoString (" ");
}

TEST_F (AutoplayEditor, StartsFromTheFirstSelectedTrackInListOrderOnTheTargetPlayer)
{
    ASSERT_TRUE (editor->setNode (node.get()));
    add ({ 0, 1, 2, 3 });
    makeReady (true);
    button (Bar::startStopButton).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (controller.asked.joinIntoString (", "), "play top on 1") << "no selection: the top of the list";
    controller.asked.clear();

    // The view sorted against the list's order: the list's order decides.
    for (int64_t i = 0; i < list->getSize().get(); ++i)
        dynamic_cast<tracks::TrackListTrack&> (*list->getRow (lube::Index (i))).setValue (lube::Id (p::trackNo), lube::Value ((int) (4 - i)));
    select ({ 0, 1, 2 });
    EXPECT_TRUE (setInteger (35, 2));
    EXPECT_TRUE (button (Bar::targetButton).getToggleState());
    EXPECT_TRUE (setLogic (32, true));
    EXPECT_EQ (controller.asked.joinIntoString (", "), "play /music/t2.wav on 2");
    controller.asked.clear();
    controller.notifyStateChanged (true);
    button (Bar::startStopButton).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (controller.asked.joinIntoString (", "), "stop") << "a click on the lit button stops";
}

TEST_F (AutoplayEditor, ControlsSetAndReadTheBar)
{
    ASSERT_TRUE (editor->setNode (node.get()));
    add ({ 0, 1 });
    makeReady (true);
    states.heard.clear();

    const struct { int value; bool on; int reads; } targets[] = { { 2, true, 0 }, { 1, false, 1 }, { 3, false, 1 }, { 4, true, 0 } };
    for (const auto& c : targets)
    {
        EXPECT_TRUE (setInteger (35, c.value));
        EXPECT_EQ (button (Bar::targetButton).getToggleState(), c.on) << c.value;
        EXPECT_EQ (read (35).getInteger(), c.reads) << c.value;
    }
    EXPECT_TRUE (states.heard.contains ("35=0")) << states.heard.joinIntoString (" ");

    const struct { int value; double slider; int ms; } fades[] = { { 25, 20.0, 20000 }, { -3, 0.0, 0 }, { 12, 12.0, 12000 } };
    for (const auto& c : fades)
    {
        EXPECT_TRUE (setInteger (36, c.value));
        EXPECT_EQ (bar().getSlider().getValue(), c.slider) << c.value;
        EXPECT_EQ (controller.getFadeTimeMs(), c.ms) << c.value;
        EXPECT_EQ (read (36).getInteger(), (int) c.slider);
    }
    EXPECT_EQ (bar().getLabel().getText(), "Fade Time: 12 s.");
    EXPECT_TRUE (states.heard.contains ("36=20") && states.heard.contains ("36=12")) << states.heard.joinIntoString (" ");
    makeReady (false);
    EXPECT_TRUE (setInteger (36, 3));
    EXPECT_EQ (controller.getFadeTime(), 12.0) << "a disabled slider takes no value";
    makeReady (true);

    EXPECT_TRUE (setLogic (37, true));
    EXPECT_TRUE (controller.getRepeat());
    EXPECT_TRUE (read (37).getLogic());
    EXPECT_TRUE (setLogic (39, true));
    EXPECT_TRUE (controller.getInSync());
    EXPECT_TRUE (read (39).getLogic());
    EXPECT_TRUE (states.heard.contains ("37=true") && states.heard.contains ("39=true")) << states.heard.joinIntoString (" ");

    controller.asked.clear();
    EXPECT_TRUE (trigger (33));
    EXPECT_TRUE (trigger (34));
    EXPECT_TRUE (controller.asked.isEmpty()) << "previous and next wait for the start";
    controller.notifyStateChanged (true);
    EXPECT_TRUE (trigger (33));
    EXPECT_TRUE (trigger (34));
    editor->setEnabled (false);
    EXPECT_TRUE (trigger (33));
    editor->setEnabled (true);
    EXPECT_EQ (controller.asked.joinIntoString (", "), "next, previous") << "a disabled editor takes no next";
    EXPECT_TRUE (read (32).getLogic());
}

TEST_F (AutoplayEditor, TheSliderShowsWhileMovingAndSetsTheFadeTimeWhenLetGo)
{
    ASSERT_TRUE (editor->setNode (node.get()));
    makeReady (true);
    tandro::test::TestWindow window (*editor);
    auto& slider = bar().getSlider();
    // While it moves: the label only.
    slider.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (bar().getLabel().getText(), "Fade Time: 9 s.");
    EXPECT_EQ (controller.getFadeTime(), 7.0) << "not while moving";
    bar().sliderDragEnded (&slider);
    EXPECT_EQ (controller.getFadeTime(), 9.0);

    // A real drag, through the window.
    tandro::test::PeerInput input (slider);
    const auto at = [&slider] (double seconds) { return juce::Point<int> (juce::roundToInt (slider.getPositionOfValue (seconds)), 5); };
    input.drag (at (9.0), at (12.0));
    EXPECT_EQ (slider.getValue(), 12.0);
    EXPECT_EQ (bar().getLabel().getText(), "Fade Time: 12 s.");
    EXPECT_EQ (controller.getFadeTime(), 12.0);
    EXPECT_EQ (controller.asked.joinIntoString (", "), "fade 9000, fade 12000");
}

TEST_F (AutoplayEditor, ShuffleAndTheListButtonsReachTheController)
{
    ASSERT_TRUE (editor->setNode (node.get()));
    add ({ 0, 1, 2, 3 });
    makeReady (true);
    EXPECT_TRUE (trigger (38));
    juce::StringArray positions;
    for (int i = 1; i <= 4; ++i)
        positions.add (controller.getTrackAt (i)->getValue (lube::Id (p::trackNo)).getPresentationText());
    EXPECT_EQ (positions.joinIntoString (","), "1,2,3,4");
    EXPECT_EQ (test::text (collection->getCollectionRepository()->getDatabase(), "SELECT group_concat(trackNo) FROM (SELECT trackNo FROM AutoTracks ORDER BY trackNo)"),
               "1,2,3,4");
}

//==============================================================================
TEST_F (AutoplayEditor, AutoBlendHandsTheFirstRowToTheController)
{
    add ({ 2, 3 });
    lube::IdSelection both;
    both.add (list->getRow (0)->getId());
    both.add (list->getRow (1)->getId());
    for (int player : { 0, 1, 2 })
    {
        AutoBlendTrackCommand command (&controller, list->makeSelectionUri (both), player);
        EXPECT_EQ (command.getName(), "auto-blend-track");
        auto result = command.execute();
        ASSERT_NE (result, nullptr);
        EXPECT_TRUE (result->isOk());
    }
    EXPECT_EQ (controller.asked.joinIntoString (", "), "play /music/t2.wav on 0, play /music/t2.wav on 1, play /music/t2.wav on 2");
    controller.asked.clear();
    AutoBlendTrackCommand none (&controller, list->makeSelectionUri (lube::IdSelection()), 1);
    auto result = none.execute();
    EXPECT_TRUE (result != nullptr && result->isOk());
    EXPECT_TRUE (controller.asked.isEmpty()) << "an empty selection does nothing";
}

TEST_F (AutoplayEditor, AutoplayEntriesShowPlayedAndKeepTheirPositions)
{
    add ({ 0, 1, 2, 3 });
    auto first = list->getRow (0);
    auto* entry = dynamic_cast<AutoTrack*> (first.get());
    ASSERT_NE (entry, nullptr);
    EXPECT_FALSE (entry->isPlayed());
    if (auto* factory = tracks::TrackStatusFactory::getInstance(); factory != nullptr && ! factory->isRegistered (PlaylistTrack::playedKind))
        factory->addItem (new test::KindItem (PlaylistTrack::playedKind));
    entry->addStatusItem (PlaylistTrack::playedKind);
    EXPECT_TRUE (entry->isPlayed()) << "the played item marks it";

    list->beginRemove();
    list->removeRow (list->getRow (1).get(), true);
    list->endRemove();
    EXPECT_EQ (test::text (collection->getCollectionRepository()->getDatabase(),
                           "SELECT group_concat(trackID || ':' || trackNo) FROM (SELECT * FROM AutoTracks ORDER BY trackNo)"),
               juce::String (tracks[0]->getId().get()) + ":1," + juce::String (tracks[2]->getId().get()) + ":2,"
                   + juce::String (tracks[3]->getId().get()) + ":3");
}

TEST_F (AutoplayEditor, TheWorkingListsHaveTheirOwnRootAndListNodes)
{
    EXPECT_NE (dynamic_cast<AutoPlaylistRootNode*> (collection->getAutoPlayNode()->getParentPointer()), nullptr);
    EXPECT_NE (dynamic_cast<AutoPlaylistNode*> (collection->getAutoPlayNode().get()), nullptr);
    EXPECT_NE (dynamic_cast<PrepareRootNode*> (collection->getPrepareNode()->getParentPointer()), nullptr);
    EXPECT_NE (dynamic_cast<PrepareNode*> (collection->getPrepareNode().get()), nullptr);
    EXPECT_EQ (collection->getAutoPlayNode()->getName(), "Autoplay");
}

TEST (AutoPlaylistControllerEdges, HalfMillisecondsGoToTheEvenOneAndShuffleWithoutAListDoesNothing)
{
    BarAskedController controller;
    controller.setFadeTime (7.0005);
    EXPECT_EQ (controller.getFadeTimeMs(), 7000);
    controller.setFadeTime (2.5);
    EXPECT_EQ (controller.getFadeTimeMs(), 2500);
    controller.shuffle();
    EXPECT_EQ (controller.getNumTracks(), 0);
    EXPECT_EQ (controller.asked.joinIntoString (", "), "fade 7000, fade 2500");
}
