#include <stuff/stuff_EmptyNodeContentEditor.h>

namespace stuff
{
EmptyNodeContentEditor::EmptyNodeContentEditor (const juce::String& title) : titleBar (std::make_unique<DefaultNodeTitleBar>())
{
    titleBar->getTitle().setName (title);
    titleBar->getTitle().getLabel().setText (title, juce::dontSendNotification);
    titleBar->nodeInput.connect (&nodeInput, false);
}

EmptyNodeContentEditor::~EmptyNodeContentEditor() = default;
}
