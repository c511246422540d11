#pragma once

// The framework's file browser with a refresh button: the button comes from
// the look-and-feel ("Refresh content"), rescans the listed folder when
// clicked, and the look-and-feel's seven-part layout places it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skarn
{
class FileBrowser : public juce::FileBrowserComponent
{
public:
    FileBrowser (int flags, const juce::File& initialFileOrDirectory, const juce::FileFilter* fileFilter,
                 juce::FilePreviewComponent* preview);
    ~FileBrowser() override;

    juce::Button& getRefreshButton() noexcept { return *refreshButton; }

    void resized() override;

private:
    juce::FilePreviewComponent* preview;
    std::unique_ptr<juce::Button> refreshButton;
};
}
