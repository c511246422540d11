#include <druvo/session_parts/druvo_Skin.h>

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/session_parts/druvo_SkinDressing.h>

namespace druvo
{
namespace
{
using namespace skin;

const char* const knobNames[] = { "gain", "filter", "bass", "mid", "treble", "masterGain", "cueVolume", "cueMix" };
const char* const knobTips[] = { "Gain", "Filter Level", "Bass Level", "Mid Level", "Treble Level", "Master Volume", "Cue Volume", "Cue Mix" };
const char* const buttonNames[] = { "mute", "killFilter", "killBass", "killMid", "killTreble" };
const char* const buttonTips[] = { "Mute", "Filter ON/OFF", "Bass Kill", "Mid Kill", "Treble Kill" };

bool isChannel (int channel) { return channel >= 0 && channel < 4; }
juce::String spaced (const char* text, int channel) { return juce::String (text) + " " + channelLetter (channel); }
juce::String joined (const char* text, int channel) { return juce::String (text) + channelLetter (channel); }

bool isMasterKnob (int kind) { return kind >= DefaultMixerSkin::masterVolumeKnob && kind <= DefaultMixerSkin::cueMixKnob; }

/** Names, tooltip and default value of a knob kind; null for an unknown kind or channel. */
std::unique_ptr<DruvoSlider> bareKnob (int kind, int channel)
{
    if (kind < 0 || kind > 7 || (! isMasterKnob (kind) && ! isChannel (channel)))
        return {};
    auto knob = std::make_unique<DruvoSlider>();
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    return knob;
}

void nameKnob (DruvoSlider& knob, int kind, int channel)
{
    const bool master = isMasterKnob (kind);
    knob.setName (master ? juce::String (knobNames[kind]) : joined (knobNames[kind], channel));
    knob.setTooltip (master ? juce::String (knobTips[kind]) : spaced (knobTips[kind], channel));
    knob.setDefaultValue (kind == DefaultMixerSkin::masterVolumeKnob || kind == DefaultMixerSkin::cueVolumeKnob ? 0.0 : 0.5);
}

juce::String stripPrefix (int kind, int channel)
{
    return isMasterKnob (kind) ? juce::String ("knob_master") : juce::String ("knob_") + channelTint (channel);
}

std::unique_ptr<DruvoButton> channelButton (const juce::String& name, const juce::String& tooltip)
{
    auto b = std::make_unique<DruvoButton> (juce::String(), 2);
    b->setName (name);
    b->setTooltip (tooltip);
    return b;
}

std::unique_ptr<juce::Button> tabButton (const juce::String& name, const juce::String& tooltip, const juce::String& tab)
{
    auto b = std::make_unique<DruvoButton> (name, 2);
    b->setTooltip (tooltip);
    const auto prefix = "tab_" + tab + "_";
    b->setImage (0, picture (prefix + "dark"));
    b->setImage (10, picture (prefix + "dark_border"));
    b->setImage (15, picture (prefix + "dark_down"));
    b->setImage (1, picture (prefix + "light"));
    b->setImage (11, picture (prefix + "light_edge"));
    b->setImage (16, picture (prefix + "light_border"));
    for (int key : { 21, 31, 36 })
        b->setImage (key, picture (prefix + "word_light"));
    for (int key : { 22, 32, 37 })
        b->setImage (key, picture (prefix + "word_dark"));
    return b;
}
}

//==============================================================================
std::unique_ptr<juce::Slider> DefaultMixerSkin::createCrossfader()
{
    auto s = std::make_unique<DruvoSlider> ("crossFader", 7, 0, -9, -10);
    s->setTooltip ("Crossfader");
    s->setSliderStyle (juce::Slider::LinearHorizontal);
    s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    auto& look = ownLook (*s);
    look.setImage (DruvoLookAndFeel::horizontalTrackSlot, picture ("crossfader_track"));
    look.setImage (DruvoLookAndFeel::horizontalThumbOverSlot, picture ("crossfader_thumb_orange"));
    look.setImage (DruvoLookAndFeel::horizontalThumbSlot, picture ("crossfader_thumb"));
    look.setColour (tooltipTextColourId, masterOrange);
    s->setColour (tooltipTextColourId, masterOrange);
    return s;
}

std::unique_ptr<juce::Slider> DefaultMixerSkin::createChannelFader (int channel)
{
    if (! isChannel (channel))
        return {};
    auto s = std::make_unique<DruvoSlider> (spaced ("volume", channel), 0, 5, -10, -9);
    s->setTooltip (spaced ("Volume", channel));
    s->setSliderStyle (juce::Slider::LinearVertical);
    s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    auto& look = ownLook (*s);
    look.setImage (DruvoLookAndFeel::verticalTrackSlot, picture ("fader_track"));
    look.setImage (DruvoLookAndFeel::verticalThumbOverSlot, picture (juce::String ("thumb_") + channelTint (channel)));
    look.setImage (DruvoLookAndFeel::verticalThumbSlot, picture ("thumb_plain"));
    look.setColour (tooltipTextColourId, channelColour (channel));
    s->setColour (tooltipTextColourId, channelColour (channel));
    s->setBounds (0, 0, s->getWidth(), 99);
    return s;
}

std::unique_ptr<juce::Button> DefaultMixerSkin::createChannelButton (int kind, int channel)
{
    if (kind < 0 || kind > 4 || ! isChannel (channel))
        return {};
    auto b = channelButton (joined (buttonNames[kind], channel), spaced (buttonTips[kind], channel));
    b->setClickingTogglesState (true);
    const juce::String led = juce::String ("led_") + channelTint (channel) + "_";
    b->setImage (0, picture (led + "off"));
    b->setImage (1, picture (led + "on"));
    b->setImage (5, picture (led + "on"));
    b->setImage (10, picture (led + "ring"));
    b->setImage (15, picture (led + "glow"));
    b->setImage (11, picture (led + "glow"));
    b->setImage (16, picture (led + "ring"));
    b->setColour (tooltipTextColourId, channelColour (channel));
    return b;
}

std::unique_ptr<juce::Slider> DefaultMixerSkin::createCappedKnob (int kind, int channel)
{
    auto knob = bareKnob (kind, channel);
    if (knob == nullptr)
        return {};
    nameKnob (*knob, kind, channel);
    auto& look = ownLook (*knob);
    skarn::ImageMap frames;
    look.setFilmStripForSlot9 (frames, picture (stripPrefix (kind, channel) + "_arc"), 29, 30);
    const bool master = isMasterKnob (kind);
    look.setImage (DruvoLookAndFeel::ringMaskSlot,
                   picture (juce::String ("knob_cap_") + (master ? "orange" : channelTint (channel))));
    knob->setRotaryParameters (0.0f, (float) knobTurn (look), true);
    const auto colour = master ? masterOrange : channelColour (channel);
    look.setColour (tooltipTextColourId, colour);
    knob->setColour (tooltipTextColourId, colour);
    return knob;
}

std::unique_ptr<juce::Slider> DefaultMixerSkin::createKnob (int kind, int channel)
{
    auto knob = bareKnob (kind, channel);
    if (knob == nullptr)
        return {};
    const auto prefix = stripPrefix (kind, channel);
    knob->setOverImages (cutStrip (picture (prefix + "_highlight"), 29, 30, DruvoLookAndFeel::firstStripSlot));

    auto* look = new DruvoLookAndFeelDeletedAtShutdown();
    skarn::ImageMap frames;
    look->setFilmStripForSlot9 (frames, picture (prefix + "_arc"), 29, 30);
    look->setImage (DruvoLookAndFeel::ringMaskSlot, {});
    nameKnob (*knob, kind, channel);
    knob->setRotaryParameters (0.0f, (float) knobTurn (*look), true);
    const auto colour = isMasterKnob (kind) ? lightGrey : channelColour (channel);
    look->setColour (tooltipTextColourId, colour);
    knob->setColour (tooltipTextColourId, colour);
    look->setFilmStripForSlot74 (frames, picture (prefix + "_pointer"), 29, 30);
    knob->setLookAndFeel (look);
    return knob;
}

std::unique_ptr<juce::Component> DefaultMixerSkin::createVuMeter (int channel)
{
    if (channel != -1 && ! isChannel (channel))
        return {};
    const bool master = channel == -1;
    auto meter = std::make_unique<SegmentedStereoVuMeter> (3.0, 2, master ? 2 : 3, 1, true, juce::Image(),
                                                           picture (master ? "meter_master" : "meter_channel"), ! master, 9);
    auto& look = ownLook (*meter);
    look.setColour (DruvoLookAndFeel::meterStartColourId, juce::Colour (0xFFFF1E00));
    look.setColour (DruvoLookAndFeel::meterMiddleColourId, juce::Colour (0xFFFE9216));
    look.setColour (DruvoLookAndFeel::meterEndColourId, juce::Colour (0xFFFAFA7C));
    look.setColour (DruvoLookAndFeel::meterGapColourId, juce::Colour (0xFF000000));
    meter->setName (master ? juce::String ("masterVuMeter") : joined ("channelVuMeter", channel));
    return meter;
}

std::unique_ptr<juce::Button> DefaultMixerSkin::createInputModeSelector (int channel)
{
    if (! isChannel (channel))
        return {};
    auto b = std::make_unique<DruvoButton> (spaced ("inputModeSelector", channel), 2);
    b->setTooltip (spaced ("Input Mode", channel));
    b->setClickingTogglesState (true);
    b->setWheelEnabled (true);
    b->setStateText ("PLAYER", 0);
    b->setStateText ("LINE IN", 1);
    const auto l = channelLetter (channel);
    const juce::String tintName = channelTint (channel);
    // The plate also under key 1: a button draws the states up to its highest
    // face key only, and state 1 shows the LINE IN words.
    b->setImage (0, picture ("input_plate"));
    b->setImage (1, picture ("input_plate"));
    b->setImage (10, picture ("input_" + tintName + "_outline"));
    b->setImage (15, picture ("input_" + tintName + "_outline_down"));
    b->setImage (21, picture ("input_" + l + "_player_light"));
    b->setImage (26, picture ("input_" + l + "_player_coloured"));
    b->setImage (31, picture ("input_" + l + "_player_coloured"));
    b->setImage (22, picture ("input_" + l + "_linein_light"));
    b->setImage (27, picture ("input_" + l + "_linein_coloured"));
    b->setImage (32, picture ("input_" + l + "_linein_coloured"));
    b->setColour (tooltipTextColourId, channelColour (channel));
    return b;
}

std::unique_ptr<juce::Button> DefaultMixerSkin::createSnapButton() { return tabButton ("SnapButton", "Enable/Disable Snap", "snap"); }

std::unique_ptr<juce::Button> DefaultMixerSkin::createQuantizeButton()
{
    return tabButton ("Quantize", "Enable/Disable Quantize", "quantize");
}

std::unique_ptr<juce::Button> DefaultMixerSkin::createCrossfaderAssignButton (int channel)
{
    if (! isChannel (channel))
        return {};
    auto b = std::make_unique<DruvoButton> (juce::String(), 2);
    b->setTooltip (spaced ("CF Assign", channel));
    setStandardBackground (*b, { "bend", channelTint (channel) });
    const auto l = channelLetter (channel);
    for (int key : { 21, 31, 36 })
        b->setImage (key, picture ("assign_" + l + "_light"));
    for (int key : { 22, 32, 37 })
        b->setImage (key, picture ("assign_" + l + "_dark"));
    return b;
}

std::unique_ptr<juce::Button> DefaultMixerSkin::createCueMonitorButton (int channel)
{
    if (! isChannel (channel))
        return {};
    auto b = channelButton (spaced ("cue", channel), spaced ("Cue Monitor", channel));
    b->setClickingTogglesState (true);
    const juce::String cue = juce::String ("cue_") + channelTint (channel) + "_";
    b->setImage (0, picture (cue + "off"));
    b->setImage (1, picture (cue + "on"));
    b->setImage (10, picture (cue + "off_over"));
    b->setImage (11, picture (cue + "on_over"));
    b->setImage (15, picture (cue + "off_down"));
    b->setImage (16, picture (cue + "on_down"));
    b->setColour (tooltipTextColourId, channelColour (channel));
    return b;
}

void DefaultMixerSkin::getPreferredSize (int& width, int& height) const
{
    width = 180;
    height = 300;
}

void DefaultMixerSkin::applySizeLimits (juce::ComponentBoundsConstrainer& constrainer) const
{
    constrainer.setSizeLimits (180, 300, 180, 300);
}
}
