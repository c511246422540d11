#pragma once

// One deck's picture in its cover area: the deck animation, or the record
// stack while the control record browses. It only shows what its ports say;
// the host sets or connects them. Two listeners turn the deck it follows
// into the deck's track and the track into its artwork.
//
// In the gorvi namespace but built here, beside the deck panel that hosts it.

#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck_panel/druvo_DeckAnimation.h>

#include <pipes/pipes_PortHolder.h>

#include <stuff/stuff_Row.h>

namespace gorvi
{
/** What a deck shows for a track without artwork. The browser's
    look-and-feel is one: the current default look-and-feel is asked. */
class DefaultArtworkSource
{
public:
    virtual ~DefaultArtworkSource() = default;
    virtual juce::Image getDefaultArtwork() = 0;
};

/** Pictures bigger than this on a side are scaled down once when they come,
    so that no redraw of the cover scales a huge picture. */
constexpr int largestDeckArtworkSide = 1024;

class DeckComponent : public skarn::ComponentStack
{
public:
    DeckComponent();
    ~DeckComponent() override;

    void resized() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

    /** Takes the host's phase scope and owns it from now on. */
    void setPhaseMeter (juce::Component* meter);

    pipes::IntPairPort& getSizePort() noexcept { return animation.getAnimation().sizePort; }
    pipes::Input<lube::ImagePort>& getArtworkPort() noexcept { return animation.getAnimation().fullArtwork.getResizer().image; }
    pipes::Input<pipes::FloatPort>& getRotationPort() noexcept { return animation.getAnimation().rotatingDisk.getRotator().angle; }
    pipes::Input<pipes::FloatPort>& getNeedleProgressPort() noexcept { return animation.getAnimation().needle.fillLayer.progress; }
    pipes::Input<pipes::ColourPort>& getColourPort() noexcept { return animation.getAnimation().blinkerA.getBlender().colour; }
    pipes::Input<pipes::BoolPort>& getBlinkPort() noexcept { return animation.getAnimation().blinkerA.blinking; }
    pipes::Input<pipes::BoolPort>& getExternalControlPort() noexcept { return animation.getIds().externalControlPort; }
    pipes::Input<pipes::BoolPort>& getBrowsingPort() noexcept { return *browsingPort; }
    pipes::Input<pipes::FloatPort>& getBrowseDirectionPort() noexcept { return browsing.getSwitcher().browseDirectionPort; }
    DeckAnimationIds::ViewIdOutput& getViewIdPort() noexcept { return animation.getIds().viewIdPort; }
    pipes::Input<pipes::BoolPort>& getNeedleViewsEnabledPort() noexcept { return animation.getIds().needleViewsEnabledPort; }

    DeckAnimationComponent& getAnimationComponent() noexcept { return animation; }
    BrowsingDeckComponent& getBrowsingComponent() noexcept { return browsing; }

private:
    DeckAnimationComponent animation;
    BrowsingDeckComponent browsing;
    std::unique_ptr<pipes::Input<pipes::BoolPort>> browsingPort;
};

/** Follows the deck in its player port and publishes the deck's track. */
class PlayerTrackListener : public PlayerListener, public pipes::PortHolder
{
public:
    PlayerTrackListener();
    ~PlayerTrackListener() override;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "PlayerTrackListener"; }
    void trackLoaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track) override;
    void trackUnloaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track) override;
    void positionChanged (Player*, const PlayerListener*) override {}
    void parameterChanged (Player*, const PlayerListener*) override {}
    void update();

    Player* getFollowedDeck() const noexcept { return followed.get(); }

    pipes::Input<pipes::RefConnectionPort<Player>> playerPort;
    pipes::RefConnectionPort<tracks::Track> trackPort;

private:
    void follow (Player* deck);
    core::Ref<Player> followed;
};

/** Follows the track in its track port and publishes its artwork, or the
    default picture. */
class TrackArtworkListener : public stuff::RowListener, public pipes::PortHolder
{
public:
    TrackArtworkListener();
    ~TrackArtworkListener() override;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "TrackArtworkListener"; }
    void rowChanged (stuff::Row* row, lube::Id column, const lube::Value& value) override;
    void update();

    /** How many times the artwork was worked out (tests). */
    int getUpdateCount() const noexcept { return updates; }

    pipes::Input<pipes::RefConnectionPort<tracks::Track>> trackPort;
    lube::ImagePort artworkPort;

private:
    void follow (tracks::Track* track);
    core::Ref<tracks::Track> followed;
    int updates = 0;
};

/** The pair of listeners that feed one deck view. */
struct DeckArtworkFeed
{
    pipes::Input<pipes::RefConnectionPort<Player>>* playerPort = nullptr;
    lube::ImagePort* artworkPort = nullptr;
    PlayerTrackListener* trackListener = nullptr;
    TrackArtworkListener* artworkListener = nullptr;

    void create();
    void destroy();
};
} // namespace gorvi
