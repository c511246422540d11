#pragma once

// The track table: the repository table with the description and the
// picture of a drag of tracks, and the mosaic of several tracks' artworks.

#include <tracks/tracks_Artwork.h>

#include <stuff/stuff_TableEditor.h>

#include <functional>

namespace tracks
{
/** An artwork value from the images: none gives an empty artwork; one to
    three the first image itself; four to eight a 2 x 2 and nine or more a
    3 x 3 mosaic of 100-pixel cells on black, scaled to 100 x 100. */
lube::Value createArtworkMosaic (const juce::Array<juce::Image>& images);

/** The mosaic of the artworks of the selected rows (or of the values), in
    order; pictures without an image count for nothing, and nine at most
    are read. */
lube::Value collectArtworks (const stuff::Rows& rows, const lube::IndexSelection& selection);
lube::Value collectArtworks (const juce::Array<lube::Value>& artworks);

/** The picture that follows the mouse in a drag of the selected rows: one
    row shows its artwork with its title, album and artist; several show
    their mosaic and their number. Rows are h pixels high. */
juce::Image createTracksDragImage (const stuff::Rows& rows, const lube::IndexSelection& selection, int h,
                                   juce::LookAndFeel& lookAndFeel);

class TableEditor;

/** The enlarged cover of the one selected track, floating over its
    artwork cell like a tooltip: it shows once the pointer has rested on that
    cell and the selection has rested for the double-click time and 50 ms
    more, and it goes as soon as the pointer leaves the cell, the rows scroll,
    the table's window loses the keyboard focus or the row is no longer
    there. Hidden while several rows or none are selected or the artwork
    column is hidden. */
class ArtworkPreview : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
public:
    explicit ArtworkPreview (TableEditor& table);
    ~ArtworkPreview() override;

    /** The selection, the focus or the columns changed: hidden until the
        quiet time has passed. */
    void restart();
    /** Shows or hides the preview for the current selection and pointer now. */
    void update();
    /** Hides it now; it comes again when the pointer next moves on the cell. */
    void dismiss();
    void paint (juce::Graphics& g) override;

    /** The selected row's artwork cell on the screen, clipped to the rows in
        view; empty when there is none. */
    juce::Rectangle<int> getCellOnScreen() const;

    /** Where the pointer is on the screen, and whether the table's window
        has the keyboard focus: the desktop's by default. Tests give their own. */
    void setPointerSource (std::function<juce::Point<int>()> source) { pointer = std::move (source); }
    void setWindowFocusSource (std::function<bool()> source) { windowFocused = std::move (source); }

    /** While it shows: hides it when the pointer left the cell, the rows
        scrolled, the window lost the focus or the row went. The timer calls it. */
    void check();

    static int getDelayMs() { return juce::MouseEvent::getDoubleClickTimeout() + 50; }
    static constexpr int checkIntervalMs = 100;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;
    /** The selected track's cover, loaded; an empty value when none. */
    lube::Value selectedArtwork() const;
    bool pointerInCell() const;
    bool isWindowFocused() const;
    const void* selectedRowObject() const;

    TableEditor& table;
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black.withAlpha (0.9f), 8, { 8, 8 }) };
    bool focusInside = false;
    bool checking = false;
    std::function<juce::Point<int>()> pointer;
    std::function<bool()> windowFocused;
    // What held when it was shown.
    juce::Point<int> shownViewPosition;
    const void* shownRow = nullptr;
    bool shownWithFocus = false;
};

/** The track table: rows 19 pixels high, browsed by title. */
class TableEditor : public stuff::TableEditor
{
public:
    static constexpr int rowHeight = 19;

    TableEditor();
    ~TableEditor() override;

    ArtworkPreview& getArtworkPreview() noexcept { return *preview; }
    void selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& selection) override;
    void tableColumnsResized (juce::TableHeaderComponent* header) override;

    /** The base's key; for one row its media type after ";mediaType=". */
    juce::String getDragDescription() override;
    juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y) override;

private:
    std::unique_ptr<ArtworkPreview> preview;
};
}
