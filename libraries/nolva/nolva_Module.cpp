#include "nolva_Module.h"

#include <algorithm>

namespace nolva
{
Module& Module::getInstance()
{
    static Module module;
    return module;
}

void Module::addListener (ModuleListener* l)
{
    const juce::ScopedLock sl (lock);
    if (l != nullptr && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

void Module::removeListener (ModuleListener* l)
{
    const juce::ScopedLock sl (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

bool Module::hasListener (ModuleListener* l) const
{
    const juce::ScopedLock sl (lock);
    return std::find (listeners.begin(), listeners.end(), l) != listeners.end();
}

void Module::deliverMidiMessage (const juce::MidiMessage& m)
{
    // Held while calling, so a listener that removes itself on the message
    // thread waits until the call it may be in has returned.
    const juce::ScopedLock sl (lock);
    for (auto* l : listeners)
        l->remoteMessageReceived (m);
}
}
