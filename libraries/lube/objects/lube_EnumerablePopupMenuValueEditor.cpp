#include <lube/objects/lube_EnumerablePopupMenuValueEditor.h>

namespace lube
{
EnumerablePopupMenuItem::EnumerablePopupMenuItem (EnumerablePopupMenuValueEditor& e, const Value& v, int w, int h)
    : juce::PopupMenu::CustomComponent (true), editor (e), value (v), width (w), height (h)
{
}

void EnumerablePopupMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = width;
    idealHeight = height;
}

void EnumerablePopupMenuItem::paint (juce::Graphics& g)
{
    const int h = getHeight(), w = getWidth();
    auto& lf = getLookAndFeel();
    const bool over = isItemHighlighted();
    if (over)
        g.fillAll (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    const int a = h * 5 / 4;
    if (value.compare (editor.getValue()) == 0)
    {
        const float s = (float) (h - 4) * 0.75f;
        auto tick = lf.getTickShape (1.0f);
        const juce::Rectangle<float> box (2.0f, ((float) h - s) / 2.0f, (float) (a - 4), s);
        g.setColour (lf.findColour (over ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }
    drawValue (value, g, { a, 0, w - a, h }, editor.getStyle());
}

//==============================================================================
EnumerablePopupMenuValueEditor::EnumerablePopupMenuValueEditor (int w, int h) : itemWidth (w), itemHeight (h)
{
    setName ("EnumerablePopupMenuValueEditor");
}

EnumerablePopupMenuValueEditor::~EnumerablePopupMenuValueEditor()
{
    stopTimer();
    clearValue();
}

bool EnumerablePopupMenuValueEditor::canEdit (const Value& valueToUse) const
{
    return valueToUse.isEnumerable() && valueToUse.getNumItems().get() <= 256;
}

void EnumerablePopupMenuValueEditor::rebuildMenu()
{
    menu.clear();
    numItems = 0;
    const auto& edited = getValue();
    const auto count = edited.getNumItems().get();
    for (int64_t i = 0; i < count; ++i)
    {
        Value item (edited);
        item.setItemIndex (Index (i));
        juce::PopupMenu::Item entry;
        entry.itemID = (int) i + 1;
        entry.customComponent = new EnumerablePopupMenuItem (*this, item, itemWidth, itemHeight);
        menu.addItem (entry);
        ++numItems;
    }
}

void EnumerablePopupMenuValueEditor::valueAttached()
{
    rebuildMenu();
    repaint();
}

void EnumerablePopupMenuValueEditor::valueDetached()
{
    menu.clear();
    numItems = 0;
}

int EnumerablePopupMenuValueEditor::getNumMenuItems() const
{
    return numItems;
}

void EnumerablePopupMenuValueEditor::grabEditFocus()
{
    startTimer (150);
}

void EnumerablePopupMenuValueEditor::timerCallback()
{
    stopTimer();
    showMenu();
}

void EnumerablePopupMenuValueEditor::paintContent (juce::Graphics& g, const Style& styleToUse)
{
    drawValue (getValue(), g, { 0, 0, getWidth(), getHeight() }, styleToUse);
}

void EnumerablePopupMenuValueEditor::mouseDown (const juce::MouseEvent& e)
{
    stopTimer();
    beginDragAutoRepeat (300);
    armed = isEnabled() && ! e.mods.isPopupMenu();
    if (armed && e.eventComponent == this)
        showMenu();
}

void EnumerablePopupMenuValueEditor::mouseDrag (const juce::MouseEvent& e)
{
    stopTimer();
    beginDragAutoRepeat (50);
    if (armed && e.mouseWasDraggedSinceMouseDown())
        showMenu();
}

void EnumerablePopupMenuValueEditor::mouseUp (const juce::MouseEvent& e)
{
    stopTimer();
    if (! armed)
        return;
    armed = false;
    repaint();
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (e.eventComponent == this && reallyContains (p, true))
        showMenu();
}

void EnumerablePopupMenuValueEditor::showMenu()
{
    if (menuShowing || numItems == 0)
        return;
    menuShowing = true;
    juce::WeakReference<EnumerablePopupMenuValueEditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self] (int result)
                        {
                            if (auto* editor = self.get())
                                editor->menuClosed (result);
                        });
}

void EnumerablePopupMenuValueEditor::menuClosed (int result)
{
    menuShowing = false;
    if (result <= 0 || ! hasValue())
        return;
    Value choice (getValue());
    choice.setItemIndex (Index (result - 1));
    if (choice == getValue())
        return;
    getValue() = choice;
    menu.clear();
    numItems = 0;
    repaint();
    notifyEditFinished();
}
}
