#include "tracks_TrackStatusItem.h"

#include <lube/types/lube_ColumnWidths.h>

#include <juce_gui_basics/juce_gui_basics.h> // juce::Drawable

namespace tracks
{
void TrackStatusItem::paint (juce::Graphics&, const juce::Rectangle<int>&, const lube::Style&) const {}

void TrackStatusItem::setParameter (float newParameter)
{
    parameter = newParameter;
    parameterChanged();
}

bool TrackStatusItem::canCompare (const lube::Comparable& other) const
{
    return dynamic_cast<const TrackStatusItem*> (&other) != nullptr;
}

const juce::String& TrackStatusItem::getClassName() const
{
    static const juce::String name ("TrackStatusItem");
    return name;
}

void IconTrackStatusItem::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style&) const
{
    const auto* icon = getIcon();
    if (icon == nullptr)
        return;

    const auto inner = area.reduced (4, 2).toFloat();
    if (inner.isEmpty())
        return;

    g.setOpacity (1.0f);
    icon->drawWithin (g, inner, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
}

void TrackStatusItem::getWidths (lube::ColumnWidths& widths, const lube::Style&) const
{
    widths.set (minimumColumnWidth, preferredColumnWidth, maximumColumnWidth);
}
}
