#pragma once

// A stereo phase scope: the right channel across, the left one up, each
// refresh plotting every sample that came in since the last one as a dot
// over a trail that fades with the signal's time. Blocks arrive from the
// audio side, which never waits here: it only tries the input lock (and
// drops a block while a tick swaps the frames out); the tick plots after
// letting the lock go.

#include <druvo/base/druvo_ControlSinks.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace druvo
{
class PhaseMeterDisplay : public juce::Component, public Refreshable, public ControlScopeSink
{
public:
    /** Frames kept between two ticks; a block that would pass it empties the buffer first. */
    static constexpr int maxFrames = 8192;

    PhaseMeterDisplay (juce::Colour dotColour, float auxiliaryValue);
    ~PhaseMeterDisplay() override;

    /** Audio side: appends the block's usable frames (both samples finite
        and within ±1; others are dropped). Never allocates or waits. */
    virtual void pushAudio (const float* left, const float* right, int numFrames) noexcept;
    /** Zeroes the buffered frames (their count stays). */
    virtual void clear();
    virtual juce::Image makeGridImage (int size);
    virtual juce::Image makeCircleImage (int size);
    virtual void setDotColour (juce::Colour colour);
    virtual void setMarkColour (juce::Colour colour);

    void pushControlSignal (const float* left, const float* right, int numFrames) noexcept override
    {
        pushAudio (left, right, numFrames);
    }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refresh (double elapsedMilliseconds) override;

    /** Plots what is buffered now (the tick's work, also for tests and the
        benchmark); false when nothing was plotted. Message thread. */
    bool render();
    /** The mark square from the mark level; false when none is drawn. */
    bool drawMark();
    /** The mark at a level (in decibels when inDecibels: 10^(dB/20) of a
        sixteenth of full scale) drawn on the overlay when overlay is on. */
    void setMarkLevel (double level, bool inDecibels, bool overlay);

    /** Fading per second of signal (1 keeps the trail). Message thread, as are the others. */
    float decay = 1.0f;
    /** The signal's rate; nothing is plotted while it is 0 or less. */
    double sampleRate = 0.0;
    double zoom = 1.0;
    bool useCircleMask = false;
    double markLevel = 0.0;
    bool overlayEnabled = false, markEnabled = false;

    int getSide() const noexcept { return side; }
    int getXOffset() const noexcept { return xOffset; }
    int getYOffset() const noexcept { return yOffset; }
    int getNumBufferedFrames() const;
    juce::Colour getDotColour() const noexcept { return dotColour; }
    float getAuxiliaryValue() const noexcept { return auxiliaryValue; }
    const juce::Image& getTrailImage() const noexcept { return trailImage; }

private:
    void rebuildImages();

    juce::SpinLock inputLock;
    juce::Image trailImage, gridImage, dotsImage, circleImage, overlayImage;
    float auxiliaryValue;
    juce::Colour dotColour, markColour { juce::Colours::red };
    std::array<std::vector<float>, 2> incoming, plotting;
    int incomingFrames = 0;
    std::array<std::vector<float>, 2> resampled;
    int side = 0, xOffset = 0, yOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaseMeterDisplay)
};
} // namespace druvo
