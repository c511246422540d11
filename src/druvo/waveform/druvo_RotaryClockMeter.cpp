#include <druvo/waveform/druvo_RotaryClockMeter.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <control/control_ControlValue.h>
#include <services/services_Services.h>

#include <cmath>

namespace druvo
{
namespace
{
constexpr int pictureSize = 64;

/** A square picture drawn once and kept. */
juce::Image drawnPicture (const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& draw)
{
    juce::Image image (juce::Image::ARGB, pictureSize, pictureSize, true);
    juce::Graphics g (image);
    draw (g, juce::Rectangle<float> (0.0f, 0.0f, (float) pictureSize, (float) pictureSize));
    return image;
}

/** A disc lit from its middle. */
juce::Image litDisc (juce::Colour colour)
{
    return drawnPicture ([colour] (juce::Graphics& g, juce::Rectangle<float> r) {
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.5f), r.getCentre(), colour.darker (0.3f), r.getTopLeft(), true));
        g.fillEllipse (r.reduced (1.0f));
    });
}

/** Quarter percents of a phase: round (percent x 4) within [0, 399]. */
int quarterPercents (double percent)
{
    if (! std::isfinite (percent))
        return 0;
    return juce::jlimit (0, 399, (int) std::lround (percent * 4.0));
}
} // namespace

//==============================================================================
SettingChoice::SettingChoice (std::int32_t settingId, settings::SettingsManager* m) : id (settingId), manager (m) {}

int SettingChoice::getValue() const
{
    auto* settings = manager != nullptr ? manager : program::getSettings();
    return settings != nullptr ? settings->getValue (id).getInt() : 0;
}

void SettingChoice::setValue (int value)
{
    if (auto* settings = manager != nullptr ? manager : program::getSettings())
        settings->setValue (id, settings::PropertyValue ((std::int32_t) value));
}

//==============================================================================
ToggleSyncButton::ToggleSyncButton() : DruvoButton ("ToggleSyncModeButton", 2)
{
    setName ("ToggleSyncModeButton");
    setTooltip (TRANS ("Toggle Cycle/Bar display"));
    setLabelDrawn (false);
    for (int lit = 0; lit < 2; ++lit)
        for (int over = 0; over < 2; ++over)
        {
            const auto colour = lit == 1 ? juce::Colour (0xff7fd0ff) : juce::Colour (0xff9a9a9a);
            const auto face = drawnPicture ([colour, over] (juce::Graphics& g, juce::Rectangle<float> r) {
                g.setColour (juce::Colour (0xff202020));
                g.fillEllipse (r.reduced (4.0f));
                g.setColour (over == 1 ? colour.brighter (0.3f) : colour);
                g.drawEllipse (r.reduced (8.0f), 6.0f);
            });
            setImage ((over == 1 ? faceOver : faceNormal) + lit, face);
            setImage ((over == 1 ? faceOverPressed : facePressed) + lit, face);
        }
}

//==============================================================================
RotaryClockMeter::RotaryClockMeter (std::int32_t modeSettingId, const juce::String& name, settings::SettingsManager* manager)
    : modeSetting (modeSettingId, manager)
{
    setName (name);
    for (int sector = 0; sector < 3; ++sector)
        setSectorImage (sector, sector);
    addAndMakeVisible (toggle);
    toggle.addListener (static_cast<juce::Button::Listener*> (this));
    applyMode (modeSetting.getValue());
    if (auto* settings = modeSetting.getManager() != nullptr ? modeSetting.getManager() : program::getSettings())
        settings->addListener (this);
}

RotaryClockMeter::~RotaryClockMeter()
{
    if (auto* settings = modeSetting.getManager() != nullptr ? modeSetting.getManager() : program::getSettings())
        settings->removeListener (this);
    toggle.removeListener (static_cast<juce::Button::Listener*> (this));
    for (int number = 1; number <= 2; ++number)
        setClock (number, nullptr);
}

juce::Image RotaryClockMeter::getBuiltInImage (int index)
{
    static const std::array<juce::Image, numImages> pictures {
        litDisc (juce::Colour (0xffff8a1e)), litDisc (juce::Colour (0xff2fa6ff)),
        litDisc (juce::Colour (0xff46d46a)), litDisc (juce::Colour (0xff8c8c8c))
    };
    return pictures[(size_t) juce::jlimit (0, numImages - 1, index)];
}

void RotaryClockMeter::setSectorImage (int sector, int image)
{
    if (sector >= 0 && sector < 3)
        sectorImages[(size_t) sector] = getBuiltInImage (image);
    repaint();
}

void RotaryClockMeter::setClock (int number, BeatClock* clock)
{
    if (number < 1 || number > 2)
        return;
    auto& slot = clocks[(size_t) (number - 1)];
    if (slot == clock)
        return;
    if (slot != nullptr)
        slot->removeListener (this);
    slot = clock;
    if (slot != nullptr)
    {
        slot->addListener (this);
        running[(size_t) (number - 1)] = slot->isRunning();
        updateFromClock (*slot, number);
    }
}

void RotaryClockMeter::setAlwaysUpdate (int number, bool always)
{
    if (number >= 1 && number <= 2)
        alwaysUpdate[(size_t) (number - 1)] = always;
}

int RotaryClockMeter::numberOf (const BeatClock& clock) const noexcept
{
    return clocks[0] == &clock ? 1 : clocks[1] == &clock ? 2 : 0;
}

void RotaryClockMeter::beatClockChanged (BeatClock& clock, int) { clockNotified (clock, numberOf (clock)); }

void RotaryClockMeter::clockNotified (BeatClock& clock, int number)
{
    if (number < 1 || number > 2)
        return;
    const size_t k = (size_t) (number - 1);
    if (const bool now = clock.isRunning(); now != running[k])
        clockRunningChanged (number, now);
    if (running[k] || alwaysUpdate[k])
        updateFromClock (clock, number);
}

void RotaryClockMeter::beatClockTicked (BeatClock& clock, int sourceId, double, double) { beatClockChanged (clock, sourceId); }

void RotaryClockMeter::clockRunningChanged (int number, bool isRunning)
{
    if (number < 1 || number > 2)
        return;
    const size_t k = (size_t) (number - 1);
    if (! isRunning)
    {
        shown[k] = 0;
        repaint();
    }
    running[k] = isRunning;
}

void RotaryClockMeter::updateFromClock (BeatClock& clock, int number)
{
    if (number < 1 || number > 2)
        return;
    const size_t k = (size_t) (number - 1);
    const double elapsed = clock.msToPreviousBeat (5, 0.0);
    const double remaining = clock.msToNextBeat (5, 0.0);
    const double inCycle = clock.msToPreviousBeat (6, 0.0);
    const double beat = (std::abs (elapsed) + std::abs (remaining)) / 4.0;

    // A clock without a bar length stands at 0.
    if (beat > 0.0 && std::isfinite (beat))
    {
        barValues[k] = quarterPercents (std::abs (elapsed * 100.0) / (beat * 4.0));
        cycleValues[k] = quarterPercents (std::abs (inCycle * 100.0) / (beat * 16.0));
    }
    else
    {
        barValues[k] = cycleValues[k] = 0;
    }
    shown[k] = mode == barMode ? barValues[k] : cycleValues[k];
    repaint();
    phasesUpdated();
}

void RotaryClockMeter::applyMode (int value)
{
    mode = value;
    if (value == cycleMode || value == barMode)
    {
        const bool cycle = value == cycleMode;
        shown = cycle ? cycleValues : barValues;
        toggle.setOn (cycle);
    }
    repaint();
}

void RotaryClockMeter::settingChanged (settings::SettingsManager& manager, std::int32_t id)
{
    if (id == modeSetting.getId())
        applyMode (manager.getValue (id).getInt());
}

void RotaryClockMeter::buttonClicked (juce::Button*)
{
    modeSetting.setSix (! modeSetting.equalsSix());
}

void RotaryClockMeter::resized()
{
    masks.clear();
    toggle.setBounds (getLocalBounds().withSizeKeepingCentre (16, 16));
}

void RotaryClockMeter::drawSector (juce::Graphics& g, float percent, int width, int height)
{
    const float w = (float) width, h = (float) height;
    const float cx = w / 2.0f, cy = h / 2.0f;
    const juce::Rectangle<float> quadrants[4] = { { cx, 0.0f, w - cx, cy }, { cx, cy, w - cx, h - cy },
                                                   { 0.0f, cy, cx, h - cy }, { 0.0f, 0.0f, cx, cy } };
    const float turn = juce::jlimit (0.0f, 100.0f, percent) / 25.0f;
    const int whole = (int) std::floor (turn);
    for (int q = 0; q < juce::jmin (whole, 4); ++q)
        g.fillRect (quadrants[q]);
    if (whole >= 4 || turn <= (float) whole)
        return;

    // The partial quadrant: a triangle from the centre, long enough to leave the component.
    const auto pointAt = [&] (double angle) {
        return juce::Point<float> (cx + w * (float) std::cos (angle), cy - h * (float) std::sin (angle));
    };
    const double pi = juce::MathConstants<double>::pi;
    juce::Path wedge;
    wedge.addTriangle ({ cx, cy }, pointAt (pi / 2.0 - pi / 2.0 * whole), pointAt (pi / 2.0 - 2.0 * pi * percent / 100.0));
    g.saveState();
    g.reduceClipRegion (quadrants[whole].toNearestInt());
    g.fillPath (wedge);
    g.restoreState();
}

const juce::Image& RotaryClockMeter::getSectorMask (int value)
{
    const int percent = juce::jlimit (0, 99, value / 4);
    auto found = masks.find (percent);
    if (found != masks.end())
        return found->second;
    juce::Image mask (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        drawSector (g, (float) percent, getWidth(), getHeight());
    }
    return masks.emplace (percent, mask).first->second;
}

void RotaryClockMeter::drawThroughMask (juce::Graphics& g, int value, const juce::Image& image)
{
    if (image.isNull())
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (getSectorMask (value), {});
    g.drawImage (image, getLocalBounds().toFloat());
}

void RotaryClockMeter::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const int a = shown[0], b = shown[1];
    if (std::abs (a - b) <= inSyncTolerance)
    {
        drawThroughMask (g, a, sectorImages[2]);
        return;
    }
    const bool firstLarger = a > b;
    drawThroughMask (g, firstLarger ? a : b, sectorImages[firstLarger ? 0 : 1]);
    if (const int smaller = firstLarger ? b : a; smaller != 0)
        drawThroughMask (g, smaller, sectorImages[firstLarger ? 1 : 0]);
}

//==============================================================================
SyncMeter::SyncMeter (std::int32_t modeSettingId, const juce::String& name, settings::SettingsManager* manager)
    : RotaryClockMeter (modeSettingId, name, manager)
{
}

std::pair<double, double> SyncMeter::fractionsFor (int a, int b) noexcept
{
    const int d = a - b;
    double first = 0.0, second = 0.0;
    if (std::abs (d) <= inSyncTolerance)
        return { 0.0, 0.0 };
    if (a > b)
    {
        if (d > 200)
            first = (b - a + 400) / 400.0;
        else
            second = d / 400.0;
    }
    else if (b - a > 200)
    {
        second = (d + 400) / 400.0;
    }
    else
    {
        first = (b - a) / 400.0;
    }
    auto onGrid = [] (double x) { return std::round (x * 400.0) / 400.0; };
    return { onGrid (first), onGrid (second) };
}

void SyncMeter::phasesUpdated()
{
    fractions = fractionsFor (getShownValue (1), getShownValue (2));
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    const double values[2] = { 0.5 + fractions.first / 2.0, 0.5 + fractions.second / 2.0 };
    const int ids[2] = { firstControl, secondControl };
    for (int i = 0; i < 2; ++i)
        centre->broadcastState (control::ControlState (control::ControlAddress (control::SyncToolsFamily, 1, 0, (juce::uint8) ids[i]),
                                                       control::ControlValue::normal (values[i])));
}

//==============================================================================
RotaryClockMeterWrapper::RotaryClockMeterWrapper (RotaryClockMeter& m) : meter (m)
{
    images[0] = drawnPicture ([] (juce::Graphics& g, juce::Rectangle<float> r) {
        g.setColour (juce::Colour (0xff161616));
        g.fillRoundedRectangle (r, 6.0f);
    });
    images[1] = drawnPicture ([] (juce::Graphics& g, juce::Rectangle<float> r) {
        g.setColour (juce::Colour (0x60ffffff));
        g.drawRoundedRectangle (r.reduced (1.0f), 6.0f, 1.5f);
    });
    addAndMakeVisible (meter);
}

void RotaryClockMeterWrapper::resized() { meter.setBounds (0, 0, getHeight(), getHeight()); }

void RotaryClockMeterWrapper::paint (juce::Graphics& g)
{
    for (const auto& image : images)
        g.drawImage (image, getLocalBounds().toFloat());
}
} // namespace druvo
