#include "mapped_ChipPin.h"

#include <algorithm>
#include <atomic>

namespace mapping
{
namespace
{
std::atomic<int> loopCount { 0 };

struct PinValueChanged final : core::Notification<ChipPin, ChipPinListener>
{
    void call (ChipPin* pin, ChipPinListener* l) const override { l->pinValueChanged (pin); }
};
}

int ChipPin::getLoopCount() noexcept { return loopCount.load(); }

ChipPin::~ChipPin() { detach(); }

void ChipPin::detach()
{
    for (auto* input : connections)
        input->sources.erase (this);
    for (auto* output : sources)
        output->connections.erase (std::remove (output->connections.begin(), output->connections.end(), this), output->connections.end());
    connections.clear();
    sources.clear();
    chip = nullptr;
}

bool ChipPin::connect (ChipPin* input)
{
    if (input == nullptr || ! accepts (*input) || isConnectedTo (input))
        return false;
    connections.push_back (input);
    input->sources.insert (this);
    return true;
}

bool ChipPin::disconnect (ChipPin* input)
{
    if (input == nullptr || ! isConnectedTo (input))
        return false;
    connections.erase (std::find (connections.begin(), connections.end(), input));
    input->sources.erase (this);
    return true;
}

void ChipPin::notifyValueChanged()
{
    if (! notifying)
        return;
    if (announcing)
    {
        ++loopCount;
        return;
    }

    announcing = true;

    listeners.notify (this, PinValueChanged());

    if (role == Input)
    {
        if (chip != nullptr)
            chip->inputChanged (*this);
    }
    else if (role == Output)
    {
        // By index: a chip may connect or disconnect while it runs (an input
        // taken away meanwhile is not fed; one added is fed too).
        for (size_t i = 0; i < connections.size(); ++i)
            connections[i]->copyValueFrom (*this);
    }
    announcing = false;
}

//==============================================================================
int PinDirectory::add (int ordinal, const juce::String& name, ChipPin* pin)
{
    pins.push_back ({ ordinal, name, core::Ref<ChipPin> (pin) });
    return (int) pins.size() - 1;
}

ChipPin* PinDirectory::find (const juce::String& name) const
{
    for (const auto& e : pins)
        if (e.name == name)
            return e.pin.get();
    return nullptr;
}

ChipPin* PinDirectory::findByOrdinal (int ordinal) const
{
    for (const auto& e : pins)
        if (e.ordinal == ordinal)
            return e.pin.get();
    return nullptr;
}

juce::String PinDirectory::getName (const ChipPin* pin) const
{
    for (const auto& e : pins)
        if (e.pin.get() == pin)
            return e.name;
    return {};
}

std::vector<int> PinDirectory::byName() const
{
    std::vector<int> order ((size_t) pins.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int) i;
    std::stable_sort (order.begin(), order.end(),
                      [this] (int a, int b) { return pins[(size_t) a].name < pins[(size_t) b].name; });
    return order;
}

//==============================================================================
Chip::~Chip()
{
    // Pins may outlive the chip through counted references held elsewhere:
    // cut them loose so that nothing reaches a chip that has gone.
    for (int i = 0; i < outputs.size(); ++i)
        outputs.at (i)->detach();
    for (int i = 0; i < inputs.size(); ++i)
        inputs.at (i)->detach();
    outputs.clear();
    inputs.clear();
}

void Chip::addPin (const juce::String& name, ChipPin* pin, const juce::String& initialText)
{
    inputs.add (++pinCounter, name, pin);
    pin->role = ChipPin::Input;
    pin->chip = this;
    pin->notifying = false;
    pin->parse (initialText, true);
    pin->notifying = true;
}

void Chip::addPin (const juce::String& name, ChipPin* pin)
{
    addPin (name, pin, pin->getDefaultText());
}

int Chip::addOutputPin (const juce::String& name, ChipPin* pin)
{
    const int index = outputs.add (++pinCounter, name, pin);
    pin->role = ChipPin::Output;
    pin->chip = this;
    return index;
}
}
