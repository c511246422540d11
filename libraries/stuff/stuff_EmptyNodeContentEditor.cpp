#include <stuff/stuff_EmptyNodeContentEditor.h>

namespace stuff
{
EmptyNodeContentEditor::EmptyNodeContentEditor (const juce::String& title) : titleText (title) {}

EmptyNodeContentEditor::~EmptyNodeContentEditor() = default;

void EmptyNodeContentEditor::setTitleText (const juce::String& text)
{
    if (text != titleText)
    {
        titleText = text;
        repaint();
    }
}

void EmptyNodeContentEditor::paint (juce::Graphics& g)
{
    auto bar = getLocalBounds().removeFromTop (titleBarHeight);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId).darker (0.2f));
    g.fillRect (bar);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont ((float) titleBarHeight * 0.6f);
    g.drawText (titleText, bar.reduced (6, 0), juce::Justification::centredLeft, true);
}
}
