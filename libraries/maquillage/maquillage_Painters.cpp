#include "maquillage_Painters.h"

#include "maquillage_SkinSource.h"

namespace maquillage
{
namespace
{
int mapEntry (const juce::Array<int>& map, int index) { return index < map.size() ? map[index] : 0; }
}

//==============================================================================
void ImageSliceGrid::compute (const juce::Array<int>& cutPositions, int imageWidth, int imageHeight)
{
    map = cutPositions;
    const int xs[6] = { 0, mapEntry (map, 0), mapEntry (map, 1), mapEntry (map, 2), mapEntry (map, 3), imageWidth };
    const int ys[6] = { 0, mapEntry (map, 4), mapEntry (map, 5), mapEntry (map, 6), mapEntry (map, 7), imageHeight };

    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            source[r * 5 + c] = { xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r] };
}

void ImageSliceGrid::getColumns (int w, int starts[5], int sizes[5]) const
{
    const int w0 = source[0].getWidth(), w2 = source[2].getWidth(), w4 = source[4].getWidth();
    const int a = (int) (w * 0.5 - w0 - w2 * 0.5);
    const int b = w - w0 - w2 - w4 - a;
    const int s[5] = { w0, a, w2, b, w4 };
    const int x[5] = { 0, w0, w0 + a, w0 + a + w2, w - w4 };
    for (int i = 0; i < 5; ++i)
    {
        sizes[i] = s[i];
        starts[i] = x[i];
    }
}

void ImageSliceGrid::getRows (int h, int starts[5], int sizes[5]) const
{
    const int h0 = source[0].getHeight(), h2 = source[10].getHeight(), h4 = source[20].getHeight();
    const int s = h - h0 - h2 - h4;
    const int c = (int) (s * 0.5);
    const int d = s - c;
    const int sz[5] = { h0, c, h2, d, h4 };
    const int y[5] = { 0, h0, h0 + c, h0 + c + h2, h - h4 };
    for (int i = 0; i < 5; ++i)
    {
        sizes[i] = sz[i];
        starts[i] = y[i];
    }
}

void ImageSliceGrid::draw (juce::Graphics& g, const juce::Image& image, int w, int h) const
{
    if (image.isNull())
        return;

    int colStart[5], colSize[5], rowStart[5], rowSize[5];
    getColumns (w, colStart, colSize);
    getRows (h, rowStart, rowSize);

    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
        {
            const auto& src = source[r * 5 + c];
            if (src.getWidth() <= 0 || src.getHeight() <= 0 || colSize[c] <= 0 || rowSize[r] <= 0)
                continue;
            g.drawImage (image, colStart[c], rowStart[r], colSize[c], rowSize[r], src.getX(), src.getY(),
                         src.getWidth(), src.getHeight());
        }
}

//==============================================================================
void BackgroundPainter::setStyle (const LayoutComponentDescribedStyle& style, SkinSource* imageProvider)
{
    backgroundColour = style.backgroundColor;
    activeBackgroundColour = style.backgroundColorActive;
    gradientColour = style.backgroundColorGradient;
    activeGradientColour = style.backgroundColorGradientActive;

    if (imageProvider != nullptr)
        setImages (imageProvider->getImage (style.backgroundImage.get()),
                   imageProvider->getImage (style.backgroundImageActive.get()), 804);

    int newPlacement;
    if (style.backgroundRepeat.isSet())
    {
        repeat = style.backgroundRepeat;
        newPlacement = 777;
    }
    else
    {
        newPlacement = getImagePlacement (style.backgroundAlign.get()).getFlags();
    }
    if (newPlacement != placement)
        placement = newPlacement;

    sliced = style.backgroundImageMap.isSet();
    if (sliced)
    {
        const auto& current = getCurrentImage();
        sliceGrid.compute (style.backgroundImageMap.get(), current.getWidth(), current.getHeight());
    }
}

void BackgroundPainter::paint (juce::Graphics& g)
{
    const auto& base = active ? activeBackgroundColour : backgroundColour;
    const auto& gradient = active ? activeGradientColour : gradientColour;

    if (gradient.isSet())
    {
        g.setGradientFill (juce::ColourGradient (base.get(), 0.0f, 0.0f, gradient.get(), 0.0f, (float) height, false));
        g.fillAll();
    }
    else if (base.isSet())
    {
        g.fillAll (base.get());
    }

    g.setOpacity (1.0f);

    const auto& current = getCurrentImage();
    if (sliced)
    {
        sliceGrid.draw (g, current, width, height);
        return;
    }
    if (current.isNull())
        return;

    const int iw = current.getWidth(), ih = current.getHeight();
    switch (repeat.get())
    {
        case repeatBoth: g.drawImage (current, 0, 0, width, height, 0, 0, iw, ih); break;
        case repeatX: g.drawImage (current, 0, 0, width, ih, 0, 0, iw, ih); break;
        case repeatY: g.drawImage (current, 0, 0, iw, height, 0, 0, iw, ih); break;
        default: g.drawImageWithin (current, 0, 0, width, height, juce::RectanglePlacement (placement)); break;
    }
}

bool BackgroundPainter::isOpaque() const noexcept
{
    const auto& inUse = active ? activeBackgroundColour : backgroundColour;
    return inUse.isSet() && inUse.get().getAlpha() == 255;
}

bool BackgroundPainter::hasContent() const noexcept
{
    const auto& inUse = active ? activeBackgroundColour : backgroundColour;
    return (active && activeImage.isValid()) || image.isValid() || inUse.isSet() || sliced;
}

const juce::Image& BackgroundPainter::getCurrentImage() const noexcept
{
    return (active && activeImage.isValid()) ? activeImage : image;
}

void BackgroundPainter::setImages (const juce::Image& newImage, const juce::Image& newActiveImage, int newPlacement)
{
    if (newImage.isValid())
        image = newImage;
    if (newActiveImage.isValid())
        activeImage = newActiveImage;
    if (newPlacement != placement)
        placement = newPlacement;
}

void BackgroundPainter::setBackgroundColour (const juce::String& text)
{
    backgroundColour.assign (juce::Colour::fromString (text));
}

//==============================================================================
TextPainter::~TextPainter()
{
    stopTimer();
}

void TextPainter::setStyle (const LayoutComponentDescribedStyle& style, SkinSource*)
{
    colour = style.color;
    activeColour = style.colorActive;
    disabledColour = style.colorDisabled;
    textAlign = style.textAlign;
    textEllipsis = style.textElipsis;
    fontFamily = style.fontFamily;
    fontHeight = style.fontHeight;
    fontStyle = style.fontStyle;

    if (fontFamily.isSet() && fontFamily.get().isNotEmpty())
        font = std::make_unique<juce::Font> (fontFamily.get(), (float) fontHeight.get(), fontStyle.get());

    paddingTop = style.paddingTop.get();
    paddingBottom = style.paddingBottom.get();
    paddingLeft = style.paddingLeft.get();
    paddingRight = style.paddingRight.get();
}

juce::Font TextPainter::getMeasuringFont() const
{
    return juce::Font ((float) fontHeight.get(), fontStyle.get());
}

juce::Colour TextPainter::getStateColour() const noexcept
{
    if (disabled)
        return disabledColour.get();
    if (active)
        return activeColour.get();
    return colour.get();
}

void TextPainter::setText (const juce::String& newText)
{
    text = newText;
    if (fontHeight.get() == -1.0)
        textWidth = -1;
    else
        textWidth = text.isEmpty() ? 0 : getMeasuringFont().getStringWidth (text);

    if (inMarqueeMode())
    {
        renderMarquee();
        marqueeOffset = 0;
        rephase (marqueeSpeed);
        if (marqueeImage != nullptr && marqueeImage->getWidth() > width)
        {
            startMarquee();
            return;
        }
    }

    if (isTimerRunning())
        stopTimer();
}

void TextPainter::setSize (int w, int h)
{
    width = w;
    height = h;
    if (! inMarqueeMode())
        return;

    renderMarquee();
    rephase (marqueeSpeed);
    if (marqueeImage != nullptr && marqueeImage->getWidth() > width)
    {
        startMarquee();
    }
    else
    {
        stopTimer();
        marqueeOffset = 0;
    }
}

void TextPainter::setActive (bool shouldBeActive)
{
    const bool changed = active != shouldBeActive;
    active = shouldBeActive;
    if (inMarqueeMode() && changed)
    {
        renderMarquee();
        rephase (marqueeSpeed);
        if (owner != nullptr)
            owner->repaint();
    }
}

void TextPainter::setDisabled (bool shouldBeDisabled)
{
    disabled = shouldBeDisabled;
    renderMarquee();
}

bool TextPainter::isStatic() const noexcept
{
    return ! (inMarqueeMode() && marqueeImage != nullptr && marqueeImage->getWidth() > width);
}

void TextPainter::renderMarquee()
{
    if (width <= 0 || height <= 0)
    {
        marqueeImage.reset();
        return;
    }

    const int imageWidth = juce::jmax (width, textWidth);
    if (marqueeImage != nullptr && (marqueeImage->getWidth() != imageWidth || marqueeImage->getHeight() != height))
        marqueeImage.reset();
    if (marqueeImage == nullptr)
        marqueeImage = std::make_unique<juce::Image> (juce::Image::ARGB, imageWidth, height, true);

    marqueeImage->clear (marqueeImage->getBounds(), juce::Colours::transparentBlack);
    juce::Graphics g (*marqueeImage);
    g.setColour (getStateColour());
    g.setFont (getMeasuringFont());
    int x = 0;
    if (imageWidth == width && textWidth >= 0)
        x = (width - textWidth) / 2;
    g.drawText (text, x, 0, textWidth >= 0 ? textWidth : width, height, juce::Justification::centred, false);
}

void TextPainter::rephase (double speed)
{
    if (marqueeImage == nullptr)
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double phase = marqueePhase.getPhase (now);
    marqueePhase.startTime = now;
    marqueePhase.startPhase = phase;
    marqueePhase.frequency = speed / marqueeImage->getWidth();
}

void TextPainter::startMarquee()
{
    if (marqueeImage != nullptr && marqueeImage->getWidth() > width)
    {
        if (! isTimerRunning())
            startTimer (20);
        marqueePhase.startTime = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    }
    else
    {
        stopTimer();
    }
}

void TextPainter::timerCallback()
{
    if (marqueeImage == nullptr)
        return;
    const int offset = juce::roundToInt (marqueePhase.getPhase (juce::Time::getMillisecondCounterHiRes())
                                         * marqueeImage->getWidth());
    if (offset != marqueeOffset)
    {
        marqueeOffset = offset;
        if (owner != nullptr)
            owner->repaint();
    }
}

void TextPainter::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    const bool fitToBox = fontHeight.get() == -1.0;
    if (font != nullptr)
        g.setFont (*font);
    else
        g.setFont (juce::Font (fitToBox ? (float) height : (float) fontHeight.get(), fontStyle.get()));

    g.setColour (getStateColour());

    const juce::Rectangle<int> inner (paddingLeft, paddingTop, width - paddingLeft - paddingRight,
                                      height - paddingTop - paddingBottom);
    const auto justification = getTextJustification (textAlign.get());

    if (textAlign.get() == leftTop && ! fitToBox)
    {
        g.drawMultiLineText (text, paddingLeft, paddingTop + (int) g.getCurrentFont().getAscent(),
                             width - paddingLeft - paddingRight + 1);
    }
    else if (fitToBox)
    {
        g.drawFittedText (text, inner, justification, 1, 0.7f);
    }
    else if (inMarqueeMode())
    {
        if (marqueeImage != nullptr)
        {
            const int iw = marqueeImage->getWidth();
            g.drawImageAt (*marqueeImage, -marqueeOffset, 0);
            if (iw - marqueeOffset < width)
                g.drawImageAt (*marqueeImage, iw - marqueeOffset, 0);
        }
    }
    else
    {
        g.drawText (text, inner, justification, textEllipsis.get() == 1);
    }
}

//==============================================================================
void BorderPainter::setStyle (const LayoutComponentDescribedStyle& style, SkinSource*)
{
    if (style.borderColor.isSet())
        borderColour = style.borderColor;
    if (style.borderType.isSet())
        borderType = style.borderType.get();
    if (style.borderTop.isSet())
        top = style.borderTop.get();
    if (style.borderBottom.isSet())
        bottom = style.borderBottom.get();
    if (style.borderLeft.isSet())
        left = style.borderLeft.get();
    if (style.borderRight.isSet())
        right = style.borderRight.get();
}

void BorderPainter::paint (juce::Graphics& g)
{
    g.setColour (borderColour.get());

    if (borderType == 0)
    {
        if (top > 0)
            g.fillRect (0, 0, width, top);
        if (bottom > 0)
            g.fillRect (0, height - bottom, width, bottom);
        if (left > 0)
            g.fillRect (0, 0, left, height);
        if (right > 0)
            g.fillRect (width - right, 0, right, height);
    }
    else if (borderType == 1)
    {
        const auto dashed = [&g] (float x1, float y1, float x2, float y2, int thickness)
        {
            juce::Path line;
            line.startNewSubPath (x1, y1);
            line.lineTo (x2, y2);
            const float dashes[] = { 20.0f, 10.0f };
            juce::Path stroke;
            juce::PathStrokeType ((float) thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createDashedStroke (stroke, line, dashes, 2);
            g.fillPath (stroke);
        };
        const auto w = (float) width, h = (float) height;
        if (top > 0)
            dashed (0, 0, w, 0, top);
        if (bottom > 0)
            dashed (0, h, w, h, bottom);
        if (left > 0)
            dashed (0, 0, 0, h, left);
        if (right > 0)
            dashed (w, 0, w, h, right);
    }
}
}
