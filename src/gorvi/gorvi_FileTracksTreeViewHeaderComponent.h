#pragma once

// The strip over the file explorer's tree: a refresh button that reopens the
// explorer and reloads the folder shown, for drives and folders that changed
// on the disk.

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_RepositoryEditor.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace gorvi
{
class FileTracksTreeViewHeaderComponent : public stuff::RepositoryNodeTreeViewHeaderComponent, private juce::Button::Listener
{
public:
    FileTracksTreeViewHeaderComponent();
    ~FileTracksTreeViewHeaderComponent() override;

    /** Accepts a browser whose tree shows the explorer and whose current
        node is a drive or folder. */
    bool setBrowser (stuff::AtomicRepositoryEditor& editor, const core::Ref<stuff::Browser>& browser) override;
    void detachBrowser() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Button& getRefreshButton() noexcept { return *refresh; }
    stuff::Browser* getBrowser() const noexcept { return browser.get(); }

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::Button> refresh;
    core::Ref<stuff::Browser> browser;
};
} // namespace gorvi
