#pragma once

// What the browser shows for a node without rows: a title bar only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace stuff
{
/** A title bar with the node's name over an empty area. */
class EmptyNodeContentEditor : public juce::Component
{
public:
    static constexpr int titleBarHeight = 24;

    explicit EmptyNodeContentEditor (const juce::String& title);
    ~EmptyNodeContentEditor() override;

    const juce::String& getTitleText() const noexcept { return titleText; }
    void setTitleText (const juce::String& text);

    void paint (juce::Graphics& g) override;

private:
    juce::String titleText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyNodeContentEditor)
};
}
