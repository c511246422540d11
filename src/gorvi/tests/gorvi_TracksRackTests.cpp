#include <gorvi/gorvi_CdjBrowser.h>
#include <gorvi/gorvi_TableEditor.h>
#include <gorvi/gorvi_TracksRack.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>
#include <services/services_Services.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class RackElement final : public skarn::Browsable
{
public:
    explicit RackElement (juce::String t, bool available = true) : title (std::move (t)), availableNow (available) {}
    bool canBeActivated() override { return availableNow; }
    void browse (int step) override { browsed += step; }
    void performPrimaryAction() override { ++primaries; }
    bool performActionC (int argument) override { lastC = argument; return argument == 1; }
    juce::String getTitle() override { return title; }
    void getItems (juce::StringArray& lines, int& index, int) override { lines = { title }; index = 0; }

    juce::String title;
    bool availableNow;
    int browsed = 0, primaries = 0, lastC = -1;
};

// Hears the broadcast states and records the commands that reach the chain.
class RackControlRecorder final : public control::StateChangeListener, public control::Controlled
{
public:
    void stateChanged (const control::ControlState& state) override { states.add (state.address.toString()); }
    bool perform (const control::ControlCommand& command, const control::Modifiers&) override
    {
        performed.add (command.address.toString() + " " + juce::String (command.action.getKind()));
        return true;
    }
    using Controlled::perform;
    juce::StringArray states, performed;
};

class TracksRackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        centre.setRootTarget (&recorder);
        centre.addListener (&recorder);
        program::setControlCenter (&centre);
    }
    void TearDown() override
    {
        program::setControlCenter (nullptr);
        centre.removeListener (&recorder);
    }
    juce::String selectionChanged() const
    {
        return control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, 42).toString();
    }

    RackControlRecorder recorder;
    control::ControlCenter centre;
    gorvi::TracksRackBrowsableContainer rack;
};
} // namespace

TEST_F (TracksRackTest, ChangeSkipsUnavailableElementsWrapsAndAnnounces)
{
    RackElement a ("a"), b ("b"), c ("c", false), d ("d");
    for (auto* e : { &a, &b, &c, &d })
        rack.addBrowsable (e);
    EXPECT_EQ (rack.getActive(), &a);

    rack.changeActiveBy (0);
    tandro::test::runPendingMessages();
    EXPECT_EQ (rack.getActive(), &a);
    EXPECT_TRUE (recorder.states.isEmpty());

    const struct { const char* name; int step; RackElement* expected; } cases[] = {
        { "a to b", 1, &b },
        { "over the unavailable one", 1, &d },
        { "wraps to the first", 1, &a },
        { "backwards wraps to the last", -1, &d },
        { "two back skip c", -2, &a },
    };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        recorder.states.clear();
        rack.changeActiveBy (cs.step);
        tandro::test::runPendingMessages();
        EXPECT_EQ (rack.getActive(), cs.expected);
        EXPECT_TRUE (cs.expected->isActive());
        EXPECT_EQ (recorder.states, juce::StringArray (selectionChanged()));
    }
    EXPECT_FALSE (b.isActive());
}

TEST_F (TracksRackTest, InputsReachTheActiveElementAndUnhandledActionCMovesOn)
{
    juce::StringArray lines { "x" };
    int index = 3;
    rack.getActiveBrowsableItems (lines, index, 0);
    EXPECT_TRUE (lines.isEmpty());
    EXPECT_EQ (index, 3);
    EXPECT_EQ (rack.getActiveBrowsableTitle(), "");

    RackElement a ("a"), b ("b");
    rack.addBrowsable (&a);
    rack.addBrowsable (&b);
    const control::Modifiers none;
    const auto address = [] (int id) { return control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, (juce::uint8) id); };
    rack.performHere (control::ControlCommand (address (7), control::ControlAction (control::ControlAction::SetInteger, control::ControlValue::integer (-3))), none);
    rack.performHere (control::ControlCommand (address (8), control::ControlAction (control::ControlAction::Trigger)), none);
    EXPECT_EQ (a.browsed, -3);
    EXPECT_EQ (a.primaries, 1);
    EXPECT_EQ (rack.getActiveBrowsableTitle(), "a");

    rack.performTertiary (1);
    EXPECT_EQ (rack.getActive(), &a);
    rack.performTertiary (3);
    EXPECT_EQ (a.lastC, 3);
    EXPECT_EQ (rack.getActive(), &b);
}

TEST_F (TracksRackTest, TheTrackTableActionsPerformTheBrowserControls)
{
    gorvi::TableEditor table;
    table.performPrimaryAction();
    table.performActionB();
    EXPECT_TRUE (table.performActionC (1));
    EXPECT_TRUE (table.performActionC (2));
    EXPECT_TRUE (table.performActionC (3));
    const auto at = [] (int id, control::ControlAction::Kind kind)
    {
        return control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, (juce::uint8) id).toString() + " " + juce::String ((int) kind);
    };
    EXPECT_EQ (recorder.performed.joinIntoString ("|"), juce::StringArray (std::initializer_list<juce::String> { at (28, control::ControlAction::ToggleLogic), at (5, control::ControlAction::Trigger),
                                                        at (13, control::ControlAction::Trigger), at (14, control::ControlAction::Trigger) }).joinIntoString ("|"));
}

TEST (CdjBrowserPanel, ThePlayersBrowseTheRacksActiveListInTheirNumberOfLines)
{
    {
        gorvi::CdjBrowserPanel panel;
        ASSERT_EQ (druvo::getCdjHost().browser, &panel);
        auto* rack = gorvi::TracksRackBrowsableContainer::getInstance();
        std::vector<druvo::cdj::BrowseItem> items (4);
        int selected = 1;
        if (rack->getActive() == nullptr)
        {
            panel.getActiveBrowsableItems (items, selected, false);
            EXPECT_TRUE (items.empty()) << "no active list, nothing to show";
            items.resize (4);
        }
        RackElement element ("Only track");
        rack->addBrowsable (&element);
        rack->activate (&element, false);
        selected = 1;
        panel.getActiveBrowsableItems (items, selected, false);
        ASSERT_EQ (items.size(), 4u) << "the player's lines, the rest empty";
        EXPECT_EQ (items[0].text, "Only track");
        EXPECT_TRUE (items[1].text.isEmpty());
        EXPECT_EQ (selected, 0);
        EXPECT_TRUE (panel.renderIconImage().isValid());
        rack->removeBrowsable (&element);
    }
    EXPECT_EQ (druvo::getCdjHost().browser, nullptr);
}

namespace
{
// A list with a picture of its current entry and numbered lines, as the dock is.
class PicturedRackElement final : public skarn::Browsable
{
public:
    void browse (int) override {}
    void getLines (std::vector<skarn::BrowseLine>& lines, int& index, int flags) override
    {
        askedFlags = flags;
        lines = { { "Collection", 4096, 0 }, { "Warmup", 2, 1 } };
        index = 1;
    }
    juce::Image getBrowsingPicture() override { return picture; }

    juce::Image picture;
    int askedFlags = -1;
};

bool hasDrawnPixels (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}
} // namespace

TEST (CdjBrowserPanel, ThePlayersShowTheActiveListsPictureOrElseTheBrowsersIcon)
{
    gorvi::CdjBrowserPanel panel;
    auto* rack = gorvi::TracksRackBrowsableContainer::getInstance();
    PicturedRackElement element;
    rack->addBrowsable (&element);
    rack->activate (&element, false);

    EXPECT_FALSE (panel.getActiveBrowsableImage().isValid()) << "a list without a picture has none";
    const auto icon = panel.renderIconImage();
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_TRUE (hasDrawnPixels (icon)) << "the browser's icon drawing, not an empty square";
    EXPECT_EQ (icon.getPixelData(), panel.renderIconImage().getPixelData()) << "one shared image";

    element.picture = juce::Image (juce::Image::ARGB, 80, 80, true);
    element.picture.setPixelAt (40, 40, juce::Colours::red);
    const auto picture = panel.getActiveBrowsableImage();
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getPixelData(), element.picture.getPixelData()) << "the list's own picture";

    const struct { bool titleForm; int flags; } forms[] = { { false, 0 }, { true, 1 } };
    for (const auto& form : forms)
    {
        std::vector<druvo::cdj::BrowseItem> items (3);
        int selected = 0;
        panel.getActiveBrowsableItems (items, selected, form.titleForm);
        EXPECT_EQ (element.askedFlags, form.flags) << "title form " << form.titleForm;
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[0].text, "Collection");
        EXPECT_EQ (items[0].flags, 4096) << "the numbers reach the player";
        EXPECT_EQ (items[1].text, "Warmup");
        EXPECT_EQ (items[1].flags, 2);
        EXPECT_EQ (items[1].indent, 1);
        EXPECT_TRUE (items[2].text.isEmpty());
        EXPECT_EQ (selected, 1);
    }
    rack->removeBrowsable (&element);
}
