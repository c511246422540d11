#pragma once

// The browser panel as the CDJ players see it: the lines of the tracks
// rack's active browsable for their browse lists. The panel sets it as the
// players' browser while it exists.

#include <druvo/controllers/druvo_CdjHost.h>
#include <gorvi/gorvi_CollectionRepositoryLookAndFeel.h>

namespace gorvi
{
class CdjBrowserPanel : public druvo::CdjBrowser
{
public:
    /** Becomes the players' browser (message thread). */
    CdjBrowserPanel();
    ~CdjBrowserPanel() override;

    void getActiveBrowsableItems (std::vector<druvo::cdj::BrowseItem>& items, int& selectedLine, bool titleForm) override;
    /** The active list's picture of its current entry (the dock's icon). */
    juce::Image getActiveBrowsableImage() override;
    /** The browser's own icon, shown when the active list has no picture. */
    juce::Image renderIconImage() override;

private:
    CollectionRepositoryLookAndFeel icons;
};
} // namespace gorvi
