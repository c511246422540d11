#include <lube/images/lube_ComponentBlinker.h>
#include <lube/images/lube_ImageFilters.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

namespace
{
juce::Image filled (int w, int h, juce::Colour c, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

core::Ref<lube::ImageObject> object (const juce::Image& image)
{
    return core::Ref<lube::ImageObject> (new lube::ImageObject (image));
}

juce::Image imageOf (lube::ImagePort& port)
{
    auto held = port.getReference();
    return held != nullptr ? held->getImage() : juce::Image();
}
}

TEST (ImageRotator, AnglesFallOnStepsOfTheTurn)
{
    const struct
    {
        float angle;
        int steps;
        juce::int64 index;
    } cases[] = { { 0.0f, 200, 0 }, { 1.79f, 200, 0 }, { 1.8f, 200, 1 }, { 360.0f, 200, 0 }, { -1.8f, 200, -1 },
                  { 725.0f, 4, 0 }, { 95.0f, 4, 1 }, { 90.0f, 0, 0 }, { 90.0f, -3, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (lube::ImageRotator::getStepIndex (c.angle, c.steps), c.index);
    }
}

TEST (ImageRotator, RendersEachStepOnceUntilTheSourceOrStepsChange)
{
    core::Ref<lube::ImageRotator> rotator (new lube::ImageRotator());
    lube::ImagePort source;
    auto picture = filled (20, 10, juce::Colours::transparentBlack);
    picture.setPixelAt (19, 5, juce::Colours::red);
    source.setReference (object (picture));
    rotator->image.connect (&source, true);

    const auto step0 = imageOf (rotator->rotated);
    ASSERT_TRUE (step0.isValid());
    EXPECT_EQ (step0.getPixelAt (19, 5), juce::Colours::red);
    rotator->angle.setValue (1.79f);
    EXPECT_EQ (imageOf (rotator->rotated), step0) << "the same cached image";
    rotator->angle.setValue (1.8f);
    EXPECT_NE (imageOf (rotator->rotated), step0);
    EXPECT_EQ (rotator->getNumCachedImages(), 2u);

    rotator->angle.setValue (180.0f);
    const auto half = imageOf (rotator->rotated);
    EXPECT_GT (half.getPixelAt (0, 4).getAlpha() + half.getPixelAt (0, 5).getAlpha(), 0) << "turned about the centre";
    EXPECT_EQ (rotator->getNumCachedImages(), 3u);

    rotator->steps.setValue (0);
    EXPECT_EQ (rotator->getNumCachedImages(), 0u) << "a new step count empties the cache";
    EXPECT_EQ (imageOf (rotator->rotated).getPixelAt (19, 5), juce::Colours::red) << "one step: never turned";

    source.setReference (object ({}));
    auto passed = rotator->rotated.getReference();
    ASSERT_NE (passed, nullptr);
    EXPECT_FALSE (passed->hasImage()) << "an object without image passes through";
}

TEST (ImageMasker, ShowsTheSourceWhereTheCentredMaskIsSolid)
{
    core::Ref<lube::ImageMasker> masker (new lube::ImageMasker());
    lube::ImagePort source, mask;
    source.setReference (object (filled (10, 10, juce::Colours::blue)));
    auto m = filled (4, 4, juce::Colours::transparentBlack);
    m.clear ({ 0, 0, 2, 4 }, juce::Colours::white);
    m.setPixelAt (3, 3, juce::Colour (0xFBFFFFFF)); // alpha 251: not solid
    mask.setReference (object (m));
    masker->image.connect (&source, true);
    masker->mask.connect (&mask, true);
    const auto out = imageOf (masker->masked);
    ASSERT_EQ (out.getWidth(), 10);
    EXPECT_EQ (out.getPixelAt (3, 3), juce::Colours::blue);
    EXPECT_EQ (out.getPixelAt (4, 6), juce::Colours::blue);
    EXPECT_EQ (out.getPixelAt (5, 3).getAlpha(), 0);
    EXPECT_EQ (out.getPixelAt (6, 6).getAlpha(), 0);
    EXPECT_EQ (out.getPixelAt (0, 0).getAlpha(), 0);

    mask.setReference (object (filled (4, 4, juce::Colours::transparentBlack)));
    EXPECT_EQ (imageOf (masker->masked).getPixelAt (0, 0), juce::Colours::blue) << "no solid pixel: whole source";
}

TEST (ImageMasker, KeepsTheFrameworksPixelsForEveryPlacementOfTheMask)
{
    struct Case
    {
        int sourceW, sourceH, maskSide;
        juce::Image::PixelFormat sourceFormat, maskFormat;
    };
    // Masks smaller, larger and of odd offset; see-through sources; a mask without alpha.
    for (const auto& c : { Case { 40, 40, 20, juce::Image::ARGB, juce::Image::ARGB }, Case { 41, 37, 60, juce::Image::ARGB, juce::Image::ARGB },
                           Case { 30, 50, 33, juce::Image::ARGB, juce::Image::SingleChannel },
                           Case { 25, 25, 10, juce::Image::RGB, juce::Image::ARGB }, Case { 20, 20, 8, juce::Image::ARGB, juce::Image::RGB } })
    {
        juce::Image sourceImage (c.sourceFormat, c.sourceW, c.sourceH, true);
        juce::Random random (c.sourceW);
        for (int y = 0; y < c.sourceH; ++y)
            for (int x = 0; x < c.sourceW; ++x)
                sourceImage.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()));
        juce::Image maskImage (c.maskFormat, c.maskSide, c.maskSide, true);
        {
            juce::Graphics g (maskImage);
            g.setColour (juce::Colours::black);
            g.fillEllipse (maskImage.getBounds().toFloat());
        }
        core::Ref<lube::ImageMasker> masker (new lube::ImageMasker());
        lube::ImagePort source, mask;
        source.setReference (object (sourceImage));
        mask.setReference (object (maskImage));
        masker->image.connect (&source, true);
        masker->mask.connect (&mask, true);
        const auto out = imageOf (masker->masked);
        ASSERT_TRUE (out.isValid());

        // The same picture drawn by the framework through the mask's solid region.
        juce::Image expected (juce::Image::ARGB, c.sourceW, c.sourceH, true);
        {
            juce::Graphics g (expected);
            auto clip = lube::getSolidRegion (maskImage, 252);
            clip.offsetAll (juce::roundToInt ((c.sourceW - c.maskSide) / 2.0), juce::roundToInt ((c.sourceH - c.maskSide) / 2.0));
            if (! clip.isEmpty())
                g.reduceClipRegion (clip);
            g.drawImageAt (sourceImage, 0, 0);
        }
        int differing = 0;
        for (int y = 0; y < c.sourceH; ++y)
            for (int x = 0; x < c.sourceW; ++x)
                differing += out.getPixelAt (x, y).getARGB() != expected.getPixelAt (x, y).getARGB() ? 1 : 0;
        EXPECT_EQ (differing, 0) << c.sourceW << " x " << c.sourceH << ", mask " << c.maskSide;
    }
}

TEST (ImageFilters, TheSolidRegionReadsTheAlphaOfEachFormat)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::SingleChannel })
    {
        juce::Image image (format, 6, 3, true);
        image.setPixelAt (1, 0, juce::Colour (0xFF102030));
        image.setPixelAt (2, 0, juce::Colour (0x80102030));
        image.setPixelAt (3, 0, juce::Colour (0x7F102030));
        image.setPixelAt (5, 2, juce::Colour (0xFFFFFFFF));
        const auto region = lube::getSolidRegion (image, 128);
        EXPECT_TRUE (region.containsPoint ({ 1, 0 }) && region.containsPoint ({ 2, 0 }) && region.containsPoint ({ 5, 2 })) << (int) format;
        EXPECT_FALSE (region.containsPoint ({ 3, 0 }) || region.containsPoint ({ 0, 0 }) || region.containsPoint ({ 4, 2 })) << (int) format;
        EXPECT_EQ (region.getBounds(), juce::Rectangle<int> (1, 0, 5, 3)) << (int) format;
    }
    EXPECT_EQ (lube::getSolidRegion (filled (4, 2, juce::Colours::transparentBlack, juce::Image::RGB), 128).getBounds(),
               juce::Rectangle<int> (0, 0, 4, 2))
        << "no alpha: solid everywhere";
}

TEST (ImageMaskBlender, FillsTheSolidAreaAtTheLevel)
{
    core::Ref<lube::ImageMaskBlender> blender (new lube::ImageMaskBlender());
    lube::ImagePort mask;
    auto m = filled (4, 2, juce::Colours::transparentBlack);
    m.setPixelAt (0, 0, juce::Colour (0x80FFFFFF));
    m.setPixelAt (1, 0, juce::Colour (0x7FFFFFFF));
    mask.setReference (object (m));
    blender->mask.connect (&mask, true);
    blender->colour.setValue (juce::Colours::red);
    blender->level.setValue (0.5f);
    const auto out = imageOf (blender->blended);
    ASSERT_TRUE (out.isValid());
    EXPECT_EQ (out.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_GE (out.getPixelAt (0, 0).getRed(), 250);
    EXPECT_EQ (out.getPixelAt (0, 0).getGreen(), 0);
    EXPECT_EQ (out.getPixelAt (1, 0).getAlpha(), 0);
    blender->level.setValue (-1.0f);
    EXPECT_EQ (imageOf (blender->blended).getPixelAt (0, 0).getAlpha(), 0);
    mask.setReference (object (filled (2, 2, juce::Colours::black, juce::Image::RGB)));
    blender->level.setValue (1.0f);
    EXPECT_EQ (imageOf (blender->blended).getPixelAt (1, 1), juce::Colours::red) << "no alpha: solid everywhere";
}

TEST (ImageMaskBlender, KeepsTheFrameworksPixelsForEveryColourAndLevel)
{
    juce::Image m (juce::Image::ARGB, 37, 29, true);
    juce::Random random (5);
    for (int y = 0; y < m.getHeight(); ++y)
        for (int x = 0; x < m.getWidth(); ++x)
            m.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()));
    core::Ref<lube::ImageMaskBlender> blender (new lube::ImageMaskBlender());
    lube::ImagePort mask;
    mask.setReference (object (m));
    blender->mask.connect (&mask, true);
    for (const auto colour : { juce::Colours::red, juce::Colour (0x80336699), juce::Colours::white, juce::Colour (0x00ffffff) })
        for (const float level : { 1.0f, 0.5f, 0.01f })
        {
            blender->colour.setValue (colour);
            blender->level.setValue (level);
            const auto out = imageOf (blender->blended);
            juce::Image expected (juce::Image::ARGB, m.getWidth(), m.getHeight(), true);
            {
                juce::Graphics g (expected);
                g.reduceClipRegion (lube::getSolidRegion (m, 128));
                g.setColour (colour.withAlpha ((juce::uint8) juce::roundToInt (level * 255.0f)));
                g.fillAll();
            }
            int differing = 0;
            for (int y = 0; y < m.getHeight(); ++y)
                for (int x = 0; x < m.getWidth(); ++x)
                    differing += out.getPixelAt (x, y).getARGB() != expected.getPixelAt (x, y).getARGB() ? 1 : 0;
            EXPECT_EQ (differing, 0) << colour.toString() << " at " << level;
        }
}

TEST (ImageMerger, CanvasReachesTheUnionsFarCorner)
{
    core::Ref<lube::ImageMerger> merger (new lube::ImageMerger());
    lube::ImagePort first, second;
    first.setReference (object (filled (10, 10, juce::Colours::red)));
    second.setReference (object (filled (5, 5, juce::Colours::blue)));
    merger->firstImage.connect (&first, true);
    merger->secondImage.connect (&second, true);
    merger->secondArea.setValue (juce::Rectangle<int> (50, 50, 100, 100));
    const auto out = imageOf (merger->merged);
    EXPECT_EQ (out.getWidth(), 150);
    EXPECT_EQ (out.getHeight(), 150);
    EXPECT_EQ (out.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (out.getPixelAt (60, 60), juce::Colours::blue) << "the second layer on top";
    EXPECT_EQ (out.getPixelAt (140, 10).getAlpha(), 0);
}

TEST (DrawableRenderer, ASideOfZeroClearsTheOutput)
{
    core::Ref<lube::DrawableRenderer> renderer (new lube::DrawableRenderer());
    pipes::DrawablePort drawable;
    auto shape = std::make_unique<juce::DrawableRectangle>();
    shape->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    shape->setFill (juce::Colours::green);
    drawable.setReference (core::Ref<pipes::RefCountedDrawable> (new pipes::RefCountedDrawable (std::move (shape))));
    renderer->drawable.connect (&drawable, true);
    renderer->size.setValue (std::pair (20, 20));
    renderer->area.setValue (juce::Rectangle<int> (0, 0, 20, 20));
    const auto out = imageOf (renderer->image);
    ASSERT_TRUE (out.isValid());
    EXPECT_EQ (out.getPixelAt (15, 15), juce::Colours::green) << "scaled to cover the area";
    renderer->size.setValue (std::pair (0, 10));
    EXPECT_EQ (renderer->image.getReference(), nullptr);
}

TEST (ImageResizer, PlacesAndRefusesEmptySizes)
{
    core::Ref<lube::ImageResizer> resizer (new lube::ImageResizer());
    lube::ImagePort source;
    source.setReference (object (filled (10, 20, juce::Colours::red)));
    resizer->image.connect (&source, true);
    resizer->size.setValue (std::pair (30, 30));
    auto out = imageOf (resizer->resized);
    EXPECT_EQ (out.getWidth(), 30);
    EXPECT_EQ (out.getPixelAt (0, 15), juce::Colours::red) << "128 fills, cropping";
    resizer->setPlacement (36);
    out = imageOf (resizer->resized);
    EXPECT_EQ (out.getPixelAt (0, 15).getAlpha(), 0) << "36 keeps the whole picture, centred";
    EXPECT_EQ (out.getPixelAt (15, 15), juce::Colours::red);
    resizer->size.setValue (std::pair (0, 50));
    EXPECT_EQ (resizer->resized.getReference(), nullptr);
    auto empty = object ({});
    source.setReference (empty);
    EXPECT_EQ (resizer->resized.getReference(), empty) << "passed through unchanged";
}

TEST (ImageLoader, KeepsItsOutputForNoFileAndGivesNoImageForBrokenOnes)
{
    const auto folder = juce::File::createTempFile ("imageloader");
    ASSERT_TRUE (folder.createDirectory());
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (filled (6, 4, juce::Colours::red), png));
    const auto good = folder.getChildFile ("good.png");
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getDataSize()));

    core::Ref<lube::ImageLoader> loader (new lube::ImageLoader());
    loader->path.setValue (good.getFullPathName());
    auto first = loader->image.getReference();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getImage().getWidth(), 6);
    ASSERT_NE (loader->drawable.getReference(), nullptr);
    EXPECT_NE (loader->drawable.getReference()->getDrawable(), nullptr);

    loader->path.setValue (folder.getFullPathName());
    EXPECT_EQ (loader->image.getReference(), first) << "a folder changes nothing";
    loader->path.setValue (folder.getChildFile ("missing.png").getFullPathName());
    EXPECT_EQ (loader->image.getReference(), first);

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } broken[] = { { "cut.png", juce::MemoryBlock (png.getData(), png.getDataSize() / 2) },
                   { "empty.png", {} },
                   { "garbage.png", juce::MemoryBlock ("\x89PNG\r\n\x1a\nnot a picture at all", 28) } };
    for (const auto& c : broken)
    {
        TANDRO_TRACE_ROW (broken, c);
        const auto file = folder.getChildFile (c.name);
        // (replaceWithData deletes the file for no bytes)
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (c.bytes.getSize() == 0 || file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        loader->path.setValue (file.getFullPathName());
        auto loaded = loader->image.getReference();
        ASSERT_NE (loaded, nullptr);
        EXPECT_FALSE (loaded->hasImage());
        ASSERT_NE (loader->drawable.getReference(), nullptr);
        EXPECT_EQ (loader->drawable.getReference()->getDrawable(), nullptr);
    }
    folder.deleteRecursively();
}

TEST (ComponentBlinker, PaintsOverItsChildOnlyWhileBlinking)
{
    lube::ComponentBlinker blinker;
    juce::Component child;
    blinker.addAndMakeVisible (child);
    blinker.setBounds (0, 0, 20, 20);
    EXPECT_EQ (child.getBounds(), blinker.getLocalBounds());

    lube::ImagePort mask;
    mask.setReference (object (filled (20, 20, juce::Colours::white)));
    blinker.getResizer().image.connect (&mask, true);
    blinker.getResizer().size.setValue (std::pair (20, 20));
    blinker.getBlender().colour.setValue (juce::Colours::red);
    blinker.getLfo().period.setValue (1000);

    const auto snapshot = [&] {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        blinker.paintEntireComponent (g, false);
        return image;
    };
    EXPECT_EQ (snapshot().getPixelAt (10, 10).getAlpha(), 0) << "not blinking: nothing over the child";
    EXPECT_FALSE (blinker.getClock().isRunning());

    blinker.blinking.setValue (true);
    EXPECT_TRUE (blinker.getClock().isRunning());
    auto blended = blinker.getBlender().blended.getReference();
    ASSERT_NE (blended, nullptr);
    EXPECT_TRUE (blended->hasImage());
    EXPECT_NEAR (blinker.getLfo().value.getValue(), 0.1f, 1e-4f) << "a new cycle starts at phase 0.75";
    const auto alpha = snapshot().getPixelAt (10, 10).getAlpha();
    EXPECT_GE (alpha, 25) << "the triangle swings between 0.1 and 0.7";
    EXPECT_LE (alpha, 179);
    blinker.blinking.setValue (false);
    EXPECT_FALSE (blinker.getClock().isRunning());
    EXPECT_EQ (snapshot().getPixelAt (10, 10).getAlpha(), 0);
}
