#include "mapped_KeyboardMappingCircuit.h"
#include "mapped_KeyboardPresetRegistry.h"

#include <control/control_ControlInfo.h>

#include <algorithm>

namespace control
{
KeyboardMappingCircuit::KeyboardMappingCircuit (CommandCallback c, void* argument) : callback (c), callbackArgument (argument)
{
}

KeyboardMappingCircuit::~KeyboardMappingCircuit() = default;

std::unique_ptr<KeyboardMappingCircuit::KeyMapping> KeyboardMappingCircuit::build (const KeyboardEvent& event, const ControlCommand& command,
                                                                                   const mapping::MappingPresetRef& preset) const
{
    auto m = std::make_unique<KeyMapping>();
    m->preset = preset;
    m->event = event;
    m->command = command;
    m->circuit = std::make_unique<mapping::Circuit>();
    if (m->circuit->loadPreset (preset))
    {
        m->circuit->applyParameters (preset.parameters.getObjects());
        if (auto* source = dynamic_cast<KeyboardEventSource*> (m->circuit->findChip ("event")))
            source->setPrototypeEvent (event);
        m->circuit->setCommandPrototype (command);
        // Last, so that building performs nothing.
        m->circuit->setCommandCallback (callback, callbackArgument);
    }
    return m;
}

void KeyboardMappingCircuit::addMapping (const KeyboardEvent& event, const ControlCommand& command, int position,
                                         const mapping::MappingPresetRef& preset)
{
    const int key = event.getKey();
    removeKey (key);
    circuits[key] = build (event, command, preset);

    auto entry = byAddress.find (command.address);
    if (entry == byAddress.end())
        entry = byAddress.emplace (command.address, AddressEntry { command, {} }).first;
    auto& keys = entry->second.keys;
    if (position < 0 || position >= (int) keys.size())
        keys.push_back (key);
    else
        keys.insert (keys.begin() + position, key);
}

void KeyboardMappingCircuit::removeKey (int key)
{
    const auto it = circuits.find (key);
    if (it == circuits.end())
        return;
    it->second->circuit->clearCommandCallback();
    if (const auto entry = byAddress.find (it->second->command.address); entry != byAddress.end())
    {
        auto& keys = entry->second.keys;
        keys.erase (std::remove (keys.begin(), keys.end(), key), keys.end());
    }
    circuits.erase (it);
}

void KeyboardMappingCircuit::removeMapping (const KeyboardEvent& event)
{
    removeKey (event.getKey());
}

void KeyboardMappingCircuit::removeMappingAt (const ControlAddress& address, int index)
{
    const auto entry = byAddress.find (address);
    if (entry != byAddress.end() && index >= 0 && index < (int) entry->second.keys.size())
        removeKey (entry->second.keys[(size_t) index]);
}

void KeyboardMappingCircuit::handleEvent (const KeyboardEvent& event)
{
    const auto it = circuits.find (event.getKey());
    if (it == circuits.end())
        return;
    if (auto* source = dynamic_cast<KeyboardEventSource*> (it->second->circuit->findChip ("event")))
        source->setInputEvent (event);
}

const KeyboardMappingCircuit::KeyMapping* KeyboardMappingCircuit::find (const KeyboardEvent& event) const
{
    const auto it = circuits.find (event.getKey());
    return it != circuits.end() ? it->second.get() : nullptr;
}

void KeyboardMappingCircuit::setName (const KeyboardEvent& event, const juce::String& name)
{
    if (auto* m = find (event))
        m->circuit->setName (name);
}

juce::String KeyboardMappingCircuit::getName (const KeyboardEvent& event) const
{
    const auto* m = find (event);
    return m != nullptr ? m->circuit->getName() : juce::String();
}

ControlAddress KeyboardMappingCircuit::findAddress (const KeyboardEvent& event, int* index) const
{
    const auto* m = find (event);
    if (m == nullptr)
        return {};
    if (index != nullptr)
    {
        const auto entry = byAddress.find (m->command.address);
        if (entry != byAddress.end())
        {
            const auto& keys = entry->second.keys;
            *index = (int) (std::find (keys.begin(), keys.end(), event.getKey()) - keys.begin());
        }
    }
    return m->command.address;
}

void KeyboardMappingCircuit::setPreset (const KeyboardEvent& event, const mapping::MappingPresetRef& preset)
{
    const auto it = circuits.find (event.getKey());
    if (it == circuits.end())
        return;
    auto& m = it->second;
    if (preset.getName() != m->preset.getName())
    {
        const auto command = m->command;
        m->circuit->clearCommandCallback();
        m = build (event, command, preset);
        return;
    }
    m->preset.parameters = preset.parameters;
    m->circuit->applyParameters (preset.parameters.getObjects());
}

void KeyboardMappingCircuit::copyPresetAt (const ControlAddress& address, int index, mapping::MappingPresetRef& out) const
{
    const auto entry = byAddress.find (address);
    if (entry == byAddress.end() || index < 0 || index >= (int) entry->second.keys.size())
        return;
    const auto it = circuits.find (entry->second.keys[(size_t) index]);
    if (it == circuits.end() || &out == &it->second->preset)
        return;
    out.preset = it->second->preset.preset;
    out.parameters.assign (it->second->preset.parameters);
}

void KeyboardMappingCircuit::listEvents (const ControlAddress& address, EventMapping& out) const
{
    out.clearEvents();
    const auto entry = byAddress.find (address);
    if (entry == byAddress.end())
        return;
    for (const int key : entry->second.keys)
        if (const auto it = circuits.find (key); it != circuits.end())
            out.addEvent (it->second->event);
}

void KeyboardMappingCircuit::clear()
{
    for (auto& [key, m] : circuits)
        m->circuit->clearCommandCallback();
    circuits.clear();
    byAddress.clear();
}

int KeyboardMappingCircuit::getNumPending (bool unresolvedOnly) const
{
    return (int) std::count_if (pending.begin(), pending.end(), [unresolvedOnly] (const Pending& p) { return ! unresolvedOnly || p.token == -1; });
}

bool KeyboardMappingCircuit::addResolved (const ControlAddress& address, const KeyboardEvent& event, const juce::String& name,
                                          const juce::XmlElement* presetElement, ControlCenter& centre)
{
    ControlInfo info;
    if (! centre.findControlInfo (address, info) || ! info.isInput())
        return false;
    mapping::MappingPresetRef ref;
    if (presetElement == nullptr || ! ref.parameters.readXml (*presetElement))
        return false;
    auto* registry = KeyboardPresetRegistry::getInstance();
    ref.preset = registry != nullptr ? registry->findByName (presetElement->getStringAttribute ("name")) : nullptr;
    if (ref.preset == nullptr)
        return false;
    addMapping (event, ControlCommand (address, ControlAction()), -1, ref);
    setName (event, name);
    return true;
}

bool KeyboardMappingCircuit::load (const juce::XmlElement& inputMappings, AliasTranslator& aliases, ControlCenter& centre)
{
    // The mappings waiting for their controls belong to the document they
    // were read from.
    pending.clear();
    for (auto* child : inputMappings.getChildWithTagNameIterator ("mapping"))
    {
        KeyboardEvent event;
        if (! event.fromXml (child->getChildByName ("keyboard")))
            continue;
        const auto name = child->getStringAttribute ("name");
        const auto alias = child->getStringAttribute ("control");
        const auto* presetElement = child->getChildByName ("preset");
        ControlAddress address;
        ControlInfo known;
        if (aliases.translate (alias, address) && centre.findControlInfo (address, known))
        {
            addResolved (address, event, name, presetElement, centre);
            continue;
        }
        // Its control is unknown in this run (its alias, or the target it
        // names): it waits, and saving writes it back as it was read.
        Pending p;
        p.name = name;
        p.control = alias;
        if (presetElement != nullptr)
            p.preset = std::make_unique<juce::XmlElement> (*presetElement);
        p.element = std::make_unique<juce::XmlElement> (*child);
        p.event = event;
        pending.push_back (std::move (p));
    }
    return true;
}

std::unique_ptr<juce::XmlElement> KeyboardMappingCircuit::save (AliasTranslator& aliases) const
{
    auto out = std::make_unique<juce::XmlElement> ("input-mappings");
    for (const auto& [key, m] : circuits)
    {
        auto* element = out->createNewChildElement ("mapping");
        if (m->circuit->getName().isNotEmpty())
            element->setAttribute ("name", m->circuit->getName());
        element->addChildElement (m->event.toXml());
        element->setAttribute ("control", aliases.translate (m->command.address));
        auto* preset = element->createNewChildElement ("preset");
        preset->setAttribute ("name", m->preset.getName());
        preset->addChildElement (m->preset.parameters.writeXml().release());
    }
    // Written back as read, so that saving never loses a mapping whose
    // control is not known in this run.
    for (const auto& p : pending)
        if (p.token == -1 && p.element != nullptr)
            out->addChildElement (new juce::XmlElement (*p.element));
    return out;
}

void KeyboardMappingCircuit::retranslateAliases (AliasTranslator& aliases, ControlCenter& centre, int token)
{
    for (auto& p : pending)
    {
        if (p.token != -1)
            continue;
        ControlAddress address;
        if (aliases.translate (p.control, address) && addResolved (address, p.event, p.name, p.preset.get(), centre))
            p.token = token;
    }
}
} // namespace control
