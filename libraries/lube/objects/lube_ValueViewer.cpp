#include <lube/objects/lube_ValueViewer.h>

namespace lube
{
//==============================================================================
PresentableValueViewer::PresentableValueViewer()
{
    setName ("PresentableValueViewer");
    setInterceptsMouseClicks (false, false);
}

PresentableValueViewer::~PresentableValueViewer() { clearValue(); }

void PresentableValueViewer::valueAttached()
{
    child.reset (getValue().createViewer());
    if (auto* c = dynamic_cast<juce::Component*> (child.get()))
    {
        addAndMakeVisible (c);
        c->setBounds (getLocalBounds());
    }
    else
    {
        child.reset();
        repaint();
    }
}

void PresentableValueViewer::valueDetached()
{
    removeAllChildren();
    child.reset();
    repaint();
}

void PresentableValueViewer::valueChanged (Value*)
{
    if (child == nullptr)
        repaint();
}

void PresentableValueViewer::resized()
{
    if (auto* c = dynamic_cast<juce::Component*> (child.get()))
        c->setBounds (getLocalBounds());
}

void PresentableValueViewer::paintContent (juce::Graphics& g, const Style& s)
{
    if (child != nullptr)
        return;
    if (hasValue() && getValue().isPresentable())
    {
        Style own (s);
        own.setLookAndFeel (&getLookAndFeel());
        getValue().paint (g, getLocalBounds(), own);
        return;
    }
    s.drawText (g, getLocalBounds(), getName());
    g.setColour (s.getTextColour());
    g.drawRect (getLocalBounds());
}

//==============================================================================
TextLineValueViewer::TextLineValueViewer() { setInterceptsMouseClicks (false, false); }

TextLineValueViewer::~TextLineValueViewer() { clearValue(); }

void TextLineValueViewer::valueAttached()
{
    text = textOf (getValue());
    repaint();
}

void TextLineValueViewer::valueDetached()
{
    text = {};
    repaint();
}

void PrettyPrintableValueViewer::paintContent (juce::Graphics& g, const Style& s)
{
    s.drawText (g, { 3, 1, getWidth() - 6, getHeight() - 2 }, getText());
}

void SerializableValueViewer::paintContent (juce::Graphics& g, const Style& s)
{
    s.drawText (g, getLocalBounds(), getText());
}

//==============================================================================
AnyValueViewer::AnyValueViewer()
{
    setInterceptsMouseClicks (false, true);
}

AnyValueViewer::~AnyValueViewer()
{
    removeAllChildren();
    presentable.clearValue();
    prettyPrintable.clearValue();
    serializable.clearValue();
}

bool AnyValueViewer::setModel (ValueRef v)
{
    removeAllChildren();
    shown = nullptr;
    const auto keep (v);
    presentable.clearValue();
    prettyPrintable.clearValue();
    serializable.clearValue();

    const struct { ValueViewer* viewer; juce::Component* component; } inner[] = {
        { &presentable, &presentable }, { &prettyPrintable, &prettyPrintable }, { &serializable, &serializable }
    };
    for (const auto& i : inner)
    {
        if (i.viewer->setValue (keep))
        {
            addAndMakeVisible (i.component);
            i.component->setBounds (getLocalBounds());
            shown = i.viewer;
            return true;
        }
    }
    return false;
}

void AnyValueViewer::valueChanged (Value* v) { setValue (v); }

void AnyValueViewer::resized()
{
    if (auto* c = dynamic_cast<juce::Component*> (shown))
        c->setBounds (getLocalBounds());
}

//==============================================================================
PopupValueViewer::PopupValueViewer() : CustomValueViewer<juce::PopupMenu::CustomComponent> (true)
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (child);
}

PopupValueViewer::~PopupValueViewer() = default;

void PopupValueViewer::resized() { child.setBounds (getLocalBounds()); }
}
