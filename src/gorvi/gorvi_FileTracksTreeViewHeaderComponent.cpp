#include "gorvi_FileTracksTreeViewHeaderComponent.h"

#include <skarn/skarn_FrameworkLookAndFeel.h>
#include <skarn/skarn_SkarnBaseLookAndFeel.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>
#include <tracks/tracks_FileExplorer.h>

#include <cmath>

namespace gorvi
{
FileTracksTreeViewHeaderComponent::FileTracksTreeViewHeaderComponent()
{
    refresh = std::make_unique<juce::TextButton> (TRANS ("Refresh"));
    refresh->addListener (this);
    addAndMakeVisible (*refresh);
}

FileTracksTreeViewHeaderComponent::~FileTracksTreeViewHeaderComponent()
{
    refresh->removeListener (this);
}

bool FileTracksTreeViewHeaderComponent::setBrowser (stuff::AtomicRepositoryEditor& editor, const core::Ref<stuff::Browser>& newBrowser)
{
    if (newBrowser == nullptr)
        return false;
    const auto root = newBrowser->resolve (editor.rootPathInput.getValue(), false);
    const auto current = newBrowser->getCurrentNode();
    if (dynamic_cast<tracks::LocalTracksRootNode*> (root.get()) == nullptr
        || dynamic_cast<tracks::FileTracksNode*> (current.get()) == nullptr)
        return false;
    browser = newBrowser;
    setLookAndFeel (&editor.getLookAndFeel());
    return true;
}

void FileTracksTreeViewHeaderComponent::detachBrowser() { browser = nullptr; }

void FileTracksTreeViewHeaderComponent::lookAndFeelChanged()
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

void FileTracksTreeViewHeaderComponent::paint (juce::Graphics& g)
{
    if (auto* repository = dynamic_cast<stuff::RepositoryLookAndFeel*> (&getLookAndFeel()))
        repository->drawTreeViewHeaderBackground (g, getWidth(), getHeight());
    else
        g.fillAll (findColour (skarn::SkarnBaseLookAndFeel::headerBackgroundColourId, true));
}

void FileTracksTreeViewHeaderComponent::resized()
{
    const int y = (int) std::lround ((getHeight() - 18) / 2.0);
    refresh->setBounds (getWidth() - 30, y, 25, 18);
}

void FileTracksTreeViewHeaderComponent::buttonClicked (juce::Button*)
{
    if (browser != nullptr)
        stuff::RefreshBrowserCommand (browser.get()).execute();
}
} // namespace gorvi
