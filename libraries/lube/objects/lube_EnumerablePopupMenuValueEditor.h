#pragma once

// Edits a value of an enumerable type by offering each of its possible values
// in a popup menu, each item drawn as the value draws itself, with a tick
// before the current one.

#include <lube/objects/lube_ValueEditor.h>

namespace lube
{
class EnumerablePopupMenuValueEditor;

/** One possible value in the menu. */
class EnumerablePopupMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    EnumerablePopupMenuItem (EnumerablePopupMenuValueEditor& editor, const Value& value, int width, int height);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    const Value& getItemValue() const noexcept { return value; }

private:
    EnumerablePopupMenuValueEditor& editor;
    Value value;
    int width, height;
};

class EnumerablePopupMenuValueEditor : public CustomValueEditor<juce::Component>,
                                       private juce::Timer
{
public:
    /** Ideal size of each menu item. */
    EnumerablePopupMenuValueEditor (int itemWidth, int itemHeight);
    ~EnumerablePopupMenuValueEditor() override;

    /** Enumerable values of at most 256 items. */
    bool canEdit (const Value& value) const override;
    void valueAttached() override;
    void valueDetached() override;
    /** Opens the menu 150 ms later. */
    void grabEditFocus() override;

    void paintContent (juce::Graphics& g, const Style& style) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Shows the menu unless it is showing already. */
    void showMenu();
    bool isMenuShowing() const noexcept { return menuShowing; }
    int getNumMenuItems() const;

    /** What the menu's closing does with its result (1 + the item index; 0
        or less when dismissed). */
    void menuClosed (int result);

private:
    void timerCallback() override;
    void rebuildMenu();

    juce::PopupMenu menu;
    int itemWidth, itemHeight;
    bool armed = false;
    bool menuShowing = false;
    int numItems = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnumerablePopupMenuValueEditor)
};
}
