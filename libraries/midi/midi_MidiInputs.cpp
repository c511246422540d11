#include "midi_MidiInputs.h"

namespace midi
{
void MidiInputs::Routing::add (MidiIn* input, MidiInCallback* receiver)
{
    if (input == nullptr || receiver == nullptr)
        return;
    core::Ref<MidiIn> keep (input);
    {
        const juce::ScopedLock sl (lock);
        auto range = routes.equal_range (input->getName());
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.input.get() == input && it->second.receiver == receiver)
                return;
        routes.emplace (input->getName(), Route { input, receiver });
    }
    // Opened outside the lock, as closing is: the device thread of another
    // input may be waiting for the lock to deliver.
    input->open();
}

void MidiInputs::Routing::remove (MidiIn* input, MidiInCallback* receiver)
{
    if (input == nullptr)
        return;
    core::Ref<MidiIn> keep (input);
    bool last = true;
    {
        const juce::ScopedLock sl (lock);
        auto range = routes.equal_range (input->getName());
        for (auto it = range.first; it != range.second;)
        {
            if (it->second.input.get() == input && it->second.receiver == receiver)
                it = routes.erase (it);
            else
            {
                if (it->second.input.get() == input)
                    last = false;
                ++it;
            }
        }
    }
    // Closed outside the lock: closing waits for the device thread, which
    // may be waiting for the lock to deliver.
    if (last)
        input->close();
}

void MidiInputs::Routing::removeAll (MidiIn* input)
{
    if (input == nullptr)
        return;
    core::Ref<MidiIn> keep (input);
    {
        const juce::ScopedLock sl (lock);
        for (auto it = routes.begin(); it != routes.end();)
            it = it->second.input.get() == input ? routes.erase (it) : std::next (it);
    }
    input->close();
}

MidiIn* MidiInputs::Routing::findInput (const MidiInputDevice* device) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& [name, route] : routes)
        if (route.input->hasDevice (device))
            return route.input.get();
    return nullptr;
}

int MidiInputs::Routing::countReceivers (const MidiIn* input) const
{
    const juce::ScopedLock sl (lock);
    int n = 0;
    for (const auto& [name, route] : routes)
        n += route.input.get() == input ? 1 : 0;
    return n;
}

void MidiInputs::Routing::handleEvent (MidiInputDevice* device, const MidiEvent& event)
{
    const auto& m = event.getMessage();
    if (m.getRawDataSize() > 0 && m.getRawData()[0] == 0xFE)
        return; // Active Sensing

    const bool system = isSystemMessage (m);
    const juce::ScopedLock sl (lock);
    const MidiIn* source = nullptr;
    for (const auto& [name, route] : routes)
        if (route.input->hasDevice (device))
        {
            source = route.input.get();
            break;
        }
    if (source == nullptr || ! source->isOpen())
        return;
    for (const auto& [name, route] : routes)
        if (route.input.get() == source && ! (system && route.receiver->ignoresSystemMessages()))
            route.receiver->handleEvent (device, event);
}

//==============================================================================
namespace
{
core::Ref<MidiInputs> instance;
}

MidiInputs& MidiInputs::getInstance()
{
    if (instance == nullptr)
        instance = new MidiInputs;
    return *instance;
}

void MidiInputs::deleteInstance() { instance = nullptr; }

bool MidiInputs::hasInstance() { return instance != nullptr; }

MidiInputs::MidiInputs() : midiInputs (new mapping::StringArrayPin)
{
    addOutputPin ("midiInputs", midiInputs);
}

MidiInputs::~MidiInputs()
{
    stopTimer();
    for (auto& input : inputs)
        routing.removeAll (input.get());
    inputs.clear();
}

void MidiInputs::timerCallback()
{
    refresh();
    startTimer (2000);
}

bool MidiInputs::isIgnoredName (const juce::String& name) const
{
    for (const auto& e : ignored)
    {
        if (name == e)
            return true;
        if (name.startsWith (e) && name.endsWithChar (')')
            && name.substring (e.length()).trimStart().startsWithChar ('('))
            return true;
    }
    return false;
}

void MidiInputs::setDeviceEnabled (const juce::String& name)
{
    ignored.add (name);
    if (findInput (name) != nullptr)
        refresh();
}

void MidiInputs::refresh()
{
    const auto listed = getDeviceLayer().getInputNames();
    bool changed = false;
    for (const auto& name : listed)
        if (findInput (name) == nullptr && ! isIgnoredName (name))
        {
            createInput (name);
            changed = true;
        }
    for (auto it = inputs.begin(); it != inputs.end();)
    {
        if (listed.contains ((*it)->getName()) && ! isIgnoredName ((*it)->getName()))
            ++it;
        else
        {
            routing.removeAll (it->get());
            it = inputs.erase (it);
            changed = true;
        }
    }
    if (changed)
        midiInputs->setValue (listed);
}

MidiIn* MidiInputs::createInput (const juce::String& name)
{
    inputs.emplace_back (new MidiIn (name, &routing, false));
    return inputs.back().get();
}

MidiIn* MidiInputs::findInput (const juce::String& name) const
{
    for (const auto& input : inputs)
        if (input->getName() == name)
            return input.get();
    return nullptr;
}

bool MidiInputs::addReceiver (const juce::String& name, MidiInCallback* receiver)
{
    auto* input = findInput (name);
    if (input == nullptr)
        return false;
    routing.add (input, receiver);
    return true;
}

void MidiInputs::removeReceiver (const juce::String& name, MidiInCallback* receiver)
{
    if (auto* input = findInput (name))
        routing.remove (input, receiver);
}

bool MidiInputs::openInput (const juce::String& name, bool hiRes)
{
    auto* input = findInput (name);
    if (input == nullptr)
        return false;
    input->setHiRes (hiRes);
    return input->open();
}

bool MidiInputs::closeInput (const juce::String& name)
{
    auto* input = findInput (name);
    if (input == nullptr)
        return false;
    input->close();
    return true;
}

juce::StringArray MidiInputs::getInputNames() const
{
    juce::StringArray names;
    for (const auto& input : inputs)
        names.add (input->getName());
    return names;
}
}
