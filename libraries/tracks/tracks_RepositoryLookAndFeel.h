#pragma once

// The look-and-feel of track browsers: the repository look-and-feel plus the
// pictures of tracks (artwork frames, placeholders and reflections, quality
// level icons) and the buttons of the smart-playlist criteria bar. The base
// draws and makes nothing of its own; the browser's look-and-feel does.

#include <stuff/stuff_RepositoryLookAndFeel.h>

namespace tracks
{
/** The "AlbumBrowser" colour ids that track browsers use. */
namespace AlbumBrowserColourIds
{
enum : int
{
    gradientStop = 0x20800202,
    title = 0x20800204,
    artist = 0x20800205
};
}

/** The colour the rows are painted in: ("SmartPlaylistComponent", "BackgroundColour"). */
namespace SmartPlaylistColourIds
{
enum : int
{
    background = 0x20800300
};
}

/** The repository catalogue with the album browser's names. */
class RepositoryLookAndFeelColourCatalog : public stuff::RepositoryLookAndFeelColourCatalog
{
public:
    static RepositoryLookAndFeelColourCatalog& getInstance();

protected:
    RepositoryLookAndFeelColourCatalog();
};

class RepositoryLookAndFeel : public stuff::RepositoryLookAndFeel
{
public:
    RepositoryLookAndFeel() = default;
    ~RepositoryLookAndFeel() override = default;

    const lube::LubeLookAndFeelColourCatalog& getColourCatalog() const override;

    /** The frame drawn round artwork, for the area (an empty area becomes
        102 x 102 and is written back). The base gives a null image. */
    virtual juce::Image getArtworkFrameImage (juce::Rectangle<int>& area);
    /** The highlight drawn over selected artwork; null in the base. */
    virtual juce::Image getArtworkHighlightImage();
    /** The picture shown for a track without artwork; null in the base. */
    virtual juce::Image getArtworkPlaceholderImage (const juce::String& title, const juce::String& artist);
    /** The reflection drawn under artwork; null in the base. */
    virtual juce::Image createArtworkReflection (const juce::Image& image);
    /** The icon of a quality level, owned by the look-and-feel; null in the base. */
    virtual juce::Drawable* getQualityIcon (int level);
    /** What the quality column draws for a level id: the level's icon. */
    virtual juce::Drawable* getQualityDrawable (int id) { return getQualityIcon (id); }

    /** New criteria bar buttons, owned by the caller; null in the base. */
    virtual std::unique_ptr<juce::Button> createAddCriterionButton();
    virtual std::unique_ptr<juce::Button> createClearCriteriaButton();
    virtual std::unique_ptr<juce::Button> createValidateButton();
    /** A criterion row's remove button; null in the base. */
    virtual std::unique_ptr<juce::Button> createRemoveCriterionButton();
};
}
