#pragma once

// The program's look-and-feel for the main window, decks, mixer and panels:
// its own colour table (program ids 1 to 17 beside the framework's), fonts,
// and numbered picture slots that skins fill. Every drawing first looks for
// the pictures that concern it and draws a vector shape when they are
// missing; a colour or picture this look-and-feel lacks is taken from the
// nearest ancestor's DruvoLookAndFeel.

#include <druvo/widgets/druvo_ComponentMixin.h>

#include <skarn/skarn_FrameworkLookAndFeel.h>
#include <skarn/skarn_ImageMap.h>

#include <memory>
#include <vector>

namespace druvo
{
class DruvoButton;
class DruvoSlider;

class DruvoLookAndFeel : public skarn::FrameworkLookAndFeel, public Coloured, public Typeset
{
public:
    /** Program colour ids. */
    enum ColourIds
    {
        buttonFaceColourId = 1,
        buttonOnColourId = 2,
        meterMiddleFallbackColourId = 3,
        buttonOutlineColourId = 4,
        buttonHighlightColourId = 5,
        buttonTextColourId = 7,
        meterStartColourId = 8,
        meterMiddleColourId = 9,
        meterEndColourId = 10,
        meterUnlitColourId = 11,
        meterGapColourId = 12,
        lampOnColourId = 13,
        lampOffColourId = 14,
        ringValueColourId = 16,
        ringBackgroundColourId = 17
    };

    /** Picture slots. */
    enum Slots
    {
        horizontalTrackSlot = 0,
        horizontalThumbOverSlot = 1,
        horizontalThumbSlot = 2,
        verticalTrackSlot = 3,
        verticalThumbOverSlot = 4,
        verticalThumbSlot = 5,
        knobBackgroundSlot = 8,
        firstStripSlot = 9,
        secondStripSlot = 74,
        maxStripFrames = 65,
        ringMaskSlot = 139,
        incrementSlot = 140,
        decrementSlot = 143,
        buttonFaceSlot = 146,
        buttonFaceOverSlot = 150,
        buttonFaceOverDownSlot = 154,
        buttonFaceDownSlot = 158,
        buttonFaceHighlightedSlot = 162,
        buttonFaceDisabledSlot = 163,
        buttonOverlaySlot = 164,
        buttonOverlayOverSlot = 168,
        buttonOverlayOverDownSlot = 172,
        buttonOverlayDownSlot = 176,
        buttonOverlayHighlightedSlot = 180,
        buttonOverlayDisabledSlot = 181,
        comboSlot = 182,
        comboOverSlot = 232,
        folderIconSlot = 282,
        documentIconSlot = 283
    };

    /** The colour of an id nobody set. */
    static constexpr juce::uint32 unsetColour = 0xFFADFF2F;

    DruvoLookAndFeel();
    ~DruvoLookAndFeel() override;

    // Colours --------------------------------------------------------------
    /** Written only when it differs from the colour in effect for the id. */
    void setColour (int id, juce::Colour colour);
    /** This table's colour, else the nearest ancestor DruvoLookAndFeel's that
        has the id, else 0xFFADFF2F. */
    juce::Colour getColour (int id, const juce::Component* component = nullptr) const;
    bool isColourSpecifiedFor (int id, const juce::Component* component = nullptr) const;

    // Pictures --------------------------------------------------------------
    void setImage (int slot, const juce::Image& image);
    juce::Image getImage (int slot) const { return images.get (slot); }
    const skarn::ImageMap& getImages() const noexcept { return images; }
    /** 0: slots 0, 1, 2; 1: slots 3, 4, 5; other values: false. */
    bool hasSliderImages (int orientation) const;

    // Overlays -------------------------------------------------------------
    /** The area in the colour at 20 % opacity, "AUTO" over it in light grey
        at 80 % opacity, plain 30 points, centred. */
    void drawAutoplayOverlay (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);
    /** The zone darkened at half opacity in the current colour, outlined in
        the deck's colour, and deck 1's or deck 2's drop picture centred in
        the area less 5 pixels each side (none for another deck number). */
    void drawDeckDropHighlight (juce::Graphics& g, juce::Rectangle<int> zone, juce::Rectangle<int> area, int deck);
    int getVerticalThumbHalfSize() const noexcept { return verticalThumbHalfSize; }
    int getHorizontalThumbHalfSize() const noexcept { return horizontalThumbHalfSize; }
    const juce::RectangleList<int>& getButtonMask() const noexcept { return buttonMask; }
    const juce::RectangleList<int>& getKnobMask() const noexcept { return knobMask; }

    // Film strips ------------------------------------------------------------
    /** Cuts the picture into frames of fw x fh, stored from the first slot on
        in this look-and-feel and in the target map (emptied first). A strip
        of more than 65 frames keeps its first 65. Returns the frame count. */
    int setFilmStrip (skarn::ImageMap& target, const juce::Image& image, int frameWidth, int frameHeight, int firstSlot);
    int setFilmStripForSlot9 (skarn::ImageMap& target, const juce::Image& image, int frameWidth, int frameHeight);
    int setFilmStripForSlot74 (skarn::ImageMap& target, const juce::Image& image, int frameWidth, int frameHeight);
    int setFilmStripOfSize (skarn::ImageMap& target, const juce::Image& image, int frameSize, bool vertical);
    /** Highest filled slot among 9 to 73, minus 8. */
    int getFrameCount() const;
    /** The frame for the angle, which is snapped to it. */
    juce::Image getRotationFrame (float& angle, int baseSlot) const;
    juce::Image getFrameA (float& angle) const { return getRotationFrame (angle, firstStripSlot); }
    juce::Image getFrameB (float& angle) const { return getRotationFrame (angle, secondStripSlot); }

    static juce::Rectangle<int> trackArea (int x, int y, int width, int height, int radius, bool vertical);
    static juce::Rectangle<int> thumbArea (int x, int y, int width, int height, float proportion, int radius, bool vertical);

    bool hitTestButton (DruvoButton& button, int x, int y);
    bool hitTestSlider (DruvoSlider& slider, int x, int y);

    // Button pictures --------------------------------------------------------
    juce::Image chooseButtonImage (int state, bool over, bool down, bool highlighted, bool enabled) const;
    juce::Image chooseButtonOverlay (int state, bool over, bool down, bool highlighted, bool enabled) const;
    /** item: the selected item's index, -1 for none. */
    juce::Image chooseComboImage (int item, bool over) const;

    // Framework drawing -------------------------------------------------------
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool over,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool over, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool over, bool down) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int direction, bool vertical,
                              bool over, bool down) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                        int thumbStart, int thumbSize, bool over, bool down) override;
    int getDefaultScrollbarWidth() override { return 16; }
    const juce::Drawable* getDefaultFolderImage() override;
    const juce::Drawable* getDefaultDocumentFileImage() override;
    juce::Button* createFileBrowserGoUpButton() override;
    std::unique_ptr<juce::Button> createFileBrowserRefreshButton() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox*, juce::TextEditor*,
                                     juce::Button* goUpButton, juce::Button* refreshButton) override;
    using skarn::FrameworkLookAndFeel::layoutFileBrowserComponent;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override { return juce::Font (15.0f); }
    void drawMenuBarBackground (juce::Graphics&, int, int, bool, juce::MenuBarComponent&) override {}
    void drawMenuBarItem (juce::Graphics&, int width, int height, int index, const juce::String& text, bool overItem,
                          bool menuOpen, bool overBar, juce::MenuBarComponent&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    void drawTooltipWithFont (juce::Graphics&, const juce::String& text, int width, int height,
                              const juce::Font& font) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Button* createFilenameComponentBrowseButton (const juce::String& text) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleX, int titleW,
                                     const juce::Image* icon, bool titleOnLeft) override;
    int getDefaultMenuBarHeight() override { return 22; }
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool vertical, bool over,
                                          bool dragging) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool over, bool down) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool over, bool down) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& name, int id,
                                int width, int height, bool over, bool down, int flags) override;
    void paintToolbarButtonLabel (juce::Graphics&, int x, int y, int width, int height, const juce::String& text,
                                  juce::ToolbarItemComponent&) override;
    void playAlertSound() override {}
    std::unique_ptr<skarn::FrameworkLookAndFeel> clone() const override;

    // The program's own drawing ------------------------------------------------
    virtual void drawLed (juce::Graphics&, juce::Component&, int x, int y, int width, int height, bool isOn);
    virtual void drawFileListRow (juce::Graphics&, int width, int height, const juce::String& name,
                                  const juce::Image* icon, const juce::String& sizeText, const juce::String& timeText,
                                  bool isDirectory, bool isSelected);
    virtual void drawDruvoButton (juce::Graphics&, DruvoButton&, bool isMouseOver);
    virtual void drawButtonShape (juce::Graphics&, juce::Button&, juce::Colour colour, bool isMouseOver,
                                  bool isButtonDown);
    virtual void renderMeterImages (juce::Component&, juce::Image& lit, juce::Image& unlit, int width, int height,
                                    int segmentStep, int gap, bool reversed, bool vertical);
    virtual void renderMeterImage (juce::Component&, juce::Image& image, int width, int height, int segmentStep, int gap);
    virtual void renderLedImages (juce::Component&, juce::Image& on, juce::Image& off, int width, int height, int margin);
    virtual void drawAutoLabel (juce::Graphics&, juce::Rectangle<int> area, juce::Colour colour);
    virtual void drawDropMarker (juce::Graphics&, juce::Rectangle<int> area, int kind);
    virtual int getDruvoSliderThumbRadius (DruvoSlider& slider);

    /** The palette and fonts of the mixins (the look-and-feel is no component,
        so changing them repaints nothing). */
    const Palette& getPalette() const noexcept { return palette; }

private:
    // One ring layer of a knob: a pie segment kept where the mask is opaque.
    struct RingLayer
    {
        juce::Image image;
        float from = 0.0f, to = 0.0f;
        juce::Colour colour;
        bool valid = false;
    };

    // The two ring layers of one knob, kept between frames.
    struct RingLayers
    {
        juce::WeakReference<juce::Component> owner;
        juce::Image mask;
        RingLayer value, background;
        juce::Path pie;
    };

    juce::Colour colourOr (int id, const juce::Component* component, juce::Colour fallback) const;
    void drawButtonLabel (juce::Graphics&, juce::Button&, const juce::String& text, juce::Colour colour);
    bool drawLinearSliderPictures (juce::Graphics&, int x, int y, int width, int height, juce::Slider&);
    void drawLinearSliderVector (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                 juce::Slider::SliderStyle, juce::Slider&);
    RingLayers& ringLayersFor (juce::Component&);
    void drawRing (juce::Graphics&, juce::Component&, const juce::Image& mask, float fromValue, float toValue,
                   float start, float end, const juce::AffineTransform& transform);

    int verticalThumbHalfSize = 0;
    int horizontalThumbHalfSize = 0;
    skarn::ImageMap images;
    std::unique_ptr<juce::Drawable> folderIcon, documentIcon;
    juce::RectangleList<int> buttonMask, knobMask;
    std::vector<juce::Font> fontList;
    juce::Font smallFont;
    juce::Font defaultFont;
    std::vector<std::unique_ptr<RingLayers>> ringLayers;
};

/** A DruvoLookAndFeel that the framework deletes at shut-down. */
class DruvoLookAndFeelDeletedAtShutdown : public DruvoLookAndFeel, public juce::DeletedAtShutdown
{
};

/** The deck's seek slider look-and-feel: only the linear slider drawing is its own. */
class SeekSliderLookAndFeel : public DruvoLookAndFeelDeletedAtShutdown
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
};

/** The nearest DruvoLookAndFeel of the component or its ancestors, or null. */
DruvoLookAndFeel* findDruvoLookAndFeel (const juce::Component* component);
}
