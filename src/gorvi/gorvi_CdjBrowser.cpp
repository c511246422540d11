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

void CdjBrowserPanel::getActiveBrowsableItems (std::vector<druvo::cdj::BrowseItem>& items, int& selectedLine, bool)
{
    auto* rack = TracksRackBrowsableContainer::getInstance();
    if (rack == nullptr || rack->getActive() == nullptr)
    {
        items.clear();
        selectedLine = -1;
        return;
    }
    juce::StringArray lines;
    for (size_t i = 0; i < items.size(); ++i)
        lines.add ({});
    rack->getActiveBrowsableItems (lines, selectedLine, 0);
    // The list keeps the player's number of lines; rows past the end stay empty.
    const size_t count = items.empty() ? (size_t) lines.size() : items.size();
    items.assign (count, {});
    for (size_t i = 0; i < count && (int) i < lines.size(); ++i)
        items[i].text = lines[(int) i];
}

juce::Image CdjBrowserPanel::renderIconImage()
{
    // The rack's title drawn on a dark square, the picture of a list without one.
    juce::Image image (juce::Image::RGB, 100, 100, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202020));
    g.setColour (juce::Colours::white);
    g.setFont (20.0f);
    auto* rack = TracksRackBrowsableContainer::getInstance();
    g.drawFittedText (rack != nullptr ? rack->getActiveBrowsableTitle() : juce::String(), image.getBounds(),
                      juce::Justification::centred, 2);
    return image;
}
} // namespace gorvi
