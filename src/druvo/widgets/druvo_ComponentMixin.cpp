#include <druvo/widgets/druvo_ComponentMixin.h>

namespace druvo
{
juce::Component* ComponentMixin::getComponent() const
{
    if (self && component == nullptr)
        component = dynamic_cast<juce::Component*> (const_cast<ComponentMixin*> (this));
    return component;
}

bool Coloured::setColour (int index, juce::Colour colour)
{
    if (palette[index] == colour)
        return false;
    palette[index] = colour;
    colourChanged (index, colour);
    return true;
}

void Coloured::colourChanged (int, juce::Colour)
{
    if (auto* c = getComponent())
        c->repaint();
}

bool Typeset::setFont (int index, const juce::Font& font)
{
    if (fonts[index] == font)
        return false;
    fonts[index] = font;
    fontChanged (index, font);
    return true;
}

void Typeset::fontChanged (int, const juce::Font&)
{
    if (auto* c = getComponent())
        c->repaint();
}

Rocking::~Rocking()
{
    if (listenedTo != nullptr)
        listenedTo->removeComponentListener (this);
}

void Rocking::setRockingEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    if (enabled && listenedTo == nullptr)
        if ((listenedTo = getComponent()) != nullptr)
            listenedTo->addComponentListener (this);
}

void Rocking::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || ! enabled)
        return;
    const int rocked = isRocked() ? 1 : 0;
    if (rocked != state)
    {
        state = rocked;
        rockingChanged();
    }
}

bool Rocking::isRocked()
{
    auto* c = getComponent();
    if (c == nullptr || c->getHeight() == 0)
        return ! rockedWhenWide;
    const float ratio = (float) c->getWidth() / (float) c->getHeight();
    return ratio > 1.0f ? rockedWhenWide : ! rockedWhenWide;
}

void Rocking::rockingChanged()
{
    if (auto* c = getComponent())
        c->resized();
}

Orientable::~Orientable()
{
    referenceComponent = nullptr;
}

void Orientable::setReferenceComponent (juce::Component* reference)
{
    if (reference == referenceComponent)
        return;
    referenceComponent = reference;
    if (referenceComponent == nullptr)
        return;
    const int computed = computeOrientation();
    if (computed != orientation)
    {
        orientation = computed;
        orientationChanged();
    }
}

int Orientable::computeOrientation() const
{
    auto* own = getComponent();
    if (own == nullptr || referenceComponent == nullptr)
        return orientation;
    const auto a = own->getScreenBounds(), b = referenceComponent->getScreenBounds();
    return a.getX() + a.getWidth() / 2 < b.getX() + b.getWidth() / 2 ? 1 : 0;
}

void Orientable::orientationChanged()
{
    if (referenceComponent != nullptr)
    {
        const int computed = computeOrientation();
        if (computed != orientation)
        {
            orientation = computed;
            orientationChanged();
            return;
        }
    }
    if (auto* c = getComponent())
        c->resized();
}
}
