#pragma once

// The strip of album tiles above a track list: a title bar and the albums
// of the listed tracks side by side; choosing albums narrows the list to
// their tracks through the list's album stage.

#include <tracks/tracks_TracksFilterPipeline.h>

#include <lube/table/lube_ValuesListBoxModel.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <skarn/skarn_HeaderComponent.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_ValueSelectors.h>

#include <memory>

namespace tracks
{
class AlbumBrowser;

/** The strip's title bar: a plain click clears the chosen albums. */
class AlbumBrowserHeaderComponent : public skarn::HeaderComponent
{
public:
    explicit AlbumBrowserHeaderComponent (AlbumBrowser& owner);
    void mouseUp (const juce::MouseEvent& e) override;

private:
    AlbumBrowser& owner;
};

/** One tile per album value: the cover (or the album's title placeholder)
    with the title and the artist under it, lit while chosen. */
class AlbumBrowserListBoxModel : public lube::ValuesListBoxModel
{
public:
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
};

/** The album strip: a 25-pixel title bar, "All Albums (n)", "Album: x" or
    "Multiple Albums (n)", over the tiles (114 pixels wide, 4 apart) of the
    albums the album stage finds in the listed rows. The tiles chosen go to
    the stage's selection, whose shown selection comes back to the tiles. */
class AlbumBrowser : public juce::Component, public pipes::ComponentPortHolder
{
public:
    /** The strip's height in a track list editor, and its parts. */
    static constexpr int preferredHeight = 161, headerHeight = 25, tileWidth = 114, tileGap = 4;

    AlbumBrowser();
    ~AlbumBrowser() override;

    /** Shows the albums of the stage (none: no tiles). */
    void setPipeline (AlbumFilterPipeline* pipeline);
    AlbumFilterPipeline* getPipeline() const noexcept { return pipeline; }

    /** Every album shown again: the stage passes all rows. */
    void clearSelection();

    /** The title for the albums and the chosen ones; a single chosen value
        that is no album keeps the previous title. */
    static juce::String titleFor (const lube::Values& albums, const juce::SparseSet<int>& chosen, const juce::String& previous);

    AlbumBrowserHeaderComponent& getHeader() noexcept { return header; }
    /** The tiles; null without a pipeline. */
    stuff::HorizontalValueSelector* getList() const noexcept { return list.get(); }
    lube::Values getAlbums() { return albumsInput.getValue(); }
    juce::SparseSet<int> getChosen() { return chosenInput.getValue(); }

    void resized() override;
    /** The tiles hear of it: their port changes wait while hidden. */
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    /** The clear mark at the bar's right end while albums are chosen. */
    void paintOverChildren (juce::Graphics& g) override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "AlbumBrowser"; }

private:
    /** A cover of a listed track changed: the tiles are drawn again (on the
        message thread). */
    struct ArtworkListener : public stuff::RowsListener, private juce::AsyncUpdater
    {
        explicit ArtworkListener (AlbumBrowser& b) : browser (b) {}
        ~ArtworkListener() override { cancelPendingUpdate(); }
        void rowsChanged (stuff::Rows*) override {}
        void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}
        void rowChanged (stuff::Rows*, stuff::Row*, lube::Id column) override;
        void handleAsyncUpdate() override;
        AlbumBrowser& browser;
    };

    void detach();
    void retitle();

    AlbumBrowserHeaderComponent header { *this };
    AlbumFilterPipeline* pipeline = nullptr;
    std::unique_ptr<AlbumBrowserListBoxModel> model;
    std::unique_ptr<stuff::HorizontalValueSelector> list;
    pipes::Input<lube::ValuesPort> albumsInput;
    pipes::Input<pipes::SelectionPort> chosenInput;
    pipes::Input<stuff::RowsPort> tracksInput;
    ArtworkListener artworkListener { *this };
    core::Ref<stuff::NodeRows> heardTracks;
};
}
