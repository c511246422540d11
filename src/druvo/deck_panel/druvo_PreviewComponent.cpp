#include <druvo/deck_panel/druvo_PreviewComponent.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/session_parts/druvo_SkinDressing.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>
#include <druvo/widgets/druvo_LevelMeter.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <nolva/nolva_Module.h>
#include <services/services_Services.h>
#include <tracks/tracks_Track.h>

#include <cmath>

namespace druvo
{
namespace
{
const juce::Colour remoteBlueColour (PreviewComponent::remoteBlue);

/** A face of the ON/OFF button (40 or 22 pixels wide, 18 high); the label is its overlay. */
juce::Image onOffFace (juce::Colour fill, int width = 40)
{
    juce::Image image (juce::Image::ARGB, width, 18, true);
    juce::Graphics g (image);
    g.setColour (fill);
    g.fillRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, 17.0f, 3.0f);
    g.setColour (fill.brighter (0.4f));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, 17.0f, 3.0f, 1.0f);
    return image;
}

/** The "ON/OFF" label over a face. */
juce::Image onOffLabel (juce::Colour text)
{
    juce::Image image (juce::Image::ARGB, 40, 18, true);
    juce::Graphics g (image);
    g.setColour (text);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("ON/OFF", 0, 0, 40, 18, juce::Justification::centred);
    return image;
}

/** Each channel c becomes 255 - (255 - c) / (1 + k). */
juce::Colour brightenedBy (juce::Colour c, float k)
{
    auto lift = [k] (juce::uint8 v) { return (juce::uint8) std::lround (255.0f - (255.0f - v) / (1.0f + k)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()));
}

/** Each channel c becomes c / (1 + k). */
juce::Colour darkenedBy (juce::Colour c, float k)
{
    auto drop = [k] (juce::uint8 v) { return (juce::uint8) std::lround (v / (1.0f + k)); };
    return juce::Colour (drop (c.getRed()), drop (c.getGreen()), drop (c.getBlue()));
}

/** The strip's pixels in the colour's hue, their lightness and alpha kept: the remote look's knob. */
juce::Image inHueOf (const juce::Image& strip, juce::Colour colour)
{
    if (strip.isNull())
        return {};
    auto copy = strip.createCopy().convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData data (copy, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getSaturation() > 0.2f)
                data.setPixelColour (x, y, colour.withBrightness (c.getBrightness()).withAlpha (c.getFloatAlpha()));
        }
    return copy;
}

/** The gain knob's strips and the meter's colours of one look. */
void dressLook (DruvoLookAndFeel& look, juce::Colour start, juce::Colour middle, juce::Colour end, juce::Colour tooltip,
                const juce::Image& arc, const juce::Image& pointer)
{
    look.setColour (DruvoLookAndFeel::meterStartColourId, start);
    look.setColour (DruvoLookAndFeel::meterMiddleColourId, middle);
    look.setColour (DruvoLookAndFeel::meterEndColourId, end);
    look.setColour (DruvoLookAndFeel::meterGapColourId, juce::Colours::black);
    look.setColour (juce::Label::textColourId, juce::Colour (204, 204, 204));
    look.setColour (skin::tooltipTextColourId, tooltip);
    skarn::ImageMap frames;
    look.setFilmStripForSlot9 (frames, arc, 29, 30);
    look.setFilmStripForSlot74 (frames, pointer, 29, 30);
    look.setImage (DruvoLookAndFeel::ringMaskSlot, {});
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
      normalLook (new DruvoLookAndFeelDeletedAtShutdown()), remoteLookAndFeel (new DruvoLookAndFeelDeletedAtShutdown())
{
    setName ("PreviewComponent");
    // The normal look is the orange one; the remote look is in the remote blue.
    const auto arc = skin::picture ("knob_master_arc"), pointer = skin::picture ("knob_master_pointer");
    dressLook (*normalLook, juce::Colour (255, 30, 0), juce::Colour (254, 146, 22), juce::Colour (250, 250, 124), skin::masterOrange,
               arc, pointer);
    dressLook (*remoteLookAndFeel, brightenedBy (remoteBlueColour, 0.5f), remoteBlueColour, darkenedBy (remoteBlueColour, 1.0f),
               remoteBlueColour, inHueOf (arc, remoteBlueColour), inHueOf (pointer, remoteBlueColour));
    setLookAndFeel (normalLook);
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
    if (auto* previewer = player != nullptr ? &player->getPreviewer() : nullptr)
        previewer->setMeterListener (meter.get());
    addAndMakeVisible (*meter);

    gainKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    gainKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    gainKnob.setRange (0.0, 1.0, 0.01);
    // The knob turns through its frames: a whole turn less one frame's step.
    const int lastFrame = juce::jmax (1, normalLook->getFrameCount() - 1);
    gainKnob.setRotaryParameters (0.0f, juce::MathConstants<float>::twoPi * (float) lastFrame / (float) (lastFrame + 1), true);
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
    for (auto* c : std::initializer_list<juce::Component*> { &gainKnob, &seekSlider, &onOff, &caption, meter.get() })
        c->setLookAndFeel (nullptr);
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

void PreviewComponent::updateButtonFaces (bool toggled, bool previewOn)
{
    // Value 0 unlit, value 1 lit; value 2 (the blink's other phase) draws as 0.
    const auto accent = remote ? remoteBlueColour : skin::masterOrange;
    const auto unlit = onOffFace (juce::Colour (0xff2a2a2a));
    juce::Image faces[2][3];
    if (toggled)
    {
        // Toggled: A and B while previewing is off, C and D while it is on;
        // value 1 shows D, pressed C.
        const auto a = onOffFace (juce::Colour (0xff3a3a3a)), b = onOffFace (juce::Colour (0xff1c1c1c));
        const auto c = onOffFace (accent.darker (0.3f)), d = onOffFace (accent);
        faces[0][0] = faces[0][1] = previewOn ? c : a;
        faces[0][2] = previewOn ? d : b;
        faces[1][0] = faces[1][1] = d;
        faces[1][2] = c;
    }
    else if (remote)
    {
        // The remote set: value 0's normal picture as in the normal set, the others 22 wide.
        faces[0][0] = unlit;
        faces[0][1] = onOffFace (juce::Colour (0xff2a3a48), 22);
        faces[0][2] = onOffFace (juce::Colour (0xff1c2630), 22);
        faces[1][0] = onOffFace (accent, 22);
        faces[1][1] = onOffFace (brightenedBy (accent, 0.2f), 22);
        faces[1][2] = onOffFace (darkenedBy (accent, 0.3f), 22);
    }
    else
    {
        faces[0][0] = unlit;
        faces[0][1] = onOffFace (juce::Colour (0xff3a3a3a));
        faces[0][2] = onOffFace (juce::Colour (0xff1c1c1c));
        faces[1][0] = onOffFace (accent);
        faces[1][1] = onOffFace (accent.brighter (0.2f));
        faces[1][2] = onOffFace (accent.darker (0.3f));
    }
    const juce::Image labels[2] = { onOffLabel (juce::Colour (0xffc0c0c0)), onOffLabel (juce::Colours::black) };
    for (int value = 0; value < 3; ++value)
    {
        const int shown = value == 1 ? 1 : 0;
        onOff.setImage (DruvoButton::faceNormal + value, faces[shown][0]);
        onOff.setImage (DruvoButton::faceOver + value, faces[shown][1]);
        onOff.setImage (DruvoButton::facePressed + value, faces[shown][2]);
        onOff.setImage (DruvoButton::faceOverPressed + value, faces[shown][2]);
        for (int slot : { DruvoButton::overlayNormal, DruvoButton::overlayOver, DruvoButton::overlayPressed, DruvoButton::overlayOverPressed })
            onOff.setImage (slot + value, labels[shown]);
    }
}

void PreviewComponent::updateLook()
{
    updateButtonFaces (onOff.getToggleState(), player != nullptr && player->isPreviewOn());
    auto* look = remote ? remoteLookAndFeel : normalLook;
    for (auto* c : std::initializer_list<juce::Component*> { &gainKnob, &seekSlider, &onOff, &caption, meter.get() })
        c->setLookAndFeel (look);
    if (meter != nullptr)
        meter->resized();
    setColour (skin::tooltipTextColourId, remote ? remoteBlueColour : skin::masterOrange);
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
    updateButtonFaces (on, on);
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

void PreviewComponent::previewLoadingChanged (bool loading, bool waitingForDisk)
{
    caption.setText (! loading ? TRANS ("Preview") : waitingForDisk ? TRANS ("Waiting for the disk") + "..." : TRANS ("Loading") + "...",
                     juce::dontSendNotification);
}

void PreviewComponent::previewTrackRefused()
{
    setEnabled (false);
    updateLook();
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
