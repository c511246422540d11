#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <maquillage/maquillage_StylableComponents.h>
#include <maquillage/maquillage_StylableImageLinearSliderComponent.h>
#include <maquillage/maquillage_StylableImageRotarySliderComponent.h>

#include <GuiTestSupport.h>

#include <gtest/gtest.h>

using namespace maquillage;

namespace
{
juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

juce::Colour pixel (juce::Component& c, int x, int y)
{
    return tandro::test::paintToImage (c).getPixelAt (x, y);
}

struct SelectionLog : StylableImageButtonComponent::Listener
{
    void selectedOptionChanged (StylableImageButtonComponent* b) override { ids.push_back (b->getSelectedId()); }
    std::vector<int> ids;
};

/** Runs the message loop until everything posted so far has been delivered. */
void flushMessages()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return done; }));
}

juce::StringArray describe (const std::vector<std::unique_ptr<StylableImageButtonComponent::Option>>& list)
{
    juce::StringArray out;
    for (const auto& o : list)
        out.add (o->isSeparator() ? juce::String ("---") : o->text + ":" + juce::String (o->id));
    return out;
}
}

TEST (StylableImageButton, OptionsSeparatorsAndSections)
{
    StylableImageButtonComponent button;
    button.addSeparator (0);
    button.addItem ("A", 1);
    button.addSeparator (0);
    button.addItem ("B", 2);
    EXPECT_EQ (describe (button.getOptions()), juce::StringArray ({ "A:1", "---", "B:2" }));

    button.addItem ("", 3);
    button.addItem ("Child", 11, 2);
    button.addSeparator (2);
    button.addItem ("Second", 12, 2);
    button.addItem ("Lost", 13, 99);
    button.addItem ("Header", 0);
    EXPECT_EQ (describe (button.getOptions()), juce::StringArray ({ "A:1", "---", "B:2", "Header:0" }));
    EXPECT_TRUE (button.getOptions().back()->isHeader());
    EXPECT_EQ (describe (button.getOptions()[2]->children), juce::StringArray ({ "Child:11", "---", "Second:12" }));

    button.setSelectedId (12, true);
    EXPECT_EQ (button.getSelectedId(), 12);
    EXPECT_EQ (button.getTextPainter().getText(), "Second");
    button.setText ("caption");
    EXPECT_EQ (button.getSelectedId(), 0);
}

TEST (StylableImageButton, SelectionNoticesArriveAsynchronously)
{
    const struct
    {
        bool selectable;
        size_t notices;
    } cases[] = { { true, 1 }, { false, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selectable);
        auto element = juce::parseXML ("<button><param name='selectable' value='" + juce::String (c.selectable ? "true" : "false")
                                       + "'/><option id='1'>One</option><option id='2'>Two</option></button>");
        StylableImageButtonComponent button;
        SelectionLog log;
        button.initialise ({}, {}, nullptr, nullptr, element.get());
        button.addListener (&log);
        button.setSelectedId (2, false);
        EXPECT_TRUE (log.ids.empty()) << "not inside the call";
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! log.ids.empty(); }));
        button.setSelectedId (2, false);
        flushMessages();
        EXPECT_EQ (log.ids.size(), c.notices);
    }

    // An integer control value selects its option, with one notice.
    StylableImageButtonComponent button;
    SelectionLog log;
    button.addListener (&log);
    button.addItem ("Three", 3);
    button.setControlValue (control::ControlValue::integer (3));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! log.ids.empty(); }));
    flushMessages();
    EXPECT_EQ (log.ids, std::vector<int> ({ 3 }));
}

TEST (StylableImageButton, PopupItemHeightFollowsTheButton)
{
    const struct
    {
        int height, item;
    } cases[] = { { 10, 12 }, { 18, 18 }, { 40, 24 } };
    for (const auto& c : cases)
    {
        StylableImageButtonComponent button;
        button.setSize (80, c.height);
        EXPECT_EQ (button.getPopupItemHeight(), c.item);
    }

    // The menu opens on press.
    StylableImageButtonComponent button;
    button.initialise ({}, {}, nullptr, nullptr, nullptr);
    button.addItem ("A", 1);
    button.setSize (80, 20);
    tandro::test::TestWindow window (button);
    tandro::test::PeerInput input (button);
    input.move ({ 10, 10 });
    input.press ({ 10, 10 });
    EXPECT_TRUE (button.isMenuShowing());
    input.release ({ 10, 10 });
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! button.isMenuShowing(); }));
}

TEST (StylableImageButton, StateImagesFallBackAlongTheirChains)
{
    test::MemorySkinSource source ({});
    source.images["normal"] = filled (4, 4, juce::Colours::red);
    source.images["over"] = filled (4, 4, juce::Colours::green);
    source.images["down"] = filled (4, 4, juce::Colours::blue);
    const auto colourOf = [] (const juce::Image& image) { return image.isValid() ? image.getPixelAt (1, 1) : juce::Colour(); };
    const struct
    {
        const char* style;
        bool toggled, over, down;
        juce::Colour shown;
    } cases[] = {
        { "button-normal='normal' button-over='over' button-down='down'", false, false, false, juce::Colours::red },
        { "button-normal='normal' button-over='over' button-down='down'", false, true, false, juce::Colours::green },
        { "button-normal='normal' button-over='over' button-down='down'", false, true, true, juce::Colours::blue },
        { "button-normal='normal' button-over='over' button-down='down'", true, true, false, juce::Colours::blue },
        { "button-normal='normal' button-over='over'", false, false, true, juce::Colours::green },
        { "button-normal='normal'", false, false, true, juce::Colours::red },
        { "button-normal='normal'", true, true, false, juce::Colours::red },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + (c.toggled ? " toggled" : "") + (c.over ? " over" : "") + (c.down ? " down" : ""));
        StylableImageButtonComponent button;
        button.initialise (test::styleOf (c.style), {}, &source, nullptr, nullptr);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        EXPECT_EQ (colourOf (button.getStateImage (c.over, c.down)), c.shown);
    }

    // Painted: stretched over the button, at half opacity when disabled.
    StylableImageButtonComponent button;
    button.initialise (test::styleOf ("button-normal='normal' button-stretchImage='true'"), {}, &source, nullptr, nullptr);
    button.setSize (20, 10);
    EXPECT_EQ (pixel (button, 18, 8), juce::Colours::red);
    button.setEnabled (false);
    EXPECT_NEAR ((int) pixel (button, 18, 8).getAlpha(), 0x7f, 2);
}

TEST (StylableImageLinearSlider, ThumbPositions)
{
    StylableImageLinearSliderComponentHorizontal horizontal;
    auto element = juce::parseXML ("<slider-horizontal/>");
    horizontal.initialise ({}, {}, nullptr, nullptr, element.get());
    horizontal.setSize (200, 30);
    test::MemorySkinSource source ({});
    source.images["thumb"] = filled (20, 10, juce::Colours::white);
    horizontal.applyStyle (test::styleOf ("button-normal='thumb'"), &source, false);
    for (const auto& [proportion, left] : { std::pair { 0.0, 0 }, { 0.5, 90 }, { 1.0, 180 } })
    {
        SCOPED_TRACE (proportion);
        EXPECT_EQ (horizontal.getThumbPosition (proportion).x, left);
    }

    StylableImageLinearSliderComponentVertical vertical;
    auto verticalElement = juce::parseXML ("<slider-vertical/>");
    vertical.initialise ({}, {}, nullptr, nullptr, verticalElement.get());
    vertical.setSize (30, 100);
    source.images["small"] = filled (10, 10, juce::Colours::white);
    vertical.applyStyle (test::styleOf ("button-normal='small' padding-top='5' padding-bottom='5'"), &source, false);
    EXPECT_EQ (vertical.getThumbPosition (1.0).y, 5);
    EXPECT_EQ (vertical.getThumbPosition (0.0).y, 85);
}

TEST (StylableImageLinearSlider, TracksAndTheFaintThumb)
{
    test::MemorySkinSource source ({});
    // A 21-pixel track: red left half, one green column, blue right half.
    juce::Image track (juce::Image::ARGB, 21, 4, true);
    {
        juce::Graphics g (track);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 10, 4);
        g.setColour (juce::Colours::lime);
        g.fillRect (10, 0, 1, 4);
        g.setColour (juce::Colours::blue);
        g.fillRect (11, 0, 10, 4);
    }
    source.images["track"] = track;
    source.images["thumb"] = filled (10, 10, juce::Colours::white);

    StylableImageLinearSliderComponentHorizontal slider;
    auto element = juce::parseXML ("<slider-horizontal/>");
    slider.initialise (test::styleOf ("background-image='track' background-repeat='sliced-x'"), {}, &source, nullptr,
                       element.get());
    slider.setSize (100, 20);
    auto image = tandro::test::paintToImage (slider);
    EXPECT_EQ (image.getPixelAt (9, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (88, 10), juce::Colours::lime);
    // The right half starts at 90 with the source's column 10.
    EXPECT_EQ (image.getPixelAt (90, 10), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (95, 10), juce::Colours::blue);

    // The faint thumb at 0.65 where a silent value differs; a set value joins them again.
    slider.applyStyle (test::styleOf ("button-normal='thumb'"), &source, false);
    slider.setValue (slider.proportionOfLengthToValue (0.0), juce::dontSendNotification);
    slider.setValueSilently (slider.proportionOfLengthToValue (1.0));
    image = tandro::test::paintToImage (slider);
    EXPECT_EQ (image.getPixelAt (5, 10), juce::Colours::white);
    EXPECT_NEAR ((int) image.getPixelAt (95, 10).getAlpha(), (int) (0.65 * 255), 2);
    slider.setValue (slider.proportionOfLengthToValue (0.5), juce::dontSendNotification);
    EXPECT_EQ (slider.getSilentValue(), slider.getValue());
}

TEST (StylableImageLinearSlider, AThumbWithoutAnOverImageStaysWhileHovered)
{
    test::MemorySkinSource source ({});
    source.images["thumb"] = filled (10, 10, juce::Colours::white);
    source.images["over"] = filled (10, 10, juce::Colours::yellow);
    const struct
    {
        const char* style;
        juce::Colour hovered;
    } cases[] = { { "button-normal='thumb' button-over='over'", juce::Colours::yellow },
                  { "button-normal='thumb'", juce::Colours::white } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        StylableImageLinearSliderComponentHorizontal slider;
        slider.initialise (test::styleOf (c.style), {}, &source, nullptr, nullptr);
        slider.setSize (100, 20);
        tandro::test::TestWindow window (slider);
        tandro::test::PeerInput input (slider);
        input.move ({ 50, 10 });
        ASSERT_TRUE (slider.isMouseOver());
        EXPECT_EQ (slider.getCurrentThumbImage().getPixelAt (1, 1), c.hovered);
    }
}

TEST (StylableImageRotarySlider, FramesCoverOneTurn)
{
    StylableImageRotarySliderComponent knob;
    knob.initialise ({}, {}, nullptr, nullptr, nullptr);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (knob.getCurrentFrame(), 38);
    knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (knob.getCurrentFrame(), 25);
    EXPECT_EQ (StylableImageRotarySliderComponent::getFrameForAngle (0.0, 64), 0);
    EXPECT_EQ (StylableImageRotarySliderComponent::getFrameForAngle (2.0, 1), 0);
    EXPECT_EQ (StylableImageRotarySliderComponent::getFrameForAngle (2.0, 0), 0);

    auto element = juce::parseXML ("<slider-rotary><param name='start' value='0.5'/></slider-rotary>");
    StylableImageRotarySliderComponent centred;
    centred.initialise ({}, {}, nullptr, nullptr, element.get());
    EXPECT_NEAR (centred.getOriginAngle(), juce::MathConstants<double>::twoPi, 1e-9);

    // Moved by the framework (a drag), the ghost stays where code last put it.
    knob.juce::Slider::setValue (0.5, juce::dontSendNotification);
    EXPECT_EQ (knob.getGhostValue(), 1.0);
}

TEST (StylableComponents, DebugWidgetsAndPlaceholders)
{
    auto element = juce::parseXML ("<slider-horizontal/>");
    StylableDebugSliderComponentVertical slider;
    slider.initialise ({}, {}, nullptr, nullptr, element.get());
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    slider.setControlValue (control::ControlValue::normal (0.25));
    EXPECT_DOUBLE_EQ (slider.getControlValue().getDouble(), 0.25);

    StylableDebugButtonComponent button;
    button.initialise ({}, "Play", nullptr, nullptr, nullptr);
    EXPECT_EQ (button.getButtonText(), "Play");
    button.setControlValue (control::ControlValue::logic (true));
    EXPECT_TRUE (button.getControlValue().getLogic());

    auto browser = juce::parseXML ("<webbrowser><param name='url' value='https://example.org/'/></webbrowser>");
    StylableWebBrowserComponent web;
    web.initialise ({}, {}, nullptr, nullptr, browser.get());
    EXPECT_EQ (web.getUrl(), "https://example.org/");
    EXPECT_EQ (StylableHeavyWeightWindowComponentWithDraggablePeer().getTagName(), "nativeDraggable");

    StylableCanvasComponent canvas;
    canvas.setSize (80, 80);
    const auto image = tandro::test::paintToImage (canvas);
    EXPECT_NE (image.getPixelAt (10, 10), image.getPixelAt (50, 10)) << "a checkerboard of 40-pixel squares";
    EXPECT_EQ (image.getPixelAt (10, 10), image.getPixelAt (50, 50));
}
