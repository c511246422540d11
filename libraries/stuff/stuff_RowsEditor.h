#pragma once

// The component that shows a node's rows in the browser.

#include <juce_gui_basics/juce_gui_basics.h>

namespace stuff
{
/** For now an empty component: the filters, the table and the selection
    come with the browser views. */
class RowsEditor : public juce::Component
{
public:
    RowsEditor() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowsEditor)
};
}
