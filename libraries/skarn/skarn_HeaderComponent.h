#pragma once

// A title bar drawn by the widget library's look-and-feel.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
/** Its background and title come from the look-and-feel's header drawing
    (skarn::SkarnBaseLookAndFeel), highlighted while the mouse is over the
    bar itself; it repaints as the mouse enters and leaves. Under another
    look-and-feel: grey with its title in white. */
class HeaderComponent : public juce::Component
{
public:
    explicit HeaderComponent (const juce::String& title = {});

    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    juce::String title;
};
}
