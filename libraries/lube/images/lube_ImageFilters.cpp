#include <lube/images/lube_ImageFilters.h>

#include <lube/objects/lube_ImageLoading.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lube
{
namespace
{
juce::Image blankArgb (int width, int height)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
}

core::Ref<ImageObject> wrap (const juce::Image& image)
{
    return core::Ref<ImageObject> (new ImageObject (image));
}

bool holdsImage (ImageObject* object)
{
    return object != nullptr && object->hasImage();
}
}

juce::RectangleList<int> getSolidRegion (const juce::Image& image, juce::uint8 threshold)
{
    juce::RectangleList<int> region;
    if (! image.isValid())
        return region;
    if (! image.hasAlphaChannel())
    {
        region.add (image.getBounds());
        return region;
    }
    // One rectangle per run of solid pixels in a row; the list merges them.
    // A turning needle asks this of a new picture every frame: the alpha is
    // read straight from the pixels where the format allows.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto format = pixels.pixelFormat;
    const auto alphaAt = [&pixels, format] (int x, int y) -> juce::uint8 {
        const auto* p = pixels.getPixelPointer (x, y);
        if (format == juce::Image::ARGB)
            return reinterpret_cast<const juce::PixelARGB*> (p)->getAlpha();
        if (format == juce::Image::SingleChannel)
            return *p;
        return pixels.getPixelColour (x, y).getAlpha();
    };
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int runStart = -1;
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const bool solid = x < image.getWidth() && alphaAt (x, y) >= threshold;
            if (solid && runStart < 0)
                runStart = x;
            else if (! solid && runStart >= 0)
            {
                region.addWithoutMerging ({ runStart, y, x - runStart, 1 });
                runStart = -1;
            }
        }
    }
    region.consolidate();
    return region;
}

// ---------------------------------------------------------------------------

ImageLoader::ImageLoader() = default;

void ImageLoader::process()
{
    const juce::File file (path.getValue());
    if (path.getValue().isEmpty() || ! juce::File::isAbsolutePath (path.getValue()) || ! file.existsAsFile())
        return;
    // The drawable shows the picture decoded by loadImage, so a damaged file
    // never reaches the framework's own decoders.
    auto object = core::Ref<ImageObject> (new ImageObject (file));
    std::unique_ptr<juce::Drawable> d;
    if (object->hasImage())
    {
        auto di = std::make_unique<juce::DrawableImage>();
        di->setImage (object->getImage());
        d = std::move (di);
    }
    drawable.setReference (core::Ref<pipes::RefCountedDrawable> (new pipes::RefCountedDrawable (std::move (d))));
    image.setReference (object);
}

// ---------------------------------------------------------------------------

DrawableRenderer::DrawableRenderer() = default;

void DrawableRenderer::process()
{
    const auto [w, h] = size.getValue();
    auto* holder = drawable.getPointer();
    if (holder == nullptr || holder->getDrawable() == nullptr || w <= 0 || h <= 0)
    {
        image.clear();
        return;
    }
    auto result = blankArgb (w, h);
    {
        juce::Graphics g (result);
        holder->getDrawable()->drawWithin (g, area.getValue().toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
    }
    image.setReference (wrap (result));
}

// ---------------------------------------------------------------------------

ImageRotator::ImageRotator() = default;

void ImageRotator::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &image || port == &steps)
        cache.clear();
    pipes::Filter::portChanged (port);
}

juce::int64 ImageRotator::getStepIndex (float angleDegrees, int stepCount)
{
    const float a = std::fmod (angleDegrees, 360.0f);
    const float s = 360.0f / (float) juce::jmax (1, stepCount);
    return (juce::int64) (a / s);
}

void ImageRotator::process()
{
    auto source = image.getReference();
    if (! holdsImage (source.get()))
    {
        rotated.setReference (source);
        return;
    }
    const int stepCount = juce::jmax (1, steps.getValue());
    const auto n = getStepIndex (angle.getValue(), stepCount);
    auto found = cache.find (n);
    if (found == cache.end())
    {
        const auto src = source->getImage();
        auto result = blankArgb (src.getWidth(), src.getHeight());
        {
            juce::Graphics g (result);
            const float radians = (float) n * (360.0f / (float) stepCount) * 3.1415927f / 180.0f;
            g.drawImageTransformed (src, juce::AffineTransform::rotation (radians, (float) src.getWidth() / 2.0f,
                                                                          (float) src.getHeight() / 2.0f));
        }
        found = cache.emplace (n, result).first;
    }
    rotated.setReference (wrap (found->second));
}

// ---------------------------------------------------------------------------

ImageMasker::ImageMasker() = default;

void ImageMasker::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &mask)
        maskChanged = true;
    pipes::Filter::portChanged (port);
}

void ImageMasker::process()
{
    auto source = image.getReference();
    if (! holdsImage (source.get()))
    {
        masked.setReference (source);
        return;
    }
    const auto src = source->getImage();
    auto result = blankArgb (src.getWidth(), src.getHeight());
    auto maskObject = mask.getReference();
    const auto maskImage = holdsImage (maskObject.get()) ? maskObject->getImage() : juce::Image();
    if (maskChanged)
    {
        maskChanged = false;
        region = getSolidRegion (maskImage, 252);
    }
    auto clip = region;
    clip.offsetAll (juce::roundToInt ((src.getWidth() - maskImage.getWidth()) / 2.0),
                    juce::roundToInt ((src.getHeight() - maskImage.getHeight()) / 2.0));
    if (! clip.isEmpty() && src.getFormat() == juce::Image::ARGB)
    {
        // Drawn unscaled onto a clear picture, a pixel inside the clip is the
        // source's own: the spans are copied, as the renderer would leave
        // them, without building its clip every frame.
        clip.clipTo (src.getBounds());
        const juce::Image::BitmapData from (src, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
        for (const auto& r : clip)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y), (size_t) r.getWidth() * sizeof (juce::PixelARGB));
    }
    else
    {
        juce::Graphics g (result);
        if (! region.isEmpty())
            g.reduceClipRegion (clip);
        g.drawImageAt (src, 0, 0);
    }
    masked.setReference (wrap (result));
}

// ---------------------------------------------------------------------------

ImageMaskBlender::ImageMaskBlender() = default;

void ImageMaskBlender::process()
{
    auto maskObject = mask.getReference();
    if (! holdsImage (maskObject.get()))
    {
        blended.setReference (maskObject);
        return;
    }
    const auto m = maskObject->getImage();
    auto result = blankArgb (m.getWidth(), m.getHeight());
    const auto solid = getSolidRegion (m, 128);
    const float l = level.getValue();
    const auto alpha = (juce::uint8) juce::jlimit (0, 255, l < 0.0f ? 0 : juce::roundToInt (l * 255.0f));
    if (! solid.isEmpty())
    {
        // A colour filled onto a clear picture leaves its own premultiplied
        // pixel: the spans are written as the renderer would leave them.
        const auto pixel = colour.getValue().withAlpha (alpha).getPixelARGB();
        const juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
        auto spans = solid;
        spans.clipTo (result.getBounds());
        for (const auto& r : spans)
            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                auto* line = reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (r.getX(), y));
                std::fill (line, line + r.getWidth(), pixel);
            }
    }
    blended.setReference (wrap (result));
}

// ---------------------------------------------------------------------------

ImageMerger::ImageMerger() = default;

void ImageMerger::process()
{
    const auto a = firstArea.getValue(), b = secondArea.getValue();
    const auto both = a.getUnion (b);
    auto result = blankArgb (both.getRight(), both.getBottom());
    {
        juce::Graphics g (result);
        for (auto [port, areaPort] : { std::pair (&firstImage, a), std::pair (&secondImage, b) })
        {
            auto layer = port->getReference();
            if (holdsImage (layer.get()))
                g.drawImage (layer->getImage(), areaPort.toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    }
    merged.setReference (wrap (result));
}

// ---------------------------------------------------------------------------

ImageResizer::ImageResizer() = default;

void ImageResizer::setPlacement (int flags)
{
    if (flags == placement)
        return;
    placement = flags;
    invalidate();
}

void ImageResizer::process()
{
    auto source = image.getReference();
    if (! holdsImage (source.get()))
    {
        resized.setReference (source);
        return;
    }
    const auto [w, h] = size.getValue();
    if (w <= 0 || h <= 0)
    {
        resized.clear();
        return;
    }
    const auto src = source->getImage();
    juce::Image result (src.getFormat(), w, h, true);
    {
        juce::Graphics g (result);
        g.drawImage (src, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), juce::RectanglePlacement (placement));
    }
    resized.setReference (wrap (result));
}
}
