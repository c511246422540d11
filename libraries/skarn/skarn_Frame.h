#pragma once

// A titled group frame around one content component: a thin rectangle drawn
// half an inset inside the frame's bounds, broken on its top edge by the
// title, with the content placed inside the insets. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class Frame : public juce::Component
{
public:
    struct Insets
    {
        int top = 20, left = 8, bottom = 8, right = 8;
    };

    /** The content (not owned; may be null) becomes a visible child. */
    Frame (juce::Component* content, const juce::String& titleText, Insets frameInsets);
    Frame (juce::Component* content, const juce::String& titleText) : Frame (content, titleText, Insets {}) {}

    const juce::String& getTitle() const noexcept { return title; }
    /** Repaints only when the text differs. */
    void setTitle (const juce::String& text);
    Insets getInsets() const noexcept { return insets; }

    /** The rectangle the frame draws, in its own coordinates. */
    juce::Rectangle<int> getFrameRectangle() const;
    /** Where the title goes on the top edge; empty when it does not fit and
        the top edge is drawn closed. */
    juce::Rectangle<int> getTitleArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Font getTitleFont() const;

    juce::String title;
    Insets insets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Frame)
};
} // namespace skarn
