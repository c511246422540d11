// The look-and-feel's sliders: linear sliders from track and thumb pictures,
// knobs from a background, a film-strip frame and a value ring, the slider
// buttons, and the thumb radius.

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <cmath>

namespace druvo
{
namespace
{
// 0 horizontal, 1 vertical, -1 any other style.
int orientationOf (juce::Slider::SliderStyle style)
{
    if (style == juce::Slider::LinearHorizontal)
        return 0;
    if (style == juce::Slider::LinearVertical)
        return 1;
    return -1;
}

juce::Image ownImage (DruvoSlider* slider, int slot)
{
    return slider != nullptr ? slider->getImage (slot) : juce::Image();
}

// A picture at its natural size, centred in the area but never before its start.
juce::Point<int> centredIn (const juce::Image& image, juce::Rectangle<int> area)
{
    return { area.getX() + juce::jmax (0, (area.getWidth() - image.getWidth()) / 2),
             area.getY() + juce::jmax (0, (area.getHeight() - image.getHeight()) / 2) };
}
}

bool DruvoLookAndFeel::drawLinearSliderPictures (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    auto* own = dynamic_cast<DruvoSlider*> (&slider);
    const int orientation = orientationOf (slider.getSliderStyle());
    const bool vertical = orientation == 1;
    const double p = slider.valueToProportionOfLength (slider.getValue());

    auto track = ownImage (own, vertical ? verticalTrackSlot : horizontalTrackSlot);
    if (track.isNull())
        track = images.get (vertical ? verticalTrackSlot : horizontalTrackSlot);

    const bool active = slider.isMouseOverOrDragging();
    const int thumbSlot = vertical ? (active ? verticalThumbOverSlot : verticalThumbSlot) : (active ? horizontalThumbOverSlot : horizontalThumbSlot);
    const int normalThumbSlot = vertical ? verticalThumbSlot : horizontalThumbSlot;
    auto thumb = ownImage (own, thumbSlot);
    int r = 0;
    if (thumb.isValid())
        r = vertical ? own->getVerticalThumbRadius() : own->getHorizontalThumbRadius();
    else
    {
        thumb = images.get (thumbSlot);
        r = vertical ? verticalThumbHalfSize : horizontalThumbHalfSize;
    }
    if (track.isNull() && thumb.isNull())
        return false;

    if (track.isValid())
    {
        const auto area = trackArea (x, y, width, height, r, vertical);
        const int trackW = area.getWidth(), trackH = area.getHeight();
        const int eW = own != nullptr ? own->getWidthAdjustment() : 0, eH = own != nullptr ? own->getHeightAdjustment() : 0;
        const int endH = own != nullptr ? own->getHorizontalTrackCap() : 0, endV = own != nullptr ? own->getVerticalTrackCap() : 0;
        const int pw = track.getWidth(), ph = track.getHeight();
        const int ox = juce::jmax (0, (eW + trackW - pw) / 2), oy = juce::jmax (0, (eH + trackH - ph) / 2);

        skarn::SlicedImage localCache;
        auto& sliced = own != nullptr ? own->getTrackCache() : localCache;
        auto drawSliced = [&] (int row, int column, int w, int h, int atX, int atY)
        {
            if (w < 1 || h < 1)
                return;
            sliced.setImage (track, row, column);
            sliced.setSize (w, h);
            juce::Graphics::ScopedSaveState keep (g);
            g.setOrigin (atX, atY);
            sliced.draw (g);
        };

        if (vertical)
        {
            const int span = eH + trackH - 2 * endV;
            if (ph + 2 * endV < eH + trackH)
                drawSliced (ph / 2, -1, pw, span, ox, endV);
            else if (ph + 2 * endV > eH + trackH)
            {
                if (span > 0)
                    g.drawImage (track, ox, endV, pw, span, 0, 0, pw, ph);
            }
            else
                g.drawImageAt (track, ox, oy);
        }
        else
        {
            if (pw + 2 * endH < eW + trackW)
                drawSliced (-1, pw / 2, trackW, ph, 0, oy);
            else
                g.drawImageAt (track, ox, oy);
        }
    }

    if (own != nullptr)
    {
        const double reference = own->valueToProportionOfLength (juce::jlimit (own->getMinimum(), own->getMaximum(), own->getDefaultValue()));
        if (reference != p)
        {
            auto normalThumb = ownImage (own, normalThumbSlot);
            if (normalThumb.isNull())
                normalThumb = images.get (normalThumbSlot);
            if (normalThumb.isValid())
            {
                const auto at = centredIn (normalThumb, thumbArea (x, y, width, height, (float) reference, r, vertical));
                g.setOpacity (0.65f);
                g.drawImageAt (normalThumb, at.x, at.y);
                g.setOpacity (1.0f);
            }
        }
    }

    if (thumb.isValid())
    {
        const auto at = centredIn (thumb, thumbArea (x, y, width, height, (float) p, r, vertical));
        g.drawImageAt (thumb, at.x, at.y);
    }
    return true;
}

void DruvoLookAndFeel::drawLinearSliderVector (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    const float t = (float) getSliderThumbRadius (slider);
    const bool vertical = style == juce::Slider::LinearVertical;
    const auto trackColour = slider.findColour (juce::Slider::trackColourId);

    juce::Rectangle<float> trackRect;
    if (vertical)
    {
        const float thickness = t / 2.5f;
        trackRect = { (float) x + ((float) width - thickness) / 2.0f, (float) y, thickness, (float) height };
    }
    else
    {
        const float thickness = 1.5f * t;
        trackRect = { (float) x, (float) y + ((float) height - thickness) / 2.0f, (float) width, thickness };
    }
    const float thickness = vertical ? trackRect.getWidth() : trackRect.getHeight();
    juce::Path track;
    track.addRoundedRectangle (trackRect, 0.2f * thickness);
    g.setGradientFill (juce::ColourGradient (trackColour.brighter (0.2f), trackRect.getX(), trackRect.getY(), trackColour.darker (0.5f),
                                             trackRect.getRight(), trackRect.getBottom(), true));
    g.fillPath (track);
    g.setColour (juce::Colour (0x4C000000));
    g.strokePath (track, juce::PathStrokeType (0.5f));

    const auto thumbColour = slider.findColour (juce::Slider::thumbColourId).darker (0.1f);
    const float size = 2.0f * t;
    const auto thumbRect = vertical ? juce::Rectangle<float> ((float) x + ((float) width - size) / 2.0f, sliderPos - t, size, size)
                                    : juce::Rectangle<float> (sliderPos - t, (float) y + ((float) height - size) / 2.0f, size, size);
    juce::Path thumb;
    thumb.addRoundedRectangle (thumbRect, 0.3f * thumbRect.getWidth());
    g.setGradientFill (juce::ColourGradient (thumbColour.withAlpha (0.3f), thumbRect.getX(), thumbRect.getY(), thumbColour,
                                             thumbRect.getRight(), thumbRect.getBottom(), false));
    g.fillPath (thumb);
    g.setColour (thumbColour.withMultipliedAlpha (0.5f));
    g.strokePath (thumb, juce::PathStrokeType (1.0f));
}

void DruvoLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        if (slider.findColour (juce::Slider::thumbColourId).getAlpha() != 0)
            skarn::FrameworkLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const int orientation = orientationOf (style);
    auto* own = dynamic_cast<DruvoSlider*> (&slider);
    const bool ownSet = own != nullptr && own->hasOwnSliderImages (orientation);
    if (ownSet || hasSliderImages (orientation))
    {
        drawLinearSliderPictures (g, x, y, width, height, slider);
        return;
    }
    for (auto* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf != this && lf->hasSliderImages (orientation))
        {
            lf->drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
            return;
        }
    if (orientation < 0)
        skarn::FrameworkLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    else
        drawLinearSliderVector (g, x, y, width, height, sliderPos, style, slider);
}

int DruvoLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const int orientation = orientationOf (slider.getSliderStyle());
    const bool vertical = orientation == 1;
    if (auto* own = dynamic_cast<DruvoSlider*> (&slider); own != nullptr && own->hasOwnSliderImages (orientation))
        return vertical ? own->getVerticalThumbRadius() : own->getHorizontalThumbRadius();
    if (hasSliderImages (orientation))
        return vertical ? verticalThumbHalfSize : horizontalThumbHalfSize;
    for (auto* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf != this && lf->hasSliderImages (orientation))
        {
            if (auto* own = dynamic_cast<DruvoSlider*> (&slider))
                return lf->getDruvoSliderThumbRadius (*own);
            return lf->getSliderThumbRadius (slider);
        }
    return skarn::FrameworkLookAndFeel::getSliderThumbRadius (slider);
}

int DruvoLookAndFeel::getDruvoSliderThumbRadius (DruvoSlider& slider)
{
    const int orientation = orientationOf (slider.getSliderStyle());
    const bool vertical = orientation == 1;
    if (slider.hasOwnSliderImages (orientation))
        return vertical ? slider.getVerticalThumbRadius() : slider.getHorizontalThumbRadius();
    if (hasSliderImages (orientation))
        return vertical ? verticalThumbHalfSize : horizontalThumbHalfSize;
    for (auto* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf != this && lf->hasSliderImages (orientation))
            return lf->getDruvoSliderThumbRadius (slider);
    return skarn::FrameworkLookAndFeel::getSliderThumbRadius (slider);
}

DruvoLookAndFeel::RingLayers& DruvoLookAndFeel::ringLayersFor (juce::Component& target)
{
    RingLayers* free = nullptr;
    for (auto& layers : ringLayers)
    {
        if (layers->owner.get() == &target)
            return *layers;
        if (free == nullptr && layers->owner.get() == nullptr)
            free = layers.get();
    }
    if (free == nullptr)
    {
        ringLayers.push_back (std::make_unique<RingLayers>());
        free = ringLayers.back().get();
    }
    *free = RingLayers();
    free->owner = &target;
    return *free;
}

namespace
{
// Fills a pie from one angle to another over the whole layer, then keeps it
// only where the mask is opaque.
void paintRingLayer (juce::Image& layer, juce::Path& pie, const juce::Image& mask, float from, float to, juce::Colour colour)
{
    const int w = mask.getWidth(), h = mask.getHeight();
    if (layer.isNull() || layer.getWidth() != w || layer.getHeight() != h)
        layer = juce::Image (juce::Image::ARGB, w, h, true);
    else
        layer.clear (layer.getBounds());

    const float d = 2.0f * (float) juce::jmin (w, h);
    pie.clear();
    if (from != to)
        pie.addPieSegment ((float) w / 2.0f - d / 2.0f, (float) h / 2.0f - d / 2.0f, d, d, from, to, 0.0f);
    {
        juce::Graphics g (layer);
        g.setColour (colour);
        g.fillPath (pie);
    }

    const juce::Image::BitmapData maskData (const_cast<juce::Image&> (mask), juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData layerData (layer, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::uint32 alpha = maskData.getPixelColour (x, y).getAlpha();
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (layerData.getPixelPointer (x, y));
            if (alpha == 0)
                pixel->setARGB (0, 0, 0, 0);
            else if (alpha < 255)
                pixel->multiplyAlpha ((int) alpha);
        }
}
}

void DruvoLookAndFeel::drawRing (juce::Graphics& g, juce::Component& target, const juce::Image& mask, float fromValue,
                                 float toValue, float start, float end, const juce::AffineTransform& transform)
{
    auto& layers = ringLayersFor (target);
    if (layers.mask != mask)
    {
        layers.mask = mask;
        layers.value.valid = layers.background.valid = false;
    }
    auto update = [&] (RingLayer& layer, float from, float to, juce::Colour colour)
    {
        if (layer.valid && layer.from == from && layer.to == to && layer.colour == colour)
            return;
        paintRingLayer (layer.image, layers.pie, mask, from, to, colour);
        layer.from = from;
        layer.to = to;
        layer.colour = colour;
        layer.valid = true;
    };
    update (layers.background, start, end, getColour (ringBackgroundColourId, &target));
    update (layers.value, fromValue, toValue, getColour (ringValueColourId, &target));
    g.drawImageTransformed (layers.background.image, transform);
    g.drawImageTransformed (layers.value.image, transform);
}

void DruvoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    float angle = startAngle + position * (endAngle - startAngle);
    if (! std::isfinite (angle))
        return;
    auto* own = dynamic_cast<DruvoSlider*> (&slider);

    juce::Image frame, background, mask;
    DruvoLookAndFeel* source = this;
    if (own != nullptr)
        frame = own->getFilmStripFrame (angle, firstStripSlot);
    if (frame.isNull())
    {
        frame = getFrameA (angle);
        for (auto* c = slider.getParentComponent(); frame.isNull() && c != nullptr; c = c->getParentComponent())
            if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf != this)
                if ((frame = lf->getFrameA (angle)).isValid())
                    source = lf;
    }
    if (frame.isNull())
    {
        skarn::FrameworkLookAndFeel::drawRotarySlider (g, x, y, width, height, position, startAngle, endAngle, slider);
        return;
    }
    background = ownImage (own, knobBackgroundSlot);
    if (background.isNull())
        background = source->images.get (knobBackgroundSlot);
    mask = ownImage (own, ringMaskSlot);
    if (mask.isNull())
        mask = source->images.get (ringMaskSlot);

    const auto transform = own != nullptr ? own->getImageTransform() : juce::AffineTransform();
    float referenceAngle = startAngle;
    bool hasReference = false;
    if (own != nullptr)
    {
        const double reference = own->valueToProportionOfLength (juce::jlimit (own->getMinimum(), own->getMaximum(), own->getDefaultValue()));
        referenceAngle = startAngle + (float) reference * (endAngle - startAngle);
        hasReference = std::abs (reference - (double) position) > 1.0e-9;
    }

    if (background.isValid())
        g.drawImage (background, x, y, width, height, 0, 0, background.getWidth(), background.getHeight());
    if (mask.isValid())
        drawRing (g, slider, mask, referenceAngle, angle, startAngle, endAngle, transform);

    auto drawFrame = [&] (const juce::Image& image)
    {
        if (own != nullptr)
            g.drawImageTransformed (image, transform);
        else
            g.drawImage (image, x, y, width, height, 0, 0, image.getWidth(), image.getHeight());
    };
    drawFrame (frame);
    if (own != nullptr && hasReference)
    {
        auto second = own->getFilmStripFrame (referenceAngle, secondStripSlot);
        if (second.isNull())
            second = source->getFrameB (referenceAngle);
        if (second.isValid())
            drawFrame (second);
    }
}

juce::Button* DruvoLookAndFeel::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    const int first = isIncrement ? incrementSlot : decrementSlot;
    const auto normal = images.get (first), pressed = images.get (first + 1), over = images.get (first + 2);
    if (normal.isNull() || pressed.isNull() || over.isNull())
        return skarn::FrameworkLookAndFeel::createSliderButton (slider, isIncrement);
    auto* button = new DruvoButton (isIncrement ? "+" : "-", 2);
    button->setImage (0, normal);
    button->setImage (6, normal);
    button->setImage (1, pressed);
    button->setImage (5, pressed);
    button->setImage (10, over);
    return button;
}

void SeekSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    // The seek length is shown as a plate (outlined while the pointer is over
    // the slider) with its label; without the plate the framework draws it.
    const auto plate = getImage (0), over = getImage (1), label = getImage (2);
    if (plate.isNull())
    {
        skarn::FrameworkLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    const auto background = slider.isMouseOver (true) && over.isValid() ? over : plate;
    if (background.getWidth() < plate.getWidth())
    {
        skarn::SlicedImage stretched;
        stretched.setImage (background, -1, background.getWidth() / 2);
        stretched.setSize (plate.getWidth(), plate.getHeight());
        stretched.draw (g);
    }
    else
        g.drawImageAt (background, 0, 0);
    // The label's letters end nine rows above the foot of its picture: they go
    // to the plate's lower edge, clear of the value written above them.
    if (label.isValid())
        g.drawImageAt (label, 0, juce::jmax (0, height - label.getHeight() + 7));
}
}
