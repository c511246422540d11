#include <tracks/tracks_RepositoryLookAndFeel.h>

namespace tracks
{
RepositoryLookAndFeelColourCatalog& RepositoryLookAndFeelColourCatalog::getInstance()
{
    static RepositoryLookAndFeelColourCatalog* catalog = new RepositoryLookAndFeelColourCatalog();
    return *catalog;
}

RepositoryLookAndFeelColourCatalog::RepositoryLookAndFeelColourCatalog()
{
    add (AlbumBrowserColourIds::gradientStop, "AlbumBrowser", "GradientStopColour");
    add (AlbumBrowserColourIds::title, "AlbumBrowser", "TitleColour");
    add (AlbumBrowserColourIds::artist, "AlbumBrowser", "ArtistColour");
    add (SmartPlaylistColourIds::background, "SmartPlaylistComponent", "BackgroundColour");
}

const lube::LubeLookAndFeelColourCatalog& RepositoryLookAndFeel::getColourCatalog() const
{
    return RepositoryLookAndFeelColourCatalog::getInstance();
}

juce::Image RepositoryLookAndFeel::getArtworkFrameImage (juce::Rectangle<int>& area)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        area = { 0, 0, 102, 102 };
    return {};
}

juce::Image RepositoryLookAndFeel::getArtworkHighlightImage() { return {}; }
juce::Image RepositoryLookAndFeel::getArtworkPlaceholderImage (const juce::String&, const juce::String&) { return {}; }
juce::Image RepositoryLookAndFeel::createArtworkReflection (const juce::Image&) { return {}; }
juce::Drawable* RepositoryLookAndFeel::getQualityIcon (int) { return nullptr; }
std::unique_ptr<juce::Button> RepositoryLookAndFeel::createAddCriterionButton() { return {}; }
std::unique_ptr<juce::Button> RepositoryLookAndFeel::createClearCriteriaButton() { return {}; }
std::unique_ptr<juce::Button> RepositoryLookAndFeel::createValidateButton() { return {}; }
std::unique_ptr<juce::Button> RepositoryLookAndFeel::createRemoveCriterionButton() { return {}; }
}
