#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <druvo/media/druvo_MediaSource.h>

#include <cmath>

namespace druvo
{
MediaWaveform::MediaWaveform()
{
    reader.setResolution (timeScale);
    reader.addListener (this);
}

MediaWaveform::~MediaWaveform()
{
    reader.removeListener (this);
}

void MediaWaveform::setMedia (MediaSource* source)
{
    mediaLength = source != nullptr ? source->getLengthMs() : 0.0;
    reader.setMediaSource (source, timeLength);
    painter.setSampleRate (source != nullptr ? source->getSampleRate() : 0.0);
    notifyChanged ({});
}

void MediaWaveform::timeScaleChanged (double scale)
{
    reader.setResolution (scale);
    notifyChanged ({});
}

void MediaWaveform::timeRangeChanged (const core::TimeRange& range)
{
    const double start = std::clamp (range.start, 0.0, std::max (0.0, mediaLength));
    const double end = range.getEnd();
    const double length = end < start ? 0.0 : end - start;
    if (std::abs (length) <= timeline::epsilon)
        return;
    reader.setVisibleLength (length);
    reader.setStart (start);
}

void MediaWaveform::waxelsChanged (WaxelReader*, const core::TimeRange& range)
{
    if (std::abs (range.length) > timeline::epsilon)
        notifyChanged (range);
}

void MediaWaveform::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (start + length > mediaLength)
        length = mediaLength - start;
    if (! (length > 0.0))
        return;

    const juce::Rectangle<int> rect (area.getX(), area.getY() + inset, area.getWidth(), area.getHeight() - 2 * inset);
    if (rect.getHeight() <= 0 || rect.getWidth() <= 0)
        return;

    const double end = std::clamp (start + length, 0.0, std::max (0.0, reader.getLengthMs()));
    if (! (end - start > 0.0))
        return;

    painter.setColour (colour);
    painter.paint (g, rect, reader.getWaxelBuffer(), start, end - start, timeScale);
}

//==============================================================================
double TimeScale::niceNumber (double x, int* factor) noexcept
{
    if (! (x > 0.0) || ! std::isfinite (x))
    {
        if (factor != nullptr)
            *factor = 1;
        return 0.0;
    }

    const double a = std::pow (10.0, std::floor (std::log10 (x)));
    const double f = x / a;
    const int k = f < 1.5 ? 1 : f < 3.0 ? 2 : f < 7.0 ? 5 : 10;
    if (factor != nullptr)
        *factor = k;
    return a * k;
}

void TimeScale::computeTicks()
{
    axis.step = niceNumber (niceNumber (axis.maximum - axis.minimum) / (axis.divisions - 1), &axis.stepFactor);
    if (! (axis.step > 0.0))
        return;
    axis.axisStart = std::floor (axis.minimum / axis.step) * axis.step;
    axis.axisEnd = std::ceil (axis.maximum / axis.step) * axis.step + axis.step;
    axis.decimals = std::max (0, (int) -std::floor (std::log10 (axis.step)));
}

void TimeScale::layout()
{
    if (! (axis.maximum > axis.minimum) || axis.divisions < 2)
        return;

    const double unit = axis.unit;
    if (unit != 1.0)
    {
        axis.minimum /= unit;
        axis.maximum /= unit;
    }

    computeTicks();

    if (unit != 1.0)
    {
        axis.minimum *= unit;
        axis.maximum *= unit;
        axis.axisStart *= unit;
        axis.axisEnd *= unit;
        axis.step *= unit;
    }
}

juce::String TimeScale::formatLabel (double time, double step)
{
    const bool negative = time < 0.0;
    const auto whole = (long long) std::llround (std::abs (time));
    const int minutes = (int) (whole / 60000);
    const int seconds = (int) ((whole / 1000) % 60);
    const int millis = (int) (whole % 1000);

    char text[48];
    if (step < 1000.0)
        std::snprintf (text, sizeof (text), negative ? "-%d:%.2d:%.3d" : "%d:%.2d:%.3d", minutes, seconds, millis);
    else
        std::snprintf (text, sizeof (text), negative ? "-%d:%.2d" : "%d:%.2d", minutes, seconds);
    return text;
}

void TimeScale::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    bool relayout = false;
    if (axis.unit != 1.0)
    {
        axis.unit = 1.0;
        relayout = true;
    }

    const int divisions = area.getWidth() / 96;
    if (divisions != axis.divisions)
    {
        axis.divisions = divisions;
        relayout = true;
    }

    if (std::abs (axis.minimum - start) > timeline::epsilon)
    {
        axis.minimum = start;
        relayout = true;
    }
    if (std::abs (axis.maximum - (start + length)) > timeline::epsilon)
    {
        axis.maximum = start + length;
        relayout = true;
    }

    if (relayout)
        layout();

    if (axis.step >= 50000.0)
    {
        axis.unit = 60000.0;
        layout();
    }

    if (! (axis.step > 0.0) || axis.divisions < 2 || ! (length > 0.0))
        return;

    g.setFont (juce::Font (9.0f, juce::Font::bold | juce::Font::italic));
    g.setColour (juce::Colour (211, 211, 211));

    const core::TimeRange visible { start, length };
    const double minor = axis.step / (double) std::max (1, axis.stepFactor);
    const int bottom = area.getBottom();
    const auto count = (long long) std::ceil ((axis.axisEnd - axis.axisStart) / minor);
    for (long long k = 0; k < count && k < 100000; ++k)
    {
        const double t = axis.axisStart + (double) k * minor;
        if (t >= axis.axisEnd)
            break;

        const int x = timeline::mapToX (visible, area, t);
        g.drawVerticalLine (x, (float) (bottom - 3), (float) bottom);

        const double r = std::fmod (std::abs (t), axis.step);
        const double tolerance = axis.step * 1.0e-9;
        if (r <= tolerance || axis.step - r <= tolerance)
            g.drawText (formatLabel (t, axis.step), x - 32, bottom - 12, 64, 9, juce::Justification::centred, false);
    }
}

//==============================================================================
void ActiveRangeTimeLine::setRange (const core::TimeRange& range)
{
    if (range == activeRange)
        return;
    activeRange = range;

    const double half = timeScale / 2.0;
    if (std::abs (range.start - lastPainted.start) >= half || std::abs (range.getEnd() - lastPainted.getEnd()) >= half)
        notifyChanged (range);
}

void ActiveRangeTimeLine::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    const core::TimeRange visible { start, length };

    if (! timeline::overlaps (activeRange, visible) || ! (length > 0.0))
    {
        g.fillRect (area);
        return;
    }

    const int left = std::clamp (timeline::mapToX (visible, area, activeRange.start), area.getX(), area.getRight());
    const int right = std::clamp (timeline::mapToX (visible, area, activeRange.getEnd()), area.getX(), area.getRight());
    if (left > area.getX())
        g.fillRect (area.getX(), area.getY(), left - area.getX(), area.getHeight());
    if (area.getRight() > right)
        g.fillRect (right, area.getY(), area.getRight() - right, area.getHeight());
    lastPainted = activeRange;
}

//==============================================================================
LoadingBar::LoadingBar (juce::Colour c, bool isVertical) : colour (c), vertical (isVertical)
{
    setOpaque (false);
}

void LoadingBar::setProgress (double fraction)
{
    progress = std::clamp (fraction, 0.0, 1.0);
    if (std::isnan (fraction))
        progress = 0.0;
    repaint();
}

void LoadingBar::setColour (juce::Colour c)
{
    colour = c;
    repaint();
}

void LoadingBar::paint (juce::Graphics& g)
{
    if (! (progress > 0.0))
        return;
    g.setColour (colour);
    if (vertical)
        g.fillRect (0.0f, 0.0f, (float) getWidth(), (float) (getHeight() * progress));
    else
        g.fillRect (0.0f, 0.0f, (float) (getWidth() * progress), (float) getHeight());
}

//==============================================================================
const char* BeatGridControls::getDefaultTooltip (int index) noexcept
{
    static const char* const tooltips[numButtons] = { "Define Downbeat",      "Shrink Beat Intervals", "Expand Beat Intervals",
                                                       "Add Beatgrid",         "Remove Beatgrid",       "Move Beatgrid Left",
                                                       "Move Beatgrid Right",  "Double BPM",            "Halve BPM",
                                                       "Clear Beatgrid",       "Show Beatgrid Editor" };
    return index >= 0 && index < numButtons ? tooltips[index] : "";
}

bool BeatGridControls::repeats (int index) noexcept
{
    return index == 1 || index == 2 || index == 5 || index == 6;
}

BeatGridControls::BeatGridControls (CommandRunner commandRunner, ButtonMaker maker, bool flag) : runner (std::move (commandRunner))
{
    for (int i = 0; i < numButtons; ++i)
    {
        buttons[i] = maker != nullptr ? maker (i, flag) : nullptr;
        if (buttons[i] == nullptr)
        {
            auto button = std::make_unique<juce::TextButton> (juce::String (i));
            button->setTooltip (getDefaultTooltip (i));
            buttons[i] = std::move (button);
        }
        buttons[i]->addListener (this);
        if (repeats (i))
            buttons[i]->setRepeatSpeed (100, 50, 10);
    }
}

BeatGridControls::~BeatGridControls()
{
    for (auto& button : buttons)
        button->removeListener (this);
}

juce::Button* BeatGridControls::getButton (int index) const
{
    return index >= 0 && index < numButtons ? buttons[index].get() : nullptr;
}

void BeatGridControls::setGrid (bool visible)
{
    for (int i = 0; i < numButtons - 1; ++i)
        buttons[i]->setVisible (visible);
}

void BeatGridControls::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numButtons; ++i)
        if (buttons[i].get() == button && runner != nullptr)
            runner (i);
}
} // namespace druvo
