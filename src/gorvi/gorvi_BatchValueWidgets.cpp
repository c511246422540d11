#include <gorvi/gorvi_BatchValueWidgets.h>
#include <gorvi/gorvi_InfoLookAndFeel.h>

namespace gorvi
{
BatchValuePortViewer::BatchValuePortViewer (const juce::String& severalText, const juce::String& noValueText)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), several (severalText), none (noValueText)
{
    addChildComponent (label);
    addChildComponent (viewer);
    label.setBorderSize ({});
    label.setColour (juce::Label::textColourId, juce::Colour (InfoLookAndFeel::valueTextColour));
    label.setInterceptsMouseClicks (false, false);
    addPort (&valuesPort);
}

BatchValuePortViewer::~BatchValuePortViewer()
{
    removePort (&valuesPort);
    valuesPort.disconnect();
    viewer.clearValue();
}

juce::String BatchValuePortViewer::labelFor (int count) const
{
    return count == 0 ? juce::translate (none) : juce::String (count) + " " + juce::translate (several);
}

void BatchValuePortViewer::portsChanged()
{
    auto values = valuesPort.getValue();
    values.sort();
    values.removeDuplicates();
    shownCount = values.size();
    if (shownCount == 1)
    {
        label.setVisible (false);
        viewer.setValue (lube::ValueRef (new lube::Value (values.get (0))));
        viewer.setVisible (true);
    }
    else
    {
        viewer.clearValue();
        viewer.setVisible (false);
        label.setText (labelFor (shownCount), juce::dontSendNotification);
        label.setVisible (true);
    }
}

juce::String BatchValuePortViewer::getShownText() const
{
    if (shownCount != 1)
        return label.getText();
    if (auto* shown = viewer.getShownViewer(); shown != nullptr && shown->hasValue())
        return shown->getValue().getPresentationText();
    return {};
}

void BatchValuePortViewer::resized()
{
    label.setBounds (getLocalBounds());
    viewer.setBounds (getLocalBounds());
}

//==============================================================================
BatchValuePortEditor::BatchValuePortEditor (juce::Component* editorToWrap)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), editor (editorToWrap)
{
    applyPort.setValue (false);
    if (editor != nullptr)
        addAndMakeVisible (editor);
    addPort (&modifiedPort);
}

BatchValuePortEditor::~BatchValuePortEditor()
{
    removePort (&modifiedPort);
    modifiedPort.disconnect();
    // The wrapped editor is this frame's child and goes with it.
    deleteAllChildren();
}

void BatchValuePortEditor::portsChanged()
{
    applyPort.setValue (false);
    repaint();
}

void BatchValuePortEditor::resized()
{
    if (editor != nullptr)
        editor->setBounds (margin, 0, juce::jmax (0, getWidth() - margin), getHeight());
}

void BatchValuePortEditor::paintContent (juce::Graphics& g, const lube::Style&)
{
    if (! modifiedPort.getValue())
        return;
    const juce::Rectangle<float> mark (6.0f, 5.0f, 8.0f, 8.0f);
    g.setColour (juce::Colour (0xffffff00));
    g.fillRoundedRectangle (mark, 2.0f);
    g.setColour (juce::Colour (0xffffa500));
    g.drawRoundedRectangle (mark, 2.0f, 1.0f);
}
} // namespace gorvi
