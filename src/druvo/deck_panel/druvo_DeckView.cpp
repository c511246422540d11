#include <druvo/deck_panel/druvo_DeckView.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>

namespace gorvi
{
namespace
{
constexpr int showBrowsing = 1, showAnimation = 2;
}

//==============================================================================
DeckComponent::DeckComponent()
{
    setInterceptsMouseClicks (false, true);
    browsingPort = std::make_unique<pipes::Input<pipes::BoolPort>>();
    browsingPort->setValue (false);
    addInput (browsingPort.get());
    hiddenMask.setValue (showAnimation);

    // The record stack takes the artwork's size and blinks with the discs.
    auto& layers = animation.getAnimation();
    browsing.sizeInput.connect (&layers.fullArtwork.getResizer().size, true);
    browsing.getBlender().colour.connect (&layers.blinkerC.getBlender().colour, true);
    browsing.blinking.connect (&layers.blinkerC.blinking, true);

    addAndMakeVisible (animation);
    addAndMakeVisible (browsing);
    invalidate();
    update();
}

DeckComponent::~DeckComponent()
{
    removeInput (browsingPort.get(), true);
    browsingPort.reset();
    removeAllChildren();
}

void DeckComponent::portChanged (pipes::ConnectionPortBase* port)
{
    if (browsingPort != nullptr && port == browsingPort.get())
    {
        pipes::Filter::portChanged (port);
        hiddenMask.setValue (browsingPort->getValue() ? showBrowsing : showAnimation);
        return;
    }
    skarn::ComponentStack::portChanged (port);
}

void DeckComponent::setPhaseMeter (juce::Component* meter)
{
    animation.getAnimation().setPhaseMeter (meter);
}

void DeckComponent::resized()
{
    skarn::ComponentStack::resized();
    getSizePort().setValue (std::pair<int, int> (getWidth(), getHeight()));
}

//==============================================================================
PlayerTrackListener::PlayerTrackListener()
{
    addPort (&playerPort);
}

PlayerTrackListener::~PlayerTrackListener()
{
    cancelPendingUpdate();
    removePort (&playerPort);
    follow (nullptr);
    playerPort.disconnect();
}

void PlayerTrackListener::follow (Player* deck)
{
    if (deck == followed.get())
        return;
    if (followed != nullptr)
        followed->removeListener (this);
    followed = deck;
    if (followed != nullptr)
        followed->addListener (this);
}

void PlayerTrackListener::portsChanged()
{
    if (! hasChanged (&playerPort))
        return;
    follow (playerPort.getPointer());
    update();
}

void PlayerTrackListener::update()
{
    if (followed != nullptr)
    {
        trackPort.setReference (followed->getTrack());
        return;
    }
    trackPort.clear();
}

void PlayerTrackListener::trackLoaded (Player* deck, const PlayerListener*, core::Ref<tracks::Track>)
{
    if (deck == followed.get())
        update();
}

void PlayerTrackListener::trackUnloaded (Player* deck, const PlayerListener*, core::Ref<tracks::Track>)
{
    if (deck == followed.get())
        trackPort.clear();
}

//==============================================================================
TrackArtworkListener::TrackArtworkListener()
{
    addPort (&trackPort);
    // Nothing followed yet: the default picture.
    update();
}

TrackArtworkListener::~TrackArtworkListener()
{
    cancelPendingUpdate();
    removePort (&trackPort);
    follow (nullptr);
    trackPort.disconnect();
}

void TrackArtworkListener::follow (tracks::Track* track)
{
    if (track == followed.get())
        return;
    if (followed != nullptr)
        followed->removeListener (this);
    followed = track;
    if (followed != nullptr)
        followed->addListener (this);
}

void TrackArtworkListener::portsChanged()
{
    if (! hasChanged (&trackPort))
        return;
    // A list row keeps its artwork in the track it shows: that one is followed.
    auto* track = trackPort.getPointer();
    follow (track != nullptr ? track->getSourceTrack() : nullptr);
    update();
}

void TrackArtworkListener::rowChanged (stuff::Row* row, lube::Id column, const lube::Value&)
{
    if (row == followed.get() && column.get() == tracks::property::artwork)
        update();
}

void TrackArtworkListener::update()
{
    ++updates;
    if (followed != nullptr)
    {
        const auto& value = followed->getValue (lube::Id (tracks::property::artwork));
        const tracks::ArtworkObject* artwork = value.is<tracks::ArtworkType>() ? value.get<tracks::ArtworkType>() : nullptr;
        if (artwork != nullptr && artwork->hasImage())
        {
            const auto picture = artwork->getImage();
            if (juce::jmax (picture.getWidth(), picture.getHeight()) <= largestDeckArtworkSide)
            {
                artworkPort.setReference (const_cast<tracks::ArtworkObject*> (artwork));
                return;
            }
            const double scale = (double) largestDeckArtworkSide / juce::jmax (picture.getWidth(), picture.getHeight());
            const auto smaller = picture.rescaled (juce::jmax (1, juce::roundToInt (picture.getWidth() * scale)),
                                                   juce::jmax (1, juce::roundToInt (picture.getHeight() * scale)),
                                                   juce::Graphics::lowResamplingQuality);
            artworkPort.setReference (new lube::ImageObject (smaller));
            return;
        }
    }
    // Another look-and-feel has no default picture: the port keeps its own.
    if (auto* source = dynamic_cast<DefaultArtworkSource*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        artworkPort.setReference (new lube::ImageObject (source->getDefaultArtwork()));
}

//==============================================================================
void DeckArtworkFeed::create()
{
    destroy();
    trackListener = new PlayerTrackListener();
    artworkListener = new TrackArtworkListener();
    artworkListener->trackPort.connect (&trackListener->trackPort, true);
    playerPort = &trackListener->playerPort;
    artworkPort = &artworkListener->artworkPort;
}

void DeckArtworkFeed::destroy()
{
    delete artworkListener;
    delete trackListener;
    artworkListener = nullptr;
    trackListener = nullptr;
    playerPort = nullptr;
    artworkPort = nullptr;
}
} // namespace gorvi
