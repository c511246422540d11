#pragma once

// Small helpers for top-level windows: menu bars, the largest monitor size and
// handing the keyboard focus back to an ancestor.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
/** Gives the window a menu bar for the model, with the look-and-feel's default height. */
void setWindowMenuBar (juce::DocumentWindow& window, juce::MenuBarModel* model);
/** Removes the window's menu bar. */
void clearWindowMenuBar (juce::DocumentWindow& window);
/** The largest width and the largest height among all monitors' full areas,
    taken independently. */
void getLargestMonitorSize (int& width, int& height);
/** The first ancestor of the component that wants the keyboard focus and is
    enabled gets it. */
void giveFocusToAncestor (juce::Component& component);
/** Ends a text editor's popup edit: the keyboard focus goes to the first
    ancestor of the component that wants it. Nothing happens for null or when
    no ancestor wants the focus; false then. */
bool showTextEditorPopup (juce::Component* component);
/** The component takes the keyboard focus when it is on the screen (a hidden
    one cannot; the framework would ignore the request). True when it asked. */
bool grabFocusIfShowing (juce::Component& component);
}
