#include <druvo/widgets/druvo_ContinuousVuMeter.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <cmath>

namespace druvo
{
ContinuousVuMeter::ContinuousVuMeter (double fullScaleDb, bool hold, bool fromTop, bool alongHeight)
    : skarn::VuMeterDisplayBase (fullScaleDb, 1), peakHold (hold), inverted (fromTop), vertical (alongHeight)
{
    setOpaque (false);
}

ContinuousVuMeter::~ContinuousVuMeter()
{
    const juce::ScopedLock sl (imageLock);
    unlitImage = {};
    litImage = {};
}

int ContinuousVuMeter::litLength (float level, double fullScale, int length) noexcept
{
    if (fullScale <= 0.0 || length <= 0 || ! std::isfinite (level) || level <= 0.0f)
        return 0;
    // A level above full scale lights the meter to its edge.
    const double pixels = std::nearbyint ((double) level / fullScale * (double) length);
    return (int) juce::jlimit (0.0, (double) length, pixels);
}

void ContinuousVuMeter::updateMeterImages()
{
    const int w = getWidth(), h = getHeight();
    if ((juce::int64) w * h == 0)
        return;
    const juce::ScopedLock sl (imageLock);
    if (auto* lf = findDruvoLookAndFeel (this))
        lf->renderMeterImages (*this, litImage, unlitImage, w, h, 0, 0, inverted, vertical);
}

void ContinuousVuMeter::resized()
{
    updateMeterImages();
}

void ContinuousVuMeter::lookAndFeelChanged()
{
    updateMeterImages();
    repaint();
}

void ContinuousVuMeter::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (imageLock);
    if (unlitImage.isNull() || litImage.isNull())
    {
        g.fillAll (juce::Colour (0xff000000));
        return;
    }
    const auto channel = getChannel (0);
    const int w = getWidth(), h = getHeight();
    const int size = vertical ? h : w;
    const int lit = litLength (channel.value1, getFullScale(), size);

    const auto part = [&g] (const juce::Image& image, int x, int y, int pw, int ph)
    {
        if (pw > 0 && ph > 0)
            g.drawImage (image, x, y, pw, ph, x, y, pw, ph, false);
    };

    if (! vertical)
    {
        part (unlitImage, lit, 0, w - lit, h);
        part (litImage, 0, 0, lit, h);
    }
    else if (! inverted)
    {
        part (unlitImage, 0, 0, w, h - lit);
        part (litImage, 0, h - lit, w, lit);
    }
    else
    {
        part (unlitImage, 0, lit, w, h - lit);
        part (litImage, 0, 0, w, lit);
    }

    if (! peakHold)
        return;
    const int peak = litLength (channel.value2, getFullScale(), size);
    if (peak <= lit)
        return;
    g.setOpacity (juce::jlimit (0.0f, 1.0f, channel.value3));
    if (! vertical)
        part (litImage, juce::jmin (peak, w - 2), 0, 2, h);
    else if (! inverted)
        part (litImage, 0, juce::jmax (0, h - peak), w, 2);
    else
        part (litImage, 0, juce::jmin (peak, h - 2), w, 2);
}

//==============================================================================
DeckColoured::DeckColoured (settings::SettingsManager* settings) : settingsManager (settings)
{
    if (settingsManager != nullptr)
        settingsManager->addListener (this);
}

DeckColoured::~DeckColoured()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

int DeckColoured::sideOfSetting (int32_t id) noexcept
{
    using namespace SettingIds;
    if (id == controlDeckLeft || id == leftDeckControlsA || id == leftDeckControlsB)
        return 0;
    if (id == controlDeckRight || id == rightDeckControlsA || id == rightDeckControlsB)
        return 1;
    return -1;
}

juce::Colour DeckColoured::colourFor (const settings::SettingsManager& manager, int side)
{
    using namespace SettingIds;
    const auto get = [&manager] (int32_t id) { return manager.getValue (id).getBool(); };
    const bool left = side == 0;
    if (! get (left ? controlDeckLeft : controlDeckRight))
        return left ? playerAColour() : playerBColour();
    if (get (left ? leftDeckControlsA : rightDeckControlsA))
        return playerAColour();
    if (get (left ? leftDeckControlsB : rightDeckControlsB))
        return playerBColour();
    return neutralColour();
}

void DeckColoured::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    const int side = sideOfSetting (id);
    if (side < 0 || side != (int) getDeckIndex())
        return;
    setDeckColour (colourFor (manager, side));
}

void DeckColoured::applyDeckColour()
{
    if (settingsManager != nullptr)
        setDeckColour (colourFor (*settingsManager, getDeckIndex()));
    else
        setDeckColour (getDeckIndex() == 0 ? playerAColour() : playerBColour());
}
} // namespace druvo
