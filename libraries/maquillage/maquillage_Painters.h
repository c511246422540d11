#pragma once

// The painters of skin components: background (colours, gradient, image,
// sliced image), text (font, state colours, alignment, marquee) and border.

#include "maquillage_ScrollingText.h"
#include "maquillage_Style.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace maquillage
{
class SkinSource;

/** The 5-by-5 grid of source rectangles cut from an image by eight positions
    x1 x2 x3 x4 y1 y2 y3 y4 (missing entries read as 0). */
struct ImageSliceGrid
{
    juce::Rectangle<int> source[25];
    juce::Array<int> map;

    /** Computes the source rectangles from the map and the image size. */
    void compute (const juce::Array<int>& cutPositions, int imageWidth, int imageHeight);

    /** Draws the image through the grid into (0, 0, width, height): corners, the
        middle column and the middle row unscaled, the stretch zones sharing the rest. */
    void draw (juce::Graphics& g, const juce::Image& image, int width, int height) const;

    /** Destination column (or row) starts and sizes for a box size. */
    void getColumns (int width, int starts[5], int sizes[5]) const;
    void getRows (int height, int starts[5], int sizes[5]) const;
};

class BackgroundPainter
{
public:
    virtual ~BackgroundPainter() = default;

    virtual void setStyle (const LayoutComponentDescribedStyle& style, SkinSource* imageProvider);
    void setSize (int w, int h) noexcept { width = w; height = h; }
    void paint (juce::Graphics& g);

    void setActive (bool a) noexcept { active = a; }
    bool isActive() const noexcept { return active; }
    bool isOpaque() const noexcept;
    bool hasContent() const noexcept;
    const juce::Image& getCurrentImage() const noexcept;
    void setImages (const juce::Image& image, const juce::Image& activeImage, int placement);
    void setBackgroundColour (const juce::String& text);
    bool isSliced() const noexcept { return sliced; }
    const ImageSliceGrid& getSliceGrid() const noexcept { return sliceGrid; }

private:
    ImageSliceGrid sliceGrid;
    int width = 0, height = 0;
    StyleProperty<int> repeat = StyleProperty<int>::withDefault (0);
    StyleProperty<juce::Colour> backgroundColour, activeBackgroundColour, gradientColour, activeGradientColour;
    bool active = false;
    bool sliced = false;
    juce::Image image, activeImage;
    int placement = juce::RectanglePlacement::centred;
};

class TextPainter : public juce::Timer
{
public:
    ~TextPainter() override;

    void timerCallback() override;
    virtual void setStyle (const LayoutComponentDescribedStyle& style, SkinSource* imageProvider = nullptr);

    void setOwner (juce::Component* c) noexcept { owner = c; }
    void setSize (int w, int h);
    void setText (const juce::String& text);
    void setActive (bool);
    void setDisabled (bool);
    void paint (juce::Graphics& g);

    bool isStatic() const noexcept;
    const juce::String& getText() const noexcept { return text; }
    int getTextWidth() const noexcept { return textWidth; }
    int getMarqueeOffset() const noexcept { return marqueeOffset; }
    const juce::Image* getMarqueeImage() const noexcept { return marqueeImage.get(); }

    static constexpr int marqueeMode = 2;

private:
    bool inMarqueeMode() const noexcept { return textEllipsis.get() == marqueeMode; }
    juce::Colour getStateColour() const noexcept;
    juce::Font getMeasuringFont() const;
    void renderMarquee();
    void rephase (double speed);
    void startMarquee();

    juce::Component* owner = nullptr;
    int width = 0, height = 0;
    juce::String text;
    bool active = false, disabled = false;
    int paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
    int textWidth = -1;
    StyleProperty<juce::Colour> colour, activeColour, disabledColour;
    StyleProperty<juce::String> fontFamily;
    StyleProperty<double> fontHeight = StyleProperty<double>::withDefault (0.0);
    StyleProperty<int> fontStyle, textAlign, textEllipsis;
    std::unique_ptr<juce::Font> font;
    std::unique_ptr<juce::Image> marqueeImage;
    druvo::ScrollingText marqueePhase;
    int marqueeOffset = 0;
    double marqueeSpeed = 40.0;
};

class BorderPainter
{
public:
    virtual ~BorderPainter() = default;

    virtual void setStyle (const LayoutComponentDescribedStyle& style, SkinSource* imageProvider = nullptr);
    void setSize (int w, int h) noexcept { width = w; height = h; }
    void paint (juce::Graphics& g);

private:
    int width = 0, height = 0;
    StyleProperty<juce::Colour> borderColour;
    int borderType = 0;
    int top = 0, bottom = 0, left = 0, right = 0;
};
}
