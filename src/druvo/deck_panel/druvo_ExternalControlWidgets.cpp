#include <druvo/deck_panel/druvo_ExternalControlWidgets.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/widgets/druvo_BuiltInMedia.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <cmath>

namespace druvo
{
namespace
{
bool boolSetting (const settings::SettingsManager* manager, int32_t id)
{
    return manager != nullptr && manager->getValue (id).getBool();
}

int intSetting (const settings::SettingsManager* manager, int32_t id)
{
    if (manager == nullptr)
        return 0;
    const auto& value = manager->getValue (id);
    return value.isInt() ? (int) value.getInt() : 0;
}

juce::Colour playerColour (int index)
{
    return index == 0 ? DeckColoured::playerAColour() : DeckColoured::playerBColour();
}
} // namespace

//==============================================================================
DeckControlButton::DeckControlButton (int deck, bool a, settings::SettingsManager* settings, juce::AudioDeviceManager* deviceManager)
    : DruvoButton ({}, 2), controlDeck (deck == 1 ? 1 : 0), playerA (a), setting (settingFor (deck, a)),
      settingsManager (settings), devices (deviceManager)
{
    setComponentID (juce::String (a ? "aDeck" : "bDeck") + juce::String (controlDeck + 1));
    setClickingTogglesState (true);
    setLabelDrawn (false);
    loadPictures();
    setTooltip (controlDeck == 0 ? "Use Control Deck 1" : "Use Control Deck 2");
    if (settingsManager != nullptr)
        settingsManager->addListener (this);
    update (true);
    if (devices != nullptr)
        devices->addChangeListener (this);
}

DeckControlButton::~DeckControlButton()
{
    if (devices != nullptr)
        devices->removeChangeListener (this);
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

int32_t DeckControlButton::settingFor (int deck, bool a) noexcept
{
    using namespace SettingIds;
    if (deck == 1)
        return a ? rightDeckControlsA : rightDeckControlsB;
    return a ? leftDeckControlsA : leftDeckControlsB;
}

int DeckControlButton::inputsNeeded (int mode, int deck) noexcept
{
    static constexpr int table[6][2] = { { 2, 4 }, { 4, 2 }, { 2, 6 }, { 6, 2 }, { 4, 6 }, { 6, 4 } };
    const int row = mode >= 0 && mode <= 5 ? mode : 0;
    return table[row][deck == 1 ? 1 : 0];
}

void DeckControlButton::loadPictures()
{
    // Off: one picture for both players; on: the player's colour.
    const juce::String player = playerA ? "a" : "b";
    const auto off = BuiltInMedia::getImage ("deckctl_off.png");
    const auto offOver = BuiltInMedia::getImage ("deckctl_off_over.png");
    const auto on = BuiltInMedia::getImage ("deckctl_" + player + "_on.png");
    const auto onOver = BuiltInMedia::getImage ("deckctl_" + player + "_on_over.png");
    disabledOff = BuiltInMedia::getImage ("deckctl_disabled.png");
    disabledOn = on;
    setImage (faceNormal + 0, off);
    setImage (faceOver + 0, offOver);
    setImage (facePressed + 0, onOver);
    setImage (faceOverPressed + 0, onOver);
    setImage (faceNormal + 1, on);
    setImage (faceOver + 1, onOver);
    setImage (facePressed + 1, offOver);
    setImage (faceOverPressed + 1, offOver);
    setImage (faceDisabled, disabledOff);
}

int DeckControlButton::availableInputs() const
{
    if (devices == nullptr)
        return 0;
    auto* device = devices->getCurrentAudioDevice();
    return device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
}

void DeckControlButton::update (bool mayEnable)
{
    lastMayEnable = mayEnable;
    // While autoplay drives the decks the buttons show off.
    const bool on = controlled && boolSetting (settingsManager, setting);
    setToggleState (on, juce::dontSendNotification);
    setState (on ? 1 : 0, false);
    // A disabled button still shows whether its setting is on.
    setImage (faceDisabled, on ? disabledOn : disabledOff);
    const int needed = inputsNeeded (intSetting (settingsManager, SettingIds::inputRoutingMode), controlDeck);
    setEnabled (mayEnable && controlled && availableInputs() >= needed);
    repaint();
}

void DeckControlButton::setControlled (bool shouldBeControlled)
{
    controlled = shouldBeControlled;
    update (lastMayEnable);
}

void DeckControlButton::clicked (const juce::ModifierKeys& modifiers)
{
    DruvoButton::clicked (modifiers);
    if (settingsManager != nullptr)
        settingsManager->setValue (setting, settings::PropertyValue (getToggleState()));
    update (lastMayEnable); // the setting may have refused the change
}

void DeckControlButton::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (id == setting || id == SettingIds::inputRoutingMode)
        update (true);
}

void DeckControlButton::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update (true);
}

//==============================================================================
ExternalControlVuMeter::ExternalControlVuMeter (int deck, settings::SettingsManager* settings)
    : ContinuousVuMeter (0.0, true, false, false), DeckColoured (settings), controlDeck (deck == 1 ? 1 : 0)
{
    auto* own = new DruvoLookAndFeelDeletedAtShutdown();
    own->setColour (DruvoLookAndFeel::meterUnlitColourId, juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 0));
    look = own;
    setLookAndFeel (own);
    applyDeckColour();
}

ExternalControlVuMeter::~ExternalControlVuMeter()
{
    setLookAndFeel (nullptr);
}

void ExternalControlVuMeter::setDeckColour (juce::Colour colour)
{
    look->setColour (DruvoLookAndFeel::meterStartColourId, colour.brighter (0.5f));
    look->setColour (DruvoLookAndFeel::meterMiddleColourId, colour);
    look->setColour (DruvoLookAndFeel::meterEndColourId, colour.darker (1.0f));
    // The pictures carry the colours: they are drawn again.
    updateMeterImages();
    repaint();
}

void ExternalControlVuMeter::setControlLevel (float level) noexcept
{
    if (! std::isfinite (level) || level < 0.0f)
        level = 0.0f;
    // The peak stands a moment, then falls: about a second from full scale
    // at the usual block rates.
    const auto before = getChannel (0);
    const float peak = std::max (level, before.value2 * 0.99f);
    setChannelValues (0, level, peak < 1.0e-4f ? 0.0f : peak, 1.0f, level > 1.0f);
}

//==============================================================================
ExternalControlPhaseMeter::ExternalControlPhaseMeter (int deck, settings::SettingsManager* settings,
                                                      juce::AudioDeviceManager* deviceManager)
    : DeckColoured (settings), PhaseMeterDisplay (juce::Colours::white, 0.15f), controlDeck (deck == 1 ? 1 : 0),
      devices (deviceManager)
{
    decay = 0.02f; // a trail of about a quarter of a second
    if (devices != nullptr)
        devices->addChangeListener (this);
    changeListenerCallback (nullptr);
    applyDeckColour();
}

ExternalControlPhaseMeter::~ExternalControlPhaseMeter()
{
    if (devices != nullptr)
        devices->removeChangeListener (this);
}

void ExternalControlPhaseMeter::setDeckColour (juce::Colour colour)
{
    setDotColour (colour);
    refreshNow();
}

void ExternalControlPhaseMeter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
    sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

//==============================================================================
DeckComponent::DeckComponent (int deck, settings::SettingsManager* settings)
    : Refreshable ("DeckComponent", true), controlDeck (deck == 1 ? 1 : 0), settingsManager (settings)
{
    addAndMakeVisible (deckView);
    feed.create();
    feed.playerPort->connect (&playerHolder, true);
    deckView.getArtworkPort().connect (feed.artworkPort, true);
    addPort (&viewIdInput);
    viewIdInput.connect (&deckView.getViewIdPort(), true);
    setControlledPlayer (true);
    if (settingsManager != nullptr)
    {
        applyAllSettings (*settingsManager);
        settingsManager->addListener (this);
    }
}

DeckComponent::~DeckComponent()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
    cancelPendingUpdate();
    removePort (&viewIdInput);
    viewIdInput.disconnect();
    deckView.getArtworkPort().disconnect();
    feed.destroy();
}

void DeckComponent::applyAllSettings (settings::SettingsManager& manager)
{
    using namespace SettingIds;
    setControlDeckOn (manager.getValue (controlDeck == 0 ? controlDeckLeft : controlDeckRight).getBool());
    applyView (manager.getValue (controlDeck == 0 ? leftDeckView : rightDeckView));
    // Swapped when the left deck drives B or the right one A; neither: straight.
    const bool swapped = manager.getValue (leftDeckControlsB).getBool() || manager.getValue (rightDeckControlsA).getBool();
    setControlledPlayer (! swapped);
}

void DeckComponent::applyView (const settings::PropertyValue& stored)
{
    auto* views = gorvi::AnimationViews::getInstance();
    const int id = views != nullptr && stored.isString() ? views->findView (stored.getString()) : 0;
    auto& port = deckView.getViewIdPort();
    if (id != port.held())
        port.setValue (id);
}

void DeckComponent::setControlDeckOn (bool on)
{
    deckView.getExternalControlPort().setValue (on);
    if (! on)
        deckView.getBrowsingPort().setValue (false);
}

void DeckComponent::setPhaseMeter (juce::Component* meter)
{
    deckView.setPhaseMeter (meter);
}

void DeckComponent::setDeckColour (juce::Colour colour)
{
    deckView.getColourPort().setValue (colour);
    refreshNow();
}

void DeckComponent::setControlledPlayer (bool own)
{
    playerIndex = own ? controlDeck : 1 - controlDeck;
    auto* registry = gorvi::PlayerRegistry::getInstance();
    const auto player = registry != nullptr ? registry->getPlayer (playerIndex) : core::Ref<gorvi::Player>();
    if (player.get() != playerHolder.getPointer())
        playerHolder.setReference (player);
    setDeckColour (playerColour (playerIndex));
}

void DeckComponent::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    using namespace SettingIds;
    const bool value = manager.getValue (id).getBool();
    if ((id == controlDeckLeft && controlDeck == 0) || (id == controlDeckRight && controlDeck == 1))
    {
        setControlDeckOn (value);
        return;
    }
    if (id == leftDeckControlsA || id == rightDeckControlsB)
    {
        if (value)
            setControlledPlayer (true);
        return;
    }
    if (id == leftDeckControlsB || id == rightDeckControlsA)
    {
        setControlledPlayer (! value);
        return;
    }
    if ((id == leftDeckView && controlDeck == 0) || (id == rightDeckView && controlDeck == 1))
        applyView (manager.getValue (id));
}

void DeckComponent::portsChanged()
{
    if (! hasChanged (&viewIdInput) || settingsManager == nullptr)
        return;
    auto* views = gorvi::AnimationViews::getInstance();
    const auto viewName = views != nullptr ? views->getViewName (viewIdInput.getValue()) : juce::String();
    // A stored name the views do not know stays until a click chooses one.
    if (viewName.isNotEmpty())
        settingsManager->setValue (controlDeck == 0 ? SettingIds::leftDeckView : SettingIds::rightDeckView,
                                   settings::PropertyValue (viewName));
}

void DeckComponent::setControlValues (int turn, int done, bool browsing, int browseDirection, bool blinking)
{
    rotation.store (turn);
    progress.store (done);
    direction.store (browseDirection);
    browsingNow.store (browsing);
    blinkingNow.store (blinking);
    markDue();
}

void DeckComponent::setNeedleViewsEnabled (bool enabled)
{
    auto& port = deckView.getNeedleViewsEnabledPort();
    if (port.getValue() != enabled)
        port.setValue (enabled);
}

void DeckComponent::refresh (double)
{
    if (! isShowing())
        return;
    // Only changes reach the view: each one redraws a picture.
    const auto write = [] (auto& port, auto value)
    {
        if (port.getValue() != value)
            port.setValue (value);
    };
    write (deckView.getRotationPort(), (float) rotation.load());
    write (deckView.getNeedleProgressPort(), (float) progress.load() / 1000.0f);
    write (deckView.getBrowsingPort(), browsingNow.load() && isControlDeckOn());
    write (deckView.getBrowseDirectionPort(), (float) direction.load());
    write (deckView.getBlinkPort(), blinkingNow.load());
}

void DeckComponent::resized()
{
    deckView.setBounds (getLocalBounds());
}
} // namespace druvo
