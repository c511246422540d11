#pragma once

// Timeline layers that draw the sound and the time: the waveform of a media
// source (computed on demand from the audio through a waxel reader and drawn
// by the shading painter), the time ruler, the shading outside an active
// range; and two small components shown next to timelines: a progress bar and
// the beat-grid edit buttons.

#include <druvo/waveform/druvo_TimeLine.h>
#include <druvo/waveform/druvo_WaxelPainter.h>
#include <druvo/waveform/druvo_WaxelReader.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace druvo
{
class MediaSource;

class ColouredTimeLine : public TimeLine
{
public:
    virtual void setColour (juce::Colour c) { colour = c; }
    juce::Colour getColour() const noexcept { return colour; }

protected:
    juce::Colour colour { juce::Colours::transparentBlack };
};

/** The waveform of a media source; its waxels are read for the visible range only. */
class MediaWaveform : public ColouredTimeLine, public WaxelReaderListener
{
public:
    static constexpr int inset = 20;

    MediaWaveform();
    ~MediaWaveform() override;

    /** A new source (null for none); repaints everything. */
    virtual void setMedia (MediaSource* source);

    void waxelsChanged (WaxelReader* reader, const core::TimeRange& range) override;

    WaxelReader& getReader() noexcept { return reader; }
    ShadingWaxelPainter& getPainter() noexcept { return painter; }
    double getMediaLength() const noexcept { return mediaLength; }

protected:
    void timeScaleChanged (double scale) override;
    void timeRangeChanged (const core::TimeRange& range) override;
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

    WaxelReader reader;
    ShadingWaxelPainter painter;
    double mediaLength = 0.0;
};

/** The time ruler: ticks and "m:ss" (or "m:ss:mmm") labels at a nice step. */
class TimeScale : public TimeLine
{
public:
    struct Axis
    {
        double unit = 1.0;
        double minimum = 0.0;
        double maximum = 0.0;
        int divisions = 0;
        double axisStart = 0.0;
        double axisEnd = 0.0;
        double step = 0.0;
        int stepFactor = 1;
        int decimals = 0;
    };

    /** 1, 2, 5 or 10 times a power of ten; the factor is given back. */
    static double niceNumber (double x, int* factor = nullptr) noexcept;
    /** The label of a time (ms) on an axis whose step is given. */
    static juce::String formatLabel (double time, double step);

    void layout();
    const Axis& getAxis() const noexcept { return axis; }

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    void computeTicks();

    Axis axis;
};

/** Black at half alpha over the parts of the view outside the active range. */
class ActiveRangeTimeLine : public TimeLine
{
public:
    void setRange (const core::TimeRange& range);
    const core::TimeRange& getRange() const noexcept { return activeRange; }

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    core::TimeRange activeRange { 10000.0, 90000.0 };
    core::TimeRange lastPainted;
};

/** A progress bar filling from the left, or from the top when vertical. */
class LoadingBar : public juce::Component
{
public:
    LoadingBar (juce::Colour colour, bool vertical);

    void setProgress (double fraction);
    double getProgress() const noexcept { return progress; }
    void setColour (juce::Colour c);

    void paint (juce::Graphics& g) override;

private:
    juce::Colour colour;
    double progress = 0.0;
    bool vertical;
};

class BeatGridController;

/** What a deck's beat-grid controller tells: the editor shown or hidden, the
    beat range of the play position (the current segment) moved, and the
    working grid replaced or edited. */
class BeatGridControllerListener
{
public:
    virtual ~BeatGridControllerListener() = default;
    virtual void editorShownChanged (BeatGridController*, bool shown) = 0;
    virtual void beatRangeChanged (BeatGridController*) {}
    virtual void gridChanged (BeatGridController*) {}
};

/** The eleven beat-grid edit buttons; a click runs the command of its index. */
class BeatGridControls : public juce::Button::Listener
{
public:
    static constexpr int numButtons = 11;

    /** Runs beat-grid command i of a deck's grid. */
    using CommandRunner = std::function<void (int index)>;
    /** Makes button i (the skin's look); null gives plain text buttons with the default tooltips. */
    using ButtonMaker = std::function<std::unique_ptr<juce::Button> (int index, bool flag)>;

    BeatGridControls (CommandRunner runner, ButtonMaker maker, bool flag);
    ~BeatGridControls() override;

    juce::Button* getButton (int index) const;
    /** Shows or hides buttons 0 to 9; the editor button stays as it is. */
    void setGrid (bool visible);

    void buttonClicked (juce::Button* button) override;

    static const char* getDefaultTooltip (int index) noexcept;
    static bool repeats (int index) noexcept;

private:
    CommandRunner runner;
    std::unique_ptr<juce::Button> buttons[numButtons];
};
} // namespace druvo
