#include <druvo/session_parts/druvo_Skin.h>

#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/deck_panel/druvo_InfoDisplay.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/session_parts/druvo_SkinDressing.h>

namespace druvo
{
namespace
{
using namespace skin;

/** A film-strip knob: the first strip as the slider's own frames while the
    pointer is over it, the second from slot 9 and the third from slot 74 of
    its own look-and-feel; it turns through 2 pi n / (n + 1). */
DruvoLookAndFeel& dressStripKnob (DruvoSlider& knob, const juce::String& prefix)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setOverImages (cutStrip (picture (prefix + "_highlight"), 29, 30, DruvoLookAndFeel::firstStripSlot));
    auto* look = new DruvoLookAndFeelDeletedAtShutdown();
    skarn::ImageMap frames;
    look->setFilmStripForSlot9 (frames, picture (prefix + "_arc"), 29, 30);
    look->setImage (DruvoLookAndFeel::ringMaskSlot, {});
    knob.setRotaryParameters (0.0f, (float) knobTurn (*look), true);
    look->setFilmStripForSlot74 (frames, picture (prefix + "_pointer"), 29, 30);
    knob.setLookAndFeel (look);
    return *look;
}

/** The effect boxes' items: enabled entries take the ids given, disabled ones
    the id count + position, disabled; item pictures for the enabled ones. */
std::unique_ptr<juce::ComboBox> effectBox (const juce::String& name, const juce::String& tooltip,
                                           const PlayerSkin::Entries& entries, const std::function<int (int)>& idOf)
{
    auto box = std::make_unique<juce::ComboBox> (name);
    box->setTooltip (tooltip);
    auto& look = ownLook (*box);
    look.setColour (popupTextColourId, slate);
    const int n = (int) entries.size();
    const auto normal = picture ("fxbar_outline"), highlighted = picture ("fxbar_outline_over");
    for (int i = 0; i < n; ++i)
    {
        const auto& [text, enabled] = entries[(size_t) i];
        if (enabled)
        {
            box->addItem (text, idOf (i));
            DefaultPlayerSkin::renderComboItemImages (look, i, text, normal, highlighted, true);
        }
        else
        {
            box->addItem (text, n + i);
            box->setItemEnabled (n + i, false);
        }
    }
    return box;
}
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createPitchSlider (bool isA)
{
    auto s = makePitchSlider (isA);
    s->setTooltip ("Pitch");
    s->setSliderStyle (juce::Slider::LinearVertical);
    s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    if (auto* own = dynamic_cast<DruvoSlider*> (s.get()))
        own->setImageMargins (0, 4, -10, -10);
    auto& look = ownLook (*s);
    look.setImage (DruvoLookAndFeel::verticalTrackSlot, picture ("pitch_track"));
    look.setImage (DruvoLookAndFeel::verticalThumbOverSlot, picture (juce::String ("thumb_") + tint (isA)));
    look.setImage (DruvoLookAndFeel::verticalThumbSlot, picture ("thumb_plain"));
    look.setColour (tooltipTextColourId, deckColour (isA));
    return s;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createInfoDisplay (bool isA)
{
    return std::make_unique<InfoDisplay> (lightGrey, isA);
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createBpmEditor (bool isA) { return makeTempoEditor (isA); }

std::unique_ptr<juce::Component> DefaultPlayerSkin::createTimeDisplay (bool isA)
{
    return makeTimeDisplay (isA, picture ("label_time"));
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createPitchDisplay (bool) { return makePitchDisplay(); }

std::unique_ptr<juce::Component> DefaultPlayerSkin::createFocusIndicator (bool isA)
{
    const juce::String letter = isA ? "A" : "B";
    return makeFocusIndicator (isA, picture ("focus_" + letter + "_dim"), picture ("focus_" + letter + "_bright"));
}

std::unique_ptr<juce::ComboBox> DefaultPlayerSkin::createPitchRangeSelector (bool isA)
{
    auto box = std::make_unique<juce::ComboBox> ("pitchRangeSelector");
    box->setTooltip ("Select Pitch Range");
    auto& look = ownLook (*box);
    look.setColour (popupTextColourId, slate);
    look.setColour (popupHighlightedTextColourId, deckColour (isA));
    const char* const items[] = { "4%", "6%", "8%", "16%", "32%", "100%" };
    const Family locator { "locator", tint (isA) };
    for (int i = 0; i < 6; ++i)
    {
        box->addItem (items[i], i + 1);
        renderComboItemImages (look, i, items[i], locator.plate(), locator.outline(), false);
    }
    return box;
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createSeekLengthSlider (bool isA)
{
    auto s = makeSeekLengthSlider (isA);
    auto* look = new SeekSliderLookAndFeel();
    look->setColour (tooltipTextColourId, deckColour (isA));
    const juce::Image pictures[] = { picture ("seek_plate"),
                                     isA ? Family { "large", "yellow" }.outline() : picture ("seek_plate_red"),
                                     lightIcon ("seeklabel") };
    for (int i = 0; i < 3; ++i)
    {
        look->setImage (i, pictures[i]);
        if (auto* seek = dynamic_cast<SeekLengthSlider*> (s.get()))
            seek->setImage (i, pictures[i]);
    }
    s->setLookAndFeel (look);
    s->setColour (sliderTextColourId, lightGrey);
    return s;
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createTrackGainKnob (bool isA)
{
    auto s = std::make_unique<DruvoSlider> (juce::String (isA ? "Left" : "Right") + " Track Gain" + (isA ? "A" : "B"));
    s->setTooltip ("Track Gain");
    s->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    auto& look = ownLook (*s);
    skarn::ImageMap frames;
    look.setFilmStripForSlot9 (frames, picture (juce::String ("knob_") + tint (isA) + "_arc"), 29, 30);
    look.setImage (DruvoLookAndFeel::ringMaskSlot, picture (juce::String ("knob_cap_") + tint (isA)));
    s->setDefaultValue (0.5);
    look.setColour (tooltipTextColourId, deckColour (isA));
    s->setColour (tooltipTextColourId, deckColour (isA));
    return s;
}

std::unique_ptr<juce::Label> DefaultPlayerSkin::createTrackGainLabel (bool isA)
{
    auto label = std::make_unique<juce::Label> (isA ? "LeftTrackGain" : "RightTrackGain", juce::String());
    label->setJustificationType (isA ? juce::Justification::centredRight : juce::Justification::centredLeft);
    return label;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createAutoLoopDisplay (bool isA)
{
    auto b = makeAutoLoopDisplay (isA);
    b->setTooltip ("Toggle Auto-Loop");
    b->setClickingTogglesState (true);
    setStandardBackground (*b, { "large", tint (isA) });
    setStandardIcon (*b, "auto");
    auto& look = ownLook (*b);
    look.setColour (tooltipTextColourId, deckColour (isA));
    look.setColour (DruvoLookAndFeel::buttonOnColourId, juce::Colour (0xFF444444));
    look.setColour (DruvoLookAndFeel::buttonTextColourId, juce::Colour (0xFF151515));
    return b;
}

std::unique_ptr<juce::ComboBox> DefaultPlayerSkin::createMiniFxInputSelector (const Entries& entries, const std::vector<int>& itemIds)
{
    const int n = (int) entries.size();
    return effectBox ("MiniFxInputButton", "Input FX", entries,
                      [&] (int i) { return i < (int) itemIds.size() ? itemIds[(size_t) i] : n + i; });
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createMiniFxAmountKnob()
{
    auto s = std::make_unique<DruvoSlider> ("MiniFxAmountKnob");
    dressStripKnob (*s, "knob_fx");
    s->setDefaultValue (0.0);
    return s;
}

std::unique_ptr<juce::ComboBox> DefaultPlayerSkin::createMiniFxSelector (const Entries& entries)
{
    std::vector<int> ids (entries.size(), 0);
    int next = 1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].second)
            ids[i] = next++;
    return effectBox ("MiniFxSelector", "Select FX", entries, [&] (int i) { return ids[(size_t) i]; });
}
}
