#pragma once

// The browser panel as the CDJ players see it: the lines of the tracks
// rack's active browsable for their browse lists. The panel sets it as the
// players' browser while it exists.

#include <druvo/controllers/druvo_CdjHost.h>

namespace gorvi
{
class CdjBrowserPanel : public druvo::CdjBrowser
{
public:
    /** Becomes the players' browser (message thread). */
    CdjBrowserPanel();
    ~CdjBrowserPanel() override;

    void getActiveBrowsableItems (std::vector<druvo::cdj::BrowseItem>& items, int& selectedLine, bool titleForm) override;
    juce::Image getActiveBrowsableImage() override { return {}; }
    juce::Image renderIconImage() override;
};
} // namespace gorvi
