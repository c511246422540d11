#include <lube/boxes/lube_BoxBuilder.h>

namespace lube
{
ComponentBox* BoxBuilder::createBox (int kind, float parameter)
{
    switch (kind)
    {
        case flat: return new FlatBox (parameter);
        case stack: return new StackBox();
        case dual: return new DualBox (parameter);
        case butterfly: return new ButterflyBox (parameter);
        case positioning: return new PositioningBox();
        case constraining: return new ConstrainingBox();
        default: return nullptr;
    }
}

void BoxBuilder::push (int kind, float parameter, const juce::String& name)
{
    auto* box = createBox (kind, parameter);
    if (box == nullptr)
        return;
    if (name.isNotEmpty())
        box->setName (name);
    boxes.push_back (box);
}

PositioningBox* BoxBuilder::getCurrentPositioningBox() const
{
    return boxes.empty() ? nullptr : dynamic_cast<PositioningBox*> (boxes.back());
}

void BoxBuilder::addComponent (const juce::String& rectangle, const juce::String& slotName)
{
    auto* box = getCurrentPositioningBox();
    if (box == nullptr)
        return;
    box->addRectangle (skarn::LayoutRectangle().parse (rectangle));
    box->addAndMakeVisible (new ComponentSlot (slotName));
}

ComponentBox* BoxBuilder::pop()
{
    if (boxes.empty())
        return nullptr;
    auto* box = boxes.back();
    boxes.pop_back();
    return box;
}
}
