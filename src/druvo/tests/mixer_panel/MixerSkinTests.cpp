#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/session_parts/druvo_Skin.h>
#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int mixerTooltipColour = 0x1001c00;

bool looksYellow (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 150; }
bool looksRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 140; }

juce::Colour centreOf (const juce::Image& image) { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }

druvo::DruvoLookAndFeel& lookOf (juce::Component& c)
{
    auto* look = dynamic_cast<druvo::DruvoLookAndFeel*> (&c.getLookAndFeel());
    EXPECT_NE (look, nullptr);
    EXPECT_NE (look, &juce::LookAndFeel::getDefaultLookAndFeel());
    return *look;
}
}

TEST (DefaultMixerSkin, NamesWithAndWithoutTheBlank)
{
    druvo::DefaultMixerSkin skin;
    struct Case { const char* what; std::unique_ptr<juce::Component> widget; const char* name; const char* tooltip; };
    std::vector<Case> cases;
    cases.push_back ({ "crossfader", skin.createCrossfader(), "crossFader", "Crossfader" });
    cases.push_back ({ "fader A", skin.createChannelFader (0), "volume A", "Volume A" });
    cases.push_back ({ "fader D", skin.createChannelFader (3), "volume D", "Volume D" });
    cases.push_back ({ "mute A", skin.createChannelButton (0, 0), "muteA", "Mute A" });
    cases.push_back ({ "filter C", skin.createChannelButton (1, 2), "killFilterC", "Filter ON/OFF C" });
    cases.push_back ({ "bass B", skin.createChannelButton (2, 1), "killBassB", "Bass Kill B" });
    cases.push_back ({ "mid D", skin.createChannelButton (3, 3), "killMidD", "Mid Kill D" });
    cases.push_back ({ "treble A", skin.createChannelButton (4, 0), "killTrebleA", "Treble Kill A" });
    cases.push_back ({ "gain A", skin.createKnob (0, 0), "gainA", "Gain A" });
    cases.push_back ({ "filter B", skin.createKnob (1, 1), "filterB", "Filter Level B" });
    cases.push_back ({ "bass C", skin.createKnob (2, 2), "bassC", "Bass Level C" });
    cases.push_back ({ "mid D", skin.createKnob (3, 3), "midD", "Mid Level D" });
    cases.push_back ({ "treble A", skin.createKnob (4, 0), "trebleA", "Treble Level A" });
    cases.push_back ({ "master", skin.createKnob (5, -1), "masterGain", "Master Volume" });
    cases.push_back ({ "cue volume", skin.createKnob (6, -1), "cueVolume", "Cue Volume" });
    cases.push_back ({ "cue mix", skin.createKnob (7, 2), "cueMix", "Cue Mix" });
    cases.push_back ({ "capped gain B", skin.createCappedKnob (0, 1), "gainB", "Gain B" });
    cases.push_back ({ "input A", skin.createInputModeSelector (0), "inputModeSelector A", "Input Mode A" });
    cases.push_back ({ "snap", skin.createSnapButton(), "SnapButton", "Enable/Disable Snap" });
    cases.push_back ({ "quantize", skin.createQuantizeButton(), "Quantize", "Enable/Disable Quantize" });
    cases.push_back ({ "assign C", skin.createCrossfaderAssignButton (2), "", "CF Assign C" });
    cases.push_back ({ "cue B", skin.createCueMonitorButton (1), "cue B", "Cue Monitor B" });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.widget, nullptr);
        EXPECT_EQ (c.widget->getName(), juce::String (c.name));
        auto* tip = dynamic_cast<juce::SettableTooltipClient*> (c.widget.get());
        ASSERT_NE (tip, nullptr);
        EXPECT_EQ (tip->getTooltip(), juce::String (c.tooltip));
    }
    auto meterA = skin.createVuMeter (0);
    ASSERT_NE (meterA, nullptr);
    EXPECT_EQ (meterA->getName(), "channelVuMeterA");
    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (meterA.get()), nullptr);

    int w = 0, h = 0;
    skin.getPreferredSize (w, h);
    EXPECT_EQ (w, 180);
    EXPECT_EQ (h, 300);
    juce::ComponentBoundsConstrainer limits;
    skin.applySizeLimits (limits);
    EXPECT_EQ (limits.getMinimumWidth(), 180);
    EXPECT_EQ (limits.getMaximumWidth(), 180);
    EXPECT_EQ (limits.getMinimumHeight(), 300);
    EXPECT_EQ (limits.getMaximumHeight(), 300);
}

TEST (DefaultMixerSkin, UnknownKindsAndChannelsGiveNoWidget)
{
    druvo::DefaultMixerSkin skin;
    EXPECT_EQ (skin.createVuMeter (4), nullptr);
    EXPECT_EQ (skin.createVuMeter (-2), nullptr);
    EXPECT_EQ (skin.createKnob (8, 0), nullptr);
    EXPECT_EQ (skin.createKnob (0, 4), nullptr);
    EXPECT_EQ (skin.createKnob (-1, 0), nullptr);
    EXPECT_EQ (skin.createCappedKnob (9, 0), nullptr);
    EXPECT_EQ (skin.createChannelButton (5, 0), nullptr);
    EXPECT_EQ (skin.createChannelButton (0, -1), nullptr);
    EXPECT_EQ (skin.createChannelFader (4), nullptr);
    EXPECT_EQ (skin.createCueMonitorButton (7), nullptr);
    EXPECT_EQ (skin.createCrossfaderAssignButton (-1), nullptr);
    EXPECT_EQ (skin.createInputModeSelector (5), nullptr);
    EXPECT_NE (skin.createKnob (5, 17), nullptr); // master knobs ignore the channel
}

TEST (DefaultMixerSkin, ChannelColoursFollowTheDecks)
{
    druvo::DefaultMixerSkin skin;
    struct Case { int channel; bool yellow; };
    for (const Case c : { Case { 0, true }, Case { 1, false }, Case { 2, true }, Case { 3, false } })
    {
        SCOPED_TRACE (c.channel);
        const juce::Colour expected (c.yellow ? 0xFFF0C830 : 0xFFF04630);
        auto kill = skin.createChannelButton (1, c.channel);
        auto& button = dynamic_cast<druvo::DruvoButton&> (*kill);
        EXPECT_EQ (button.findColour (mixerTooltipColour), expected);
        for (int key : { 1, 5, 11, 15 })
        {
            const auto pixel = button.getImageAt (key).getPixelAt (3, 6);
            EXPECT_TRUE (c.yellow ? looksYellow (pixel) : looksRed (pixel)) << key;
        }
        EXPECT_FALSE (looksYellow (centreOf (button.getImageAt (0))) || looksRed (centreOf (button.getImageAt (0))));
        EXPECT_EQ (button.getImageAt (0).getWidth(), 12);

        auto fader = skin.createChannelFader (c.channel);
        EXPECT_EQ (fader->getHeight(), 99);
        EXPECT_EQ (fader->findColour (mixerTooltipColour), expected);
        EXPECT_EQ (lookOf (*fader).findColour (mixerTooltipColour), expected);
        EXPECT_EQ (lookOf (*fader).getImage (3).getHeight(), 100);
        EXPECT_EQ (lookOf (*fader).getImage (4).getWidth(), 43);

        auto knob = skin.createKnob (0, c.channel);
        EXPECT_EQ (knob->findColour (mixerTooltipColour), expected);

        auto cue = skin.createCueMonitorButton (c.channel);
        EXPECT_EQ (dynamic_cast<druvo::DruvoButton&> (*cue).getImageAt (1).getWidth(), 26);
        EXPECT_TRUE (c.yellow ? looksYellow (dynamic_cast<druvo::DruvoButton&> (*cue).getImageAt (1).getPixelAt (2, 7))
                              : looksRed (dynamic_cast<druvo::DruvoButton&> (*cue).getImageAt (1).getPixelAt (2, 7)));
    }
    auto crossfader = skin.createCrossfader();
    EXPECT_EQ (crossfader->findColour (mixerTooltipColour), juce::Colour (0xFFF08730));
    auto& look = lookOf (*crossfader);
    EXPECT_EQ (look.getImage (0).getWidth(), 107);
    EXPECT_EQ (look.getImage (1).getHeight(), 43);
    EXPECT_EQ (look.getImage (2).getWidth(), 26);
    auto& fader = dynamic_cast<druvo::DruvoSlider&> (*crossfader);
    EXPECT_EQ (fader.getHorizontalTrackCap(), 7);
    EXPECT_EQ (fader.getHeightAdjustment(), -10);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearHorizontal);
}

TEST (DefaultMixerSkin, KnobsTurnThroughSixtyFourOfSixtyFiveFrames)
{
    druvo::DefaultMixerSkin skin;
    struct Case { int kind, channel; double defaultValue; bool grey; };
    const Case cases[] = { { 0, 0, 0.5, false }, { 4, 3, 0.5, false }, { 5, -1, 0.0, true }, { 6, -1, 0.0, true }, { 7, -1, 0.5, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto widget = skin.createKnob (c.kind, c.channel);
        auto& knob = dynamic_cast<druvo::DruvoSlider&> (*widget);
        EXPECT_DOUBLE_EQ (knob.getDefaultValue(), c.defaultValue);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        const auto rotary = knob.getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 0.0f);
        EXPECT_NEAR (rotary.endAngleRadians, juce::MathConstants<double>::twoPi * 64.0 / 65.0, 1.0e-5);
        EXPECT_TRUE (rotary.stopAtEnd);
        auto& look = lookOf (knob);
        EXPECT_EQ (look.getFrameCount(), 65);
        EXPECT_TRUE (look.getImage (139).isNull());
        EXPECT_TRUE (look.getImages().contains (74 + 64));
        EXPECT_EQ (knob.getOverImages().highestFilledSlot (9, 73), 73);
        if (c.grey)
        {
            EXPECT_EQ (knob.findColour (mixerTooltipColour), juce::Colour (0xFFCCCCCC));
            EXPECT_EQ (look.findColour (mixerTooltipColour), juce::Colour (0xFFCCCCCC));
        }
    }
    auto capped = skin.createCappedKnob (5, -1);
    EXPECT_EQ (lookOf (*capped).getImage (139).getWidth(), 30);
    EXPECT_EQ (capped->findColour (mixerTooltipColour), juce::Colour (0xFFF08730));
}

TEST (DefaultMixerSkin, MetersAreSegmentedChannelAndMasterMeters)
{
    druvo::DefaultMixerSkin skin;
    auto master = skin.createVuMeter (-1);
    auto* m = dynamic_cast<druvo::SegmentedStereoVuMeter*> (master.get());
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getName(), "masterVuMeter");
    EXPECT_FALSE (m->isVertical());
    EXPECT_EQ (m->getBarThickness(), 2);
    EXPECT_EQ (m->getOffImage().getWidth(), 114);
    EXPECT_EQ (m->getOffImage().getHeight(), 16);

    auto channel = skin.createVuMeter (3);
    auto* c = dynamic_cast<druvo::SegmentedStereoVuMeter*> (channel.get());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getName(), "channelVuMeterD");
    EXPECT_TRUE (c->isVertical());
    EXPECT_EQ (c->getBarThickness(), 3);
    EXPECT_EQ (c->getSegmentLength(), 2);
    EXPECT_EQ (c->getSegmentGap(), 1);
    EXPECT_EQ (c->getSecondBarOffset(), 9);
    EXPECT_TRUE (c->showsPeaks());
    EXPECT_NEAR (c->getFullScale(), std::pow (10.0, 3.0 / 20.0), 1.0e-9);
    EXPECT_EQ (c->getOffImage().getWidth(), 23);
    auto& look = lookOf (*c);
    EXPECT_EQ (look.getColour (8), juce::Colour (0xFFFF1E00));
    EXPECT_EQ (look.getColour (9), juce::Colour (0xFFFE9216));
    EXPECT_EQ (look.getColour (10), juce::Colour (0xFFFAFA7C));
    EXPECT_EQ (look.getColour (12), juce::Colour (0xFF000000));
}

TEST (DefaultMixerSkin, AChannelMeterShowsTheMixersLevels)
{
    druvo::DefaultMixerSkin skin;
    auto widget = skin.createVuMeter (0);
    auto& meter = dynamic_cast<druvo::SegmentedStereoVuMeter&> (*widget);
    meter.setSize (23, 99);
    meter.setVisible (true);

    druvo::VuMeterAudioProcessor processor (2, 0.4f, 0.8f, 2.0f);
    processor.prepareToPlay (44100.0, 512);
    processor.setListener (&meter);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        for (int s = 0; s < 512; ++s)
        {
            block.setSample (0, s, 1.0f * ((s % 2) ? 1.0f : -1.0f));
            block.setSample (1, s, 0.1f);
        }
        processor.processBlock (block, midi);
    }
    EXPECT_NEAR (meter.getChannel (0).value1, 1.0f, 0.02f);
    EXPECT_NEAR (meter.getChannel (1).value1, 0.1f, 0.002f);
    processor.setListener (nullptr);

    const auto image = tandro::test::paintToImage (meter);
    const int length = 95;
    int lit0 = 0, lit1 = 0;
    for (int y = 0; y < 99; ++y)
    {
        lit0 += image.getPixelAt (3, y).getRed() > 200 ? 1 : 0;
        lit1 += image.getPixelAt (19, y).getRed() > 200 ? 1 : 0;
    }
    EXPECT_EQ (lit0, 2 * druvo::SegmentedStereoVuMeter::snappedLitLength (1.0f, length, 3) / 3);
    EXPECT_EQ (lit1, 2 * druvo::SegmentedStereoVuMeter::snappedLitLength (0.1f, length, 3) / 3);
}

TEST (DefaultMixerSkin, InputModeSelectorAndTabs)
{
    druvo::DefaultMixerSkin skin;
    auto widget = skin.createInputModeSelector (1);
    auto& selector = dynamic_cast<druvo::DruvoButton&> (*widget);
    EXPECT_EQ (selector.getStateText (0), "PLAYER");
    EXPECT_EQ (selector.getStateText (1), "LINE IN");
    EXPECT_TRUE (selector.getClickingTogglesState());
    EXPECT_TRUE (selector.isWheelEnabled());
    EXPECT_EQ (selector.getImageAt (0).getWidth(), 35);
    EXPECT_EQ (selector.getImageAt (22).getHeight(), 20);
    EXPECT_EQ (selector.findColour (mixerTooltipColour), juce::Colour (0xFFF04630));
    selector.setSize (35, 20);
    tandro::test::TestWindow window (selector);
    tandro::test::PeerInput input (selector);
    input.wheel ({ 10, 10 }, 0.5f);
    EXPECT_EQ (selector.getState(), 1);
    input.wheel ({ 10, 10 }, 0.5f);
    EXPECT_EQ (selector.getState(), 0);

    struct Case { const char* what; std::unique_ptr<juce::Button> button; int width; };
    std::vector<Case> tabs;
    tabs.push_back ({ "snap", skin.createSnapButton(), 76 });
    tabs.push_back ({ "quantize", skin.createQuantizeButton(), 77 });
    for (auto& t : tabs)
    {
        SCOPED_TRACE (t.what);
        auto& b = dynamic_cast<druvo::DruvoButton&> (*t.button);
        EXPECT_EQ (b.getNumStates(), 2);
        for (int key : { 0, 1, 10, 11, 15, 16, 21, 22, 31, 32, 36, 37 })
        {
            EXPECT_EQ (b.getImageAt (key).getWidth(), t.width) << key;
            EXPECT_EQ (b.getImageAt (key).getHeight(), 15) << key;
        }
    }
    auto assign = skin.createCrossfaderAssignButton (0);
    auto& a = dynamic_cast<druvo::DruvoButton&> (*assign);
    EXPECT_EQ (a.getImageAt (0).getWidth(), 22);
    EXPECT_EQ (a.getImageAt (21).getWidth(), 19);
    EXPECT_TRUE (looksYellow (centreOf (a.getImageAt (1))));
}
