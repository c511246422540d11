#pragma once

// What the browser shows for a node without rows: its title bar only.

#include <stuff/stuff_NodeContentEditor.h>
#include <stuff/stuff_TitleBars.h>

namespace stuff
{
/** An empty area whose title bar (for the host to show) names the node on
    its node input. */
class EmptyNodeContentEditor : public NodeContentEditor
{
public:
    /** The title shows the text until a node arrives. */
    explicit EmptyNodeContentEditor (const juce::String& title = {});
    ~EmptyNodeContentEditor() override;

    juce::Component* getTitleBar() override { return titleBar.get(); }
    DefaultNodeTitleBar& getNodeTitleBar() noexcept { return *titleBar; }

    /** The text the title bar shows. */
    juce::String getTitleText() const { return titleBar->getTitle().getLabel().getText(); }

private:
    std::unique_ptr<DefaultNodeTitleBar> titleBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyNodeContentEditor)
};
}
