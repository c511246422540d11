#include <druvo/preferences/druvo_ExtControlSettingsComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_panel/druvo_PhaseMeterDisplay.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/preferences/druvo_InputChannelPairs.h>
#include <druvo/settings/druvo_PageEditors.h>
#include <druvo/widgets/druvo_Palette.h>

#include <lube/boxes/lube_ComponentBox.h>
#include <skarn/skarn_ComboBoxHelpers.h>
#include <skarn/skarn_TransientInfo.h>

#include <cmath>

namespace druvo
{
namespace
{
struct DeckIds
{
    const char* letter;
    int32_t controlMedia, preamp, gain, lrBalance, paBalance, threshold, phaseInverted, lrInverted, rpm;
};

constexpr DeckIds deckIds[2] = {
    { "L", SettingIds::controlMediaLeft, SettingIds::inputPreampLeft, SettingIds::inputGainLeft, SettingIds::lrBalanceLeft,
      SettingIds::paBalanceLeft, SettingIds::thresholdLeft, SettingIds::phaseInvertedLeft, SettingIds::lrInvertedLeft,
      SettingIds::rpmLeft },
    { "R", SettingIds::controlMediaRight, SettingIds::inputPreampRight, SettingIds::inputGainRight, SettingIds::lrBalanceRight,
      SettingIds::paBalanceRight, SettingIds::thresholdRight, SettingIds::phaseInvertedRight, SettingIds::lrInvertedRight,
      SettingIds::rpmRight },
};

enum LabelIndex { inputLabel, mediaLabel, lrLabel, paLabel, gainLabel, thresholdLabel, qualityLabel };
const char* const labelIds[] = { "audioInputLbl", "controlMediaLbl", "inputLRBalanceLbl", "inputPABalanceLbl",
                                 "inputGainLbl", "thresholdLbl", "qualityLbl" };

constexpr int transientMilliseconds = 5000;

/** An integer setting's value, reals rounded; fallback for anything else. */
int intOf (const settings::PropertyValue& value, int fallback)
{
    if (value.isInt())
        return value.getInt();
    if (value.isDouble() && std::isfinite (value.getDouble()))
        return (int) std::lround (juce::jlimit (-1.0e9, 1.0e9, value.getDouble()));
    return fallback;
}

bool boolOf (const settings::PropertyValue& value)
{
    return value.isBool() ? value.getBool() : intOf (value, 0) != 0;
}

void styleDecibelSlider (juce::Component* editor)
{
    if (auto* slider = sliderOf (editor))
    {
        slider->setTextValueSuffix ("dB");
        slider->setTextBoxIsEditable (false);
    }
}

void styleKnob (juce::Component* editor)
{
    if (auto* slider = sliderOf (editor))
    {
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }
}

ControlMediaManager& mediaManager (settings::SettingsManager& settings)
{
    return ExternalControlFactory::getManager (&settings);
}
} // namespace

ExtControlSettingsComponent::ExtControlSettingsComponent (DruvoAudioDeviceManager& deviceManager,
                                                          settings::SettingsManager& settingsManager,
                                                          std::unique_ptr<lube::ComponentBox> pageLayout)
    : devices (deviceManager), settings (settingsManager), media (mediaManager (settingsManager)),
      layout (std::move (pageLayout))
{
    jassert (layout != nullptr);
    addAndMakeVisible (*layout);

    auto toggle = [this] (int32_t id, const char* text, const char* name)
    {
        settings::BoolPropertyEditor editor (text, false, false);
        auto component = makeSettingEditor (settings, id, editor);
        component->setName (name);
        addAndMakeVisible (*component);
        return component;
    };
    deckToggles[0] = toggle (SettingIds::controlDeckLeft, "Control Deck 1", "controlDeck1");
    deckToggles[1] = toggle (SettingIds::controlDeckRight, "Control Deck 2", "controlDeck2");
    automaticSwitching = toggle (SettingIds::automaticModeSwitching, "Automatic Control Mode Switching", "automaticModeSwitching");
    scratchToggle = toggle (SettingIds::scratchInKeyLockModes, "Scratch in Master Tempo and Hybrid modes", "scratchInModes");

    for (int deck = 0; deck < 2; ++deck)
        buildDeck (deck);

    auto infoLabel = std::make_unique<juce::Label> ("info", juce::String());
    infoLabel->setFont (juce::Font (12.0f, juce::Font::plain));
    infoLabel->setJustificationType (juce::Justification::centred);
    info = infoLabel.get();
    if (! layout->setSlotComponent ("info", infoLabel.release()))
        info = nullptr;

    updateTexts();

    settings.addListener (this);
    listeningToSettings = true;
    settings.sendAllSettings (*this);

    if (auto* pairs = InputChannelPairsDropDownsManager::getInstance())
        pairs->addChangeListener (this);
    if (auto* card = U46::instance())
        card->addChangeListener (this);
    devices.addChangeListener (this);
    updateSampleRate();
    updateSoundCardState();
    startTimer (100);
}

void ExtControlSettingsComponent::buildDeck (int d)
{
    auto& deck = decks[(size_t) d];
    const auto& ids = deckIds[d];

    for (size_t i = 0; i < deck.labels.size(); ++i)
    {
        auto label = std::make_unique<settings::SettingsLabel> (juce::String (labelIds[i]) + ids.letter, juce::String());
        if (i == lrLabel || i == paLabel || i == thresholdLabel)
            label->setJustificationType (juce::Justification::centred);
        else if (i == gainLabel)
            label->setJustificationType (juce::Justification::centredRight);
        deck.labels[i] = static_cast<settings::SettingsLabel*> (place (d, labelIds[i], std::move (label)));
    }
    auto value = std::make_unique<juce::Label> (juce::String ("thresholdValue") + ids.letter, juce::String());
    value->setFont (juce::Font (14.0f, juce::Font::bold));
    value->setJustificationType (juce::Justification::centred);
    deck.thresholdValue = static_cast<juce::Label*> (place (d, "thresholdValue", std::move (value)));

    auto cardState = std::make_unique<U46StateComponent>();
    cardState->setState (false, 5);
    deck.cardState = static_cast<U46StateComponent*> (place (d, "u46State", std::move (cardState)));

    auto quality = std::make_unique<TCQualityComponent>();
    deck.quality = static_cast<TCQualityComponent*> (place (d, "quality", std::move (quality)));
    media.setQualityDisplay (deck.quality, d);

    auto calibrate = std::make_unique<DruvoButton> ("Calibrate", 2);
    calibrate->setName ("Calibrate");
    deck.calibrate = static_cast<DruvoButton*> (place (d, "calibrate", std::move (calibrate)));
    deck.calibrate->juce::Button::addListener (this);

    auto input = std::make_unique<juce::ComboBox> (d == 0 ? "leftAudioInput" : "rightAudioInput");
    deck.input = static_cast<juce::ComboBox*> (place (d, "audioInput", std::move (input)));
    if (auto* pairs = InputChannelPairsDropDownsManager::getInstance())
        pairs->addComboBox (deck.input, d);

    settings::ListPropertyEditor mediaEditor (*makeControlMediaNames());
    deck.controlMedia = place (d, "controlMedia", makeSettingEditor (settings, ids.controlMedia, mediaEditor));

    settings::IntPropertyEditor preamp (-40, 60, 0, 1.0);
    deck.preamp = place (d, "inputPreamp", makeSettingEditor (settings, ids.preamp, preamp));
    styleDecibelSlider (deck.preamp);

    auto scope = std::make_unique<PhaseMeterDisplay> (juce::Colour (0xFF000000), 0.15f);
    scope->decay = 0.02f; // a trail of about a quarter of a second, as on the decks
    deck.scope = static_cast<PhaseMeterDisplay*> (place (d, "signalDisplay", std::move (scope)));
    media.addSignalDisplay (deck.scope, d);

    settings::IntPropertyEditor gain (-10, 10, 0, 1.0);
    deck.gain = place (d, "inputGain", makeSettingEditor (settings, ids.gain, gain));
    styleDecibelSlider (deck.gain);

    settings::DoublePropertyEditor balance (0.25, 0.75, 0.01);
    deck.lrBalance = place (d, "inputLRBalance", makeSettingEditor (settings, ids.lrBalance, balance));
    styleKnob (deck.lrBalance);
    deck.paBalance = place (d, "inputPABalance", makeSettingEditor (settings, ids.paBalance, balance));
    styleKnob (deck.paBalance);
    deck.paBalance->setVisible (false);

    settings::DoublePropertyEditor threshold (-60.0, -10.0, 1.0);
    deck.threshold = place (d, "threshold", makeSettingEditor (settings, ids.threshold, threshold));
    if (auto* slider = sliderOf (deck.threshold))
    {
        slider->setSliderStyle (juce::Slider::LinearBar);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setDoubleClickReturnValue (true, -40.0);
    }

    settings::BoolPropertyEditor inverted ("Inv.", true, false);
    deck.phaseInverted = place (d, "phaseInverted", makeSettingEditor (settings, ids.phaseInverted, inverted));
    deck.lrInverted = place (d, "lRInverted", makeSettingEditor (settings, ids.lrInverted, inverted));

    auto rpm = std::make_unique<RPMComponent>();
    deck.rpm = static_cast<RPMComponent*> (place (d, "rpm", std::move (rpm)));
    deck.rpm->juce::Button::addListener (this);
    deck.rpmLabel = static_cast<settings::SettingsLabel*> (
        place (d, "rpmLbl", std::make_unique<settings::SettingsLabel> (juce::String ("rpmLbl") + ids.letter, juce::String())));

    deck.message = std::make_unique<skarn::TransientInfo> (juce::String(), transientMilliseconds, false);
    deck.message->setTextColour (Palette::orange());
    deck.message->setBackgroundColour (Palette::darkGrey());
    addChildComponent (*deck.message);
}

juce::Component* ExtControlSettingsComponent::place (int deck, const char* baseId, std::unique_ptr<juce::Component> widget)
{
    const auto slot = juce::String (baseId) + deckIds[deck].letter;
    if (widget->getName().isEmpty())
        widget->setName (slot);
    auto* raw = widget.get();
    raw->setVisible (true);
    // The layout holds every slot it names; a widget without its slot stays a hidden child of the page.
    if (layout->findSlot (slot) != nullptr)
        layout->setSlotComponent (slot, widget.release());
    else
    {
        raw->setVisible (false);
        addChildComponent (raw);
        unplaced.add (widget.release());
    }
    return raw;
}

ExtControlSettingsComponent::~ExtControlSettingsComponent()
{
    stopTimer();
    if (auto* pairs = InputChannelPairsDropDownsManager::getInstance())
        pairs->removeChangeListener (this);
    if (auto* card = U46::instance())
        card->removeChangeListener (this);
    devices.removeChangeListener (this);
    if (listeningToSettings)
        settings.removeListener (this);
    for (int d = 0; d < 2; ++d)
    {
        auto& deck = decks[(size_t) d];
        deck.calibrate->juce::Button::removeListener (this);
        deck.rpm->juce::Button::removeListener (this);
        if (auto* pairs = InputChannelPairsDropDownsManager::getInstance())
            pairs->removeComboBox (deck.input);
        media.removeSignalDisplay (deck.scope, d);
        media.setQualityDisplay (nullptr, d);
    }
    // The widgets in the layout's slots go with it; the page's own after.
    layout.reset();
}

juce::ComboBox* ExtControlSettingsComponent::getControlMediaBox (int deck) const
{
    return comboBoxOf (getDeck (deck).controlMedia);
}

void ExtControlSettingsComponent::updateTexts()
{
    const auto colon = TRANS (":");
    for (auto& deck : decks)
    {
        deck.labels[inputLabel]->setText (TRANS ("Input") + colon, juce::dontSendNotification);
        deck.labels[mediaLabel]->setText (TRANS ("Control Media") + colon, juce::dontSendNotification);
        deck.labels[gainLabel]->setText (TRANS ("Gain") + colon, juce::dontSendNotification);
        deck.labels[lrLabel]->setText (TRANS ("L/R"), juce::dontSendNotification);
        deck.labels[paLabel]->setText (TRANS ("P/A"), juce::dontSendNotification);
        deck.labels[thresholdLabel]->setText (TRANS ("Threshold") + colon, juce::dontSendNotification);
        deck.labels[qualityLabel]->setText (TRANS ("Quality") + colon, juce::dontSendNotification);
        deck.rpmLabel->setText (TRANS ("RPM"), juce::dontSendNotification);
        if (auto* button = buttonOf (deck.phaseInverted))
            button->setTooltip ("Invert Phase");
        if (auto* button = buttonOf (deck.lrInverted))
            button->setTooltip ("Invert Stereo");
        deck.calibrate->setStateText (TRANS ("Calibrate"), 0);
        deck.calibrate->setStateText (TRANS ("Calibrating") + "...", 1);
        if (auto* box = comboBoxOf (deck.controlMedia))
            skarn::refillComboBox (*box, *makeControlMediaNames());
    }
    if (info != nullptr)
        info->setText (TRANS ("Pitch 0, forward playing, anywhere but in the browsing track."), juce::dontSendNotification);
    resized();
    repaint();
}

void ExtControlSettingsComponent::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    const bool available = ExternalControlFactory::getFactory().isAvailable();
    if (id == SettingIds::controlDeckLeft || id == SettingIds::controlDeckRight)
    {
        if (available)
            setDeckPrefsVisible (id == SettingIds::controlDeckLeft ? 0 : 1, boolOf (manager.getValue (id)));
        return;
    }
    for (int d = 0; d < 2; ++d)
    {
        auto& deck = decks[(size_t) d];
        const auto& ids = deckIds[d];
        if (id == ids.controlMedia)
        {
            // A medium outside the list is no record: no speed.
            deck.rpm->setVisible (isVinylMedium (intOf (manager.getValue (id), -1)));
            deck.rpmLabel->setVisible (deck.rpm->isVisible());
        }
        else if (id == ids.threshold)
        {
            const int t = intOf (manager.getValue (id), -40);
            deck.scope->setMarkLevel ((double) t, true, true);
            deck.thresholdValue->setText (juce::String (t) + "dB", juce::dontSendNotification);
        }
        else if (id == ids.rpm)
            deck.rpm->setState (intOf (manager.getValue (id), 0) == 1 ? 1 : 0, false);
    }
}

void ExtControlSettingsComponent::buttonClicked (juce::Button* button)
{
    if (devices.getCurrentAudioDevice() == nullptr)
        return;
    for (int d = 0; d < 2; ++d)
    {
        auto& deck = decks[(size_t) d];
        if (button == deck.calibrate)
            media.calibrate (d);
        else if (button == deck.rpm)
            settings.setValue (deckIds[d].rpm, settings::PropertyValue ((int32_t) (deck.rpm->getState() == 1 ? 1 : 0)));
    }
}

void ExtControlSettingsComponent::timerCallback()
{
    for (int d = 0; d < 2; ++d)
    {
        auto& deck = decks[(size_t) d];
        const bool calibrating = media.isCalibrating (d);
        if (calibrating != (deck.calibrate->getState() == 1))
            deck.calibrate->setState (calibrating ? 1 : 0, false);
        if (deck.wasCalibrating && ! calibrating)
        {
            const auto message = media.getCalibrationMessage (d);
            if (message.isNotEmpty() && deck.controlled)
                deck.message->show (message, transientMilliseconds);
        }
        deck.wasCalibrating = calibrating;
    }
}

void ExtControlSettingsComponent::updateSoundCardState()
{
    auto hideBoth = [this]
    {
        for (auto& deck : decks)
            deck.cardState->setVisible (false);
    };
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return hideBoth();
    auto* known = KnownAudioDevices::getInstance();
    if (known == nullptr || known->find (device->getName(), device->getTypeName()) == nullptr
        || ! device->getName().containsIgnoreCase ("u46"))
        return hideBoth();

    const auto leftText = decks[0].input->getText(), rightText = decks[1].input->getText();
    const bool leftFirst = leftText.contains (" 1");
    const bool rightFirst = ! leftFirst && rightText.contains (" 1");
    const bool leftSecond = leftText.contains (" 3");
    const bool rightSecond = ! leftSecond && rightText.contains (" 3");

    auto* card = U46::instance();
    if (card == nullptr || ! card->isConnected())
        return hideBoth();
    decks[0].cardState->setVisible (leftFirst || leftSecond);
    decks[1].cardState->setVisible (rightFirst || rightSecond);

    const int s1 = card->getInputStatus (0), s2 = card->getInputStatus (1);
    const bool alternative = card->getAlternativeFlag();
    auto setStrip = [&] (U46StateComponent& strip, bool first, bool second)
    {
        if (first)
            strip.setState (true, stateForInputStatus (s1, alternative));
        else if (second)
            strip.setState (false, stateForInputStatus (s2, alternative));
    };
    setStrip (*decks[0].cardState, leftFirst, leftSecond);
    setStrip (*decks[1].cardState, rightFirst, rightSecond);
}

void ExtControlSettingsComponent::setDeckPrefsVisible (int d, bool visible)
{
    d = d == 1 ? 1 : 0;
    if (auto* block = layout->findSlot (d == 0 ? "leftDeckPrefs" : "rightDeckPrefs"))
        block->setVisible (visible);
    decks[(size_t) d].controlled = visible;
    auto* pairs = InputChannelPairsDropDownsManager::getInstance();
    decks[(size_t) d].preamp->setVisible (visible && pairs != nullptr && pairs->isInputActive (d));
    const bool any = decks[0].controlled || decks[1].controlled;
    if (info != nullptr)
        info->setVisible (any);
    automaticSwitching->setVisible (any);
    scratchToggle->setVisible (any);
}

void ExtControlSettingsComponent::setPreampsVisible()
{
    auto* pairs = InputChannelPairsDropDownsManager::getInstance();
    for (int d = 0; d < 2; ++d)
        decks[(size_t) d].preamp->setVisible (decks[(size_t) d].controlled && pairs != nullptr && pairs->isInputActive (d));
}

void ExtControlSettingsComponent::updateSampleRate()
{
    auto* device = devices.getCurrentAudioDevice();
    for (auto& deck : decks)
        deck.scope->sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void ExtControlSettingsComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == InputChannelPairsDropDownsManager::getInstance())
        setPreampsVisible();
    if (source == &devices)
        updateSampleRate();
    updateSoundCardState();
}

void ExtControlSettingsComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    deckToggles[0]->setBounds (w / 12, 5, w / 2, 30);
    deckToggles[1]->setBounds (w / 12 + w / 2, 5, w / 2, 30);
    layout->setBounds (0, 0, w, h);
    const int x = (int) std::lround (w * 0.5) - (w / 2) / 2;
    automaticSwitching->setBounds (x, h - 100, w / 2, 30);
    scratchToggle->setBounds (x, h - 60, (2 * w) / 3, 30);
    const int mw = (int) (w * 0.9 * 0.5);
    decks[0].message->setBounds (juce::Rectangle<int> (mw, 50).withCentre ({ w / 4, h - 200 }));
    decks[1].message->setBounds (juce::Rectangle<int> (mw, 50).withCentre ({ 3 * w / 4, h - 200 }));
}

void ExtControlSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillRect (w / 2, 0, 1, 330);
}
} // namespace druvo
