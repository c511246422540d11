#include <lube/table/lube_LubeLookAndFeel.h>

namespace lube
{
LubeLookAndFeel::LubeLookAndFeel()
{
    addDefaultTableColours (*this);
}

const LubeLookAndFeelColourCatalog& LubeLookAndFeel::getColourCatalog() const
{
    return LubeLookAndFeelColourCatalog::getInstance();
}

void SwitchBox::addChoice (juce::Component& child)
{
    choices.add (&child);
    addChildComponent (child);
    if (currentIndex < 0)
        setCurrentIndex (0);
    else
        resized();
}

void SwitchBox::setCurrentIndex (int index)
{
    currentIndex = juce::jlimit (-1, choices.size() - 1, index);
    for (int i = 0; i < choices.size(); ++i)
        choices[i]->setVisible (i == currentIndex);
    resized();
}

void SwitchBox::resized()
{
    for (auto* child : choices)
        child->setBounds (getLocalBounds());
}

bool hasSwitchBoxAncestor (const juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<const SwitchBox*> (parent) != nullptr)
            return true;
    return false;
}
}
