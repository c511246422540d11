#pragma once

// The plain top-level window that a layout manager makes for itself when it is
// given no main window.

#include <juce_gui_basics/juce_gui_basics.h>

namespace maquillage
{
class ApplicationMainWindow : public juce::DocumentWindow
{
public:
    ApplicationMainWindow()
        : juce::DocumentWindow ({}, juce::Colour (0xff000000), juce::DocumentWindow::allButtons, true)
    {
    }

    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
};
}
