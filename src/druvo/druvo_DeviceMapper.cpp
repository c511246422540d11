#include <druvo/druvo_DeviceMapper.h>

#include <control/control_ControlCommand.h>

#include <algorithm>

namespace druvo
{
using control::ControlAddress;

namespace
{
constexpr juce::uint8 videoIndex = 1;

bool hasWildcard (const ControlAddress& address) noexcept
{
    for (int n = 0; n < 4; ++n)
        if (address.getByte (n) >= ControlAddress::currentByte)
            return true;
    return false;
}

control::ControlCommand withIndex (const control::ControlCommand& command, juce::uint8 index)
{
    auto copy = command;
    copy.address.setIndex (index);
    return copy;
}
}

DeviceMapper::DeviceMapper() = default;
DeviceMapper::~DeviceMapper() = default;

std::map<juce::uint8, control::Controllable*>* DeviceMapper::familyMap (juce::uint8 family) noexcept
{
    switch (family)
    {
        case control::PlayerFamily: return &players;
        case control::FxFamily: return &effects;
        case control::SamplerFamily: return &samplers;
        default: return nullptr;
    }
}

DeviceMapper::Entry* DeviceMapper::findEntry (juce::uint8 family, juce::uint8 index) noexcept
{
    for (auto& e : entries)
        if (e.family == family && e.index == index)
            return &e;
    return nullptr;
}

void DeviceMapper::addDevice (control::Controllable* target, juce::uint8 family, juce::uint8 index)
{
    if (target == nullptr)
        return;
    entries.push_back ({ target, family, index });
    if (auto* controlled = dynamic_cast<control::Controlled*> (target))
        controlled->setNextControllable (this);
    if (auto* map = familyMap (family))
        (*map)[index] = target;
    else if (family == control::VideoFamily)
        video = target;
}

void DeviceMapper::removeDevice (control::Controllable* target, juce::uint8 family)
{
    if (family == control::VideoFamily && video == target)
        video = nullptr;
    auto it = std::find_if (entries.begin(), entries.end(), [target] (const Entry& e) { return e.target == target; });
    if (it != entries.end())
        entries.erase (it);
    for (auto* map : { &players, &effects, &samplers })
        for (auto m = map->begin(); m != map->end();)
            m = m->second == target ? map->erase (m) : std::next (m);
}

int DeviceMapper::getNumControls()
{
    int total = 0;
    for (auto& e : entries)
        total += e.target->getNumControls();
    return total;
}

bool DeviceMapper::getControlInfo (int index, control::ControlInfo& info)
{
    if (index < 0)
        return false;
    for (auto& e : entries)
    {
        const int count = e.target->getNumControls();
        if (index < count)
            return e.target->getControlInfo (index, info);
        index -= count;
    }
    return false;
}

bool DeviceMapper::findControlInfo (const ControlAddress& address, control::ControlInfo& info)
{
    if (address.getSpace() != ControlAddress::ControlSpace)
        return false;
    auto concrete = address;
    if (hasWildcard (address))
    {
        const auto family = address.getFamily();
        if (familyMap (family) != nullptr || family == control::VideoFamily)
            concrete.setIndex (1);
    }
    auto* entry = findEntry (concrete.getFamily(), concrete.getIndex());
    return entry != nullptr && entry->target->findControlInfo (concrete, info);
}

bool DeviceMapper::getControlValue (const ControlAddress& address, control::ControlValue& value)
{
    if (address.getSpace() != ControlAddress::ControlSpace)
        return false;
    auto* entry = findEntry (address.getFamily(), address.getIndex());
    return entry != nullptr && entry->target->getControlValue (address, value);
}

bool DeviceMapper::perform (const control::ControlCommand& command, const control::Modifiers& modifiers)
{
    return route (command, modifiers, false);
}

bool DeviceMapper::performHere (const control::ControlCommand& command, const control::Modifiers& modifiers)
{
    return route (command, modifiers, true);
}

bool DeviceMapper::route (const control::ControlCommand& command, const control::Modifiers& modifiers, bool here)
{
    const auto& address = command.address;
    if (address.getSpace() != ControlAddress::ControlSpace)
        return false;

    auto send = [&] (control::Controllable* target, const control::ControlCommand& c)
    {
        return here ? target->performHere (c, modifiers) : target->perform (c, modifiers);
    };

    const auto family = address.getFamily();
    auto* map = familyMap (family);

    control::ControlInfo info;
    if (map != nullptr && findControlInfo (address, info) && info.restricted)
    {
        if (map->empty())
            return false;
        const auto& [lowest, target] = *map->begin();
        return send (target, withIndex (command, lowest));
    }

    const auto index = address.getIndex();
    if (index == ControlAddress::anyByte)
    {
        if (map != nullptr)
        {
            // Copied first: a target may change the table while it performs.
            const auto targets = *map;
            for (const auto& [i, target] : targets)
                if (! send (target, withIndex (command, i)))
                    return false;
            return true;
        }
        if (family == control::VideoFamily)
            return video != nullptr && send (video, withIndex (command, videoIndex));
        return false;
    }
    if (index == ControlAddress::currentByte)
    {
        if (map != nullptr)
        {
            const auto active = family == control::PlayerFamily ? activePlayer
                                : family == control::FxFamily   ? activeFx
                                                                : activeSampler;
            auto it = map->find (active);
            return it != map->end() && send (it->second, withIndex (command, active));
        }
        if (family == control::VideoFamily)
        {
            if (video == nullptr || (here && activePlayer != videoIndex))
                return false;
            return send (video, withIndex (command, activePlayer));
        }
        return false;
    }
    auto* entry = findEntry (family, index);
    return entry != nullptr && send (entry->target, command);
}
}
