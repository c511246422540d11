#include <lube/boxes/lube_BoxBuilder.h>

#include <memory>

namespace lube
{
namespace
{
ComponentBox* named (ComponentBox* box, const juce::String& name)
{
    if (box != nullptr && name.isNotEmpty())
        box->setName (name);
    return box;
}
}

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
        case click: return new ClickBox();
        case orClick: return new OrClickBox();
        case xorClick: return new XorClickBox();
        case array: return new ArrayBox();
        default: return nullptr;
    }
}

void BoxBuilder::pushRoot (int kind, float parameter, const juce::String& name)
{
    if (auto* box = named (createBox (kind, parameter), name))
        boxes.push_back (box);
}

void BoxBuilder::push (int kind, float parameter, const juce::String& name)
{
    auto* box = named (createBox (kind, parameter), name);
    if (box == nullptr)
        return;
    if (auto* top = getCurrentBox())
        top->addAndMakeVisible (box);
    boxes.push_back (box);
}

PositioningBox* BoxBuilder::positioningBoxFor (const juce::String& rectangle, const char* call)
{
    auto* box = getCurrentPositioningBox();
    if (box == nullptr)
    {
        juce::Logger::writeToLog (juce::String ("BoxBuilder::") + call + ": the current box is no positioning box");
        return nullptr;
    }
    box->addRectangle (skarn::LayoutRectangle().parse (rectangle));
    return box;
}

void BoxBuilder::pushAt (const juce::String& rectangle, int kind, float parameter, const juce::String& name)
{
    std::unique_ptr<ComponentBox> box (named (createBox (kind, parameter), name));
    if (box == nullptr)
        return;
    if (auto* parent = positioningBoxFor (rectangle, "pushAt"))
    {
        parent->addAndMakeVisible (box.get());
        boxes.push_back (box.release());
    }
}

void BoxBuilder::addSlotAt (const juce::String& rectangle, const juce::String& slotName)
{
    if (auto* box = positioningBoxFor (rectangle, "addSlotAt"))
        box->addAndMakeVisible (new ComponentSlot (slotName));
}

void BoxBuilder::addSlot (const juce::String& slotName)
{
    if (isEmpty())
    {
        juce::Logger::writeToLog ("BoxBuilder::addSlot: no current box");
        return;
    }
    addChild (new ComponentSlot (slotName));
}

void BoxBuilder::addHiddenSlot (const juce::String& slotName)
{
    auto* top = getCurrentBox();
    if (top == nullptr)
        return;
    if (auto* box = getCurrentPositioningBox())
        box->addRectangle (skarn::LayoutRectangle().parse ("0 0 0 0"));
    top->addChildComponent (new ComponentSlot (slotName));
}

void BoxBuilder::addChild (juce::Component* component)
{
    std::unique_ptr<juce::Component> owned (component);
    if (auto* top = getCurrentBox(); top != nullptr && owned != nullptr)
        top->addAndMakeVisible (owned.release());
}

void BoxBuilder::setTopRocking()
{
    if (auto* top = getCurrentBox())
        top->invert();
}

PositioningBox* BoxBuilder::getCurrentPositioningBox() const
{
    return dynamic_cast<PositioningBox*> (getCurrentBox());
}

ConstrainingBox* BoxBuilder::getCurrentConstrainingBox() const
{
    return dynamic_cast<ConstrainingBox*> (getCurrentBox());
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
