#include <tracks_db/tracks_db_TrackStatusItems.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tracks_db
{
namespace
{
const juce::Drawable* iconOf (int slot)
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    if (icons == nullptr)
        return nullptr;
    auto icon = icons->getIcon (slot);     // kept by the set for the rest of the run
    return icon != nullptr ? icon->getDrawable() : nullptr;
}
}

const juce::Drawable* MissingTrackStatusItem::getIcon() const
{
    return iconOf (druvo::TrackStatusIcons::missingFile);
}

const juce::Drawable* SandboxFailureStatusItem::getIcon() const
{
    return iconOf (druvo::TrackStatusIcons::sandboxFailure);
}

void TaskRunningTrackStatusItem::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style&) const
{
    const float p = getParameter();
    const float progress = std::isfinite (p) ? juce::jlimit (0.0f, 1.0f, p) : 0.0f;
    const auto bar = area.reduced (4, juce::jmax (2, area.getHeight() / 3)).toFloat();
    if (bar.isEmpty())
        return;
    g.setColour (juce::Colour (0xFF555555));
    g.drawRect (bar, 1.0f);
    g.setColour (juce::Colour (0xFF4080E0));
    g.fillRect (bar.reduced (1.0f).withWidth ((bar.getWidth() - 2.0f) * progress));
}
}
