#include <druvo/deck_panel/druvo_TriggerButtonManager.h>

#include <algorithm>

namespace druvo
{
void TriggerButtonManager::addButton (juce::Button* button)
{
    if (button == nullptr)
        return;
    buttons.push_back ({ button, false });
    button->addListener (this);
    button->setTriggeredOnMouseDown (true);
}

void TriggerButtonManager::removeButton (juce::Button* button)
{
    auto it = std::find_if (buttons.begin(), buttons.end(), [button] (const Entry& e) { return e.button == button; });
    if (it == buttons.end())
        return;
    button->removeListener (this);
    buttons.erase (it);
}

bool TriggerButtonManager::isPressed (juce::Button* button) const
{
    for (auto& e : buttons)
        if (e.button == button)
            return e.pressed;
    return false;
}

void TriggerButtonManager::addListener (TriggerButtonListener* listener) { listeners.push_back (listener); }

void TriggerButtonManager::removeListener (TriggerButtonListener* listener)
{
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase (it);
}

void TriggerButtonManager::buttonStateChanged (juce::Button* button)
{
    auto it = std::find_if (buttons.begin(), buttons.end(), [button] (const Entry& e) { return e.button == button; });
    if (it == buttons.end())
        return;
    if (button->getState() == juce::Button::buttonDown)
    {
        if (! it->pressed)
        {
            it->pressed = true;
            notifyPressed (button);
        }
    }
    else if (it->pressed)
    {
        it->pressed = false;
        notifyReleased (button);
    }
}

void TriggerButtonManager::notifyPressed (juce::Button* button)
{
    for (auto* l : std::vector<TriggerButtonListener*> (listeners))
        l->pressed (button);
}

void TriggerButtonManager::notifyReleased (juce::Button* button)
{
    for (auto* l : std::vector<TriggerButtonListener*> (listeners))
        l->released (button);
}
}
