#include <druvo/session_view/druvo_DeviceMapper.h>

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

std::map<juce::uint8, control::Controllable*>* DeviceMapper::familyMap (juce::uint8 deviceFamily) noexcept
{
    switch (deviceFamily)
    {
        case control::PlayerFamily: return &players;
        case control::FxFamily: return &effects;
        case control::SamplerFamily: return &samplers;
        default: return nullptr;
    }
}

DeviceMapper::Entry* DeviceMapper::findEntry (juce::uint8 deviceFamily, juce::uint8 deviceIndex) noexcept
{
    for (auto& e : entries)
        if (e.family == deviceFamily && e.index == deviceIndex)
            return &e;
    return nullptr;
}

void DeviceMapper::addDevice (control::Controllable* target, juce::uint8 deviceFamily, juce::uint8 deviceIndex)
{
    if (target == nullptr)
        return;
    entries.push_back ({ target, deviceFamily, deviceIndex });
    if (auto* controlled = dynamic_cast<control::Controlled*> (target))
        controlled->setNextControllable (this);
    if (auto* map = familyMap (deviceFamily))
        (*map)[deviceIndex] = target;
    else if (deviceFamily == control::VideoFamily)
        video = target;
}

void DeviceMapper::removeDevice (control::Controllable* target, juce::uint8 deviceFamily)
{
    if (deviceFamily == control::VideoFamily && video == target)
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

bool DeviceMapper::getControlInfo (int controlIndex, control::ControlInfo& info)
{
    if (controlIndex < 0)
        return false;
    for (auto& e : entries)
    {
        const int count = e.target->getNumControls();
        if (controlIndex < count)
            return e.target->getControlInfo (controlIndex, info);
        controlIndex -= count;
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
        const auto deviceFamily = address.getFamily();
        if (familyMap (deviceFamily) != nullptr || deviceFamily == control::VideoFamily)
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

    const auto deviceFamily = address.getFamily();
    auto* map = familyMap (deviceFamily);

    control::ControlInfo info;
    if (map != nullptr && findControlInfo (address, info) && info.restricted)
    {
        if (map->empty())
            return false;
        const auto& [lowest, target] = *map->begin();
        return send (target, withIndex (command, lowest));
    }

    const auto deviceIndex = address.getIndex();
    if (deviceIndex == ControlAddress::anyByte)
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
        if (deviceFamily == control::VideoFamily)
            return video != nullptr && send (video, withIndex (command, videoIndex));
        return false;
    }
    if (deviceIndex == ControlAddress::currentByte)
    {
        if (map != nullptr)
        {
            const auto active = deviceFamily == control::PlayerFamily ? activePlayer
                                : deviceFamily == control::FxFamily   ? activeFx
                                                                : activeSampler;
            auto it = map->find (active);
            return it != map->end() && send (it->second, withIndex (command, active));
        }
        if (deviceFamily == control::VideoFamily)
        {
            if (video == nullptr || (here && activePlayer != videoIndex))
                return false;
            return send (video, withIndex (command, activePlayer));
        }
        return false;
    }
    auto* entry = findEntry (deviceFamily, deviceIndex);
    return entry != nullptr && send (entry->target, command);
}
}
