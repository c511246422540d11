#include <skarn/skarn_FileBrowser.h>
#include <skarn/skarn_FrameworkLookAndFeel.h>

namespace skarn
{
FileBrowser::FileBrowser (int flagsToUse, const juce::File& initial, const juce::FileFilter* filter,
                          juce::FilePreviewComponent* previewComponent)
    : juce::FileBrowserComponent (flagsToUse, initial, filter, previewComponent), preview (previewComponent)
{
    if (auto* lf = findFrameworkLookAndFeel (*this))
        refreshButton = lf->createFileBrowserRefreshButton();
    if (refreshButton == nullptr)
        refreshButton = std::make_unique<juce::TextButton> ("Refresh");
    refreshButton->setTooltip (TRANS ("Refresh content"));
    refreshButton->onClick = [this] { refresh(); };
    addAndMakeVisible (*refreshButton);
    resized();
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::resized()
{
    auto* lf = findFrameworkLookAndFeel (*this);
    if (lf == nullptr || refreshButton == nullptr)
    {
        juce::FileBrowserComponent::resized();
        return;
    }

    juce::ComboBox* pathBox = nullptr;
    juce::TextEditor* fileNameBox = nullptr;
    juce::Button* upButton = nullptr;
    for (auto* child : getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && pathBox == nullptr)
            pathBox = box;
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && fileNameBox == nullptr)
            fileNameBox = editor;
        else if (auto* button = dynamic_cast<juce::Button*> (child);
                 button != nullptr && button != refreshButton.get() && upButton == nullptr)
            upButton = button;
    }
    if (pathBox == nullptr || fileNameBox == nullptr || upButton == nullptr)
    {
        juce::FileBrowserComponent::resized();
        return;
    }
    lf->layoutFileBrowserComponent (*this, getDisplayComponent(), preview, pathBox, fileNameBox, upButton,
                                    refreshButton.get());
}
}
