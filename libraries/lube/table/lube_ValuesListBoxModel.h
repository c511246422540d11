#pragma once

// A list box model of a Values list: one row per value, drawn with the value
// drawing in the style of its surface component. A change of the selection is
// broadcast as an action message holding the last selected row.

#include <lube/types/lube_Values.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace lube
{
class ValuesListBoxModel : public juce::ListBoxModel, public juce::ActionBroadcaster
{
public:
    enum ColourIds
    {
        rowBackgroundColourId = 0x20200300,
        rowTextColourId = 0x20200301,
        activeHighlightedTextColourId = 0x20200302,
        passiveHighlightedTextColourId = 0x20200303,
        activeHighlightColourId = 0x20200304,
        passiveHighlightColourId = 0x20200305,
        rowAlternateBackgroundColourId = 0x20200306,
        rowAlternateTextColourId = 0x20200307
    };

    ValuesListBoxModel() = default;

    /** Copies the list in; the caller then updates the list box. */
    const Values& setValues (const Values& list);
    const Values& getValues() const noexcept { return values; }
    void setSurface (juce::Component* component) noexcept { surface = component; }
    juce::Component* getSurface() const noexcept { return surface; }

    /** How many selection messages the model has broadcast so far. */
    uint64_t getNumBroadcasts() const noexcept { return broadcasts; }

    int getNumRows() override { return values.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    Values values;
    juce::Component* surface = nullptr;
    uint64_t broadcasts = 0;
};
}
