#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_LayoutComponentPropertyPanel.h>
#include <maquillage/maquillage_LayoutDebugWindow.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>

using namespace maquillage;

namespace
{
/** A skin beside the debug window, one block picked into its property panel. */
struct PanelFixture
{
    PanelFixture() : window (640, 360)
    {
        manager.initialise (&window, nullptr, 0, 0, true, false);
        const auto loaded = manager.loadApplication (
            new test::MemorySkinSource ({ { "application.xml", skin } }), true, false, true);
        EXPECT_EQ (loaded, 0);
        block = manager.findComponentById ("b");
        EXPECT_NE (block, nullptr);
        panel().setComponent (block);
    }

    LayoutComponentPropertyPanel& panel() { return manager.getDebugWindow()->getPropertyPanel(); }

    ComponentTextProperty* text (const char* section, const char* label)
    {
        return dynamic_cast<ComponentTextProperty*> (panel().findRow (section, label));
    }
    ColourPropertyComponent* colour (const char* label)
    {
        return dynamic_cast<ColourPropertyComponent*> (panel().findRow ("described style", label));
    }

    /** Types a text into a row as the row's editor hands it over, then lets the edit arrive. */
    void enter (const char* section, const char* label, const juce::String& t)
    {
        auto* row = text (section, label);
        ASSERT_NE (row, nullptr) << label;
        row->setText (t);
        tandro::test::runPendingMessages();
    }

    juce::Colour contentPixel()
    {
        return tandro::test::paintToImage (*block->getContentComponent()).getPixelAt (60, 2);
    }

    static inline const juce::String skin = test::application (
        "<box width='120' height='40' x='10' y='5' background-color='ff102030' font-height='20' text-align='center'/>",
        "<block id='b' class='box' onClick='hello()' commandId='0x20080'>hello</block>");

    test::TestWindow window;
    LayoutManager manager;
    LayoutComponent* block = nullptr;
};
}

TEST (LayoutComponentPropertyPanel, ShowsThePickedComponentInFourSections)
{
    PanelFixture f;
    EXPECT_EQ (f.panel().getSectionNames(),
               juce::StringArray ({ "general", "action", "described style", "displayed style" }));

    const struct
    {
        const char* section;
        const char* label;
        const char* shown;
    } rows[] = {
        { "general", "ID", "b" },
        { "general", "text", "hello" },
        { "action", "onClick", "hello()" },
        { "action", "commandId", "0x20080" },
        { "action", "dataSource", "" },
        // Lengths without their unit, keywords by name, flags as 0 or 1.
        { "described style", "Width", "120" },
        { "described style", "X", "10" },
        { "described style", "X positioning", "absolute" },
        { "described style", "text align", "center center" },
        { "described style", "background image repeat", "no-repeat" },
        { "described style", "stretch button image", "0" },
        { "described style", "font style", "0" },
        { "displayed style", "Width", "120" },
        { "displayed style", "Y", "5" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.section) + " / " + r.label);
        auto* row = f.text (r.section, r.label);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getText(), r.shown);
    }
    // The bounds are shown only.
    auto* bound = f.text ("displayed style", "Width");
    ASSERT_NE (bound, nullptr);
    bound->setText ("300");
    tandro::test::runPendingMessages();
    EXPECT_EQ (f.block->getDescribedStyle().width.get(), StyleLength::pixels (120));
    EXPECT_EQ (bound->getText(), "120");

    auto* background = f.colour ("background color");
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->getColour(), juce::Colour (0xff102030));
    EXPECT_FALSE (background->isDefault());
    EXPECT_EQ (background->getPreferredHeight(), 25);
    ASSERT_NE (f.colour ("text color"), nullptr);
    EXPECT_TRUE (f.colour ("text color")->isDefault());

    auto* font = dynamic_cast<ComponentFontSizeProperty*> (f.panel().findRow ("described style", "font height"));
    ASSERT_NE (font, nullptr);
    EXPECT_EQ (font->getValue(), 20.0);
    EXPECT_EQ (font->getSlider().getMinimum(), -1.0);
    EXPECT_EQ (font->getSlider().getMaximum(), 250.0);
    EXPECT_EQ (font->getSlider().getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (font->getSlider().getSkewFactor(), 0.3);

    // It lives in the "watch" tab below the debug mode switch.
    auto& panel = f.panel();
    ASSERT_NE (panel.getParentComponent(), nullptr);
    EXPECT_EQ (panel.getParentComponent(), f.manager.getDebugWindow()->getDebugModeToggle().getParentComponent());
    f.manager.getDebugWindow()->getTabs().setCurrentTabIndex (2);
    const auto area = panel.getParentComponent()->getLocalBounds();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (1, 30, area.getWidth() - 2, area.getHeight() - 31));
}

TEST (LayoutComponentPropertyPanel, AnEditGoesIntoTheComponentAsTheStyleDocumentReadsIt)
{
    using Check = std::function<void (LayoutComponent&)>;
    const struct
    {
        const char* section;
        const char* label;
        const char* entered;
        const char* shownAfter;
        Check check;
    } cases[] = {
        { "general", "text", "edited", "edited", [] (LayoutComponent& c) { EXPECT_EQ (c.getText(), "edited"); } },
        { "general", "ID", "renamed", "renamed",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getIdentifier(), "renamed"); } },
        { "action", "onClick", "other()", "other()",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getScript (LayoutComponent::onClick), "other()"); } },
        { "action", "onValueChanges", "changed()", "changed()",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getScript (LayoutComponent::onValueChanged), "changed()"); } },
        { "action", "commandId", "8193", "8193", [] (LayoutComponent& c) { EXPECT_EQ (c.getCommandId(), "8193"); } },
        // A percentage is a relative width; the row shows its number.
        { "described style", "Width", "50%", "50",
          [] (LayoutComponent& c) {
              EXPECT_EQ (c.getDescribedStyle().width.get(), StyleLength::percent (50));
              EXPECT_TRUE (c.getDescribedStyle().width.isSet());
          } },
        // Text that is no length leaves the length as it was.
        { "described style", "Width", "abc", "120",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().width.get(), StyleLength::pixels (120)); } },
        { "described style", "Height", "12abc", "40",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().height.get(), StyleLength::pixels (40)); } },
        { "described style", "Height", "30px", "30",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().height.get(), StyleLength::pixels (30)); } },
        { "described style", "X", "auto", "-1",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().x.get(), StyleLength (StyleLength::autoSize, true)); } },
        { "described style", "X positioning", "right", "right",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().xPositionning.get(), Positioning::right); } },
        { "described style", "text align", "right center", "right center",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().textAlign.get(), (int) rightCenter); } },
        // An unknown alignment keeps the alignment, as in a style document.
        { "described style", "text align", "middle", "center center",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().textAlign.get(), (int) centerCenter); } },
        { "described style", "background image map", "1 2 3", "1, 2, 3",
          [] (LayoutComponent& c) {
              EXPECT_EQ (c.getDescribedStyle().backgroundImageMap.get(), juce::Array<int> ({ 1, 2, 3 }));
          } },
        // The flag shows as 1 or 0, and reads back as it shows.
        { "described style", "stretch button image", "1", "1",
          [] (LayoutComponent& c) { EXPECT_TRUE (c.getDescribedStyle().buttonStretchImage.get()); } },
        { "described style", "stretch down/over image", "down.png", "down.png",
          [] (LayoutComponent& c) { EXPECT_EQ (c.getDescribedStyle().buttonDownOver.get(), "down.png"); } },
        { "described style", "margin left", "7", "7",
          [] (LayoutComponent& c) {
              EXPECT_EQ (c.getDescribedStyle().marginLeft.get(), 7);
              EXPECT_TRUE (c.getDescribedStyle().marginLeft.isSet());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label) + " = " + c.entered);
        PanelFixture f;
        f.enter (c.section, c.label, c.entered);
        c.check (*f.block);
        EXPECT_EQ (f.text (c.section, c.label)->getText(), c.shownAfter);
    }
}

TEST (LayoutComponentPropertyPanel, FiftyPercentInWidthIsAppliedByTheNextLayoutPass)
{
    PanelFixture f;
    f.enter ("described style", "Width", "50%");
    EXPECT_EQ (f.block->getWidth(), 120);
    f.manager.relayout (false);
    EXPECT_EQ (f.block->getWidth(), f.manager.getMainComponent()->getWidth() / 2);
}

TEST (LayoutComponentPropertyPanel, AnEditRestylesTheContentAtOnce)
{
    PanelFixture f;
    EXPECT_EQ (f.contentPixel(), juce::Colour (0xff102030));
    auto* background = f.colour ("background color");
    ASSERT_NE (background, nullptr);
    background->setColour (juce::Colour (0xff00ff00));
    tandro::test::runPendingMessages();
    EXPECT_EQ (f.block->getDescribedStyle().backgroundColor.get(), juce::Colour (0xff00ff00));
    EXPECT_EQ (f.contentPixel(), juce::Colour (0xff00ff00));

    auto* font = dynamic_cast<ComponentFontSizeProperty*> (f.panel().findRow ("described style", "font height"));
    ASSERT_NE (font, nullptr);
    font->getSlider().setValue (33.0, juce::sendNotificationSync);
    tandro::test::runPendingMessages();
    EXPECT_EQ (f.block->getDescribedStyle().fontHeight.get(), 33.0);
    EXPECT_TRUE (f.block->getDescribedStyle().fontHeight.isSet());
}

TEST (ColourPropertyComponent, AClickOpensTheChooserInAPopupAndClosingItLetsGo)
{
    PanelFixture f;
    auto* background = f.colour ("background color");
    ASSERT_NE (background, nullptr);
    // Checked before the loop turns: the framework's popup goes by itself
    // when another program's window takes the focus on a shared display.
    auto* chooser = background->getEditor().openChooser();
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getWidth(), 300);
    EXPECT_EQ (chooser->getHeight(), 400);
    EXPECT_NE (chooser->findParentComponentOfClass<juce::CallOutBox>(), nullptr);
    EXPECT_EQ (chooser->getSelector().getName(), "Colour");
    EXPECT_EQ (chooser->getSelector().getCurrentColour(), juce::Colour (0xff102030));
    ASSERT_NE (chooser->getResetButton(), nullptr);
    EXPECT_EQ (chooser->getResetButton()->getButtonText(), "Reset to Default");
    EXPECT_EQ (chooser->getResetButton()->getBounds(), juce::Rectangle<int> (10, 374, 280, 22));
    background->getEditor().closeChooser();
    EXPECT_EQ (background->getEditor().getOpenChooser(), nullptr);

    // Text colours have no reset; their chooser fills the popup.
    auto* textColour = f.colour ("text color");
    ASSERT_NE (textColour, nullptr);
    auto* plain = textColour->getEditor().openChooser();
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getResetButton(), nullptr);
    EXPECT_EQ (plain->getSelector().getBounds(), juce::Rectangle<int> (0, 0, 300, 400));
    // Picking another component closes it with the rows.
    f.panel().setComponent (nullptr);
    tandro::test::runPendingMessages();
    EXPECT_TRUE (f.panel().isEmpty());
}

TEST (ColourPropertyComponent, TheChooserSetsTheColourAndResetToDefaultPutsTheDefaultBack)
{
    PanelFixture f;
    auto* background = f.colour ("background color");
    ASSERT_NE (background, nullptr);
    // The chooser as the popup holds it, without the popup: the messages
    // its edits travel by are turned here for as long as they need.
    ColourEditorComponent::ColourSelectorComp chooser (background->getEditor(), true);
    EXPECT_EQ (chooser.getSelector().getCurrentColour(), juce::Colour (0xff102030));

    chooser.getSelector().setCurrentColour (juce::Colour (0xffff0000));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil (
        [&] { return f.block->getDescribedStyle().backgroundColor.get() == juce::Colour (0xffff0000); }));
    EXPECT_EQ (background->getColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (f.contentPixel(), juce::Colour (0xffff0000));

    ASSERT_NE (chooser.getResetButton(), nullptr);
    chooser.getResetButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! f.block->getDescribedStyle().backgroundColor.isSet(); }));
    EXPECT_TRUE (background->isDefault());
    EXPECT_EQ (chooser.getSelector().getCurrentColour(), juce::Colour());
    // No background: the colour of the red block has gone.
    EXPECT_NE (f.contentPixel(), juce::Colour (0xffff0000));
}

TEST (ColourPropertyComponent, TheSwatchPaintsGreyAroundACheckerboardOfTheColour)
{
    ColourPropertyComponent row ("c", juce::Colour (0x80ff0000), {}, false, false);
    auto& editor = row.getEditor();
    editor.setBounds (0, 0, 200, 25);
    auto image = tandro::test::paintToImage (editor);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff808080));
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xffdddddd).overlaidWith (juce::Colour (0x80ff0000)));
    EXPECT_EQ (image.getPixelAt (13, 3), juce::Colours::white.overlaidWith (juce::Colour (0x80ff0000)));
}

TEST (LayoutComponentPropertyPanel, ALoadOrAnotherPickKeepsEditsWithTheirComponent)
{
    PanelFixture f;
    // An edit on its way when another component is picked still goes to the first.
    f.text ("general", "text")->setText ("first");
    f.panel().setComponent (nullptr);
    EXPECT_EQ (f.block->getText(), "first");

    f.panel().setComponent (f.block);
    ASSERT_EQ (f.manager.getDebugWindow()->getPickedComponent(), f.block);
    // A load replaces the components: the panel lets go of the old one.
    f.text ("general", "text")->setText ("lost");
    ASSERT_EQ (f.manager.loadApplication (new test::MemorySkinSource ({ { "application.xml", PanelFixture::skin } }), true,
                                          false, true),
               0);
    EXPECT_EQ (f.panel().getComponent(), nullptr);
    EXPECT_TRUE (f.panel().isEmpty());
    tandro::test::runPendingMessages();
    EXPECT_EQ (f.manager.findComponentById ("b")->getText(), "hello");
}

TEST (LayoutDebugWindow, TheDebugModeSwitchIsDrawnDarkOnItsLightTab)
{
    PanelFixture f;
    auto& toggle = f.manager.getDebugWindow()->getDebugModeToggle();
    f.manager.getDebugWindow()->getTabs().setCurrentTabIndex (2);
    ASSERT_GT (toggle.getWidth(), 100);
    auto image = tandro::test::paintToImage (toggle);
    int dark = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 200 && image.getPixelAt (x, y).getBrightness() < 0.3f)
                ++dark;
    EXPECT_GT (dark, 20);
}
