// The decks' cover area: the view registry, the click steps, the layers'
// geometry and pictures, and the listeners that bring a deck's artwork.

#include "CaseTable.h"
#include "TestDeck.h"
#include "TestSupport.h"
#include <PlaylistWorld.h>

#include <druvo/deck_panel/druvo_DeckView.h>
#include <gorvi/gorvi_CollectionRepositoryLookAndFeel.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>

#include <gtest/gtest.h>

#include <limits>

using gorvi::AnimationViews;
using gorvi::DeckAnimationIds;

namespace
{
using Step = DeckAnimationIds::Step;

juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

core::Ref<lube::ImageObject> objectOf (const juce::Image& image)
{
    return core::Ref<lube::ImageObject> (new lube::ImageObject (image));
}

juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

bool isRed (juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() < 60 && c.getBlue() < 60;
}

lube::Value artworkValue (const juce::Image& image)
{
    return lube::Value::of<tracks::ArtworkType> (tracks::ArtworkRef (new tracks::ArtworkObject (image)));
}

core::Ref<playlist_world::WorldTrack> makeTrack (uint64_t id)
{
    return core::Ref<playlist_world::WorldTrack> (new playlist_world::WorldTrack (id, nullptr, "/music/track" + juce::String ((int) id) + ".wav"));
}

/** Installs the collection's look-and-feel as the default for one test. */
struct CollectionLook
{
    CollectionLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~CollectionLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    gorvi::CollectionRepositoryLookAndFeel look;
};
} // namespace

//==============================================================================
TEST (AnimationViews, NamesAndIdsBothWays)
{
    auto* views = AnimationViews::getInstance();
    ASSERT_NE (views, nullptr);
    const struct { const char* name; int id; } rows[] = { { "fullArtwork", 30 }, { "fullArtworkNeedled", 14 },
                                                          { "fullArtworkNeedledPhased", 6 }, { "staticDisk", 29 },
                                                          { "staticDiskNeedled", 13 }, { "staticDiskNeedlePhased", 5 } };
    for (const auto& row : rows)
    {
        TANDRO_TRACE_ROW (rows, row);
        EXPECT_EQ (views->findView (row.name), row.id);
        EXPECT_EQ (views->getViewName (row.id), row.name);
    }
    EXPECT_EQ (views->findView ("staticDiskNeedledPhased"), 0) << "the registry spells it without the d";
    EXPECT_EQ (views->findView (""), 0);
    EXPECT_EQ (views->findView ("noSuchView"), 0);
    EXPECT_EQ (views->getViewName (0), "");
    EXPECT_EQ (views->getViewName (31), "");
}

TEST (DeckAnimationIds, StepTable)
{
    const struct { int current; Step step; bool flag; int next; } rows[] = {
        { 30, Step::next, true, 14 },      { 30, Step::next, false, 29 },     { 30, Step::previous, true, 5 },
        { 30, Step::previous, false, 29 }, { 14, Step::next, true, 6 },       { 14, Step::next, false, 29 },
        { 14, Step::previous, true, 30 },  { 14, Step::previous, false, 30 }, { 6, Step::next, true, 29 },
        { 6, Step::previous, true, 14 },   { 6, Step::previous, false, 30 },  { 29, Step::next, true, 13 },
        { 29, Step::next, false, 30 },     { 29, Step::previous, true, 6 },   { 29, Step::previous, false, 30 },
        { 13, Step::next, true, 5 },       { 13, Step::next, false, 30 },     { 13, Step::previous, false, 29 },
        { 5, Step::next, true, 30 },       { 5, Step::previous, true, 13 },   { 5, Step::previous, false, 29 },
        { 0, Step::next, true, 30 },       { 7, Step::previous, false, 30 },
        { 30, Step::enablingChanged, false, 30 }, { 14, Step::enablingChanged, false, 30 },
        { 6, Step::enablingChanged, false, 30 },  { 29, Step::enablingChanged, false, 29 },
        { 13, Step::enablingChanged, false, 29 }, { 5, Step::enablingChanged, false, 29 },
        { 0, Step::enablingChanged, false, 30 },  { 13, Step::enablingChanged, true, 13 },
        { 0, Step::enablingChanged, true, 0 },
    };
    for (const auto& row : rows)
    {
        TANDRO_TRACE_ROW (rows, row);
        EXPECT_EQ (DeckAnimationIds::stepFrom (row.current, row.step, row.flag), row.next);
    }
}

TEST (DeckAnimationIds, ClicksCycleTheViewsThroughThePorts)
{
    gorvi::DeckAnimationComponent deck;
    auto& ids = deck.getIds();
    EXPECT_EQ (ids.viewIdPort.getValue(), 30);
    ids.externalControlPort.setValue (true);
    ids.needleViewsEnabledPort.setValue (true);
    EXPECT_EQ (ids.viewIdPort.getValue(), 30) << "an enabling input turning true changes nothing";

    const int forward[] = { 14, 6, 29, 13, 5, 30 };
    for (int expected : forward)
    {
        deck.clicked.fire();
        EXPECT_EQ (ids.viewIdPort.getValue(), expected);
    }
    deck.rightClicked.fire();
    EXPECT_EQ (ids.viewIdPort.getValue(), 5);

    // The mask follows: view 5 shows layers 1, 3 and 4.
    auto& layers = deck.getAnimation();
    EXPECT_FALSE (layers.blinkerA.isVisible());
    EXPECT_TRUE (layers.blinkerB.isVisible());
    EXPECT_FALSE (layers.blinkerC.isVisible());
    EXPECT_TRUE (layers.needle.isVisible());

    // An enabling input turning false takes the needle and phase views away.
    deck.clicked.fire(); // 30
    deck.clicked.fire(); // 14
    deck.clicked.fire(); // 6
    deck.clicked.fire(); // 29
    deck.clicked.fire(); // 13
    ids.externalControlPort.setValue (false);
    EXPECT_EQ (ids.viewIdPort.getValue(), 29);
    ids.externalControlPort.setValue (false);
    EXPECT_EQ (ids.viewIdPort.getValue(), 29) << "on 29 nothing changes";
    deck.clicked.fire();
    EXPECT_EQ (ids.viewIdPort.getValue(), 30);
    deck.rightClicked.fire();
    EXPECT_EQ (ids.viewIdPort.getValue(), 29);
}

TEST (DeckAnimationIds, AClickStepsFromTheViewTheHostSet)
{
    gorvi::DeckAnimationComponent deck;
    auto& ids = deck.getIds();
    ids.viewIdPort.setValue (14); // a stored view, with the needle views not enabled
    EXPECT_TRUE (deck.getAnimation().needle.isVisible());
    deck.clicked.fire();
    EXPECT_EQ (ids.viewIdPort.getValue(), 29);
    ids.viewIdPort.setValue (14);
    deck.rightClicked.fire();
    EXPECT_EQ (ids.viewIdPort.getValue(), 30);
    // An unknown stored name is id 0: every layer shows, and a click gives 30.
    ids.viewIdPort.setValue (0);
    EXPECT_TRUE (deck.getAnimation().blinkerC.isVisible());
    deck.clicked.fire();
    EXPECT_EQ (ids.viewIdPort.getValue(), 30);
}

//==============================================================================
TEST (NeedlePathComponent, TheBarHangsFromTheTopEdge)
{
    const struct { int w, h; juce::Rectangle<int> area; } rows[] = {
        { 100, 100, { 47, 0, 7, 20 } }, { 101, 100, { 47, 0, 7, 20 } }, { 200, 200, { 94, 0, 13, 40 } },
        { 88, 65, { 42, 0, 5, 12 } },   { 150, 100, { 71, 0, 9, 20 } },
    };
    for (const auto& row : rows)
    {
        TANDRO_TRACE_ROW (rows, row);
        EXPECT_EQ (gorvi::NeedlePathComponent::needleArea (row.w, row.h), row.area);
    }
    gorvi::SingleDeckAnimationComponent layers;
    EXPECT_EQ (layers.needle.pathLayer.getRenderer().area.getValue(), juce::Rectangle<int> (47, 0, 7, 20));
    layers.sizePort.setValue (std::pair<int, int> (200, 200));
    EXPECT_EQ (layers.needle.pathLayer.getRenderer().area.getValue(), juce::Rectangle<int> (94, 0, 13, 40));
}

TEST (NeedleFillComponent, TheFillDiscGrowsWithTheProgress)
{
    const struct { int w, h; float progress; int side; } rows[] = {
        { 200, 200, 0.0f, 60 },  { 200, 200, 1.0f, 200 }, { 200, 200, 0.5f, 130 }, { 100, 100, 0.5f, 65 },
        { 90, 60, 0.25f, 43 },   { 200, 200, 2.0f, 200 }, { 200, 200, -1.0f, 60 },
        { 200, 200, std::numeric_limits<float>::quiet_NaN(), 60 },
    };
    for (const auto& row : rows)
    {
        TANDRO_TRACE_ROW (rows, row);
        EXPECT_EQ (gorvi::NeedleFillComponent::fillSide (row.w, row.h, row.progress), row.side);
    }
    gorvi::SingleDeckAnimationComponent layers;
    layers.sizePort.setValue (std::pair<int, int> (200, 200));
    auto& fill = layers.needle.fillLayer;
    EXPECT_EQ (fill.getMaskResizer().size.getValue(), (std::pair<int, int> (60, 60)));
    fill.progress.setValue (1.0f);
    EXPECT_EQ (fill.getMaskResizer().size.getValue(), (std::pair<int, int> (200, 200)));
}

TEST (NeedleFillComponent, TheMarkerIsColouredOnlyInsideTheDisc)
{
    gorvi::SingleDeckAnimationComponent layers;
    layers.sizePort.setValue (std::pair<int, int> (200, 200));
    layers.blinkerA.getBlender().colour.setValue (juce::Colour (0xFFF04630));
    auto& fill = layers.needle.fillLayer;
    const auto empty = fill.getShownImage();
    ASSERT_TRUE (empty.isValid());
    int coloured = 0;
    for (int y = 0; y < 40; ++y)
        coloured += empty.getPixelAt (100, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (coloured, 0) << "at rest the disc (side 60) does not reach the bar";
    fill.progress.setValue (1.0f);
    const auto full = fill.getShownImage();
    EXPECT_GT (full.getPixelAt (100, 20).getAlpha(), 0);
    EXPECT_EQ (full.getPixelAt (100, 20).withAlpha ((juce::uint8) 255), juce::Colour (0xFFF04630));
}

//==============================================================================
TEST (StaticDiskComponent, TheDiskPicturesAreAlways90Square)
{
    gorvi::SingleDeckAnimationComponent layers;
    lube::ImagePort artwork;
    layers.fullArtwork.getResizer().image.connect (&artwork, true);
    artwork.setReference (objectOf (filled (50, 50, juce::Colours::red)));
    const std::pair<int, int> sizes[] = { { 90, 90 }, { 88, 65 }, { 200, 200 }, { 30, 300 }, { 1, 1 } };
    for (const auto& size : sizes)
    {
        TANDRO_TRACE_ROW (sizes, size);
        layers.sizePort.setValue (size);
        const auto disk = layers.staticDisk.getShownImage();
        const auto turning = layers.rotatingDisk.getShownImage();
        EXPECT_EQ (disk.getBounds(), juce::Rectangle<int> (0, 0, 90, 90));
        EXPECT_EQ (turning.getBounds(), juce::Rectangle<int> (0, 0, 90, 90));
    }
}

TEST (DeckComponent, ACoverOrARecordInPixels)
{
    gorvi::DeckComponent view;
    lube::ImagePort artwork;
    view.getArtworkPort().connect (&artwork, true);
    artwork.setReference (objectOf (filled (120, 120, juce::Colours::red)));
    view.setSize (90, 90);
    EXPECT_EQ (view.getSizePort().getValue(), (std::pair<int, int> (90, 90)));

    auto cover = snapshot (view);
    for (auto point : { juce::Point<int> (1, 1), juce::Point<int> (45, 45), juce::Point<int> (88, 88) })
        EXPECT_TRUE (isRed (cover.getPixelAt (point.x, point.y))) << point.toString();

    view.getAnimationComponent().clicked.fire();
    EXPECT_EQ (view.getViewIdPort().getValue(), AnimationViews::staticDisk);
    EXPECT_TRUE (tandro::test::runPendingMessages()); // the stack lays out what it shows now
    auto record = snapshot (view);
    EXPECT_EQ (record.getPixelAt (1, 1).getAlpha(), 0) << "outside the disc";
    EXPECT_TRUE (isRed (record.getPixelAt (45, 5))) << record.getPixelAt (45, 5).toString();
    EXPECT_TRUE (isRed (record.getPixelAt (20, 45))) << record.getPixelAt (20, 45).toString();
    EXPECT_FALSE (isRed (record.getPixelAt (45, 45))) << "the record's centre";

    view.getAnimationComponent().clicked.fire();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (isRed (snapshot (view).getPixelAt (1, 1)));
}

TEST (DeckComponent, TheRecordTurnsInHundredSteps)
{
    gorvi::DeckComponent view;
    lube::ImagePort artwork;
    view.getArtworkPort().connect (&artwork, true);
    auto picture = filled (90, 90, juce::Colours::red);
    picture.clear ({ 40, 0, 10, 45 }, juce::Colours::blue);
    artwork.setReference (objectOf (picture));
    view.setSize (90, 90);
    auto& rotating = view.getAnimationComponent().getAnimation().rotatingDisk;
    const auto atRest = rotating.getShownImage();
    EXPECT_EQ (atRest.getPixelAt (45, 15).getBlue(), 255);
    view.getRotationPort().setValue (90.0f);
    const auto quarter = rotating.getShownImage();
    EXPECT_LT (quarter.getPixelAt (45, 15).getBlue(), 100);
    const bool right = quarter.getPixelAt (75, 45).getBlue() > 200, left = quarter.getPixelAt (15, 45).getBlue() > 200;
    EXPECT_NE (right, left) << "the blue bar now points to one side";
    for (int i = 0; i < 360; ++i)
        view.getRotationPort().setValue ((float) i);
    EXPECT_LE (rotating.getRotator().getNumCachedImages(), 100u);
}

TEST (DeckComponent, BrowsingShowsTheRecordStackByDirection)
{
    gorvi::DeckComponent view;
    view.setSize (90, 90);
    auto& switcher = view.getBrowsingComponent().getSwitcher();
    EXPECT_TRUE (view.getAnimationComponent().isVisible());
    EXPECT_FALSE (view.getBrowsingComponent().isVisible());
    view.getBrowsingPort().setValue (true);
    EXPECT_FALSE (view.getAnimationComponent().isVisible());
    EXPECT_TRUE (view.getBrowsingComponent().isVisible());

    const struct { float direction; int picture; } rows[] = { { 0.0f, 0 }, { -0.5f, 2 }, { 0.5f, 1 }, { -0.0f, 0 }, { 3.0f, 1 } };
    for (const auto& row : rows)
    {
        TANDRO_TRACE_ROW (rows, row);
        view.getBrowseDirectionPort().setValue (row.direction);
        auto* shown = switcher.image.getPointer();
        auto* expected = row.picture == 0 ? switcher.idleImage.getPointer()
                         : row.picture == 1 ? switcher.upImage.getPointer()
                                            : switcher.downImage.getPointer();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown, expected);
        EXPECT_EQ (shown->getImage().getBounds(), juce::Rectangle<int> (0, 0, 90, 90));
    }
    EXPECT_NE (switcher.upImage.getPointer()->getImage().getPixelAt (36, 20), switcher.downImage.getPointer()->getImage().getPixelAt (36, 20));
    view.getBrowsingPort().setValue (false);
    EXPECT_TRUE (view.getAnimationComponent().isVisible());
}

TEST (DeckComponent, ThePhaseMeterIsLayerThreeAndOwned)
{
    gorvi::DeckComponent view;
    auto* meter = new juce::Component();
    view.setPhaseMeter (meter);
    auto& layers = view.getAnimationComponent().getAnimation();
    EXPECT_EQ (layers.getIndexOfChildComponent (meter), 3);
    EXPECT_EQ (layers.getIndexOfChildComponent (&layers.needle), 4);
    EXPECT_FALSE (meter->isVisible()) << "view 30 hides layer 3";
    view.getViewIdPort().setValue (AnimationViews::fullArtworkNeedledPhased);
    EXPECT_TRUE (meter->isVisible());
    EXPECT_TRUE (layers.needle.isVisible());
}

//==============================================================================
TEST (DeckArtworkFeed, ADeckWithoutATrackShowsTheDefaultPicture)
{
    {
        // A look-and-feel without the icon's drawing made the shared icon first.
        gorvi::RepositoryLookAndFeel plain;
        EXPECT_EQ (plain.renderIconImage (false).getPixelAt (50, 50).getAlpha(), 0);
    }
    CollectionLook look;
    gorvi::DeckArtworkFeed feed;
    feed.create();
    auto* shown = feed.artworkPort->getPointer();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getImage().getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_GT (shown->getImage().getPixelAt (50, 50).getAlpha(), 0) << "the browser's icon draws something";
    feed.destroy();
    EXPECT_EQ (feed.artworkPort, nullptr);
}

TEST (DeckArtworkFeed, FollowsTheDeckItsTrackAndItsArtwork)
{
    CollectionLook look;
    core::Ref<gorvi_test::TestDeck> deckA (new gorvi_test::TestDeck (1)), deckB (new gorvi_test::TestDeck (2));
    pipes::RefConnectionPort<gorvi::Player> holder;
    gorvi::DeckArtworkFeed feed;
    feed.create();
    feed.playerPort->connect (&holder, true);
    holder.setReference (deckA.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return feed.trackListener->getFollowedDeck() == deckA.get(); }));

    auto track = makeTrack (1);
    track->values[tracks::property::artwork] = artworkValue (filled (100, 100, juce::Colours::red));
    deckA->loadTrack (nullptr, core::Ref<tracks::Track> (track.get()), true);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        auto* shown = feed.artworkPort->getPointer();
        return shown != nullptr && isRed (shown->getImage().getPixelAt (50, 50)); }));

    // Only the artwork property makes it work the picture out again.
    const int before = feed.artworkListener->getUpdateCount();
    track->setValue (lube::Id (tracks::property::name), lube::Value (juce::String ("Renamed")));
    track->setValue (lube::Id (tracks::property::rating), lube::Value::of<lube::Int32Type> (3));
    EXPECT_EQ (feed.artworkListener->getUpdateCount(), before);
    track->setValue (lube::Id (tracks::property::artwork), artworkValue (filled (10, 10, juce::Colours::blue)));
    EXPECT_EQ (feed.artworkListener->getUpdateCount(), before + 1);
    EXPECT_EQ (feed.artworkPort->getPointer()->getImage().getPixelAt (5, 5), juce::Colours::blue);

    // An empty picture gives the default one, not a blank.
    track->setValue (lube::Id (tracks::property::artwork), artworkValue (juce::Image()));
    EXPECT_EQ (feed.artworkPort->getPointer()->getImage().getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_GT (feed.artworkPort->getPointer()->getImage().getPixelAt (50, 50).getAlpha(), 0);

    // Moved to deck B: deck A's loads reach it no more.
    holder.setReference (deckB.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return feed.trackListener->getFollowedDeck() == deckB.get(); }));
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (feed.trackListener->trackPort.getPointer(), nullptr);
    const int updates = feed.artworkListener->getUpdateCount();
    auto other = makeTrack (2);
    deckA->loadTrack (nullptr, core::Ref<tracks::Track> (other.get()), true);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (feed.trackListener->trackPort.getPointer(), nullptr);
    EXPECT_EQ (feed.artworkListener->getUpdateCount(), updates);
    EXPECT_EQ (deckA->getTrackListeners().getNumListeners(), 0);
    feed.destroy();
}

TEST (DeckArtworkFeed, OddPicturesStillGiveACover)
{
    CollectionLook look;
    gorvi::DeckArtworkFeed feed;
    feed.create();
    core::Ref<gorvi_test::TestDeck> deck (new gorvi_test::TestDeck (1));
    pipes::RefConnectionPort<gorvi::Player> holder;
    feed.playerPort->connect (&holder, true);
    holder.setReference (deck.get());
    auto track = makeTrack (3);
    deck->loadTrack (nullptr, core::Ref<tracks::Track> (track.get()), true);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return feed.artworkListener->getUpdateCount() >= 2; }));

    // Bytes that are no picture decode to nothing: the default picture.
    juce::MemoryBlock garbage ("not a picture at all", 20);
    track->setValue (lube::Id (tracks::property::artwork),
                     lube::Value::of<tracks::ArtworkType> (tracks::ArtworkRef (new tracks::ArtworkObject (garbage))));
    EXPECT_EQ (feed.artworkPort->getPointer()->getImage().getBounds(), juce::Rectangle<int> (0, 0, 100, 100));

    track->setValue (lube::Id (tracks::property::artwork), artworkValue (filled (1, 1, juce::Colours::red)));
    EXPECT_EQ (feed.artworkPort->getPointer()->getImage().getWidth(), 1);

    // A huge one is scaled down once, when it comes.
    track->setValue (lube::Id (tracks::property::artwork), artworkValue (filled (8000, 4000, juce::Colours::red)));
    const auto big = feed.artworkPort->getPointer()->getImage();
    EXPECT_EQ (big.getWidth(), gorvi::largestDeckArtworkSide);
    EXPECT_EQ (big.getHeight(), gorvi::largestDeckArtworkSide / 2);

    // Unloaded: the default picture again.
    holder.setReference (nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        return feed.artworkPort->getPointer()->getImage().getBounds() == juce::Rectangle<int> (0, 0, 100, 100); }));
    feed.destroy();
}

TEST (DeckArtworkFeed, ADeckUnloadedWhileBlinkingBlinksOverTheDefaultPicture)
{
    CollectionLook look;
    gorvi::DeckComponent view;
    gorvi::DeckArtworkFeed feed;
    feed.create();
    view.getArtworkPort().connect (feed.artworkPort, true);
    core::Ref<gorvi_test::TestDeck> deck (new gorvi_test::TestDeck (1));
    pipes::RefConnectionPort<gorvi::Player> holder;
    feed.playerPort->connect (&holder, true);
    holder.setReference (deck.get());
    auto track = makeTrack (4);
    track->values[tracks::property::artwork] = artworkValue (filled (100, 100, juce::Colours::red));
    deck->loadTrack (nullptr, core::Ref<tracks::Track> (track.get()), true);
    view.setSize (90, 90);
    auto& blinker = view.getAnimationComponent().getAnimation().blinkerA;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return isRed (snapshot (view).getPixelAt (45, 45)); }));
    view.getColourPort().setValue (juce::Colour (0xFFF0C830));
    view.getBlinkPort().setValue (true);
    EXPECT_TRUE (blinker.blinking.getValue());

    EXPECT_TRUE (deck->unloadTrack (nullptr));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! isRed (snapshot (view).getPixelAt (45, 45)); }));
    // Still blinking, now over the default picture.
    EXPECT_TRUE (blinker.blinking.getValue());
    for (auto point : { juce::Point<int> (2, 2), juce::Point<int> (45, 45), juce::Point<int> (80, 60) })
        EXPECT_FALSE (isRed (snapshot (view).getPixelAt (point.x, point.y))) << point.toString();
    view.getBlinkPort().setValue (false);
    view.getArtworkPort().disconnect();
    feed.destroy();
}
