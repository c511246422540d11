#include <tracks_db/tracks_db_TrackStatusItems.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <lube/types/lube_Style.h>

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

void TaskRunningTrackStatusItem::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    // The parameter is the progress in percent: an orange bar with "42%".
    const float p = getParameter();
    const float percent = std::isfinite (p) ? juce::jlimit (0.0f, 100.0f, p) : 0.0f;
    const juce::Rectangle<int> bar (area.getX() + 4, area.getY() + 1, area.getWidth() - 8, area.getHeight() - 3);
    if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
        return;
    g.setColour (juce::Colour (255, 165, 0));
    g.fillRect (bar.withWidth ((int) ((float) bar.getWidth() * percent * 0.01f)));
    g.setColour (style.getTextColour());
    g.setFont (style.getFont());
    g.drawText (juce::String ((int) percent) + "%", bar, juce::Justification::centred, true);
    g.setColour (style.getTextColour().withMultipliedAlpha (0.5f));
    g.drawRect (bar, 1);
}
}
