#pragma once

// Painters that draw a waxel buffer into a rectangle: the RMS band, the
// min-max envelope, the negative and positive averages, a veil over waxels not
// read yet, and all of them layered in shades of one colour. Each draws either
// several pixels per waxel (up-sampled) or several waxels per pixel column
// (down-sampled).

#include <druvo/waveform/druvo_Waxel.h>

#include <juce_graphics/juce_graphics.h>

namespace druvo
{
/** A base colour darkened below 0.5 and brightened above it. */
struct Shade
{
    juce::Colour base;
    float darkening = 0.0f;
    float brightening = 0.0f;

    static juce::Colour darken (juce::Colour c, float amount) noexcept;
    static juce::Colour brighten (juce::Colour c, float amount) noexcept;
    juce::Colour colourAt (float x) const noexcept;
};

class WaxelPainter
{
public:
    WaxelPainter();
    virtual ~WaxelPainter() = default;

    /** Pixels per waxel as step; the graphics colour is the one to draw with. */
    virtual void paintUpSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                 double step, double msPerPixel) = 0;
    /** Waxels per pixel column as step. */
    virtual void paintDownSampled (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count,
                                   double step, double msPerPixel) = 0;

    /** Draws the waxels of [startMs, startMs + lengthMs) into the area. */
    void paint (juce::Graphics& g, juce::Rectangle<int> area, const WaxelBuffer& buffer, double startMs, double lengthMs,
                double msPerPixel);

    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate; }
    void setColour (juce::Colour c) noexcept { colour = c; }
    juce::Colour getColour() const noexcept { return colour; }

protected:
    double sampleRate = 0.0;
    juce::Colour colour;
};

/** Visits the waxels of the up-sampled pass: (waxel, left pixel, right pixel, float x). */
template <class Visit>
void forEachUpSampledWaxel (juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count, double step, Visit&& visit)
{
    const int last = std::min (first + count + 2, buffer.getNumWaxels());
    double x = area.getX();
    for (int j = std::max (0, first); j < last; ++j, x += step)
        visit (buffer[j], (int) std::lround (x), (int) std::lround (x + step), (float) x, j == std::max (0, first));
}

/** Visits the pixel columns of the down-sampled pass: (column x, first waxel, end waxel). */
template <class Visit>
void forEachDownSampledColumn (juce::Rectangle<int> area, const WaxelBuffer& buffer, int first, int count, double step, int limit,
                               Visit&& visit)
{
    limit = std::min (limit, buffer.getNumWaxels());
    int from = std::max (0, first);
    for (int i = area.getX(); i < area.getRight(); ++i)
    {
        int end = first + (int) std::lround (step * (double) (i - area.getX() + 1));
        end = std::min (end, limit);
        visit (i, from, std::max (from, end));
        from = std::max (from, end);
        if (end >= limit)
            break;
    }
    juce::ignoreUnused (count);
}

class InvalidWaxelPainter : public WaxelPainter
{
public:
    void paintUpSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
    void paintDownSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
};

class RmsWaxelPainter : public WaxelPainter
{
public:
    void paintUpSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
    void paintDownSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
};

class MinMaxWaxelPainter : public WaxelPainter
{
public:
    void paintUpSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
    void paintDownSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
};

class AveragesWaxelPainter : public WaxelPainter
{
public:
    void paintUpSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
    void paintDownSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
};

/** The min-max envelope, the RMS band and the averages fading in between 5 and
    10 ms per pixel, and a veil over waxels not read yet. */
class ShadingWaxelPainter : public WaxelPainter
{
public:
    void paintUpSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;
    void paintDownSampled (juce::Graphics&, juce::Rectangle<int>, const WaxelBuffer&, int, int, double, double) override;

    /** The alpha of the RMS and averages layers at a time scale (0 below 5 ms per pixel). */
    static float detailAlpha (double msPerPixel) noexcept;

private:
    template <class Pass>
    void paintLayers (juce::Graphics& g, double msPerPixel, Pass&& pass);

    AveragesWaxelPainter averages;
    MinMaxWaxelPainter minMax;
    RmsWaxelPainter rms;
    InvalidWaxelPainter invalid;
};
} // namespace druvo
