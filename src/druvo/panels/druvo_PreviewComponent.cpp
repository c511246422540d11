#include <druvo/panels/druvo_PreviewComponent.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/panels/druvo_SkinDressing.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>
#include <druvo/widgets/druvo_LevelMeter.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <nolva/nolva_Module.h>
#include <services/services_Services.h>
#include <tracks/tracks_Track.h>

namespace druvo
{
namespace
{
/** A 40 x 18 face of the ON/OFF button. */
juce::Image buttonFace (juce::Colour fill, juce::Colour text)
{
    juce::Image image (juce::Image::ARGB, 40, 18, true);
    juce::Graphics g (image);
    g.setColour (fill);
    g.fillRoundedRectangle (0.5f, 0.5f, 39.0f, 17.0f, 3.0f);
    g.setColour (fill.brighter (0.4f));
    g.drawRoundedRectangle (0.5f, 0.5f, 39.0f, 17.0f, 3.0f, 1.0f);
    g.setColour (text);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("ON/OFF", 0, 0, 40, 18, juce::Justification::centred);
    return image;
}

void broadcast (int controlId, const control::ControlValue& value)
{
    if (auto* centre = program::getControlCenter())
        centre->broadcastState (control::ControlState (
            control::ControlAddress (control::TrackerFamily, PreviewComponent::trackerIndex, 0, (juce::uint8) controlId), value));
}
} // namespace

PreviewComponent::PreviewComponent (PreviewPlayer* previewPlayer)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), player (previewPlayer),
      look (std::make_unique<DruvoLookAndFeel>())
{
    setName ("PreviewComponent");
    setLookAndFeel (look.get());
    addPort (&selectionRows);
    addPort (&remoteRows);
    if (player != nullptr)
        player->addListener (this);

    caption.setFont (juce::Font (11.0f, juce::Font::plain));
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, juce::Colour (204, 204, 204));
    caption.setBorderSize ({});
    addAndMakeVisible (caption);

    onOff.setName ("ON/OFF");
    onOff.setClickingTogglesState (true);
    onOff.setTooltip (TRANS ("Preview ON/OFF"));
    onOff.setLabelDrawn (false);
    onOff.addListener (static_cast<DruvoButtonListener*> (this));
    addAndMakeVisible (onOff);

    seekSlider.setName ("seekSlider");
    seekSlider.setComponentID ("Seek");
    seekSlider.setSliderStyle (juce::Slider::LinearVertical);
    seekSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    seekSlider.setChangeNotificationOnlyOnRelease (true);
    seekSlider.setReversed (true);
    seekSlider.setTooltip (TRANS ("Seek"));
    seekSlider.addListener (this);
    addAndMakeVisible (seekSlider);

    meter = std::make_unique<SegmentedStereoVuMeter> (3.0, 2, 3, 1, true, juce::Image(), skin::picture ("meter_channel"), true, 9);
    meter->setName ("previewMeter");
    meter->setColour (DruvoLookAndFeel::meterStartColourId, juce::Colour (255, 30, 0));
    meter->setColour (DruvoLookAndFeel::meterMiddleColourId, juce::Colour (254, 146, 22));
    meter->setColour (DruvoLookAndFeel::meterEndColourId, juce::Colour (250, 250, 124));
    meter->setColour (DruvoLookAndFeel::meterGapColourId, juce::Colours::black);
    if (auto* previewer = player != nullptr ? &player->getPreviewer() : nullptr)
        previewer->setMeterListener (meter.get());
    addAndMakeVisible (*meter);

    gainKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    gainKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    gainKnob.setRange (0.0, 1.0, 0.01);
    gainKnob.setDoubleClickReturnValue (true, 0.5);
    gainKnob.setTooltip (TRANS ("Preview Gain"));
    gainKnob.addListener (this);
    gainKnob.setValue (player != nullptr ? player->getGain() : 0.5, juce::sendNotificationAsync);
    addAndMakeVisible (gainKnob);

    updateLook();
    updateState (player != nullptr && player->isPreviewOn(), player != nullptr && player->isPlaying(), false);
    setEnabled (false);
}

PreviewComponent::~PreviewComponent()
{
    removePort (&selectionRows);
    removePort (&remoteRows);
    blinking.detach();
    if (player != nullptr)
    {
        player->getPreviewer().setMeterListener (nullptr);
        player->removeListener (this);
    }
    onOff.removeListener (static_cast<DruvoButtonListener*> (this));
    seekSlider.removeListener (this);
    gainKnob.removeListener (this);
    setLookAndFeel (nullptr);
}

bool PreviewComponent::getStateValue (control::ControlValue& value) const
{
    value = control::ControlValue::integer (lastPublished);
    return true;
}

void PreviewComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    gainKnob.setBounds ((w - 29) / 2, 6, 29, 30);
    caption.setBounds (5, 36, w - 10, 8);
    onOff.setBounds (5, 50, w - 10, 18);
    meter->setBounds ((w - 38) / 2, 72, 18, juce::jmax (0, h - 76));
    seekSlider.setBounds (w - 23, 72, 20, juce::jmax (0, h - 76));
}

void PreviewComponent::updateLook()
{
    // Value 0 unlit, value 1 lit; value 2 (the blink's other phase) draws as 0.
    const auto accent = remote ? juce::Colour (remoteBlue) : skin::masterOrange;
    const juce::Image faces[2][3] = {
        { buttonFace (juce::Colour (0xff2a2a2a), juce::Colour (0xffa0a0a0)), buttonFace (juce::Colour (0xff3a3a3a), juce::Colour (0xffd0d0d0)),
          buttonFace (juce::Colour (0xff1c1c1c), juce::Colour (0xff909090)) },
        { buttonFace (accent, juce::Colours::black), buttonFace (accent.brighter (0.2f), juce::Colours::black),
          buttonFace (accent.darker (0.3f), juce::Colours::black) }
    };
    for (int value = 0; value < 2; ++value)
    {
        onOff.setImage (DruvoButton::faceNormal + value, faces[value][0]);
        onOff.setImage (DruvoButton::faceOver + value, faces[value][1]);
        onOff.setImage (DruvoButton::facePressed + value, faces[value][2]);
        onOff.setImage (DruvoButton::faceOverPressed + value, faces[value][2]);
    }
    for (int slot : { DruvoButton::faceNormal, DruvoButton::faceOver, DruvoButton::facePressed, DruvoButton::faceOverPressed })
        onOff.setImage (slot + 2, onOff.getImageAt (slot));
    for (auto* c : std::initializer_list<juce::Component*> { &gainKnob, &seekSlider })
    {
        c->setColour (juce::Slider::rotarySliderFillColourId, accent);
        c->setColour (juce::Slider::thumbColourId, accent);
        c->setColour (juce::Slider::trackColourId, juce::Colour (0xff404040));
        c->setColour (skin::tooltipTextColourId, accent);
    }
    setColour (skin::tooltipTextColourId, accent);
    repaint();
}

void PreviewComponent::updateState (bool on, bool isPlaying, bool publish)
{
    int state = off;
    if (isPlaying)
    {
        if (auto* blinker = skarn::FastBlinker::getInstance(); blinker != nullptr && blinking.getBlinker() == nullptr)
            blinker->addElement (&blinking);
        state = playing;
    }
    else
    {
        blinking.detach();
        onOff.setState (on ? 1 : 0, false);
        state = on ? onNotPlaying : off;
    }

    if (publish && state != lastPublished)
    {
        broadcast (stateControl, control::ControlValue::integer (state));
        const bool onChanged = (lastPublished != 0) != (state != 0);
        lastPublished = state;
        if (onChanged)
            broadcast (onOffControl, control::ControlValue::logic (state != 0));
    }
    if (auto* module = Player::getRemoteModule())
        module->sendPreviewState (on && isPlaying && remote);
}

void PreviewComponent::switchPreview (bool on)
{
    if (player != nullptr)
    {
        if (on)
            player->start();
        else
            player->stop();
    }
    onOff.setToggleState (on, juce::dontSendNotification);
    updateState (player != nullptr && player->isPreviewOn(), player != nullptr && player->isPlaying(), true);
}

tracks::Track* PreviewComponent::getSelectedTrack (bool fromRemote)
{
    auto rows = (fromRemote ? remoteRows : selectionRows).getReference();
    if (rows == nullptr || rows->getSize().get() == 0)
        return nullptr;
    return dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get());
}

void PreviewComponent::selectTrack()
{
    // A row that is no track leaves the panel usable; a missing file disables it.
    core::Ref<tracks::Track> track (getSelectedTrack (remote));
    setEnabled (player == nullptr || player->setTrack (track.get()));
    updateLook();
}

void PreviewComponent::setRemoteMode (bool remoteMode)
{
    remote = remoteMode;
    selectTrack();
}

void PreviewComponent::portsChanged()
{
    const bool remoteRequest = hasChanged (&remoteRows) && ! hasChanged (&selectionRows);
    const bool remoteHolds = remoteRows.getReference() != nullptr;
    selectionRows.getReference(); // read, so that the next change is told again
    remote = remoteRequest && remoteHolds;
    selectTrack();
    if (remoteRequest)
        switchPreview (remoteHolds);
}

void PreviewComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &gainKnob && player != nullptr)
        player->setGain ((float) gainKnob.getValue());
}

void PreviewComponent::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &seekSlider && player != nullptr)
        player->mute();
}

void PreviewComponent::sliderDragEnded (juce::Slider* slider)
{
    if (slider != &seekSlider || player == nullptr)
        return;
    player->setPosition (seekSlider.getValue() / (seekSlider.getMaximum() - seekSlider.getMinimum()), true);
    player->unmute();
}

void PreviewComponent::previewPositionChanged (double position)
{
    seekSlider.setValue (seekSlider.getMinimum() + (seekSlider.getMaximum() - seekSlider.getMinimum()) * position, juce::dontSendNotification);
}

void PreviewComponent::previewStateChanged (bool on, bool isPlaying) { updateState (on, isPlaying, true); }

void PreviewComponent::previewGainChanged (double gain)
{
    gainKnob.setValue (gain, juce::sendNotificationAsync);
    broadcast (gainControl, control::ControlValue::normal (gain));
}

void PreviewComponent::buttonClicked (DruvoButton& button)
{
    if (&button != &onOff || player == nullptr)
        return;
    const bool on = onOff.getToggleState();
    if (remote && ! on)
        setRemoteMode (false);
    switchPreview (on);
}
} // namespace druvo
