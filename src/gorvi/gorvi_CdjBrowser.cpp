#include <gorvi/gorvi_CdjBrowser.h>
#include <gorvi/gorvi_TracksRack.h>

namespace gorvi
{
CdjBrowserPanel::CdjBrowserPanel()
{
    druvo::getCdjHost().browser = this;
}

CdjBrowserPanel::~CdjBrowserPanel()
{
    auto& host = druvo::getCdjHost();
    if (host.browser == this)
        host.browser = nullptr;
}

void CdjBrowserPanel::getActiveBrowsableItems (std::vector<druvo::cdj::BrowseItem>& items, int& selectedLine, bool titleForm)
{
    auto* rack = TracksRackBrowsableContainer::getInstance();
    if (rack == nullptr || rack->getActive() == nullptr)
    {
        items.clear();
        selectedLine = -1;
        return;
    }
    // The title form asks the list for what is browsed and its current entry only.
    std::vector<skarn::BrowseLine> lines (items.size());
    rack->getActiveBrowsableLines (lines, selectedLine, titleForm ? 1 : 0);
    // The list keeps the player's number of lines; rows past the end stay empty.
    const size_t count = items.empty() ? lines.size() : items.size();
    items.assign (count, {});
    for (size_t i = 0; i < count && i < lines.size(); ++i)
        items[i] = { lines[i].text, lines[i].first, lines[i].second };
}

juce::Image CdjBrowserPanel::getActiveBrowsableImage()
{
    auto* rack = TracksRackBrowsableContainer::getInstance();
    return rack != nullptr ? rack->getActiveBrowsableImage() : juce::Image();
}

juce::Image CdjBrowserPanel::renderIconImage()
{
    return icons.renderIconImage (true);
}
} // namespace gorvi
