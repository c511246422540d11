#include <lube/objects/lube_DynamicPropertyContainer.h>

namespace lube
{
namespace
{
using ChangedNotification = core::UnaryNotification<DynamicPropertyContainer, DynamicPropertyListener,
                                                    &DynamicPropertyListener::propertyChanged, const juce::String&>;
using RemovedNotification = core::UnaryNotification<DynamicPropertyContainer, DynamicPropertyListener,
                                                    &DynamicPropertyListener::propertyRemoved, const juce::String&>;
}

DynamicPropertyContainer::DynamicPropertyContainer() = default;

DynamicPropertyContainer::~DynamicPropertyContainer() = default;

void DynamicPropertyContainer::setProperty (const juce::String& name, const Value& value)
{
    auto it = properties.find (name);
    if (it == properties.end())
        it = properties.emplace (name, Value()).first;

    it->second = value;

    // The name may live in the map entry a listener removes: send a copy.
    const juce::String sentName (name);
    notifier.notify (this, ChangedNotification (sentName));
}

bool DynamicPropertyContainer::getProperty (const juce::String& name, Value& out) const
{
    const auto it = properties.find (name);
    if (it == properties.end())
        return false;

    out = it->second;
    return true;
}

bool DynamicPropertyContainer::removeProperty (const juce::String& name)
{
    const auto it = properties.find (name);
    if (it == properties.end())
        return false;

    const juce::String sentName (name);
    properties.erase (it);
    notifier.notify (this, RemovedNotification (sentName));
    return true;
}
}
