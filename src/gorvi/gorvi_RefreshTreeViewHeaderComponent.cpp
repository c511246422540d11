#include "gorvi_RefreshTreeViewHeaderComponent.h"

#include <skarn/skarn_FrameworkLookAndFeel.h>
#include <skarn/skarn_SkarnBaseLookAndFeel.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>

#include <cmath>

namespace gorvi
{
RefreshTreeViewHeaderComponent::RefreshTreeViewHeaderComponent()
{
    refresh = std::make_unique<juce::TextButton> (TRANS ("Refresh"));
    refresh->addListener (this);
    addAndMakeVisible (*refresh);
}

RefreshTreeViewHeaderComponent::~RefreshTreeViewHeaderComponent()
{
    refresh->removeListener (this);
}

bool RefreshTreeViewHeaderComponent::setBrowser (stuff::AtomicRepositoryEditor& editor, const core::Ref<stuff::Browser>& newBrowser)
{
    if (newBrowser == nullptr)
        return false;
    const auto root = newBrowser->resolve (editor.rootPathInput.getValue(), false);
    const auto current = newBrowser->getCurrentNode();
    if (! serves (root.get(), current.get()))
        return false;
    browser = newBrowser;
    setLookAndFeel (&editor.getLookAndFeel());
    return true;
}

void RefreshTreeViewHeaderComponent::detachBrowser() { browser = nullptr; }

void RefreshTreeViewHeaderComponent::lookAndFeelChanged()
{
    if (auto* framework = dynamic_cast<skarn::FrameworkLookAndFeel*> (&getLookAndFeel()))
        if (auto made = framework->createFileBrowserRefreshButton())
        {
            refresh->removeListener (this);
            refresh = std::move (made);
            refresh->addListener (this);
            addAndMakeVisible (*refresh);
        }
    resized();
}

void RefreshTreeViewHeaderComponent::paint (juce::Graphics& g)
{
    if (auto* repository = dynamic_cast<stuff::RepositoryLookAndFeel*> (&getLookAndFeel()))
        repository->drawTreeViewHeaderBackground (g, getWidth(), getHeight());
    else
        g.fillAll (findColour (skarn::SkarnBaseLookAndFeel::headerBackgroundColourId, true));
}

int RefreshTreeViewHeaderComponent::getLineTop() const
{
    return (int) std::lround ((getHeight() - 18) / 2.0);
}

void RefreshTreeViewHeaderComponent::resized()
{
    refresh->setBounds (getWidth() - 30, getLineTop(), 25, 18);
}

void RefreshTreeViewHeaderComponent::buttonClicked (juce::Button*)
{
    if (browser != nullptr)
        stuff::RefreshBrowserCommand (browser.get()).execute();
}
} // namespace gorvi
