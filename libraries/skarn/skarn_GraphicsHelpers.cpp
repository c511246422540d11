#include <skarn/skarn_GraphicsHelpers.h>

#include <cmath>

namespace skarn
{
juce::Colour shadeColour (juce::Colour colour, float darkAmount, float brightAmount, float position)
{
    if (position < 0.5f)
        return colour.darker ((1.0f - 2.0f * position) * darkAmount);
    if (position > 0.5f)
        return colour.brighter ((position - 0.5f) * 2.0f * brightAmount);
    return colour;
}

juce::Path makeClippedTriangle (float apexX, float baseX, float baseTop, float apexY, float baseBottom,
                                float clipLeft, float clipRight)
{
    juce::Path path;
    if (! (std::isfinite (apexX) && std::isfinite (baseX) && std::isfinite (baseTop) && std::isfinite (apexY)
           && std::isfinite (baseBottom) && std::isfinite (clipLeft) && std::isfinite (clipRight)))
        return path;

    const float lo = juce::jmin (apexX, baseX), hi = juce::jmax (apexX, baseX);
    const float left = juce::jmax (lo, clipLeft), right = juce::jmin (hi, clipRight);
    if (left > right || (left == right && lo != hi))
        return path;

    const float span = hi - lo;
    const float baseHeight = baseBottom - baseTop;

    // The vertical edge of the shape at x: the apex point, the base, or a cut.
    auto edge = [&] (float x, float& top, float& bottom)
    {
        if (x == baseX)
        {
            top = baseTop;
            bottom = baseBottom;
            return;
        }
        const float d = std::abs (x - apexX);
        const float half = span > 0.0f ? baseHeight * d / span / 2.0f : baseHeight / 2.0f;
        top = apexY - half;
        bottom = apexY + half;
    };

    float leftTop, leftBottom, rightTop, rightBottom;
    edge (left, leftTop, leftBottom);
    edge (right, rightTop, rightBottom);

    path.startNewSubPath (left, leftTop);
    path.lineTo (right, rightTop);
    if (rightBottom != rightTop)
        path.lineTo (right, rightBottom);
    if (leftBottom != leftTop)
        path.lineTo (left, leftBottom);
    path.closeSubPath();
    return path;
}

void strokeClippedTriangle (juce::Graphics& g, float apexX, float baseX, float baseTop, float apexY, float baseBottom,
                            float clipLeft, float clipRight, float lineThickness)
{
    const auto path = makeClippedTriangle (apexX, baseX, baseTop, apexY, baseBottom, clipLeft, clipRight);
    if (! path.isEmpty())
        g.strokePath (path, juce::PathStrokeType (lineThickness));
}

void fillClippedTriangle (juce::Graphics& g, float apexX, float baseX, float baseTop, float apexY, float baseBottom,
                          float clipLeft, float clipRight)
{
    const auto path = makeClippedTriangle (apexX, baseX, baseTop, apexY, baseBottom, clipLeft, clipRight);
    if (! path.isEmpty())
        g.fillPath (path);
}

void getScaledTextWidths (const juce::String& text, const juce::Font& font, float scaleA, float scaleB,
                          int& widthA, int& width, int& widthB)
{
    auto widthAt = [&] (float height)
    {
        auto f = font;
        f.setHeight (height);
        return (int) std::ceil (f.getStringWidthFloat (text));
    };
    widthA = widthAt (font.getHeight() * scaleA);
    width = (int) std::ceil (font.getStringWidthFloat (text));
    widthB = widthAt (font.getHeight() * scaleB);
}

void drawTextScaledToFit (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                          juce::Justification justification, float minimumScale, float maximumScale)
{
    auto font = g.getCurrentFont();
    const float fontHeight = font.getHeight();
    bool found = false;
    float textWidth = 0.0f;
    for (float h = maximumScale * fontHeight; h > minimumScale * fontHeight; h -= 1.0f)
    {
        font.setHeight (h);
        textWidth = font.getStringWidthFloat (text);
        if (textWidth < (float) area.getWidth() && h < (float) area.getHeight())
        {
            found = true;
            break;
        }
    }
    if (! found)
        font.setHeight (fontHeight);
    g.setFont (font);

    if (! found)
    {
        g.drawFittedText (text, area, justification, 1);
        return;
    }

    const float h = font.getHeight();
    const int roundedWidth = juce::roundToInt (textWidth);
    int x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - roundedWidth) / 2;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - roundedWidth;
    float top = (float) area.getY();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        top += (float) (area.getHeight() - juce::roundToInt (h)) / 2.0f;
    else if (justification.testFlags (juce::Justification::bottom))
        top += (float) (area.getHeight() - juce::roundToInt (h));
    g.drawSingleLineText (text, x, juce::roundToInt (top + h - font.getDescent()));
}

namespace
{
// A pixel of any format as premultiplied ARGB.
juce::PixelARGB readPixel (const juce::Image::BitmapData& data, int x, int y)
{
    const auto* p = data.getPixelPointer (x, y);
    switch (data.pixelFormat)
    {
        case juce::Image::ARGB: return *reinterpret_cast<const juce::PixelARGB*> (p);
        case juce::Image::RGB:
        {
            juce::PixelARGB pixel;
            pixel.set (*reinterpret_cast<const juce::PixelRGB*> (p));
            return pixel;
        }
        case juce::Image::SingleChannel:
        {
            juce::PixelARGB pixel;
            pixel.set (*reinterpret_cast<const juce::PixelAlpha*> (p));
            return pixel;
        }
        case juce::Image::UnknownFormat:
        default: return {};
    }
}
}

void cutOutImage (const juce::Image& source, const juce::Image& mask, juce::Image& destination)
{
    if (source.isNull() || mask.isNull() || destination.isNull() || destination.getFormat() != juce::Image::ARGB)
        return;
    const int w = juce::jmin (source.getWidth(), mask.getWidth(), destination.getWidth());
    const int h = juce::jmin (source.getHeight(), mask.getHeight(), destination.getHeight());
    if (w < 1 || h < 1)
        return;

    const juce::Image::BitmapData src (const_cast<juce::Image&> (source), 0, 0, w, h, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData msk (const_cast<juce::Image&> (mask), 0, 0, w, h, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (destination, 0, 0, w, h, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto s = readPixel (src, x, y);
            const juce::uint32 keep = 256u - readPixel (msk, x, y).getAlpha();
            auto* d = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));
            d->setARGB ((juce::uint8) ((s.getAlpha() * keep) >> 8), (juce::uint8) ((s.getRed() * keep) >> 8),
                        (juce::uint8) ((s.getGreen() * keep) >> 8), (juce::uint8) ((s.getBlue() * keep) >> 8));
        }
}

void compositeImageOver (juce::Image& target, const juce::Image& overlay)
{
    if (target.isNull() || overlay.isNull() || target.getFormat() != juce::Image::ARGB)
        return;
    const int w = juce::jmin (target.getWidth(), overlay.getWidth());
    const int h = juce::jmin (target.getHeight(), overlay.getHeight());
    if (w < 1 || h < 1)
        return;

    juce::Image::BitmapData dst (target, 0, 0, w, h, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (const_cast<juce::Image&> (overlay), 0, 0, w, h, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto o = readPixel (src, x, y);
            auto* t = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));
            const juce::uint32 keep = 256u - o.getAlpha();
            auto over = [keep] (juce::uint32 top, juce::uint32 below)
            { return (juce::uint8) juce::jmin (255u, top + ((below * keep) >> 8)); };
            t->setARGB (over (o.getAlpha(), t->getAlpha()), over (o.getRed(), t->getRed()),
                        over (o.getGreen(), t->getGreen()), over (o.getBlue(), t->getBlue()));
        }
}

juce::Point<float> getCentre (const juce::Component& component)
{
    return component.getBounds().toFloat().getCentre();
}

namespace
{
juce::Point<int> centreOnScreen (const juce::Component& c)
{
    const auto centre = getCentre (c).roundToInt();
    if (auto* parent = c.getParentComponent())
        return parent->localPointToGlobal (centre);
    return centre;
}
}

void drawConnectionLines (const juce::Component& a, const juce::Component& b, const juce::Component& display,
                          juce::Path& path)
{
    const auto pa = centreOnScreen (a), pb = centreOnScreen (b);
    const int midY = juce::roundToInt ((pa.y + pb.y) / 2.0);
    auto local = [&] (juce::Point<int> p) { return display.getLocalPoint (nullptr, p).toFloat(); };
    path.clear();
    path.startNewSubPath (local (pa));
    path.cubicTo (local ({ pa.x, midY }), local ({ pb.x, midY }), local (pb));
}

void drawComponentSnapshot (juce::Component& component, juce::Graphics& g, juce::Rectangle<float> area,
                            juce::RectanglePlacement placement)
{
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds());
    g.drawImage (snapshot, area, placement);
}

const juce::Colour* getStandardColours()
{
    static const juce::Colour colours[8] = {
        juce::Colour (21, 21, 21),  juce::Colour (68, 68, 68),  juce::Colour (198, 206, 217), juce::Colour (240, 135, 48),
        juce::Colour (240, 200, 48), juce::Colour (240, 70, 48), juce::Colour (0, 255, 0),     juce::Colour (255, 0, 0),
    };
    return colours;
}

const juce::Colour& getStandardColour1() { return getStandardColours()[0]; }
const juce::Colour& getStandardColour2() { return getStandardColours()[2]; }
const juce::Colour& getStandardColour3() { return getStandardColours()[3]; }

const juce::String& getArialTypefaceName()
{
    static const juce::String name = juce::Font::findAllTypefaceNames().contains ("Liberation Sans") ? "Liberation Sans"
                                                                                                    : "DejaVu Sans";
    return name;
}

juce::Font getArialFont (float height, int styleFlags)
{
    return juce::Font (getArialTypefaceName(), height, styleFlags);
}
}

namespace skarn
{
void drawTextFitted (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                     juce::Justification justification, float minimumFactor, float maximumFactor)
{
    const auto original = g.getCurrentFont();
    auto font = original;
    const float baseHeight = original.getHeight();
    for (float h = maximumFactor * baseHeight; h >= minimumFactor * baseHeight && h > 0.0f; h -= 1.0f)
    {
        font.setHeight (h);
        const float width = font.getStringWidthFloat (text);
        if (width < (float) area.getWidth() && h < (float) area.getHeight())
        {
            g.setFont (font);
            g.drawText (text, area, justification, false);
            g.setFont (original);
            return;
        }
    }
    g.drawText (text, area, justification, true);
    g.setFont (original);
}
}
