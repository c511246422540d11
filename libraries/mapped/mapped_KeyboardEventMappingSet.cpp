#include "mapped_KeyboardEventMappingSet.h"

#include <algorithm>
#include <vector>

namespace control
{
namespace
{
const KeyboardEvent* asKeyboard (const Event& event) { return dynamic_cast<const KeyboardEvent*> (&event); }

ControlAddress firstAddress (const EventMapping& mapping)
{
    return mapping.getCommandCount() > 0 ? mapping.commands.front().address : ControlAddress();
}
} // namespace

KeyboardEventPool::KeyboardEventPool() : output (new KeyboardEventPin)
{
    addOutputPin ("output", output);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardEventPool::~KeyboardEventPool()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyboardEventPool::emit (const juce::KeyPress& key)
{
    ++emitting;
    output->setEvent (KeyboardEvent (key));
    --emitting;
    // Releases seen while an event was on its way (a modal loop ran inside
    // it) follow it, in their order: the circuit takes one event at a time.
    while (emitting == 0 && ! deferred.empty())
    {
        const auto code = deferred.front();
        deferred.erase (deferred.begin());
        release (code);
    }
}

bool KeyboardEventPool::keyPressed (const juce::KeyPress& key, juce::Component* window)
{
    const auto code = key.getKeyCode();
    if (! pressed.emplace (code, Held { key, window, window != nullptr }).second)
        return true;
    emit (key);
    // The press's work may have run a chooser or a box in a modal loop: the
    // key's release went to that window. Up now, it is released now, else
    // the next press would read as the framework's repeat of a held key.
    if (const auto it = pressed.find (code); it != pressed.end() && ! KeyState::isKeyCodeDown (code))
        release (code);
    return true;
}

bool KeyboardEventPool::keyStateChanged (bool, juce::Component*)
{
    // Every key found up goes now: two keys released between two callbacks
    // would otherwise leave the second one held until the next callback.
    bool released = false;
    for (auto it = pressed.begin(); it != pressed.end();)
    {
        if (KeyState::isKeyCodeDown (it->first))
        {
            ++it;
            continue;
        }
        const auto key = it->second.key;
        it = pressed.erase (it);
        emit (key);
        released = true;
    }
    return released;
}

void KeyboardEventPool::release (int keyCode)
{
    const auto it = pressed.find (keyCode);
    if (it == pressed.end())
        return;
    if (emitting > 0)
    {
        if (std::find (deferred.begin(), deferred.end(), keyCode) == deferred.end())
            deferred.push_back (keyCode);
        return;
    }
    const auto key = it->second.key;
    pressed.erase (it);
    // The framework missed the key going up: it reads as up while its
    // release is sent.
    KeyState::setForcedUp (keyCode);
    emit (key);
    KeyState::setForcedUp (0);
}

void KeyboardEventPool::releaseAll()
{
    std::vector<int> codes;
    for (const auto& held : pressed)
        codes.push_back (held.first);
    for (const auto code : codes)
        release (code);
}

void KeyboardEventPool::globalFocusChanged (juce::Component* focused)
{
    std::vector<int> unheard;
    for (const auto& [code, held] : pressed)
    {
        if (focused == nullptr)
        {
            unheard.push_back (code);
            continue;
        }
        if (! held.hasWindow)
            continue;
        // The key's window is gone, has lost the focus to another window (a
        // chooser, a box), or a modal component takes its keys: the key's
        // release will not come to it.
        auto* window = held.window.getComponent();
        if (window == nullptr || (window != focused && ! window->isParentOf (focused))
            || window->isCurrentlyBlockedByAnotherModalComponent())
            unheard.push_back (code);
    }
    for (const auto code : unheard)
        release (code);
}

//==============================================================================
KeyboardEventMappingSet::KeyboardEventMappingSet (ControlCenter& c)
    : EventMappingSet (c), input (new KeyboardEventPin), circuit (&MappingSet::commandCallback, static_cast<EventMappingSet*> (this))
{
    addPin ("input", input, "");
}

void KeyboardEventMappingSet::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == input)
        handleEvent (input->getEvent());
}

bool KeyboardEventMappingSet::load (const juce::XmlElement& element, AliasTranslator& aliases)
{
    clear();
    const bool ok = circuit.load (element, aliases, getControlCenter());
    if (ok)
        notifyChanged();
    return ok;
}

std::unique_ptr<juce::XmlElement> KeyboardEventMappingSet::save (AliasTranslator& aliases)
{
    return circuit.save (aliases);
}

void KeyboardEventMappingSet::retranslateAliases (int token, AliasTranslator& aliases)
{
    circuit.retranslateAliases (aliases, getControlCenter(), token);
}

void KeyboardEventMappingSet::clear()
{
    circuit.clear();
    notifyChanged();
}

void KeyboardEventMappingSet::addMapping (const EventMapping& mapping, const mapping::MappingPresetRef& preset, int position)
{
    if (mapping.getEventCount() == 0 || mapping.getCommandCount() == 0)
        return;
    if (const auto* event = asKeyboard (mapping.getEvent (0)))
    {
        circuit.addMapping (*event, mapping.commands.front(), position, preset);
        notifyChanged();
    }
}

void KeyboardEventMappingSet::removeMapping (const Event& event)
{
    if (const auto* e = asKeyboard (event))
        circuit.removeMapping (*e);
    notifyChanged();
}

void KeyboardEventMappingSet::removeMappingAt (const EventMapping& mapping, int index)
{
    circuit.removeMappingAt (firstAddress (mapping), index);
    notifyChanged();
}

int KeyboardEventMappingSet::countMappings (const EventMapping& mapping)
{
    EventMapping listed;
    circuit.listEvents (firstAddress (mapping), listed);
    return listed.getEventCount();
}

void KeyboardEventMappingSet::getMappingAt (const EventMapping& mapping, int index, EventMapping& out)
{
    out.clear();
    if (mapping.getCommandCount() == 0)
        return;
    out.commands.push_back (mapping.commands.front());
    EventMapping listed;
    circuit.listEvents (firstAddress (mapping), listed);
    if (index >= 0 && index < listed.getEventCount())
        out.addEvent (listed.getEvent (index));
}

bool KeyboardEventMappingSet::isDeviceMapping (const EventMapping& mapping)
{
    const auto address = firstAddress (mapping);
    return address.getSpace() != ControlAddress::ModifierSpace && getControlCenter().getControlGroup (address).isEmpty();
}

void KeyboardEventMappingSet::setPreset (const Event& event, const mapping::MappingPresetRef& preset)
{
    if (const auto* e = asKeyboard (event))
        circuit.setPreset (*e, preset);
    notifyChanged();
}

void KeyboardEventMappingSet::getPresetAt (const EventMapping& mapping, int index, mapping::MappingPresetRef& out)
{
    circuit.copyPresetAt (firstAddress (mapping), index, out);
}

bool KeyboardEventMappingSet::findMapping (const Event& event, EventMapping& out, int* index)
{
    const auto* e = asKeyboard (event);
    const auto address = e != nullptr ? circuit.findAddress (*e, index) : ControlAddress();
    out.clear();
    out.addEvent (event);
    out.addCommand (address, ControlAction());
    return address.isValid();
}

void KeyboardEventMappingSet::handleEvent (const Event& event)
{
    if (const auto* e = asKeyboard (event))
        circuit.handleEvent (*e);
}

void KeyboardEventMappingSet::setMappingName (const Event& event, const juce::String& name)
{
    if (const auto* e = asKeyboard (event))
        circuit.setName (*e, name);
    notifyChanged();
}

juce::String KeyboardEventMappingSet::getMappingName (const Event& event)
{
    const auto* e = asKeyboard (event);
    return e != nullptr ? circuit.getName (*e) : juce::String();
}
} // namespace control
