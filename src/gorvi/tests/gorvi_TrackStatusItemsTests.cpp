#include <gorvi/gorvi_TrackStatusItems.h>

#include <itracks/itracks_TrackStatusItems.h>
#include <tracks/tracks_TrackStatusFactory.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <lube/types/lube_Style.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::Image paintItem (const tracks::TrackStatusItem& item, int w, int h, const lube::Style& style = lube::Style())
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    item.paint (g, { 0, 0, w, h }, style);
    return image;
}

// The icon of a slot; null once the collection module's shut-down (an
// earlier test of this program) has deleted the icon set, and then the items
// give null too.
const juce::Drawable* icon (int slot)
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    return icons != nullptr ? icons->getIcon (slot)->getDrawable() : nullptr;
}
}

TEST (TrackStatusItems, PlayingMaskFollowsTheDecks)
{
    gorvi::PlayingTrackStatusItem item;
    using I = druvo::TrackStatusIcons;
    EXPECT_TRUE (item.updateDeckMask (true, 1));
    EXPECT_EQ (item.getIcon(), icon (I::playingOne));
    EXPECT_TRUE (item.updateDeckMask (true, 2));
    EXPECT_EQ (item.getParameter(), 3.0f);
    EXPECT_EQ (item.getIcon(), icon (I::playingThree));
    EXPECT_TRUE (item.updateDeckMask (false, 1));
    EXPECT_EQ (item.getParameter(), 2.0f);
    EXPECT_EQ (item.getIcon(), icon (I::playingOther));
    // Unloading a deck that does not hold the track leaves the mask.
    EXPECT_TRUE (item.updateDeckMask (false, 1));
    EXPECT_EQ (item.getParameter(), 2.0f);
    EXPECT_FALSE (item.updateDeckMask (false, 2));
    EXPECT_EQ (item.getParameter(), 0.0f);

    gorvi::PlayedTrackStatusItem played;
    EXPECT_EQ (played.getIcon(), icon (I::played));
    EXPECT_TRUE (item.isCopiedWithStatus());
    EXPECT_TRUE (played.isCopiedWithStatus());
    EXPECT_FALSE (gorvi::AutoMixingTrackStatusItem().isCopiedWithStatus());
    EXPECT_FALSE (gorvi::AutoPlayingTrackStatusItem().isCopiedWithStatus());
}

TEST (TrackStatusItems, ParametersThatAreNotNumbersCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct { float value; int expected; } cases[] = {
        { 0.0f, 0 }, { 1.9f, 1 }, { 3.0f, 3 }, { -2.5f, -2 }, { nan, 0 }, { inf, 0 }, { -inf, 0 }, { 1.0e20f, 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (gorvi::statusParameterAsInt (c.value), c.expected);
    }
    gorvi::PlayingTrackStatusItem item;
    item.setParameter (nan);
    EXPECT_EQ (item.getIcon(), icon (druvo::TrackStatusIcons::playingOther));
    EXPECT_TRUE (item.updateDeckMask (true, 1));
    EXPECT_EQ (item.getParameter(), 1.0f);
}

TEST (TrackStatusItems, TriangleKeepsItsProportionsToTheRow)
{
    const auto bounds = gorvi::makeStatusTriangle ({ 0, 0, 40, 20 }).getBounds();
    EXPECT_FLOAT_EQ (bounds.getWidth(), 14.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (bounds.getCentreX(), 20.0f);
    EXPECT_FLOAT_EQ (bounds.getCentreY(), 10.0f);
}

TEST (TrackStatusItems, AutoplayTriangleTakesTheDeckColour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float parameter; juce::uint32 fill; } cases[] = {
        { 1.0f, 0xFFF0C830 }, { 2.0f, 0xFFF04630 }, { 0.0f, 0 }, { 3.0f, 0 }, { nan, 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        gorvi::AutoPlayingTrackStatusItem item;
        item.setParameter (c.parameter);
        auto image = paintItem (item, 40, 20);
        EXPECT_EQ (image.getPixelAt (19, 10).getARGB(), c.fill);
        // The outline is there in every case.
        EXPECT_GT (image.getPixelAt (13, 10).getAlpha(), 100);
    }
    gorvi::AutoMixingTrackStatusItem mixing;
    EXPECT_EQ (paintItem (mixing, 40, 20).getPixelAt (19, 10).getARGB(), 0xFFFFA500u);

    std::unique_ptr<gorvi::AutoPlayingTrackStatusItem> copy;
    {
        gorvi::AutoPlayingTrackStatusItem item;
        item.setParameter (2.0f);
        copy.reset (item.clone());
    }
    EXPECT_EQ (copy->getKind(), 7);
    EXPECT_EQ (copy->getParameter(), 2.0f);
}

TEST (TrackStatusItems, ITunesItems)
{
    juce::LookAndFeel_V2 lf;
    lf.setColour (juce::TextEditor::textColourId, juce::Colours::red);
    lf.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::blue);
    lube::Style style;
    style.setLookAndFeel (&lf);
    itracks::PlayingTrackStatusItem playing;
    EXPECT_EQ (playing.getKind(), 5);
    EXPECT_EQ (paintItem (playing, 40, 20, style).getPixelAt (19, 10), juce::Colours::red);
    style.setHighlighted (true);
    EXPECT_EQ (paintItem (playing, 40, 20, style).getPixelAt (19, 10), juce::Colours::blue);
    EXPECT_EQ (paintItem (playing, 40, 20, style).getPixelAt (30, 10).getAlpha(), 0);

    itracks::MissingTrackStatusItem missing;
    EXPECT_EQ (missing.getKind(), 4);
    EXPECT_EQ (missing.getIcon(), nullptr);
    auto image = paintItem (missing, 40, 20);
    for (int x = 0; x < 40; x += 3)
        EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0);
    std::unique_ptr<tracks::TrackStatusItem> copy (missing.clone());
    EXPECT_EQ (copy->getKind(), 4);
}

TEST (TrackStatusItems, NineItemsRegisterInOrder)
{
    auto& factory = *tracks::TrackStatusFactory::getInstance();
    factory.clearForTesting();
    EXPECT_TRUE (gorvi::registerTrackStatusItems (factory));
    const int order[] = { 1, 2, 3, 6, 7, 8, 9, 5, 4 };
    ASSERT_EQ (factory.getNumRegistered(), 9);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (order[i]);
        EXPECT_EQ (factory.findItem (order[i]), i);
        auto item = factory.getItem (order[i]);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getParameter(), 0.0f);
    }
    EXPECT_NE (dynamic_cast<gorvi::PlayingTrackStatusItem*> (factory.getItem (8).get()), nullptr);
    // A second registration is refused and changes nothing.
    EXPECT_FALSE (gorvi::registerTrackStatusItems (factory));
    EXPECT_EQ (factory.getNumRegistered(), 9);
    factory.clearForTesting();
}
