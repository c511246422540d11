#include <lube/table/lube_ValuesListBoxModel.h>

#include <lube/types/lube_Style.h>
#include <lube/types/lube_Value.h>

#include <utility>

namespace lube
{
namespace
{
juce::Colour surfaceColour (const juce::Component* surface, int id)
{
    if (surface != nullptr && surface->isColourSpecified (id))
        return surface->findColour (id, false);
    auto& lf = surface != nullptr ? surface->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    if (lf.isColourSpecified (id))
        return lf.findColour (id);
    switch (id)
    {
        case ValuesListBoxModel::activeHighlightColourId: return juce::Colour (0xff3d6a9e);
        case ValuesListBoxModel::passiveHighlightColourId: return juce::Colour (0xff4a4a4a);
        case ValuesListBoxModel::rowTextColourId: return juce::Colour (0xffd0d0d0);
        default: return juce::Colours::white;
    }
}
}

const Values& ValuesListBoxModel::setValues (const Values& list)
{
    values = list;
    return values;
}

void ValuesListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Read through the list as it is: a writable read would copy a shared
    // list and keep it from being shared again.
    const auto& value = std::as_const (values).get (row);
    if (value.isVoid())
        return;
    Style style (Style::getDefault());
    style.setFont (juce::Font ((float) juce::jmax (1, height - 2)));
    if (surface != nullptr)
        style.setLookAndFeel (&surface->getLookAndFeel());
    if (selected)
    {
        const bool focused = surface != nullptr && surface->hasKeyboardFocus (true);
        g.fillAll (surfaceColour (surface, focused ? activeHighlightColourId : passiveHighlightColourId));
        style.setTextColour (surfaceColour (surface, focused ? activeHighlightedTextColourId : passiveHighlightedTextColourId));
        style.setHighlighted (true);
    }
    else
    {
        style.setTextColour (surfaceColour (surface, rowTextColourId));
    }
    drawValue (value, g, { 0, 0, width, height }, style);
}

void ValuesListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    ++broadcasts;
    sendActionMessage (juce::String (lastRowSelected));
}
}
