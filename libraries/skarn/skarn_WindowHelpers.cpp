#include "skarn_WindowHelpers.h"

namespace skarn
{
void setWindowMenuBar (juce::DocumentWindow& window, juce::MenuBarModel* model)
{
    window.setMenuBar (model, window.getLookAndFeel().getDefaultMenuBarHeight());
}

void clearWindowMenuBar (juce::DocumentWindow& window)
{
    window.setMenuBar (nullptr);
}

void getLargestMonitorSize (int& width, int& height)
{
    width = 0;
    height = 0;
    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        width = juce::jmax (width, display.totalArea.getWidth());
        height = juce::jmax (height, display.totalArea.getHeight());
    }
}

void giveFocusToAncestor (juce::Component& component)
{
    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        if (ancestor->getWantsKeyboardFocus() && ancestor->isEnabled())
        {
            grabFocusIfShowing (*ancestor);
            return;
        }
    }
}

bool showTextEditorPopup (juce::Component* component)
{
    if (component == nullptr)
        return false;
    for (auto* ancestor = component->getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        if (ancestor->getWantsKeyboardFocus())
        {
            ancestor->grabKeyboardFocus();
            return true;
        }
    }
    return false;
}

bool grabFocusIfShowing (juce::Component& component)
{
    if (! component.isShowing())
        return false;
    component.grabKeyboardFocus();
    return true;
}
}
