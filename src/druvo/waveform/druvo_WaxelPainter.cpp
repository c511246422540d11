#include <druvo/waveform/druvo_WaxelPainter.h>

#include <cmath>
#include <limits>

namespace druvo
{
juce::Colour Shade::darken (juce::Colour c, float amount) noexcept
{
    const float f = 1.0f / (1.0f + amount);
    return juce::Colour ((uint8_t) std::lround (c.getRed() * f), (uint8_t) std::lround (c.getGreen() * f),
                         (uint8_t) std::lround (c.getBlue() * f), c.getAlpha());
}

juce::Colour Shade::brighten (juce::Colour c, float amount) noexcept
{
    const auto up = [amount] (uint8_t v) { return (uint8_t) std::lround (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

juce::Colour Shade::colourAt (float x) const noexcept
{
    if (x < 0.5f)
        return darken (base, (1.0f - 2.0f * x) * darkening);
    if (x > 0.5f)
        return brighten (base, (2.0f * x - 1.0f) * brightening);
    return base;
}

WaxelPainter::WaxelPainter() : colour (juce::Colour (240, 135, 48)) {}

void WaxelPainter::paint (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, double startMs, double lengthMs,
                          double msPerPixel)
{
    if (! (sampleRate > 0.0) || buffer.isEmpty() || ! (msPerPixel > 0.0) || area.isEmpty())
        return;

    const auto w = (juce::int64) buffer.getSamplesPerWaxel();
    const double msPerWaxel = (double) w / (sampleRate / 1000.0);

    const double spanStartD = std::floor (sampleRate * startMs / 1000.0);
    const double spanLengthD = std::round (lengthMs / 1000.0 * sampleRate);
    constexpr double limit = (double) (std::numeric_limits<juce::int64>::max() / 4);
    if (! (std::abs (spanStartD) < limit) || ! (spanLengthD > 0.0 && spanLengthD < limit))
        return;

    const auto range = buffer.getSampleRange();
    const auto spanStart = std::max ((juce::int64) spanStartD, range.getStart());
    const auto spanEnd = std::min ((juce::int64) spanStartD + (juce::int64) spanLengthD, range.getEnd());
    if (spanEnd <= spanStart)
    {
        DBG ("WaxelPainter: stale waxelBuffer.");
        return;
    }

    const auto bufferFirst = range.getStart() / w;
    const int first = (int) std::clamp (spanStart / w - bufferFirst, (juce::int64) 0, (juce::int64) buffer.getNumWaxels());
    const int count = (int) ((spanEnd - spanStart) / w);

    const double offsetD = std::round (((double) bufferFirst * msPerWaxel - startMs) / msPerPixel);
    const int offset = (int) std::clamp (offsetD, -1.0e9, 1.0e9);
    if (offset >= 0)
        area.setX (area.getX() + offset);

    g.setColour (colour);

    if (msPerPixel > msPerWaxel)
    {
        paintDownSampled (g, area, buffer, first, count, msPerPixel / msPerWaxel, msPerPixel);
    }
    else
    {
        const double p = msPerWaxel / msPerPixel;
        if (offset < 0)
            area.setX (area.getX() + offset - (int) std::trunc (p * std::trunc ((double) offset / p)));
        paintUpSampled (g, area, buffer, first, count, p, msPerPixel);
    }
}

//==============================================================================
void InvalidWaxelPainter::paintUpSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                          double step, double)
{
    forEachUpSampledWaxel (area, buffer, first, count, step, [&] (const Waxel& waxel, int x0, int x1, float, bool) {
        if (waxel.getSampleCount() == 0 && x1 > x0)
            g.fillRect (x0, area.getY(), x1 - x0, area.getHeight());
    });
}

void InvalidWaxelPainter::paintDownSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                            double step, double)
{
    forEachDownSampledColumn (area, buffer, first, count, step, first + count, [&] (int x, int from, int end) {
        bool unread = true;
        for (int j = from; j < end && unread; ++j)
            unread = buffer[j].getSampleCount() == 0;
        if (unread)
            g.drawVerticalLine (x, (float) area.getY(), (float) area.getBottom());
    });
}

void RmsWaxelPainter::paintUpSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                      double step, double)
{
    const float half = (float) area.getHeight() / 2.0f;
    const float middle = (float) area.getY() + half;
    forEachUpSampledWaxel (area, buffer, first, count, step, [&] (const Waxel& waxel, int x0, int x1, float, bool) {
        const float r = waxel.getRms (half);
        if (x1 > x0 && r > 0.0f)
            g.fillRect ((float) x0, middle - r, (float) (x1 - x0), (float) std::lround (2.0f * r));
    });
}

void RmsWaxelPainter::paintDownSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                        double step, double)
{
    const float half = (float) area.getHeight() / 2.0f;
    const float middle = (float) area.getY() + half;
    forEachDownSampledColumn (area, buffer, first, count, step, first + count + 2, [&] (int x, int from, int end) {
        float squares = 0.0f;
        int n = 0;
        for (int j = from; j < end; ++j)
            n += buffer[j].addSquares (squares);
        const float r = rmsOf (squares, n, half);
        if (r > 0.0f)
            g.drawVerticalLine (x, middle - r, middle + r);
    });
}

void MinMaxWaxelPainter::paintUpSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                         double step, double)
{
    const float half = (float) area.getHeight() / 2.0f;
    const float middle = (float) area.getY() + half;
    float previousX = 0.0f, previousMax = 0.0f;
    forEachUpSampledWaxel (area, buffer, first, count, step, [&] (const Waxel& waxel, int, int, float x, bool isFirst) {
        float mn, mx;
        waxel.getMinMax (half, mn, mx);
        if (! isFirst)
            g.drawLine (previousX, middle - previousMax, x, middle - mn);
        g.drawLine (x, middle - mn, x + 0.5f, middle - mx);
        previousX = x;
        previousMax = mx;
    });
}

void MinMaxWaxelPainter::paintDownSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                           double step, double)
{
    const float half = (float) area.getHeight() / 2.0f;
    const float middle = (float) area.getY() + half;
    bool hasPrevious = false;
    float previousMin = 0.0f, previousMax = 0.0f;
    forEachDownSampledColumn (area, buffer, first, count, step, first + count + 2, [&] (int x, int from, int end) {
        if (end <= from)
            return;
        float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
        for (int j = from; j < end; ++j)
        {
            mn = std::min (mn, buffer[j].getMin (half));
            mx = std::max (mx, buffer[j].getMax (half));
        }
        if (hasPrevious)
        {
            if (mx < previousMin)
                g.drawVerticalLine (x - 1, middle - previousMin, middle - mx);
            if (mn > previousMax)
                g.drawVerticalLine (x - 1, middle - mn, middle - previousMax);
        }
        g.fillRect (x, (int) std::lround (middle - mn), 1, 1);
        g.drawVerticalLine (x, middle - mx, middle - mn);
        hasPrevious = true;
        previousMin = mn;
        previousMax = mx;
    });
}

void AveragesWaxelPainter::paintUpSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                           double step, double)
{
    const float half = (float) area.getHeight() / 2.0f;
    const float middle = (float) area.getY() + half;
    forEachUpSampledWaxel (area, buffer, first, count, step, [&] (const Waxel& waxel, int x0, int x1, float, bool) {
        float positive, negative;
        waxel.getAverages (half, positive, negative);
        const float height = (float) std::lround (positive - negative);
        if (x1 > x0 && height > 0.0f)
            g.fillRect ((float) x0, middle - positive, (float) (x1 - x0), height);
    });
}

void AveragesWaxelPainter::paintDownSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                             double step, double)
{
    const float half = (float) area.getHeight() / 2.0f;
    const float middle = (float) area.getY() + half;
    forEachDownSampledColumn (area, buffer, first, count, step, first + count + 2, [&] (int x, int from, int end) {
        float negative = 0.0f, positive = 0.0f;
        int n = 0;
        for (int j = from; j < end; ++j)
            n += buffer[j].addSums (negative, positive);
        const float top = middle - averageOf (positive, n, half);
        const float bottom = middle - averageOf (negative, n, half);
        if (bottom > top)
            g.drawVerticalLine (x, top, bottom);
    });
}

//==============================================================================
float ShadingWaxelPainter::detailAlpha (double msPerPixel) noexcept
{
    if (msPerPixel < 5.0)
        return 0.0f;
    return msPerPixel <= 10.0 ? (float) ((msPerPixel - 5.0) / 5.0) : 1.0f;
}

template <class Pass>
void ShadingWaxelPainter::paintLayers (juce::Graphics& g, double msPerPixel, Pass&& pass)
{
    const Shade shade { colour.withAlpha (1.0f), 0.4f, 0.4f };

    g.setColour (shade.colourAt (0.0f));
    pass (minMax);

    if (msPerPixel >= 5.0)
    {
        const float alpha = detailAlpha (msPerPixel);
        g.setColour (shade.colourAt (0.5f).withAlpha (alpha));
        pass (rms);
        g.setColour (shade.colourAt (1.0f).withAlpha (alpha));
        pass (averages);
    }

    const auto veil = shade.colourAt (0.5f);
    g.setColour (veil.withMultipliedAlpha (0.1f));
    pass (invalid);
}

void ShadingWaxelPainter::paintUpSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                          double step, double msPerPixel)
{
    paintLayers (g, msPerPixel, [&] (WaxelPainter& layer) { layer.paintUpSampled (g, area, buffer, first, count, step, msPerPixel); });
}

void ShadingWaxelPainter::paintDownSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                            double step, double msPerPixel)
{
    paintLayers (g, msPerPixel, [&] (WaxelPainter& layer) { layer.paintDownSampled (g, area, buffer, first, count, step, msPerPixel); });
}
} // namespace druvo
