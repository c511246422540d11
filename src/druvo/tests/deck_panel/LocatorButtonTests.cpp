#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/deck_panel/druvo_LocatorButton.h>
#include <druvo/widgets/druvo_Palette.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using druvo::LocatorButton;

namespace
{
struct RecordingOwner : druvo::LocatorButtonActionCallback
{
    void locatorDropped (int target, int source) override { drops.emplace_back (target, source); }
    void locatorLabelEdited (int index, const juce::String& text) override { edits.emplace_back (index, text); }
    std::vector<std::pair<int, int>> drops;
    std::vector<std::pair<int, juce::String>> edits;
};

const int deckA = 0, deckB = 0;

// Three locators in a row in one window with the program look-and-feel: 0 and
// 1 of deck A, 2 of deck B; all set.
struct LocatorRow
{
    LocatorRow()
    {
        holder.setLookAndFeel (&lf);
        holder.setSize (3 * 110, 24);
        for (int i = 0; i < 3; ++i)
        {
            auto& l = *locators.emplace_back (std::make_unique<LocatorButton> (i, i < 2 ? (const void*) &deckA : (const void*) &deckB));
            l.setBounds (i * 110, 2, 100, 20);
            l.setActionCallback (&owner);
            l.setOn (true);
            l.setStartTime (1000.0 * (i + 1));
            l.setEndTime (1000.0 * (i + 1));
            holder.addAndMakeVisible (l);
        }
        window = std::make_unique<tandro::test::TestWindow> (holder);
    }
    ~LocatorRow()
    {
        settle();
        window.reset();
        locators.clear();
        holder.setLookAndFeel (nullptr);
    }

    /** Drags locator from's flag onto a point of component to, through the window's peer. */
    void dragFlag (int from, juce::Component& to, juce::Point<int> at)
    {
        auto& flag = locators[(size_t) from]->getFlag();
        tandro::test::PeerInput input (flag);
        input.drag ({ 5, 9 }, flag.getLocalPoint (&to, at));
        settle();
    }

    /** Lets a finished drag's picture fade out and closes any menu before going on. */
    void settle()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([this] {
            for (auto& l : locators)
                if (l->getFlag().isDragAndDropActive())
                    return false;
            return ! juce::Desktop::getInstance().getAnimator().isAnimating()
                   && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
        }));
        tandro::test::runPendingMessages();
    }

    druvo::DruvoLookAndFeel lf;
    juce::Component holder;
    std::vector<std::unique_ptr<LocatorButton>> locators;
    RecordingOwner owner;
    std::unique_ptr<tandro::test::TestWindow> window;
};
}

TEST (LocatorButton, Texts)
{
    struct Case { const char* name; bool set; double start, end; const char* label; const char* text; };
    const Case cases[] = {
        { "loop", true, 65300.0, 130000.0, "", "01:05:3 - 02:10:0" },
        { "cue at zero", true, 0.0, 0.0, "", "00:00:0" },
        { "unset", false, 65300.0, 65300.0, "", "-- : -- : --" },
        { "named", true, 65300.0, 130000.0, "Drop", "Drop" },
        { "named, unset", false, 0.0, 0.0, "Intro", "Intro" },
        { "long minutes", true, 6000000.0, 6000000.0, "", "100:00:0" },
        { "fractions truncated", true, 59999.9, 59999.9, "", "00:59:9" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocatorButton locator (0, nullptr);
        locator.setOn (c.set);
        locator.setStartTime (c.start);
        locator.setEndTime (c.end);
        locator.setLabel (c.label);
        EXPECT_EQ (locator.getDisplayText(), juce::String (c.text));
    }
}

TEST (LocatorButton, ConstructionAndLayout)
{
    LocatorButton locator (3, nullptr);
    EXPECT_EQ (locator.getButtonText(), juce::String());
    EXPECT_EQ (locator.getStateText (1), juce::String ("Locator 3"));
    EXPECT_EQ (locator.getFlag().getButtonText(), juce::String ("FlagButton 3"));
    EXPECT_EQ (locator.getEditor().getName(), juce::String ("LabelEditor"));
    EXPECT_FALSE (locator.getEditor().isVisible());
    locator.setBounds (0, 0, 100, 20);
    EXPECT_EQ (locator.getFlag().getBounds(), juce::Rectangle<int> (1, 1, 10, 18));
    EXPECT_EQ (locator.getEditor().getBounds(), juce::Rectangle<int> (12, 1, 88, 17));
}

TEST (LocatorButton, EveryStatePainted)
{
    LocatorRow row;
    auto& loop = *row.locators[0];
    loop.setStartTime (65300.0);
    loop.setEndTime (130000.0);
    row.locators[1]->setLabel ("Drop");
    row.locators[2]->setOn (false);
    const auto image = tandro::test::paintToImage (row.holder);
    tandro::test::saveSnapshot (image);

    // Set flags are filled with their marker colour darkened; the text is
    // drawn in the button text colour.
    auto flagPixel = image.getPixelAt (loop.getX() + 1 + 1, loop.getY() + 2);
    EXPECT_EQ (flagPixel, druvo::getPaletteColour (1).darker (0.9f));
    EXPECT_EQ (loop.getTextColour(), row.lf.findColour (druvo::DruvoLookAndFeel::buttonTextColourId));

    // Hover over a set flag: the triangle; a drag hovering: the brighter fill.
    tandro::test::PeerInput input (loop.getFlag());
    input.move ({ 5, 9 });
    tandro::test::saveSnapshot (row.holder, "flag-hover");
    row.locators[1]->getFlag().itemDragEnter ({ "Locator1", &loop.getFlag(), { 5, 5 } });
    EXPECT_TRUE (row.locators[1]->getFlag().isDragOver());
    const auto lit = tandro::test::paintToImage (row.holder);
    tandro::test::saveSnapshot (lit, "drag-over");
    EXPECT_EQ (lit.getPixelAt (row.locators[1]->getX() + 2, row.locators[1]->getY() + 2), druvo::getPaletteColour (2).brighter (0.9f));
    row.locators[1]->getFlag().itemDragExit ({ "Locator1", &loop.getFlag(), { 5, 5 } });
    EXPECT_FALSE (row.locators[1]->getFlag().isDragOver());

    row.locators[1]->showLabelEditor();
    tandro::test::saveSnapshot (row.holder, "editing");
}

TEST (LocatorButton, AFlagDroppedOnItsGroupsFlagAsksTheOwnerOnce)
{
    struct Case { const char* name; int from; int to; bool onFlag; std::vector<std::pair<int, int>> drops; };
    const Case cases[] = {
        { "same group", 0, 1, true, { { 1, 0 } } },
        { "same group, other way", 1, 0, true, { { 0, 1 } } },
        { "other group", 1, 2, true, {} },
        { "itself", 0, 0, true, {} },
        { "on the button, not its flag", 0, 1, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocatorRow row;
        auto& target = *row.locators[(size_t) c.to];
        if (c.onFlag)
            row.dragFlag (c.from, target.getFlag(), { 5, 9 });
        else
            row.dragFlag (c.from, target, { 60, 10 });
        EXPECT_EQ (row.owner.drops, c.drops);
        for (auto& l : row.locators)
            EXPECT_FALSE (l->getFlag().isDragOver());
    }
}

TEST (LocatorButton, AnUnsetFlagDoesNotDrag)
{
    LocatorRow row;
    row.locators[0]->setOn (false);
    row.dragFlag (0, row.locators[1]->getFlag(), { 5, 9 });
    EXPECT_TRUE (row.owner.drops.empty());
    EXPECT_FALSE (row.locators[0]->getFlag().isDragging());
}

TEST (LocatorButton, ADeletedSourceCountsAsNone)
{
    LocatorRow row;
    auto source = std::make_unique<LocatorButton> (5, (const void*) &deckA);
    juce::DragAndDropTarget::SourceDetails details ("Locator6", &source->getFlag(), { 1, 1 });
    auto& flag = row.locators[0]->getFlag();
    EXPECT_TRUE (flag.isInterestedInDragSource (details));
    source.reset();
    EXPECT_FALSE (flag.isInterestedInDragSource (details));
    flag.itemDropped (details);
    EXPECT_TRUE (row.owner.drops.empty());
}

TEST (LocatorButton, TheFlagsMenuRenames)
{
    LocatorRow row;
    auto& locator = *row.locators[0];
    tandro::test::PeerInput input (locator.getFlag());
    input.click ({ 5, 9 });
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    row.settle();
    EXPECT_FALSE (locator.getEditor().isVisible());

    locator.getFlag().menuItemChosen (1);
    EXPECT_TRUE (locator.getEditor().isVisible());
}

TEST (LocatorButton, TheEditorsKeys)
{
    struct Case { const char* name; juce::KeyPress key; std::vector<std::pair<int, juce::String>> edits; };
    const Case cases[] = {
        { "return commits", juce::KeyPress (juce::KeyPress::returnKey), { { 1, "Intro" } } },
        { "escape asks nothing", juce::KeyPress (juce::KeyPress::escapeKey), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocatorRow row;
        auto& locator = *row.locators[1];
        locator.setLabel ("Old");
        locator.showLabelEditor();
        auto& editor = locator.getEditor();
        ASSERT_TRUE (editor.isVisible());
        EXPECT_EQ (editor.getText(), juce::String ("Old"));
        EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), locator.getTextColour());
        EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
        EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 18.0f);
        editor.setText ("Intro");
        tandro::test::PeerInput input (editor);
        input.key (c.key);
        EXPECT_EQ (row.owner.edits, c.edits);
        EXPECT_FALSE (editor.isVisible());
        EXPECT_EQ (locator.getLabel(), juce::String ("Old")); // the owner sets it
    }
}

TEST (LocatorButton, LosingTheFocusHidesTheEditor)
{
    LocatorRow row;
    auto& locator = *row.locators[0];
    locator.showLabelEditor();
    ASSERT_TRUE (locator.getEditor().isVisible());
    // The editor only loses a focus it holds.
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (locator.getEditor()));
    row.locators[1]->setWantsKeyboardFocus (true);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (*row.locators[1]));
    EXPECT_FALSE (locator.getEditor().isVisible());
    EXPECT_TRUE (row.owner.edits.empty());
}
