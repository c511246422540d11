#include <gorvi/gorvi_RepositoryLookAndFeel.h>

#include <gtest/gtest.h>

namespace
{
namespace ids = stuff::RepositoryColourIds;

juce::Image paintWith (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

int countOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
    return n;
}
}

TEST (BrowserLookAndFeel, StarsAreHollowBeyondTheValueAndCachedOnce)
{
    gorvi::RepositoryLookAndFeel lf;
    lf.setColour (ids::ratingActiveForeground, juce::Colours::white);
    juce::ImageCache::releaseUnusedImages();

    constexpr int w = 80, h = 20;
    const int c = (int) (0.6f * h);
    auto starCentreX = [&] (int j) { return (int) (((float) j + 0.5f) * (float) c + 2.0f * (float) j); };

    auto empty = paintWith (w, h, [&] (juce::Graphics& g) { lf.drawRatingDots (g, w, h, 0, 0, 5); });
    for (int j = 0; j < 5; ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_LT (empty.getPixelAt (starCentreX (j), h / 2).getAlpha(), 50);            // hollow
        EXPECT_GT (countOpaque (empty, { starCentreX (j) - c / 2, 0, c, h }), 0);        // outline
    }
    auto full = paintWith (w, h, [&] (juce::Graphics& g) { lf.drawRatingDots (g, w, h, 0, 5, 5); });
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ (full.getPixelAt (starCentreX (j), h / 2), juce::Colours::white);

    const auto key = gorvi::RepositoryLookAndFeel::ratingKey (w, h, juce::Colours::white, 3, 5);
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (key).isValid());
    paintWith (w, h, [&] (juce::Graphics& g) { lf.drawRatingDots (g, w, h, 0, 3, 5); });
    auto first = juce::ImageCache::getFromHashCode (key);
    ASSERT_TRUE (first.isValid());
    gorvi::RepositoryLookAndFeel other;
    other.setColour (ids::ratingActiveForeground, juce::Colours::white);
    paintWith (w, h, [&] (juce::Graphics& g) { other.drawRatingDots (g, w, h, 0, 3, 5); });
    EXPECT_EQ (juce::ImageCache::getFromHashCode (key).getPixelData(), first.getPixelData());
}

TEST (BrowserLookAndFeel, ThumbGripsOnlyOverSixteenPixels)
{
    gorvi::RepositoryLookAndFeel lf;
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::black);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::black);
    for (auto [thumb, grips] : { std::pair { 16, false }, std::pair { 17, true } })
    {
        SCOPED_TRACE (thumb);
        auto image = paintWith (12, 60, [&] (juce::Graphics& g)
                                { lf.drawScrollbar (g, bar, 0, 0, 12, 60, true, 10, thumb, false, false); });
        // The white line of a grip lifts the black thumb.
        bool lifted = false;
        for (int y = 11; y < 10 + thumb - 1; ++y)
            lifted = lifted || image.getPixelAt (5, y).getRed() > 10;
        EXPECT_EQ (lifted, grips);
    }
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 12);
    EXPECT_EQ (lf.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_EQ (lf.getDefaultMenuBarHeight(), 22);
}

TEST (BrowserLookAndFeel, ArtworkFrameIconAndPlaceholder)
{
    gorvi::RepositoryLookAndFeel::clearSharedImages();
    gorvi::RepositoryLookAndFeel lf;
    juce::Rectangle<int> area;
    auto frame = lf.getArtworkFrameImage (area);
    EXPECT_EQ (area, juce::Rectangle<int> (0, 0, 102, 102));
    EXPECT_EQ (frame.getBounds(), area);
    EXPECT_EQ (countOpaque (frame, frame.getBounds()), 0);     // no frame drawing here

    auto icon = lf.renderIconImage (true);
    EXPECT_EQ (icon.getWidth(), 100);
    gorvi::RepositoryLookAndFeel other;
    EXPECT_EQ (other.renderIconImage (false).getPixelData(), icon.getPixelData());

    const auto key = gorvi::RepositoryLookAndFeel::placeholderKey ("Title", "Artist");
    EXPECT_EQ (key, juce::String ("AlbumArtwork_Title_Artist").hashCode64());
    // The skin sets the album browser's colours; the look-and-feel has none of its own.
    lf.setColour (tracks::AlbumBrowserColourIds::title, juce::Colours::white);
    lf.setColour (tracks::AlbumBrowserColourIds::artist, juce::Colours::white);
    lf.setColour (tracks::AlbumBrowserColourIds::gradientStop, juce::Colours::black);
    auto placeholder = lf.getArtworkPlaceholderImage ("Title", "Artist");
    EXPECT_EQ (placeholder.getWidth(), 100);
    EXPECT_GT (countOpaque (placeholder, { 0, 0, 100, 40 }), 0);
    EXPECT_EQ (juce::ImageCache::getFromHashCode (key).getPixelData(), placeholder.getPixelData());
    EXPECT_EQ (lf.getArtworkPlaceholderImage ("Title", "Artist").getPixelData(), placeholder.getPixelData());

    auto highlight = lf.getArtworkHighlightImage();
    EXPECT_EQ (highlight.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    auto reflection = lf.createArtworkReflection (placeholder);
    EXPECT_EQ (reflection.getFormat(), juce::Image::RGB);
    EXPECT_EQ (reflection.getBounds(), placeholder.getBounds());
}

TEST (BrowserLookAndFeel, QualityIconsAndButtons)
{
    gorvi::RepositoryLookAndFeel lf;
    for (int level = 0; level <= 8; ++level)
    {
        SCOPED_TRACE (level);
        auto* icon = lf.getQualityIcon (level);
        EXPECT_EQ (icon != nullptr, level >= 1 && level <= 7);
        EXPECT_EQ (lf.getQualityIcon (level), icon);      // made once
    }

    const struct { std::unique_ptr<juce::DrawableButton> button; const char* name; bool toggled; } autoplay[] = {
        { lf.createAutoplayPlayButton(), "Autoplay-Play", true },
        { lf.createAutoplayTargetButton(), "Autoplay-Target", true },
        { lf.createAutoplayPreviousButton(), "Autoplay-Prev", false },
        { lf.createAutoplayNextButton(), "Autoplay-Next", false },
        { lf.createAutoplayRepeatButton(), "Autoplay-Repeat", true },
        { lf.createAutoplayShuffleButton(), "Autoplay-Shuffle", false },
        { lf.createAutoplaySyncButton(), "Autoplay-Sync", true },
    };
    for (auto& c : autoplay)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.button, nullptr);
        EXPECT_EQ (c.button->getName(), c.name);
        EXPECT_NE (c.button->getNormalImage(), nullptr);
        EXPECT_NE (c.button->getOverImage(), nullptr);
        EXPECT_NE (c.button->getDownImage(), nullptr);
        EXPECT_EQ (c.button->getToggleState(), false);
        EXPECT_EQ (c.button->findColour (juce::DrawableButton::backgroundColourId).getARGB(), 0x00FFFFFFu);
    }

    auto add = lf.createAddCriterionButton();
    auto clear = lf.createClearCriteriaButton();
    auto validate = lf.createValidateButton();
    EXPECT_EQ (add->getName(), "addCriterion");
    EXPECT_EQ (add->getTooltip(), "Add criterion");
    EXPECT_EQ (clear->getName(), "clearCriteria");
    EXPECT_EQ (clear->getTooltip(), "Clear criteria");
    EXPECT_EQ (validate->getName(), "validate");
    EXPECT_EQ (validate->getTooltip(), "");

    juce::Slider slider;
    std::unique_ptr<juce::Button> up (lf.createSliderButton (slider, true));
    std::unique_ptr<juce::Button> down (lf.createSliderButton (slider, false));
    EXPECT_EQ (up->getName(), "sliderButtonIncrement");
    EXPECT_EQ (down->getName(), "sliderButtonDecrement");
    std::unique_ptr<juce::Button> browse (lf.createFilenameComponentBrowseButton ("ignored"));
    EXPECT_EQ (browse->getName(), "...");
    EXPECT_EQ (browse->getTooltip(), "Browse");
    EXPECT_EQ (gorvi::RepositoryLookAndFeel::createBuiltInDrawable ("no-such.svg"), nullptr);
}

TEST (BrowserLookAndFeel, TreeSelectionAndHighlight)
{
    gorvi::RepositoryLookAndFeel lf;
    auto unselected = paintWith (50, 20, [&] (juce::Graphics& g) { lf.drawTreeItemSelection (g, 50, 20, false, true); });
    EXPECT_EQ (countOpaque (unselected, unselected.getBounds()), 0);
    lf.setColour (ids::treeActiveHighlight, juce::Colour (0xFF3050A0));
    auto selected = paintWith (50, 20, [&] (juce::Graphics& g) { lf.drawTreeItemSelection (g, 50, 20, true, true); });
    EXPECT_EQ (selected.getPixelAt (10, 0), juce::Colour (0xFF3050A0));

    auto overlay = paintWith (52, 52, [&] (juce::Graphics& g) { lf.drawNodeDockButtonOverlay (g, 52, 52, true); });
    EXPECT_GT (countOpaque (overlay, overlay.getBounds()), 0);
    auto none = paintWith (52, 52, [&] (juce::Graphics& g) { lf.drawNodeDockButtonOverlay (g, 52, 52, false); });
    EXPECT_EQ (countOpaque (none, none.getBounds()), 0);
    auto copy = lf.clone();
    EXPECT_NE (copy, nullptr);
}
