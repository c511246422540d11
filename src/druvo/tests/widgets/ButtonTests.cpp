#include "DruvoTestHelpers.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <gtest/gtest.h>

using druvo::DruvoButton;
using druvo::test::solidImage;

namespace
{
struct ButtonRecorder : druvo::DruvoButtonListener
{
    void buttonClicked (DruvoButton& b) override { states.push_back (b.getState()); }
    void buttonStateChanged (DruvoButton&) override { ++changes; }
    std::vector<int> states;
    int changes = 0;
};

// A button in a window with the program look-and-feel.
struct ButtonWindow
{
    explicit ButtonWindow (DruvoButton& b) : button (b)
    {
        holder.setSize (80, 40);
        holder.setLookAndFeel (&lf);
        button.setBounds (10, 10, 60, 20);
        holder.addAndMakeVisible (button);
        window = std::make_unique<tandro::test::TestWindow> (holder);
    }
    ~ButtonWindow()
    {
        window.reset();
        holder.setLookAndFeel (nullptr);
    }
    DruvoButton& button;
    druvo::DruvoLookAndFeel lf;
    juce::Component holder;
    std::unique_ptr<tandro::test::TestWindow> window;
};
}

TEST (DruvoButton, ClicksStepThroughTheStatesTellingListenersEachTime)
{
    struct Case { const char* name; int states; bool toggles; juce::ModifierKeys mouse; std::vector<int> seen; };
    const Case cases[] = {
        { "three states, left clicks", 3, true, juce::ModifierKeys::leftButtonModifier, { 1, 2, 0 } },
        { "three states, right clicks", 3, true, juce::ModifierKeys::rightButtonModifier, { 2, 1, 0 } },
        { "one state", 1, true, juce::ModifierKeys::leftButtonModifier, { 0, 0, 0 } },
        { "three states, clicks do not toggle", 3, false, juce::ModifierKeys::leftButtonModifier, { 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DruvoButton button ("B", c.states);
        button.setClickingTogglesState (c.toggles);
        ButtonRecorder recorder;
        button.addListener (&recorder);
        button.addListener (&recorder);
        ButtonWindow window (button);
        tandro::test::PeerInput input (button);
        for (int i = 0; i < 3; ++i)
            input.click ({ 30, 10 }, c.mouse);
        EXPECT_EQ (recorder.states, c.seen);
        EXPECT_GT (recorder.changes, 0);
        button.removeListener (&recorder);
    }
}

TEST (DruvoButton, TwoStateToggleFollowsTheFrameworkToggleAndTheKeyboard)
{
    DruvoButton button ("T", 2);
    button.setClickingTogglesState (true);
    button.setWantsKeyboardFocus (true);
    ButtonRecorder recorder;
    button.addListener (&recorder);
    ButtonWindow window (button);
    tandro::test::PeerInput input (button);
    input.click ({ 5, 5 });
    EXPECT_EQ (button.getState(), 1);
    EXPECT_TRUE (button.isOn());
    EXPECT_TRUE (recorder.states.empty()); // the toggle takes the state silently

    button.grabKeyboardFocus();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return button.hasKeyboardFocus (false); }));
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return button.getState() == 0; }));
    EXPECT_FALSE (button.getToggleState());
}

TEST (DruvoButton, WheelStepsWhenEnabled)
{
    DruvoButton button ("W", 3);
    ButtonRecorder recorder;
    button.addListener (&recorder);
    ButtonWindow window (button);
    tandro::test::PeerInput input (button);
    input.wheel ({ 5, 5 }, 0.5f);
    EXPECT_EQ (button.getState(), 0);
    button.setWheelEnabled (true);
    input.wheel ({ 5, 5 }, 0.5f);
    input.wheel ({ 5, 5 }, 0.5f);
    input.wheel ({ 5, 5 }, -0.5f);
    input.wheel ({ 5, 5 }, 0.0f, -0.5f); // horizontal when there is no vertical move
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 2, 1, 0 }));
}

TEST (DruvoButton, StatesTextsAndSetters)
{
    DruvoButton button ("A", 3);
    EXPECT_EQ (button.getStateText (2), "A");
    button.setStateText ("two", 2);
    button.setStateText ("zero", 0);
    EXPECT_EQ (button.getButtonText(), "zero");
    EXPECT_EQ (button.getStateText (2), "two");
    EXPECT_EQ (button.getStateText (7), "");
    button.setStateText ("all", -1);
    EXPECT_EQ (button.getStateText (1), "all");

    ButtonRecorder recorder;
    button.addListener (&recorder);
    button.setState (2, true);
    button.setState (2, true); // unchanged: nothing
    button.nextState (false);
    button.previousState (true);
    EXPECT_EQ (recorder.states, (std::vector<int> { 2, 2 }));
    button.setOn (true);
    EXPECT_TRUE (button.isOn());

    DruvoButton toggle ("T", 2);
    toggle.setState (1, false);
    EXPECT_TRUE (toggle.getToggleState());
}

TEST (DruvoButton, OwnPictureSelection)
{
    struct Case { const char* name; std::vector<int> filled; int state; bool over, down, highlight, enabled; int expected; };
    const Case cases[] = {
        { "only slot 0, normal", { 0 }, 0, false, false, false, true, 0 },
        { "only slot 0, over and down", { 0 }, 3, true, true, false, true, 0 },
        { "state 1 over, not covered", { 0, 10 }, 1, true, false, false, true, 10 },
        { "state 1 over, covered", { 0, 1, 10, 11 }, 1, true, false, false, true, 11 },
        { "disabled without 20", { 0, 1 }, 1, false, false, false, false, 1 },
        { "disabled with 20", { 0, 20 }, 0, false, false, false, false, 20 },
        { "highlighted", { 0, 42 }, 1, false, false, true, true, 42 },
        { "pressed uncovered", { 0, 5 }, 2, false, true, false, true, 5 },
        { "over and pressed", { 0, 1, 16 }, 1, true, true, false, true, 16 },
        { "state 5 has no slots", { 0, 1, 2, 3, 4 }, 5, false, false, false, true, 0 },
        { "none", {}, 0, false, false, false, true, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DruvoButton button ("P", 6);
        button.setEnabled (c.enabled);
        for (int slot : c.filled)
            button.setImage (slot, solidImage (4, 4, juce::Colour ((juce::uint8) slot, 0, 0)));
        const auto image = button.getImage (c.state, c.over, c.down, c.highlight);
        if (c.expected < 0)
            EXPECT_TRUE (image.isNull());
        else
            EXPECT_EQ (image, button.getImageAt (c.expected));
    }
    DruvoButton button ("O", 2);
    button.setImage (21, solidImage (4, 4, juce::Colours::red));
    button.setImage (51, solidImage (4, 4, juce::Colours::blue));
    EXPECT_EQ (button.getOverlayImage (1, true, false, false), button.getImageAt (21));
    button.setEnabled (false);
    EXPECT_EQ (button.getCurrentOverlayImage(), button.getImageAt (51));
}

TEST (DruvoButton, HitTestOutsideTheBoundsUsesPictureAreas)
{
    druvo::DruvoLookAndFeel lf;
    juce::Component parent;
    parent.setLookAndFeel (&lf);
    DruvoButton button ("H", 1);
    button.setBounds (0, 0, 20, 20);
    parent.addChildComponent (button);
    EXPECT_TRUE (button.hitTest (5, 5));
    EXPECT_EQ (button.hitTest (30, 5), button.juce::Button::hitTest (30, 5)); // no pictures: the framework decides

    lf.setImage (146, solidImage (40, 20, juce::Colours::red));
    EXPECT_TRUE (button.hitTest (30, 5));   // the look-and-feel's button mask
    button.setImage (0, solidImage (25, 20, juce::Colours::red));
    EXPECT_FALSE (button.hitTest (30, 5));  // the button's own picture decides first
    button.setImageTransform (juce::AffineTransform::translation (10.0f, 0.0f));
    EXPECT_TRUE (button.hitTest (30, 5));
    parent.setLookAndFeel (nullptr);
}
