#pragma once

// The stereo level meters. The audio side (VuMeterAudioProcessor) hands each
// channel's level, peak, peak opacity and clip flag to the display base
// without waiting; these widgets only store the values and draw them on the
// refresh ticks.
//
// ContinuousStereoVuMeter: two bars cut from a pre-rendered unlit and lit
// image. SegmentedStereoVuMeter: LED segments on a decibel scale, the bars
// snapped to whole segments.

#include <skarn/skarn_SlicedImage.h>
#include <druvo/base/druvo_VuMeterListener.h>

#include <skarn/skarn_VuMeterDisplayBase.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
/** Position 0..1 along a segmented meter for a linear level: silence and
    anything below -70 dB give 0, 0 dB gives 0.85; the result is clamped to 0..1. */
float segmentedMeterScale (float level) noexcept;

class ContinuousStereoVuMeter : public skarn::VuMeterDisplayBase, public VuMeterListener
{
public:
    ContinuousStereoVuMeter (double maxDb, bool showPeaks, bool topDown, int gap);
    ~ContinuousStereoVuMeter() override;

    /** The meter's per-channel hand-over: any thread, never waits. */
    void setChannel (int channel, float level, float peak, float peakOpacity, bool clip)
    {
        setChannelValues (channel, level, peak, peakOpacity, clip);
    }

    // VuMeterListener: a level meter processor's values, while the meter is visible.
    bool wantsMeterValues() const noexcept override { return isVisibleFlagSet(); }
    void meterValuesChanged (int channel, float level, float peak, float holdFraction, bool clip) noexcept override
    {
        setChannelValues (channel, level, peak, holdFraction, clip);
    }

    /** Renders the unlit and lit images for the current size through the
        nearest DruvoLookAndFeel; nothing when the size is empty. */
    virtual void makeImages();

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    int getGap() const noexcept { return gap; }
    bool showsPeaks() const noexcept { return showPeaks; }
    bool isTopDown() const noexcept { return topDown; }
    const juce::Image& getOffImage() const noexcept { return offImage; }
    const juce::Image& getOnImage() const noexcept { return onImage; }
    juce::Colour getGapColour() const noexcept { return gapColour; }
    void setGapColour (juce::Colour colour);
    float getChannelGain (int channel) const noexcept { return channelGains[channel == 0 ? 0 : 1]; }

    /** Width of one bar for a meter width. */
    int getBarWidth() const noexcept { return juce::jmax (0, (getWidth() - gap) / 2); }
    /** Lit pixels of a bar of the given length for a level. */
    static int litPixels (float level, double fullScale, int length) noexcept;

protected:
    int gap;
    juce::Image offImage, onImage;
    juce::Colour gapColour { juce::Colours::transparentBlack };
    bool showPeaks;
    bool topDown;
    float channelGains[2] { 1.0f, 1.0f };

private:
    JUCE_LEAK_DETECTOR (ContinuousStereoVuMeter)
};

class SegmentedStereoVuMeter : public ContinuousStereoVuMeter, private juce::AsyncUpdater
{
public:
    /** overlayImage is not drawn; background is kept as the unlit image. */
    SegmentedStereoVuMeter (double maxDb, int segmentLength, int barThickness, int segmentGap, bool showPeaks,
                            const juce::Image& overlayImage, const juce::Image& background, bool vertical,
                            int secondBarOffset);
    ~SegmentedStereoVuMeter() override;

    void makeImages() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getSegmentLength() const noexcept { return segmentLength; }
    int getBarThickness() const noexcept { return barThickness; }
    int getSegmentGap() const noexcept { return segmentGap; }
    int getSecondBarOffset() const noexcept { return secondBarOffset; }
    bool isVertical() const noexcept { return vertical; }
    int getPitch() const noexcept { return segmentLength + segmentGap; }
    /** Lit length along the meter: L x scale, snapped to the nearer segment
        boundary (the upper one, capped at L, wins a tie). */
    static int snappedLitLength (float level, int length, int pitch) noexcept;
    /** Peak length: L x scale rounded down to a multiple of the pitch. */
    static int peakLength (float peak, int length, int pitch) noexcept;
    /** The height the meter trims itself to (the height itself when it holds whole segments). */
    int trimmedHeight (int height) const noexcept;

private:
    void handleAsyncUpdate() override;

    int segmentLength;
    int barThickness;
    int segmentGap;
    int secondBarOffset;
    bool vertical;
    skarn::SlicedImage stretchedBackground;

    JUCE_LEAK_DETECTOR (SegmentedStereoVuMeter)
};
}
