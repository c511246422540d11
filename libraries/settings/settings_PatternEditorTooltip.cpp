#include <settings/settings_PatternEditorTooltip.h>

namespace settings
{
PatternEditorTooltip::PatternEditorTooltip (const juce::String& text, TextEditorContainer& container)
    : juce::Label ("PatternEditorTooltip:" + text), editor (container.getTextEditor())
{
    setTooltipText (text);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PatternEditorTooltip::~PatternEditorTooltip()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    hide();
}

void PatternEditorTooltip::setTooltipText (const juce::String& text)
{
    setText (text, juce::dontSendNotification);

    juce::TextLayout layout;
    juce::AttributedString attributed;
    attributed.append (text, juce::Font (14.0f, juce::Font::bold));
    layout.createLayout (attributed, 400.0f);
    setSize ((int) std::ceil (layout.getWidth()) + 14, (int) std::ceil (layout.getHeight()) + 6);
}

void PatternEditorTooltip::globalFocusChanged (juce::Component*)
{
    const bool focused = editor.hasKeyboardFocus (true);
    if (focused == editorHadFocus)
        return;

    editorHadFocus = focused;
    if (focused)
        show();
    else
        hide();
}

void PatternEditorTooltip::show()
{
    auto* parent = editor.getParentComponent();
    auto* target = parent != nullptr ? parent->getParentComponent() : nullptr;
    if (target == nullptr)
        return;

    if (getParentComponent() != target)
        target->addChildComponent (this);

    host = target;
    const auto corner = target->getLocalPoint (&editor, editor.getLocalBounds().getBottomRight());
    setTopRightPosition (corner.x, corner.y);
    setVisible (true);
    toFront (false);
    target->repaint();
}

void PatternEditorTooltip::hide()
{
    setVisible (false);
    if (auto* target = host.getComponent())
    {
        target->removeChildComponent (this);
        target->repaint();
    }
    host = nullptr;
}

void PatternEditorTooltip::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.fillAll (lf.findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (lf.findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (getLocalBounds());
    g.setColour (lf.findColour (juce::TooltipWindow::textColourId));
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (getText(), getLocalBounds().reduced (7, 3), juce::Justification::centredLeft, 10);
}
} // namespace settings
