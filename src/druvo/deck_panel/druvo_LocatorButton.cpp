#include <druvo/deck_panel/druvo_LocatorButton.h>

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_Palette.h>
#include <skarn/skarn_GraphicsHelpers.h>

namespace druvo
{
namespace
{
const juce::Colour flagInkColour (211, 211, 211);

juce::String twoDigits (int value)
{
    return (value < 10 ? "0" : "") + juce::String (value);
}
}

//==============================================================================
FlagButton::FlagButton (LocatorButton& o) : DruvoButton ("FlagButton " + juce::String (o.getIndex()), 2), owner (o) {}

juce::PopupMenu FlagButton::makeMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Rename"));
    return menu;
}

void FlagButton::menuItemChosen (int itemId)
{
    if (itemId == 1)
        owner.showLabelEditor();
}

void FlagButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto marker = getPaletteColour (owner.getIndex() + 1);
    const auto dark = marker.darker (0.9f);
    const auto bright = marker.brighter (0.9f);
    if ((owner.isOn() || dragOver) && ! down)
    {
        g.setColour (dragOver ? bright : dark);
        g.fillRect (getLocalBounds());
    }

    g.setColour (flagInkColour);
    const float w = (float) getWidth(), h = (float) getHeight();
    if (owner.isOn() && over && ! dragging)
    {
        const float size = juce::jmin ((w - 2.0f) / 2.0f, h);
        const float top = (h - size) / 2.0f;
        juce::Path triangle;
        triangle.addTriangle (1.0f, top, w - 1.0f, top, (w - 2.0f) / 2.0f + 1.0f, top + size);
        g.fillPath (triangle);
    }
    else
    {
        g.setFont (skarn::getArialFont (h));
        g.drawText (juce::String (owner.getIndex() + 1), getLocalBounds(), juce::Justification::centred, false);
    }
}

void FlagButton::mouseDown (const juce::MouseEvent& e)
{
    DruvoButton::mouseDown (e);
    if (! owner.isOn())
        return;

    dragging = true;
    auto snapshot = owner.createComponentSnapshot (owner.getLocalBounds());
    snapshot.multiplyAllAlphas (0.5f);
    const auto offset = -e.getEventRelativeTo (&owner).getPosition();
    startDragging ("Locator" + juce::String (owner.getIndex() + 1), this, juce::ScaledImage (snapshot), true, &offset,
                   &e.source);
}

void FlagButton::mouseUp (const juce::MouseEvent& e)
{
    DruvoButton::mouseUp (e);
    if (! owner.isOn() || ! getLocalBounds().contains (e.getPosition()))
        return;

    juce::Component::SafePointer<FlagButton> safe (this);
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result) {
        if (safe != nullptr)
            safe->menuItemChosen (result);
    });
}

void FlagButton::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    dragging = false;
    repaint();
}

bool FlagButton::isInterestedInDragSource (const SourceDetails& details)
{
    // A source deleted in the middle of the drag counts as none.
    auto* source = dynamic_cast<FlagButton*> (details.sourceComponent.get());
    return source != nullptr && source != this && source->owner.getGroup() == owner.getGroup();
}

void FlagButton::setDragOver (bool on)
{
    if (on == dragOver)
        return;
    dragOver = on;
    repaint();
}

void FlagButton::itemDragEnter (const SourceDetails& details) { setDragOver (isInterestedInDragSource (details)); }
void FlagButton::itemDragMove (const SourceDetails& details) { setDragOver (isInterestedInDragSource (details)); }
void FlagButton::itemDragExit (const SourceDetails&) { setDragOver (false); }

void FlagButton::itemDropped (const SourceDetails& details)
{
    setDragOver (false);
    if (! isInterestedInDragSource (details))
        return;
    if (auto* callback = owner.getActionCallback())
        callback->locatorDropped (owner.getIndex(), static_cast<FlagButton*> (details.sourceComponent.get())->owner.getIndex());
}

//==============================================================================
LabelEditor::LabelEditor (LocatorButton& o) : juce::TextEditor ("LabelEditor"), owner (o) {}

void LabelEditor::returnPressed()
{
    owner.commitLabel();
}

void LabelEditor::escapePressed()
{
    hideWithoutCommit();
}

void LabelEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    hideWithoutCommit();
}

void LabelEditor::hideWithoutCommit()
{
    setVisible (false);
    owner.repaint();
}

//==============================================================================
LocatorButton::LocatorButton (int i, const void* g) : DruvoButton ({}, 2), index (i), group (g), flag (*this), editor (*this)
{
    setStateText ("Locator " + juce::String (index), 1);
    setButtonText ({});
    setLabelDrawn (false); // the locator's own text goes over the face
    addAndMakeVisible (flag);
    addChildComponent (editor);
}

LocatorButton::~LocatorButton() = default;

void LocatorButton::setStartTime (double milliseconds)
{
    startTime = (int) milliseconds;
    repaint();
}

void LocatorButton::setEndTime (double milliseconds)
{
    endTime = (int) milliseconds;
    repaint();
}

void LocatorButton::setLabel (const juce::String& labelText)
{
    label = labelText;
    repaint();
}

juce::String LocatorButton::formatTime (int t)
{
    const int minutes = t / 60000;
    const int seconds = (t % 60000) / 1000;
    const int tenths = (t % 1000) / 100;
    return twoDigits (minutes) + ":" + twoDigits (seconds) + ":" + juce::String (tenths);
}

juce::String LocatorButton::getDisplayText() const
{
    if (label.isNotEmpty())
        return label;
    if (! isOn())
        return "-- : -- : --";
    if (endTime != startTime)
        return formatTime (startTime) + " - " + formatTime (endTime);
    return formatTime (startTime);
}

juce::Colour LocatorButton::getTextColour() const
{
    return findColour (DruvoLookAndFeel::buttonTextColourId);
}

void LocatorButton::resized()
{
    flag.setBounds (1, 1, 10, getHeight() - 2);
    editor.setBounds (12, 1, getWidth() - 12, getHeight() - 3);
}

void LocatorButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    DruvoButton::paintButton (g, over || editor.isVisible(), down);
    if (editor.isVisible())
        return;

    const auto colour = getTextColour();
    g.setColour (down ? colour.contrasting (1.0f) : colour);
    g.setFont (skarn::getArialFont ((float) getHeight()));
    g.drawText (getDisplayText(), 12, 0, getWidth() - 14, getHeight(), juce::Justification::centred, true);
}

void LocatorButton::showLabelEditor()
{
    editor.setColour (juce::TextEditor::textColourId, getTextColour());
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId })
        editor.setColour (id, juce::Colours::transparentBlack);
    editor.setFont (skarn::getArialFont ((float) (getHeight() - 2)));
    editor.setText (label, true);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    repaint();
}

void LocatorButton::commitLabel()
{
    const auto typed = editor.getText();
    if (actionCallback != nullptr)
        actionCallback->locatorLabelEdited (index, typed);
    editor.setVisible (false);
    repaint();
}
}
