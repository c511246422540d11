#include <druvo/widgets/druvo_LevelMeter.h>

#include <cmath>

namespace druvo
{
float segmentedMeterScale (float level) noexcept
{
    if (! (level > 0.0f))
        return 0.0f;
    const float db = 20.0f * std::log10 (level);
    if (db < -70.0f)
        return 0.0f;
    float position;
    if (db < -60.0f)
        position = (db + 70.0f) * 0.0025f;
    else if (db < -50.0f)
        position = 0.025f + (db + 60.0f) * 0.005f;
    else if (db < -40.0f)
        position = 0.075f + (db + 50.0f) * 0.0075f;
    else if (db < -30.0f)
        position = 0.15f + (db + 40.0f) * 0.015f;
    else if (db < -20.0f)
        position = 0.3f + (db + 30.0f) * 0.02f;
    else
        position = 0.5f + (db + 20.0f) * 0.025f;
    return juce::jlimit (0.0f, 1.0f, position * 0.85f);
}
}

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

namespace druvo
{
//==============================================================================
ContinuousStereoVuMeter::ContinuousStereoVuMeter (double maxDb, bool peaks, bool fromTop, int gapWidth)
    : skarn::VuMeterDisplayBase (maxDb, 2), gap (juce::jmax (0, gapWidth)), showPeaks (peaks), topDown (fromTop)
{
    setOpaque (false);
}

ContinuousStereoVuMeter::~ContinuousStereoVuMeter() = default;

void ContinuousStereoVuMeter::setGapColour (juce::Colour colour)
{
    gapColour = colour;
    repaint();
}

int ContinuousStereoVuMeter::litPixels (float level, double fullScale, int length) noexcept
{
    if (fullScale <= 0.0 || length <= 0)
        return 0;
    const double f = juce::jlimit (0.0, 1.0, (double) level / fullScale);
    return (int) std::lround (f * length);
}

void ContinuousStereoVuMeter::makeImages()
{
    const int w = getWidth(), h = getHeight();
    if ((juce::int64) w * h == 0)
        return;
    if (auto* lf = findDruvoLookAndFeel (this))
        lf->renderMeterImages (*this, onImage, offImage, (w - gap) / 2, h, 0, 0, false, true);
}

void ContinuousStereoVuMeter::resized()
{
    makeImages();
}

void ContinuousStereoVuMeter::lookAndFeelChanged()
{
    makeImages();
    repaint();
}

void ContinuousStereoVuMeter::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (offImage.isNull() || onImage.isNull())
    {
        g.fillAll (juce::Colours::black);
        return;
    }
    const int bar = (w - gap) / 2;
    const int odd = (w - gap) % 2;
    const Channel records[2] { getChannel (0), getChannel (1) };
    const double range = getFullScale();

    for (int c = 0; c < 2; ++c)
    {
        const int x = c == 0 ? 0 : bar + gap;
        const int lit = litPixels (records[c].value1, range, h);
        const int unlit = h - lit;
        if (unlit > 0)
            g.drawImage (offImage, x, topDown ? lit : 0, bar, unlit, 0, 0, bar, unlit);
        if (lit > 0)
            g.drawImage (onImage, x, topDown ? 0 : h - lit, bar, lit, 0, h - lit, bar, lit);
    }
    g.setColour (gapColour);
    g.fillRect (bar, 0, gap, h);
    if (odd > 0)
        g.fillRect (gap + 2 * bar, 0, odd, h);

    if (showPeaks)
        for (int c = 0; c < 2; ++c)
        {
            const int x = c == 0 ? 0 : bar + gap;
            const int lit = litPixels (records[c].value1, range, h);
            const int p = litPixels (records[c].value2, range, h);
            if (p <= lit)
                continue;
            const int y = topDown ? juce::jmin (p, h) : juce::jmax (h - p, 0);
            const int sliceHeight = juce::jmin (2, h - y);
            if (sliceHeight <= 0)
                continue;
            g.setOpacity (juce::jlimit (0.0f, 1.0f, records[c].value3));
            g.drawImage (onImage, x, y, bar, sliceHeight, 0, y, bar, sliceHeight);
            g.setOpacity (1.0f);
        }
}

//==============================================================================
SegmentedStereoVuMeter::SegmentedStereoVuMeter (double maxDb, int segLength, int thickness, int segGap, bool peaks,
                                                const juce::Image&, const juce::Image& background, bool isVertical,
                                                int secondOffset)
    : ContinuousStereoVuMeter (maxDb, peaks, false, 2), segmentLength (juce::jmax (1, segLength)),
      barThickness (juce::jmax (1, thickness)), segmentGap (juce::jmax (0, segGap)), secondBarOffset (secondOffset),
      vertical (isVertical)
{
    offImage = background;
    if (background.isValid())
        stretchedBackground.setImage (background, background.getHeight() / 2, -1);
}

SegmentedStereoVuMeter::~SegmentedStereoVuMeter()
{
    cancelPendingUpdate();
}

int SegmentedStereoVuMeter::snappedLitLength (float level, int length, int pitch) noexcept
{
    if (length <= 0)
        return 0;
    const int raw = (int) std::lround ((double) length * segmentedMeterScale (level));
    if (pitch <= 0)
        return juce::jlimit (0, length, raw);
    const int lower = (raw / pitch) * pitch;
    const int upper = juce::jmin (lower + pitch, length);
    return juce::jlimit (0, length, (upper - raw) <= (raw - lower) ? upper : lower);
}

int SegmentedStereoVuMeter::peakLength (float peak, int length, int pitch) noexcept
{
    if (length <= 0)
        return 0;
    const int raw = (int) std::lround ((double) length * segmentedMeterScale (peak));
    return pitch <= 0 ? raw : (raw / pitch) * pitch;
}

int SegmentedStereoVuMeter::trimmedHeight (int height) const noexcept
{
    const int pitch = getPitch();
    if (height - 4 < pitch)
        return height;
    const int r = (height - 4) % pitch;
    return r == segmentLength ? height : height - r - segmentGap;
}

void SegmentedStereoVuMeter::makeImages()
{
    const int length = (vertical ? getHeight() : offImage.getWidth()) - 4;
    if (length <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;
    auto* lf = findDruvoLookAndFeel (this);
    if (lf == nullptr)
        return;
    juce::Image lit;
    lf->renderMeterImage (*this, lit, barThickness, length, segmentLength, segmentGap);
    if (lit.isValid() && ! vertical)
    {
        juce::Image turned (juce::Image::ARGB, lit.getHeight(), lit.getWidth(), true);
        juce::Graphics g (turned);
        g.drawImageTransformed (lit, juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                                         .translated ((float) lit.getHeight(), 0.0f));
        lit = turned;
    }
    onImage = lit;
}

void SegmentedStereoVuMeter::resized()
{
    const int h = getHeight();
    if (h <= 0)
        return;
    if (trimmedHeight (h) == h)
    {
        cancelPendingUpdate();
        makeImages();
        repaint();
    }
    else
        triggerAsyncUpdate();
}

void SegmentedStereoVuMeter::handleAsyncUpdate()
{
    const int h = trimmedHeight (getHeight());
    if (h != getHeight())
        setSize (getWidth(), h);
}

void SegmentedStereoVuMeter::paint (juce::Graphics& g)
{
    if (onImage.isNull())
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
        return;
    }
    const int length = vertical ? onImage.getHeight() : onImage.getWidth();
    const int pitch = getPitch();
    const Channel records[2] { getChannel (0), getChannel (1) };

    if (offImage.isValid())
    {
        if (offImage.getHeight() >= getHeight())
            g.drawImage (offImage, 0, 0, offImage.getWidth(), getHeight(), 0, 0, offImage.getWidth(), offImage.getHeight());
        else
        {
            stretchedBackground.setSize (offImage.getWidth(), getHeight());
            stretchedBackground.draw (g);
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        const int lit = snappedLitLength (records[c].value1, length, pitch);
        const int peak = showPeaks ? peakLength (records[c].value2, length, pitch) : 0;
        const float opacity = juce::jlimit (0.0f, 1.0f, records[c].value3);
        if (vertical)
        {
            const int x = c == 0 ? 2 : secondBarOffset + barThickness + 6;
            if (lit > 0)
                g.drawImage (onImage, x, length - lit + 2, barThickness, lit, 0, length - lit, barThickness, lit);
            if (peak > lit)
            {
                const int top = length - peak;
                const int size = juce::jmin (pitch, length - top);
                g.setOpacity (opacity);
                g.drawImage (onImage, x, top + 2, barThickness, size, 0, top, barThickness, size);
                g.setOpacity (1.0f);
            }
        }
        else
        {
            const int y = c == 0 ? 2 : 11;
            if (lit > 0)
                g.drawImage (onImage, 2, y, lit, barThickness, 0, 0, lit, barThickness);
            if (peak > lit)
            {
                const int from = juce::jmax (0, peak - pitch);
                g.setOpacity (opacity);
                g.drawImage (onImage, 2 + from, y, peak - from, barThickness, from, 0, peak - from, barThickness);
                g.setOpacity (1.0f);
            }
        }
    }
}
}
