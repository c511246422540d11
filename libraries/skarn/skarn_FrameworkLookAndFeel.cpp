#include <skarn/skarn_FrameworkLookAndFeel.h>

#include <algorithm>

namespace skarn
{
std::unique_ptr<juce::Button> FrameworkLookAndFeel::createFileBrowserRefreshButton()
{
    return std::make_unique<juce::TextButton> ("Refresh");
}

void FrameworkLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                       juce::DirectoryContentsDisplayComponent* fileList,
                                                       juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                       juce::TextEditor* fileNameBox, juce::Button* goUpButton,
                                                       juce::Button*)
{
    juce::LookAndFeel_V2::layoutFileBrowserComponent (browser, fileList, preview, pathBox, fileNameBox, goUpButton);
}

void FrameworkLookAndFeel::drawTooltipWithFont (juce::Graphics& g, const juce::String& text, int width, int height,
                                                const juce::Font&)
{
    drawTooltip (g, text, width, height);
}

std::unique_ptr<FrameworkLookAndFeel> FrameworkLookAndFeel::clone() const
{
    auto copy = std::make_unique<FrameworkLookAndFeel>();
    copy->copyColourTableFrom (*this);
    return copy;
}

void FrameworkLookAndFeel::setColour (int colourId, juce::Colour colour)
{
    if (std::find (setColourIds.begin(), setColourIds.end(), colourId) == setColourIds.end())
        setColourIds.push_back (colourId);
    juce::LookAndFeel::setColour (colourId, colour);
}

void FrameworkLookAndFeel::copyColourTableFrom (const FrameworkLookAndFeel& other)
{
    for (int id : other.setColourIds)
        setColour (id, other.findColour (id));
}

FrameworkLookAndFeel* findFrameworkLookAndFeel (juce::Component& component)
{
    return dynamic_cast<FrameworkLookAndFeel*> (&component.getLookAndFeel());
}
}
