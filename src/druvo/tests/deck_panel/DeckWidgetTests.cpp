#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck/druvo_TempoTapper.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>
#include <druvo/deck_panel/druvo_TriggerButtonManager.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
/** The program's settings with the catalogue registered, installed as the
    program's settings while it lives. */
struct DeckWidgetSettings
{
    DeckWidgetSettings()
    {
        manager.addProvider (provider);
        program::setSettings (&manager);
    }
    ~DeckWidgetSettings()
    {
        program::setSettings (nullptr);
        manager.removeProvider (provider);
    }

    settings::SettingsManager manager;
    QuorvelSettingsProvider provider { 1, false };
};

struct CountingTriggerListener : TriggerButtonListener
{
    explicit CountingTriggerListener (juce::StringArray& log, juce::String n) : events (log), name (std::move (n)) {}
    void pressed (juce::Button*) override { events.add (name + " pressed"); }
    void released (juce::Button*) override { events.add (name + " released"); }
    juce::StringArray& events;
    juce::String name;
};
}

//==============================================================================
TEST (DeckTimeDisplay, TextsAreTruncatedNeverRounded)
{
    struct Case { double seconds; const char* text; };
    const Case cases[] = { { 0.0, " 00:00:0" }, { 83.46, " 01:23:4" }, { -83.46, "-01:23:4" },
                           { 5430.0, " 90:30:0" }, { -0.001, "-00:00:0" }, { 59.99, " 00:59:9" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (TimeDisplay::formatTime (c.seconds), c.text);
    }
}

TEST (DeckTimeDisplay, SwitchesModesAndStoresTheChoice)
{
    druvo::test::ScopedEngine engine;
    DeckWidgetSettings settings;
    settings.manager.setValue (TimeDisplay::getSettingId (true), settings::PropertyValue (false));
    TimeDisplay display ({}, true);
    display.setSize (120, 24);
    EXPECT_FALSE (display.isRemaining());
    display.setLength (200000.0);
    display.setPosition (60000.0);
    EXPECT_EQ (display.getText(), " 01:00:0");

    display.setRemaining (true);
    EXPECT_EQ (display.getText(), "-02:20:0");
    EXPECT_TRUE (settings.manager.getValue (TimeDisplay::getSettingId (true)).getBool());
    display.setRemaining (false);
    EXPECT_EQ (display.getText(), " 01:00:0");

    // In remaining mode the end of the track shows zero without a sign.
    display.setRemaining (true);
    display.setPosition (200000.0);
    EXPECT_EQ (display.getText(), " 00:00:0");
    display.setPosition (199999.0);
    EXPECT_EQ (display.getText(), "-00:00:0");

    // A second display of the deck reads the stored mode.
    TimeDisplay again ({}, true);
    EXPECT_TRUE (again.isRemaining());
    TimeDisplay deckB ({}, false);
    EXPECT_EQ (deckB.isRemaining(), settings.manager.getValue (TimeDisplay::getSettingId (false)).getBool());
}

TEST (DeckTimeDisplay, AClickOnTheTextFlipsAndStoresTheMode)
{
    druvo::test::ScopedEngine engine;
    DeckWidgetSettings settings;
    settings.manager.setValue (TimeDisplay::getSettingId (false), settings::PropertyValue (false));
    TimeDisplay display ({}, false);
    display.setSize (120, 24);
    display.setLength (200000.0);
    display.setPosition (60000.0);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    display.addChangeListener (&counter);

    tandro::test::TestWindow window (display);
    tandro::test::PeerInput input (display);
    input.click ({ 60, 12 });
    EXPECT_TRUE (display.isRemaining());
    EXPECT_EQ (display.getText(), "-02:20:0");
    EXPECT_TRUE (settings.manager.getValue (TimeDisplay::getSettingId (false)).getBool());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counter.changes == 1; }));
    display.removeChangeListener (&counter);
}

//==============================================================================
TEST (DeckNumbers, TempoAndPitchTexts)
{
    struct Case { double value; int digits, decimals; const char* tempo; const char* pitch; };
    const Case cases[] = {
        { 127.996, 3, 2, "128.00", nullptr }, { 127.996, 3, 1, "128.0", nullptr }, { 1000.5, 3, 2, "0.50", nullptr },
        { 1234.5, 3, 2, "234.50", nullptr },  { 1.08, 3, 2, nullptr, "+8.00" },    { 0.9725, 3, 2, nullptr, "-2.75" },
        { 1.0, 3, 2, nullptr, "0.00" },       { 0.125, 0, 2, ".12", nullptr },     { 0.135, 3, 2, "0.14", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        if (c.tempo != nullptr)
        {
            EXPECT_EQ (formatDeckNumber (c.value, c.digits, c.decimals), c.tempo);
        }
        if (c.pitch != nullptr)
        {
            EXPECT_EQ (PitchDisplay::formatPercentage (c.value, c.digits, c.decimals), c.pitch);
        }
    }
}

TEST (DeckTempoEditor, ShowsTheTempoAndReformats)
{
    druvo::test::ScopedEngine engine;
    TempoEditor editor (true);
    editor.setSize (80, 24);
    editor.setTempo (127.996f);
    EXPECT_EQ (editor.getText(), "128.00");
    editor.setFormat (3, 1);
    EXPECT_EQ (editor.getText(), "128.0");
    EXPECT_EQ (editor.getTooltip(), "BPM - Tap to set");
    EXPECT_EQ (editor.getValidateButton().getName(), "valid");
    EXPECT_EQ (editor.getValidateButton().getButtonText(), "OK");
    EXPECT_FALSE (editor.getValidateButton().isVisible());
    EXPECT_EQ (editor.getLabel().getName(), "bpmDisplay");
}

TEST (DeckTempoEditor, OnlyTheTextTakesTheMouse)
{
    druvo::test::ScopedEngine engine;
    TempoEditor right (false);
    right.setSize (200, 24);
    right.setTempo (128.0f);
    TempoTapper tapper;
    right.setTempoTapper (&tapper);
    tandro::test::TestWindow window (right);
    tandro::test::PeerInput input (right);

    EXPECT_FALSE (right.hitTest (10, 10));
    EXPECT_TRUE (right.hitTest (195, 10));
    input.click ({ 10, 10 });
    EXPECT_EQ (tapper.getState(), TempoTapper::resting);
    input.click ({ 195, 10 });
    EXPECT_EQ (tapper.getState(), TempoTapper::starting);
    right.setTempoTapper (nullptr);

    TempoEditor left (true);
    left.setSize (200, 24);
    left.setTempo (128.0f);
    EXPECT_TRUE (left.hitTest (5, 10));
    EXPECT_FALSE (left.hitTest (195, 10));
}

TEST (DeckTempoEditor, FollowsTheTapperThroughValidation)
{
    druvo::test::ScopedEngine engine;
    TempoEditor editor (true);
    editor.setSize (120, 30);
    editor.setTempo (100.0f);
    TempoTapper tapper;
    editor.setTempoTapper (&tapper);

    for (int i = 0; i < 4; ++i)
    {
        tapper.tap();
        juce::Thread::sleep (100); // the tap interval is the input here
    }
    ASSERT_EQ (tapper.getState(), TempoTapper::tapping);
    EXPECT_TRUE (editor.isFlashing());
    EXPECT_NEAR (editor.getText().getDoubleValue(), 600.0, 100.0);

    tapper.expireForTesting(); // the taps stopped
    ASSERT_EQ (tapper.getState(), TempoTapper::validating);
    EXPECT_TRUE (editor.getValidateButton().isVisible());

    // Clicks on the text do not tap while "OK" is offered.
    tandro::test::TestWindow window (editor);
    tandro::test::PeerInput input (editor);
    input.click ({ 5, 5 });
    EXPECT_EQ (tapper.getState(), TempoTapper::validating);

    const double estimate = tapper.getEstimate();
    editor.getValidateButton().triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return tapper.getState() == TempoTapper::resting; }));
    EXPECT_DOUBLE_EQ (tapper.getLastTempo(), 0.0); // rest clears it again
    EXPECT_FALSE (editor.getValidateButton().isVisible());
    EXPECT_EQ (editor.getText(), formatDeckNumber (estimate, 3, 2));
    editor.setTempoTapper (nullptr);
}

TEST (DeckTempoEditor, ABeatFlashesForFiftyMilliseconds)
{
    druvo::test::ScopedEngine engine;
    TempoEditor editor (true);
    editor.setSize (120, 30);
    editor.tapperBeat (nullptr);
    EXPECT_TRUE (editor.isFlashing());
    EXPECT_EQ (editor.getFlashLength(), 50);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.isFlashing(); }, 2000));
}

TEST (DeckTempoTapper, FourTapsGiveAnEstimateAndRangesReset)
{
    TempoTapper tapper;
    EXPECT_EQ (tapper.getForgetPeriod(), 1240);
    for (int i = 0; i < 3; ++i)
        tapper.tap();
    EXPECT_EQ (tapper.getState(), TempoTapper::starting);
    tapper.setRange (1.5, 999.5); // less than 1 BPM at both ends
    EXPECT_EQ (tapper.getState(), TempoTapper::starting);
    tapper.setRange (60.0, 200.0);
    EXPECT_EQ (tapper.getState(), TempoTapper::resting);
    tapper.confirm(); // outside validating: nothing
    EXPECT_EQ (tapper.getState(), TempoTapper::resting);

    // Taps far too fast for the range end in the error state, then rest.
    for (int i = 0; i < 4; ++i)
        tapper.tap();
    EXPECT_EQ (tapper.getState(), TempoTapper::error);
    tapper.expireForTesting();
    EXPECT_EQ (tapper.getState(), TempoTapper::resting);
}

TEST (DeckPitchDisplay, KeepsItsFormat)
{
    PitchDisplay display;
    EXPECT_EQ (display.getName(), "PitchDisplay");
    display.setValue (1.08);
    EXPECT_EQ (display.getText(), "+8.00");
    display.setFormat (3, 1);
    EXPECT_EQ (display.getText(), "+8.0");
    display.setValue (1.0);
    EXPECT_EQ (display.getText(), "0.0");
}

//==============================================================================
TEST (DeckTriggerButtons, OneReleasePerPress)
{
    juce::TextButton button ("Cue");
    button.setSize (60, 30);
    juce::StringArray events;
    CountingTriggerListener first (events, "first"), second (events, "second");
    TriggerButtonManager manager;
    manager.addListener (&first);
    manager.addListener (&second);
    manager.addButton (&button);
    EXPECT_TRUE (button.getTriggeredOnMouseDown());

    juce::Component holder;
    holder.setSize (200, 60);
    holder.addAndMakeVisible (button);
    tandro::test::TestWindow window (holder);
    tandro::test::PeerInput input (holder);
    input.move ({ 30, 15 });
    EXPECT_TRUE (events.isEmpty()); // hovering gives nothing
    input.drag ({ 30, 15 }, { 150, 45 }); // press, drag off the button, release

    EXPECT_EQ (events.joinIntoString (","), "first pressed,second pressed,first released,second released");

    manager.removeListener (&second);
    manager.removeListener (&second); // not there any more: ignored
    manager.removeButton (&button);
    manager.removeButton (&button);
    EXPECT_EQ (manager.getNumButtons(), 0);
}

//==============================================================================
TEST (DeckPitchSlider, HeldStepsGrowByATenth)
{
    PitchSlider slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setSize (30, 200);
    slider.setRepeatDelay (20);
    tandro::test::TestWindow window (slider);
    tandro::test::PeerInput input (slider);

    const auto thumb = slider.getThumbArea();
    ASSERT_GT (thumb.getY(), 5);
    input.press ({ 15, 2 }); // above the thumb
    EXPECT_NEAR (slider.getValue(), 0.5 + 0.00125, 1.0e-7);

    // The repeat delay passes with the button still down; then each repeat
    // moves by the step and makes it 10 % larger.
    slider.timerCallback (PitchSlider::repeatDelayTimer);
    EXPECT_TRUE (slider.isTimerRunning (PitchSlider::repeatTimer));
    slider.stopTimer (PitchSlider::repeatTimer);
    const double expected[] = { 0.00125, 0.001375, 0.0015125 };
    for (double d : expected)
    {
        SCOPED_TRACE (d);
        const double before = slider.getValue();
        slider.timerCallback (PitchSlider::repeatTimer);
        EXPECT_NEAR (slider.getValue() - before, d, 1.0e-6);
    }
    input.release ({ 15, 2 });
    EXPECT_FLOAT_EQ (slider.getStep(), PitchSlider::initialStep);

    // A release resets the step; below the thumb lowers the value.
    const double before = slider.getValue();
    input.press ({ 15, 198 });
    EXPECT_NEAR (slider.getValue(), before - 0.00125, 1.0e-7);
    input.release ({ 15, 198 });
}

// A press outside the thumb arms the delay timer, whose end starts the repeat
// while the press is held. (The timers are driven here: on a virtual display
// the framework may end a synthetic press at any moment, as no real button
// is down.)
TEST (DeckPitchSlider, APressOutsideTheThumbArmsTheRepeat)
{
    PitchSlider slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setSize (30, 200);
    slider.setRepeatDelay (20);
    tandro::test::TestWindow window (slider);
    tandro::test::PeerInput input (slider);
    input.press ({ 15, 2 });
    EXPECT_TRUE (slider.isTimerRunning (PitchSlider::repeatDelayTimer));
    slider.timerCallback (PitchSlider::repeatDelayTimer);
    EXPECT_FALSE (slider.isTimerRunning (PitchSlider::repeatDelayTimer));
    EXPECT_TRUE (slider.isTimerRunning (PitchSlider::repeatTimer));
    input.release ({ 15, 2 });
    EXPECT_FALSE (slider.isTimerRunning (PitchSlider::repeatTimer));
}

TEST (DeckPitchSlider, DoubleClickResetsOnlyOnTheThumb)
{
    PitchSlider slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setSize (30, 200);
    slider.setValue (0.7, juce::dontSendNotification);
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto event = [&] (juce::Point<int> p) {
        return juce::MouseEvent (mouse, p.toFloat(), juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &slider, &slider, juce::Time::getCurrentTime(), p.toFloat(), juce::Time::getCurrentTime(), 2,
                                 false);
    };
    slider.mouseDoubleClick (event ({ 15, 198 }));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.7);
    slider.mouseDoubleClick (event (slider.getThumbArea().getCentre()));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
}

TEST (DeckSeekLength, ClicksStepAndWrap)
{
    SeekLengthSlider slider;
    EXPECT_EQ (slider.getName(), "seekLengthSlider");
    EXPECT_EQ (slider.getTooltip(), "Smart Seek Length");
    slider.setSize (60, 24);
    slider.setValue (9.0, juce::dontSendNotification);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "32");
    tandro::test::TestWindow window (slider);
    tandro::test::PeerInput input (slider);
    input.click ({ 30, 12 });
    EXPECT_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "CD");
    input.click ({ 30, 12 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "32");
    input.click ({ 30, 12 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "16");
}

TEST (DeckAutoLoopDisplay, GreyTextWhileOff)
{
    AutoLoopDisplay display;
    EXPECT_EQ (display.getName(), "AutoLoopDisplay");
    display.setColour (7, juce::Colours::red);
    display.setText ("1/32");
    EXPECT_EQ (display.getText(), "1/32");
    EXPECT_EQ (display.getTextColour(), juce::Colour (204, 204, 204));
    display.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (display.getTextColour(), juce::Colours::red);
}

TEST (DeckFocusComponent, DrawsTheStatesPicture)
{
    FocusComponent focus;
    focus.setSize (10, 10);
    juce::Image red (juce::Image::ARGB, 10, 10, true);
    red.clear (red.getBounds(), juce::Colours::red);
    focus.setImage (1, red);
    EXPECT_EQ (tandro::test::paintToImage (focus).getPixelAt (5, 5).getAlpha(), 0);
    focus.setState (1);
    EXPECT_EQ (focus.getState(), 1);
    EXPECT_EQ (tandro::test::paintToImage (focus).getPixelAt (5, 5), juce::Colours::red);
}

//==============================================================================
TEST (DeckWidgetSnapshot, OneDecksWidgetsInARow)
{
    druvo::test::ScopedEngine engine;
    juce::Component row;
    row.setSize (560, 60);
    TimeDisplay time ({}, true);
    time.setLength (200000.0);
    time.setPosition (83460.0);
    TempoEditor tempo (true);
    tempo.setColour (TempoEditor::restColour, juce::Colour (240, 200, 48));
    tempo.setTempo (127.996f);
    PitchDisplay pitch;
    pitch.setValue (1.08);
    AutoLoopDisplay loop;
    loop.setText ("1/4");
    PitchSlider slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.6, juce::dontSendNotification);
    SeekLengthSlider seek;
    seek.setValue (4.0, juce::dontSendNotification);
    juce::Component* parts[] = { &time, &tempo, &pitch, &loop, &slider, &seek };
    const int widths[] = { 120, 100, 70, 70, 30, 70 };
    int x = 5;
    for (int i = 0; i < 6; ++i)
    {
        row.addAndMakeVisible (parts[i]);
        parts[i]->setBounds (x, i == 4 ? 0 : 15, widths[i], i == 4 ? 60 : 28);
        x += widths[i] + 10;
    }
    tandro::test::TestWindow window (row);
    EXPECT_TRUE (tandro::test::saveSnapshot (row).existsAsFile());
    EXPECT_EQ (time.getText(), " 01:23:4");
}
