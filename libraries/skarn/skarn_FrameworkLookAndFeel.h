#pragma once

// The look-and-feel base of the program's look-and-feels: the framework's
// drawing (LookAndFeel_V2) plus a refresh button for file browsers, a layout
// that places it, a tooltip drawing that receives its font, and clone().
// Colours set through this class are remembered so that a clone carries them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace skarn
{
class FrameworkLookAndFeel : public juce::LookAndFeel_V2
{
public:
    FrameworkLookAndFeel() = default;
    ~FrameworkLookAndFeel() override = default;

    /** A new refresh button for a file browser, owned by the caller: by default
        a text button "Refresh" without tooltip. */
    virtual std::unique_ptr<juce::Button> createFileBrowserRefreshButton();

    /** The browser's layout with its refresh button; the default places
        everything as the framework's layout does and leaves the refresh button
        where it is. */
    virtual void layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                             juce::DirectoryContentsDisplayComponent* fileList,
                                             juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                             juce::TextEditor* fileNameBox, juce::Button* goUpButton,
                                             juce::Button* refreshButton);
    using juce::LookAndFeel_V2::layoutFileBrowserComponent;

    /** A tooltip drawn with the tooltip window's font; the default ignores the
        font and draws the plain tooltip. */
    virtual void drawTooltipWithFont (juce::Graphics& g, const juce::String& text, int width, int height,
                                      const juce::Font& font);

    /** A new look-and-feel owned by the caller; the default is a plain one with
        a copy of this one's colour table. */
    virtual std::unique_ptr<FrameworkLookAndFeel> clone() const;

    /** Sets a colour of the table and remembers its id for clone(). */
    void setColour (int colourId, juce::Colour colour);

    /** The ids set through setColour, in the order they were first set. */
    const std::vector<int>& getSetColourIds() const noexcept { return setColourIds; }

    /** Writes every colour that the other look-and-feel set into this one's table. */
    void copyColourTableFrom (const FrameworkLookAndFeel& other);

private:
    std::vector<int> setColourIds;
};

/** The framework look-and-feel in effect for a component, or null. */
FrameworkLookAndFeel* findFrameworkLookAndFeel (juce::Component& component);
}
