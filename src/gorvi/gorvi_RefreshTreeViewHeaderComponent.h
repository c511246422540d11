#pragma once

// The strip over a tree whose repository the DJ may read again: a refresh
// button that reopens the repository and reloads the node shown. Each kind
// says which trees it serves.

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_RepositoryEditor.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace gorvi
{
class RefreshTreeViewHeaderComponent : public stuff::RepositoryNodeTreeViewHeaderComponent, private juce::Button::Listener
{
public:
    RefreshTreeViewHeaderComponent();
    ~RefreshTreeViewHeaderComponent() override;

    /** Accepts a browser when serves() does for its tree's root and its current node. */
    bool setBrowser (stuff::AtomicRepositoryEditor& editor, const core::Ref<stuff::Browser>& browser) override;
    void detachBrowser() override;

    void paint (juce::Graphics& g) override;
    /** The refresh button at the right, centred. */
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Button& getRefreshButton() noexcept { return *refresh; }
    stuff::Browser* getBrowser() const noexcept { return browser.get(); }

protected:
    virtual bool serves (stuff::Node* root, stuff::Node* current) const = 0;
    /** The top of an 18-pixel line centred in the strip. */
    int getLineTop() const;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::Button> refresh;
    core::Ref<stuff::Browser> browser;
};
} // namespace gorvi
