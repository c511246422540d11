#include <druvo/deck_panel/druvo_PhaseMeterDisplay.h>

#include <druvo/waveform/druvo_PeakColumns.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace druvo
{
namespace
{
bool usableSample (float s) noexcept
{
    return std::isfinite (s) && s >= -1.0f && s <= 1.0f;
}

juce::Image rescaledOrNew (const juce::Image& old, int size)
{
    if (old.isValid())
        return old.rescaled (size, size);
    return juce::Image (juce::Image::ARGB, size, size, true);
}
} // namespace

PhaseMeterDisplay::PhaseMeterDisplay (juce::Colour colour, float auxiliary)
    : Refreshable ("PhaseMeterDisplay", true), auxiliaryValue (auxiliary), dotColour (colour)
{
    setOpaque (false);
    // One frame past the end for the resampler.
    for (auto* buffers : { &incoming, &plotting })
        for (auto& channel : *buffers)
            channel.assign ((size_t) maxFrames + 1, 0.0f);
    for (auto& channel : resampled)
        channel.reserve (2048);
}

PhaseMeterDisplay::~PhaseMeterDisplay() = default;

void PhaseMeterDisplay::pushAudio (const float* left, const float* right, int n) noexcept
{
    if (left == nullptr || right == nullptr || n <= 0)
        return;
    const juce::SpinLock::ScopedTryLockType sl (inputLock);
    if (! sl.isLocked())
        return; // the tick is swapping the frames out: this block is not shown
    if (incomingFrames + n > maxFrames)
        incomingFrames = 0;
    // A block longer than the buffer keeps its last frames.
    const int first = juce::jmax (0, n - maxFrames);
    auto* l = incoming[0].data();
    auto* r = incoming[1].data();
    for (int i = first; i < n; ++i)
        if (usableSample (left[i]) && usableSample (right[i]))
        {
            l[incomingFrames] = left[i];
            r[incomingFrames] = right[i];
            ++incomingFrames;
        }
    markDue();
}

void PhaseMeterDisplay::clear()
{
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        for (auto& channel : incoming)
            std::fill (channel.begin(), channel.begin() + incomingFrames, 0.0f);
    }
    markDue();
}

int PhaseMeterDisplay::getNumBufferedFrames() const
{
    const juce::SpinLock::ScopedLockType sl (const_cast<juce::SpinLock&> (inputLock));
    return incomingFrames;
}

void PhaseMeterDisplay::setDotColour (juce::Colour colour)
{
    dotColour = colour;
    if (side > 0)
        gridImage = makeGridImage (side);
    markDue();
    repaint();
}

void PhaseMeterDisplay::setMarkColour (juce::Colour colour)
{
    markColour = colour;
    markDue();
}

void PhaseMeterDisplay::resized()
{
    const int w = getWidth(), h = getHeight();
    side = juce::jmin (w, h);
    if (h <= w)
    {
        xOffset = w / 2 - side / 2;
        yOffset = 0;
    }
    else
    {
        xOffset = 0;
        yOffset = h / 2 - side / 2;
    }
    rebuildImages();
}

void PhaseMeterDisplay::setMarkLevel (double level, bool inDecibels, bool overlay)
{
    if (inDecibels)
        level = std::pow (10.0, level / 20.0) * 0.0625;
    if (overlay != overlayEnabled)
    {
        overlayEnabled = overlay;
        rebuildImages();
    }
    if (std::abs (level - markLevel) > std::numeric_limits<double>::epsilon())
    {
        markLevel = level;
        markEnabled = true;
        markDue();
    }
}

void PhaseMeterDisplay::rebuildImages()
{
    if (side <= 0)
        return;
    trailImage = rescaledOrNew (trailImage, side);
    dotsImage = juce::Image (juce::Image::ARGB, side, side, true);
    gridImage = makeGridImage (side);
    if (overlayEnabled)
        overlayImage = rescaledOrNew (overlayImage, side);
    if (useCircleMask)
        circleImage = makeCircleImage (side);
}

juce::Image PhaseMeterDisplay::makeGridImage (int s)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, s), juce::jmax (1, s), true);
    juce::Graphics g (image);
    const float size = (float) s;
    g.setColour (dotColour.withAlpha (0.4f));
    g.drawRect (0, 0, s, s, 2);
    g.fillRect (0.0f, size / 2.0f - 1.0f, size, 2.0f);
    g.fillRect (size / 2.0f - 1.0f, 0.0f, 2.0f, size);
    g.setColour (dotColour.withAlpha (0.1f));
    for (const float at : { size / 4.0f, 3.0f * size / 4.0f })
    {
        g.fillRect (0.0f, at, size, 1.0f);
        g.fillRect (at, 0.0f, 1.0f, size);
    }
    return image;
}

juce::Image PhaseMeterDisplay::makeCircleImage (int s)
{
    const int d = juce::jmax (1, s - 4);
    juce::Image image (juce::Image::ARGB, d, d, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour ((juce::uint8) 173, (juce::uint8) 255, (juce::uint8) 47));
    g.fillEllipse (2.0f, 2.0f, (float) (s - 4), (float) (s - 4));
    return image;
}

bool PhaseMeterDisplay::render()
{
    int frames = 0;
    {
        // Only the swap happens under the lock: the audio side never waits for drawing.
        const juce::SpinLock::ScopedTryLockType sl (inputLock);
        if (! sl.isLocked())
            return false;
        std::swap (incoming, plotting);
        frames = std::exchange (incomingFrames, 0);
    }
    if (frames <= 0 || trailImage.isNull() || sampleRate <= 0.0)
        return false;

    const float* left = plotting[0].data();
    const float* right = plotting[1].data();
    if (sampleRate != 48000.0)
    {
        const double ratio = sampleRate / 48000.0;
        const int out = (int) ((double) frames / ratio);
        if (out <= 0)
            return false;
        for (int c = 0; c < 2; ++c)
        {
            auto& source = plotting[(size_t) c];
            source[(size_t) frames] = source[(size_t) frames - 1]; // one past the end
            auto& target = resampled[(size_t) c];
            if ((int) target.size() < out)
                target.resize ((size_t) out);
            target[0] = source[0];
            resampleFloats (source.data(), frames + 1, target.data(), out, ratio);
        }
        left = resampled[0].data();
        right = resampled[1].data();
        frames = out;
    }

    dotsImage.clear (dotsImage.getBounds());
    const int w = trailImage.getWidth(), h = trailImage.getHeight();
    const int cx = (int) std::nearbyint (w / 2.0), cy = (int) std::nearbyint (h / 2.0);
    const double sx = zoom * w / 2.0, sy = zoom * h / 2.0;
    {
        juce::Image::BitmapData dots (dotsImage, juce::Image::BitmapData::writeOnly);
        const bool masked = useCircleMask && circleImage.isValid();
        std::unique_ptr<juce::Image::BitmapData> mask;
        if (masked)
            mask = std::make_unique<juce::Image::BitmapData> (circleImage, juce::Image::BitmapData::readOnly);
        for (int i = 0; i < frames; ++i)
        {
            const int x = cx + (int) std::nearbyint (right[i] * sx);
            const int y = cy - (int) std::nearbyint (left[i] * sy);
            if (x < 0 || y < 0 || x >= w || y >= h)
                continue;
            auto colour = dotColour;
            if (masked)
            {
                if (x >= mask->width || y >= mask->height)
                    continue;
                colour = dotColour.withAlpha (mask->getPixelColour (x, y).getFloatAlpha());
            }
            dots.setPixelColour (x, y, colour);
        }
    }

    trailImage.multiplyAllAlphas ((float) std::pow ((double) decay, (double) frames / 48000.0));
    juce::Graphics g (trailImage);
    g.drawImageAt (dotsImage, 0, 0);
    return true;
}

bool PhaseMeterDisplay::drawMark()
{
    if (overlayImage.isNull() || ! markEnabled)
        return false;
    overlayImage.clear (overlayImage.getBounds());
    const int c = (int) std::nearbyint (side * juce::jlimit (0.0, 1.0, markLevel));
    const int d = (int) std::nearbyint ((side - c) / 2.0);
    juce::Graphics g (overlayImage);
    g.setColour (markColour.withAlpha (0.5f));
    g.fillRect (d, d, c, c);
    g.setColour (markColour);
    g.drawRect (d, d, c, c, 1);
    return true;
}

void PhaseMeterDisplay::refresh (double)
{
    if (! isShowing())
        return;
    const bool rendered = render();
    const bool marked = drawMark();
    if (rendered || marked)
        repaint();
}

void PhaseMeterDisplay::paint (juce::Graphics& g)
{
    for (auto* image : { &gridImage, &overlayImage, &trailImage })
        if (image->isValid())
            g.drawImageAt (*image, xOffset, yOffset);
}
} // namespace druvo
