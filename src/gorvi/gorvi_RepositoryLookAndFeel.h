#pragma once

// The look-and-feel of the collection browser: the repository widgets
// (headers, tree, node dock, spotlight, resizer bars, star ratings, artwork),
// the framework's standard widgets (buttons, scroll bars, menus, alert boxes)
// and the drawable buttons of the criteria and autoplay bars. The collection
// panel and the Info pane use subclasses that add the colours and the
// artwork drawings.

#include <tracks_db/tracks_db_RepositoryLookAndFeel.h>

#include <druvo/deck_panel/druvo_DeckView.h>

#include <pipes/pipes_RefCountedDrawable.h>

#include <array>

namespace gorvi
{
class RepositoryLookAndFeel : public tracks_db::RepositoryLookAndFeel, public DefaultArtworkSource
{
public:
    /** The look-and-feel's own colour ids (no catalogue names them). */
    enum ColourIds
    {
        menuBarTopLineColourId = 0x20900200,
        menuBarGradientTopColourId = 0x20900201,
        menuBarGradientBottomColourId = 0x20900202,
        menuBarBottomLineColourId = 0x20900203,
        menuBarItemTextColourId = 0x20900204,
        buttonOutlineColourId = 0x20900300
    };

    static constexpr int iconSize = 100;
    static constexpr int defaultFrameSize = 102;

    RepositoryLookAndFeel();
    ~RepositoryLookAndFeel() override;

    // juce::LookAndFeel
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool mouseOver,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool mouseOver, bool down) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int direction,
                              bool vertical, bool mouseOver, bool down) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                        int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    int getDefaultScrollbarWidth() override { return 12; }
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour,
                                   bool isOpen, bool mouseOver) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override { return juce::Font (15.0f); }
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool mouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& text,
                          bool mouseOverItem, bool menuOpen, bool mouseOverBar, juce::MenuBarComponent&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    juce::Button* createFilenameComponentBrowseButton (const juce::String& text) override;
    void layoutFilenameComponent (juce::FilenameComponent&, juce::ComboBox* fileBox, juce::Button* browseButton) override;
    int getDefaultMenuBarHeight() override { return 22; }
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool vertical, bool mouseOver,
                                          bool dragging) override;

    // skarn::SkarnBaseLookAndFeel
    void drawHeaderBackground (juce::Graphics&, int width, int height, bool highlighted) override;

    // stuff::RepositoryLookAndFeel
    void drawTableHeaderColumnLines (juce::Graphics&, int width, int height,
                                     const juce::Array<juce::Rectangle<int>>& columns) override;
    void drawTreeItemSelection (juce::Graphics&, int width, int height, bool selected, bool focused) override;
    void drawRepositoryHeaderBackground (juce::Graphics&, int width, int height) override;
    void drawTreeViewHeaderBackground (juce::Graphics&, int width, int height) override;
    void drawSpotlightBox (juce::Graphics&, int width, int height, bool focused) override;
    void drawRepositoryResizerBar (juce::Graphics&, int width, int height, bool vertical, bool mouseOver,
                                   bool dragging, bool collapsed) override;
    void drawNodeDockBackground (juce::Graphics&, int width, int height, bool highlighted, bool reversed) override;
    void fillNodeDockHighlight (juce::Graphics&, juce::Rectangle<int> area) override;
    void fillNodeDockDropHighlight (juce::Graphics&, int width, int height) override;
    void drawNodeDockButtonOverlay (juce::Graphics&, int width, int height, bool highlighted) override;
    /** Stars, rendered once per size, colour, value and maximum and cached. */
    void drawRatingDots (juce::Graphics&, int width, int height, int style, int value, int maximum) override;

    // tracks::RepositoryLookAndFeel
    juce::Image getArtworkFrameImage (juce::Rectangle<int>& area) override;
    juce::Image getArtworkHighlightImage() override;
    juce::Image getArtworkPlaceholderImage (const juce::String& title, const juce::String& artist) override;
    juce::Image createArtworkReflection (const juce::Image& image) override;
    juce::Drawable* getQualityIcon (int level) override;
    std::unique_ptr<juce::Button> createAddCriterionButton() override;
    std::unique_ptr<juce::Button> createClearCriteriaButton() override;
    std::unique_ptr<juce::Button> createValidateButton() override;
    std::unique_ptr<juce::Button> createRemoveCriterionButton() override;

    // tracks_db::RepositoryLookAndFeel
    std::unique_ptr<juce::DrawableButton> createAutoplayPlayButton() override;
    std::unique_ptr<juce::DrawableButton> createAutoplayTargetButton() override;
    std::unique_ptr<juce::DrawableButton> createAutoplayPreviousButton() override;
    std::unique_ptr<juce::DrawableButton> createAutoplayNextButton() override;
    std::unique_ptr<juce::DrawableButton> createAutoplayRepeatButton() override;
    std::unique_ptr<juce::DrawableButton> createAutoplayShuffleButton() override;
    std::unique_ptr<juce::DrawableButton> createAutoplaySyncButton() override;
    void drawAutoplayControlBarBackground (juce::Graphics&, juce::Rectangle<int> bounds) override;

    /** The shared 100 x 100 artwork icon, the same image for every instance
        and whatever the flag asks. */
    juce::Image renderIconImage (bool withFrame);
    /** The decks' cover for a track without artwork: the icon. */
    juce::Image getDefaultArtwork() override { return renderIconImage (false); }

    /** The image-cache key of a rating. */
    static juce::int64 ratingKey (int width, int height, juce::Colour active, int value, int maximum);
    /** The image-cache key of a placeholder. */
    static juce::int64 placeholderKey (const juce::String& title, const juce::String& artist);

    /** A built-in drawing (resources/browser) with one colour replaced, or null. */
    static std::unique_ptr<juce::Drawable> createBuiltInDrawable (const char* name, const char* colour = nullptr);

    /** For tests: forgets the shared artwork icon and frame. */
    static void clearSharedImages();

protected:
    /** The subclasses' artwork drawings (SVG bytes that outlive the look-and-feel). */
    void setArtworkIconData (const void* data, size_t size) noexcept;
    void setArtworkFrameData (const void* data, size_t size) noexcept;

private:
    std::unique_ptr<juce::Drawable> createDrawableFromData (const void* data, size_t size) const;
    juce::Drawable* getToolHighlight();

    std::array<core::Ref<pipes::RefCountedDrawable>, 7> qualityIcons;
    core::Ref<pipes::RefCountedDrawable> toolHighlight;
    const void* artworkIconData = nullptr;
    size_t artworkIconSize = 0;
    const void* artworkFrameData = nullptr;
    size_t artworkFrameSize = 0;
};
}
