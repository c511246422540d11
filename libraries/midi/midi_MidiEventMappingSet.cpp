#include "midi_MidiEventMappingSet.h"
#include "midi_MidiChips.h"
#include "midi_MidiMappingPreset.h"

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <control/control_ControlInfo.h>

namespace midi
{
namespace
{
control::ControlCommandPin* commandPinOf (mapping::Circuit* circuit, const juce::String& chipName)
{
    if (circuit == nullptr)
        return nullptr;
    if (auto* chip = circuit->findChip (chipName))
        if (auto pin = chip->findInputPin ("prototype"))
            return dynamic_cast<control::ControlCommandPin*> (pin.get());
    return nullptr;
}

void* userDataOf (control::EventMappingSet* set) { return static_cast<void*> (set); }

/** The element itself, or the first one below it (main/controller/mappings). */
const juce::XmlElement* findInputMappings (const juce::XmlElement& element, int depth = 0)
{
    if (element.hasTagName ("input-mappings"))
        return &element;
    if (depth < 8)
        for (auto* child : element.getChildIterator())
            if (auto* found = findInputMappings (*child, depth + 1))
                return found;
    return nullptr;
}
}

//==============================================================================
MidiMapping::MidiMapping (std::vector<MidiEvent> e, std::vector<control::ControlCommand> c)
    : events (std::move (e)), commands (std::move (c))
{
}

MidiMapping::~MidiMapping() = default;

bool MidiMapping::buildCircuit (const mapping::MappingPresetRef& ref, control::CommandCallback callback, void* userData)
{
    const auto keptName = getName();
    preset = ref;
    sources.clear();
    actionPin = nullptr;
    circuit = std::make_unique<mapping::Circuit>();
    circuit->setName (keptName);
    if (! circuit->loadPreset (ref))
        return false;
    applyParameters();

    for (size_t i = 0; i < events.size(); ++i)
    {
        auto* source = dynamic_cast<MidiEventSource*> (circuit->findChip ("event-" + juce::String ((int) i)));
        if (source != nullptr)
            source->prototype->setEvent (events[i]);
        sources.push_back (source);
    }
    actionPin = commandPinOf (circuit.get(), "action-0");

    // The callback is installed last, so that storing the commands performs nothing.
    for (size_t k = 0; k < commands.size(); ++k)
        if (auto* pin = commandPinOf (circuit.get(), "action-" + juce::String ((int) k)))
            pin->setCommand (commands[k], true);
    if (! commands.empty())
        if (auto* pin = commandPinOf (circuit.get(), "command"))
            pin->setCommand (commands.front(), true);
    circuit->setCommandCallback (callback, userData);
    return true;
}

void MidiMapping::setPreset (const mapping::MappingPresetRef& ref, control::CommandCallback callback, void* userData)
{
    if (circuit == nullptr || ref.preset != preset.preset)
    {
        buildCircuit (ref, callback, userData);
        return;
    }
    preset.parameters = ref.parameters;
    applyParameters();
}

void MidiMapping::applyParameters()
{
    if (auto* midiPreset = dynamic_cast<const MidiMappingPreset*> (preset.preset))
        circuit->applyParameters (midiPreset->withDefaults (preset.parameters).getObjects());
    else
        circuit->applyParameters (preset.parameters.getObjects());
}

void MidiMapping::setName (const juce::String& n)
{
    name = n;
    if (circuit != nullptr)
        circuit->setName (n);
}

control::ControlAddress MidiMapping::getAddress() const
{
    if (actionPin != nullptr)
        return actionPin->getCommand().address;
    return commands.empty() ? control::ControlAddress() : commands.front().address;
}

void MidiMapping::setEvent (const MidiEvent& event)
{
    if (circuit == nullptr || events.empty())
        return;
    int position = 0;
    if (events.size() > 1)
    {
        position = -1;
        for (size_t i = 0; i < events.size() && position < 0; ++i)
            if (events[i].getId() == event.getId())
                position = (int) i;
        if (position < 0)
            return;
    }
    if (actionPin != nullptr)
    {
        auto command = actionPin->getCommand();
        command.action = control::ControlAction (command.action.getKind(), command.action.getArgument(), (int) event.getId());
        actionPin->setCommand (command, false);
    }
    if (position < (int) sources.size() && sources[(size_t) position] != nullptr)
        sources[(size_t) position]->input->setEvent (event);
}

//==============================================================================
bool MidiEventMappingSet::KeyLess::operator() (const CommandsKey& a, const CommandsKey& b) const
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].address != b[i].address)
            return a[i].address < b[i].address;
    return false;
}

MidiEventMappingSet::MidiEventMappingSet (control::ControlCenter& c)
    : control::EventMappingSet (c), input (new MidiEventPin), noTakeOver (new mapping::TriggerPin),
      allTakeOver (new mapping::TriggerPin)
{
    addPin ("input", input);
    addPin ("noTakeOver", noTakeOver);
    addPin ("allTakeOver", allTakeOver);
}

MidiEventMappingSet::~MidiEventMappingSet()
{
    directory.clear();
    pending.clear();
}

void MidiEventMappingSet::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == input)
        handleEvent (input->getEvent());
    else if (&pin == allTakeOver || &pin == noTakeOver)
    {
        setDirectFaderTakeOver (&pin == allTakeOver);
        notifyChanged();
    }
}

//==============================================================================
int MidiEventMappingSet::addMappingInternal (std::vector<MidiEvent> events, std::vector<control::ControlCommand> commands,
                                            const mapping::MappingPresetRef& preset, int position)
{
    const auto key = commands;
    core::Ref<MidiMapping> mapping (new MidiMapping (std::move (events), std::move (commands)));
    mapping->buildCircuit (preset, &control::MappingSet::commandCallback, userDataOf (this));

    const int id = ++idCounter;
    directory[id] = mapping;
    for (const auto& e : mapping->getEvents())
    {
        auto& claims = eventIndex[e.getId()];
        claims.erase (std::remove (claims.begin(), claims.end(), id), claims.end());
        claims.push_back (id);
    }
    auto& group = groups[key];
    if (position < 0 || group.empty() || position >= (int) group.size())
        group.push_back (id);
    else
        group.insert (group.begin() + position, id);
    return id;
}

void MidiEventMappingSet::addMapping (const control::EventMapping& m, const mapping::MappingPresetRef& preset, int position)
{
    std::vector<MidiEvent> events;
    for (int i = 0; i < m.getEventCount(); ++i)
        if (auto* e = asMidi (m.getEvent (i)))
            events.push_back (*e);
    addMappingInternal (std::move (events), m.commands, preset, position);
    notifyChanged();
}

void MidiEventMappingSet::removeMappingById (int id)
{
    auto it = directory.find (id);
    if (it == directory.end())
        return;
    core::Ref<MidiMapping> mapping = it->second;
    auto group = groups.find (mapping->getCommands());
    if (group != groups.end())
    {
        auto& ids = group->second;
        ids.erase (std::remove (ids.begin(), ids.end(), id), ids.end());
        if (ids.empty())
            groups.erase (group);
    }
    // Each identity goes back to the mapping that claimed it before.
    for (const auto& e : mapping->getEvents())
    {
        auto claims = eventIndex.find (e.getId());
        if (claims == eventIndex.end())
            continue;
        auto& ids = claims->second;
        ids.erase (std::remove (ids.begin(), ids.end(), id), ids.end());
        if (ids.empty())
            eventIndex.erase (claims);
    }
    directory.erase (it);
}

int MidiEventMappingSet::findId (juce::uint32 identity) const
{
    auto it = eventIndex.find (identity);
    return it != eventIndex.end() && ! it->second.empty() ? it->second.back() : 0;
}

MidiMapping* MidiEventMappingSet::findMappingOf (const MidiEvent& event) const
{
    auto it = directory.find (findId (event.getId()));
    return it != directory.end() ? it->second.get() : nullptr;
}

int MidiEventMappingSet::idAt (const control::EventMapping& m, int index) const
{
    auto group = groups.find (keyOf (m));
    if (group == groups.end() || index < 0 || index >= (int) group->second.size())
        return 0;
    return group->second[(size_t) index];
}

void MidiEventMappingSet::removeMapping (const control::Event& event)
{
    if (auto* e = asMidi (event))
        removeMappingById (findId (e->getId()));
    notifyChanged();
}

void MidiEventMappingSet::removeMappingAt (const control::EventMapping& m, int index)
{
    removeMappingById (idAt (m, index));
    notifyChanged();
}

int MidiEventMappingSet::countMappings (const control::EventMapping& m)
{
    auto group = groups.find (keyOf (m));
    return group != groups.end() ? (int) group->second.size() : 0;
}

void MidiEventMappingSet::getMappingAt (const control::EventMapping& m, int index, control::EventMapping& out)
{
    auto it = directory.find (idAt (m, index));
    if (it == directory.end())
        return;
    out.clear();
    for (const auto& e : it->second->getEvents())
        out.addEvent (e);
    out.commands = it->second->getCommands();
}

void MidiEventMappingSet::setPreset (const control::Event& event, const mapping::MappingPresetRef& preset)
{
    if (auto* e = asMidi (event))
        if (auto* mapping = findMappingOf (*e))
            mapping->setPreset (preset, &control::MappingSet::commandCallback, userDataOf (this));
    notifyChanged();
}

void MidiEventMappingSet::getPresetAt (const control::EventMapping& m, int index, mapping::MappingPresetRef& out)
{
    auto it = directory.find (idAt (m, index));
    if (it != directory.end())
        out = it->second->getPresetRef();
}

bool MidiEventMappingSet::findMapping (const control::Event& event, control::EventMapping& out, int* index)
{
    auto* e = asMidi (event);
    if (e == nullptr)
        return false;
    const int id = findId (e->getId());
    auto it = directory.find (id);
    if (it == directory.end())
        return false;
    out.clear();
    for (const auto& me : it->second->getEvents())
        out.addEvent (me);
    out.commands = it->second->getCommands();
    if (index != nullptr)
    {
        *index = 0;
        auto group = groups.find (it->second->getCommands());
        if (group != groups.end())
            *index = (int) (std::find (group->second.begin(), group->second.end(), id) - group->second.begin());
    }
    return true;
}

void MidiEventMappingSet::setMappingName (const control::Event& event, const juce::String& name)
{
    if (auto* e = asMidi (event))
        if (auto* mapping = findMappingOf (*e))
            mapping->setName (name);
    notifyChanged();
}

juce::String MidiEventMappingSet::getMappingName (const control::Event& event)
{
    if (auto* e = asMidi (event))
        if (auto* mapping = findMappingOf (*e))
            return mapping->getName();
    return {};
}

void MidiEventMappingSet::takeOver (const control::ControlAddress& address)
{
    getControlCenter().setTakeOverToken (address, 0);
}

void MidiEventMappingSet::handleEvent (const control::Event& event)
{
    auto* e = asMidi (event);
    if (e == nullptr)
        return;

    core::Ref<MidiMapping> mapping (findMappingOf (*e));
    control::ControlAddress address;
    if (mapping != nullptr)
    {
        mapping->setEvent (*e);
        address = mapping->getAddress();
    }
    else
    {
        if (e->getModifiers().getBits() == 0)
            return;
        MidiEvent plain (*e);
        plain.setModifiers (control::ModifierMask());
        mapping = findMappingOf (plain);
        if (mapping == nullptr)
            return;
        if (mapping->getEvents().size() > 1)
            for (const auto& other : mapping->getEvents())
            {
                if (other.getId() == plain.getId())
                    continue;
                auto modified = MidiEvent::fromId (other.getId() & 0xFFFFFu);
                modified.setModifiers (e->getModifiers());
                if (findId (modified.getId()) != 0)
                    return; // the controller has a modified mapping for the same gesture
            }
        mapping->setEvent (plain);
        address = mapping->getAddress();
    }

    const auto low = e->getId() & 0xFFFFFu;
    bool sharedAddress = false; // found without a list, so that an event allocates nothing
    for (const auto& [identity, ids] : eventIndex)
        if ((identity & 0xFFFFFu) == low && ! ids.empty())
        {
            auto it = directory.find (ids.back());
            if (it != directory.end() && it->second != mapping && it->second->getAddress() == address)
                sharedAddress = true;
        }
    // The mapping that took the event has just left its own number as the
    // address's take-over token; clearing it would make each move of a fader
    // count as another sender's, and the value would stop following wherever
    // two messages are more than one take-over step apart. Only the other
    // mappings of the same gesture on that address clear it.
    if (sharedAddress)
        takeOver (address);
}

//==============================================================================
void MidiEventMappingSet::clearTable()
{
    directory.clear();
    eventIndex.clear();
    groups.clear();
    pending.clear();
    for (int i = 0; i < 16; ++i)
    {
        pairs[i].clear();
        reverse[i].clear();
    }
    explicitTable = allChannels = false;
}

void MidiEventMappingSet::clear()
{
    clearTable();
    notifyChanged();
}

void MidiEventMappingSet::setDirectFaderTakeOver (bool on)
{
    for (auto& [id, mapping] : directory)
    {
        const auto& ref = mapping->getPresetRef();
        if (ref.getName() != "Direct Fader/Knob")
            continue;
        auto changed = ref;
        changed.parameters.setValue ("action-0", "action", on ? "SetNormalTakeOver" : "SetNormal");
        mapping->setPreset (changed, &control::MappingSet::commandCallback, userDataOf (this));
    }
}

void MidiEventMappingSet::applyFourteenBitTable (MidiIn& in) const
{
    in.clearPairs();
    auto flag = [this] (int index, int msb) {
        auto it = reverse[index].find (msb);
        return it != reverse[index].end() && it->second != 0;
    };
    if (! explicitTable)
    {
        for (int channel = 1; channel <= 16; ++channel)
            for (int lsb = 32; lsb < 64; ++lsb)
                in.setPair (channel, lsb - 32, lsb, false);
    }
    else if (allChannels)
    {
        for (int channel = 1; channel <= 16; ++channel)
            for (const auto& [msb, lsb] : pairs[0])
                in.setPair (channel, msb, lsb, flag (0, msb));
    }
    else
    {
        for (int index = 0; index < 16; ++index)
            for (const auto& [msb, lsb] : pairs[index])
                in.setPair (index + 1, msb, lsb, flag (index, msb));
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> MidiEventMappingSet::parseDocument (const juce::String& text, juce::String& error)
{
    if (! text.trimEnd().endsWithChar ('>'))
    {
        error = "the document is cut short";
        return nullptr;
    }
    // Older documents name the 14-bit table "14bitsMidiTable", which is no
    // XML name (it starts with a digit): it is read under its new name.
    const auto compatible = text.replace ("<14bitsMidiTable", "<fourteenBitsMidiTable")
                                .replace ("</14bitsMidiTable", "</fourteenBitsMidiTable");
    auto parsed = xmlsafe::parse (compatible, "input mappings");
    if (! parsed)
        error = parsed.getErrorMessage();
    return std::move (parsed.element);
}

bool MidiEventMappingSet::loadFromText (const juce::String& text, control::AliasTranslator& aliases, juce::String* error)
{
    juce::String message;
    auto root = parseDocument (text, message);
    const juce::XmlElement* element = root != nullptr ? findInputMappings (*root) : nullptr;
    if (root != nullptr && element == nullptr)
        message = "the document has no input-mappings element";
    if (element == nullptr)
    {
        if (error != nullptr)
            *error = message;
        return false;
    }
    return load (*element, aliases);
}

bool MidiEventMappingSet::load (const juce::XmlElement& element, control::AliasTranslator& aliases)
{
    clearTable();
    readTables (element, "14bitsMidiTable");
    readTables (element, "fourteenBitsMidiTable");
    for (auto* m : element.getChildWithTagNameIterator ("mapping"))
        readMapping (*m, aliases);
    notifyChanged();
    return true;
}

void MidiEventMappingSet::readTables (const juce::XmlElement& element, const char* tagName)
{
    for (auto* table : element.getChildWithTagNameIterator (tagName))
    {
        int index = 0;
        if (table->hasAttribute ("channel"))
        {
            const auto channel = parseNumberText (table->getStringAttribute ("channel"));
            if (channel < 1 || channel > 16)
                continue; // names none of the sixteen channels
            index = (int) channel - 1;
        }
        else
        {
            if (explicitTable)
                return;
            allChannels = true;
        }
        explicitTable = true;
        for (auto* pair : table->getChildWithTagNameIterator ("pair"))
        {
            const auto msbText = pair->getStringAttribute ("msb"), lsbText = pair->getStringAttribute ("lsb");
            if (msbText.isEmpty() || lsbText.isEmpty())
                continue;
            const auto msb = parseNumberText (msbText), lsb = parseNumberText (lsbText);
            if (msb < 0 || msb > 127 || lsb < 0 || lsb > 127 || msb == lsb)
                continue;
            pairs[index][(int) msb] = (int) lsb;
            const auto flag = parseNumberText (pair->getStringAttribute ("reverseOrder"));
            reverse[index][(int) msb] = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 255, flag);
        }
    }
}

bool MidiEventMappingSet::isInputControl (const control::ControlAddress& address) const
{
    control::ControlInfo info;
    return getControlCenter().findControlInfo (address, info) && info.isInput();
}

void MidiEventMappingSet::readMapping (const juce::XmlElement& element, control::AliasTranslator& aliases)
{
    const auto name = element.getStringAttribute ("name");
    auto* eventsElement = element.getChildByName ("events");
    if (eventsElement == nullptr)
        return;

    std::vector<MidiEvent> events;
    MidiEvent reused;
    for (auto* m : eventsElement->getChildWithTagNameIterator ("midi"))
        if (reused.fromXml (m))
            events.push_back (reused);
    if (events.empty())
        return;

    auto* presetElement = element.getChildByName ("preset");
    std::vector<control::ControlCommand> commands;
    if (auto* controls = element.getChildByName ("controls"))
        for (auto* c : controls->getChildWithTagNameIterator ("control"))
        {
            const auto alias = c->getStringAttribute ("alias");
            control::ControlAddress address;
            if (aliases.translate (alias, address))
            {
                if (isInputControl (address))
                    commands.emplace_back (address);
            }
            else
            {
                PendingControl p;
                p.name = name;
                p.events = events;
                p.commands = commands;
                p.alias = alias;
                if (presetElement != nullptr)
                    p.preset = std::make_shared<juce::XmlElement> (*presetElement);
                p.lastEvent = reused;
                pending.push_back (std::move (p));
            }
        }

    if (commands.empty() || presetElement == nullptr)
        return;

    juce::XmlElement preset (*presetElement);
    auto presetName = preset.getStringAttribute ("name");
    if (commands.front().address.getSpace() == control::ControlAddress::ModifierSpace && presetName.contains ("Integer"))
    {
        // Older documents mapped modifiers with the integer presets.
        presetName = presetName.replace ("Integer", "Modifier");
        preset.setAttribute ("name", presetName);
        if (auto* parameters = preset.getChildByName ("parameters"))
            for (auto* p : parameters->getChildWithTagNameIterator ("parameter"))
                if (p->getStringAttribute ("key") == "integer")
                    p->setAttribute ("key", "modifier");
    }

    mapping::MappingPresetRef ref;
    if (! ref.parameters.readXml (preset))
        return;
    auto* registry = MidiPresetRegistry::getInstance();
    ref.preset = registry != nullptr ? registry->findByName (presetName) : nullptr;
    const auto leftOut = [&] (const juce::String& why) {
        juce::Logger::writeToLog ("MIDI mapping document \"" + getDocumentName() + "\": " + why + "; the mapping of "
                                  + aliases.translate (commands.front().address) + " is left out");
    };
    if (ref.preset == nullptr)
    {
        leftOut ("no preset is named \"" + presetName + "\"");
        return;
    }
    // A jog preset drives a jog's scratch control only.
    if (auto* sequence = dynamic_cast<MidiMappingPreset*> (ref.preset); sequence != nullptr && sequence->isEventSequencePreset())
    {
        control::ControlInfo info;
        if (! getControlCenter().findControlInfo (commands.front().address, info) || ! sequence->acceptsControlCategory (info.group))
        {
            leftOut ("\"" + presetName + "\" drives a jog, not that control");
            return;
        }
    }
    const int id = addMappingInternal (events, commands, ref, -1);
    if (auto* selected = findMappingOf (reused))
        selected->setName (name);
    else if (auto it = directory.find (id); it != directory.end())
        it->second->setName (name);
}

void MidiEventMappingSet::retranslateAliases (int token, control::AliasTranslator& aliases)
{
    for (size_t i = 0; i < pending.size(); ++i)
    {
        if (pending[i].state != -1)
            continue;
        control::ControlAddress address;
        if (! aliases.translate (pending[i].alias, address) || ! isInputControl (address))
            continue;
        // Copies: adding a mapping below may not touch the pending list, but
        // a command callback could.
        auto events = pending[i].events;
        auto commands = pending[i].commands;
        commands.emplace_back (address);
        auto presetElement = pending[i].preset;
        if (presetElement == nullptr)
            continue;
        mapping::MappingPresetRef ref;
        if (! ref.parameters.readXml (*presetElement))
            continue;
        auto* registry = MidiPresetRegistry::getInstance();
        ref.preset = registry != nullptr ? registry->findByName (presetElement->getStringAttribute ("name")) : nullptr;
        if (ref.preset == nullptr)
            continue;
        addMappingInternal (events, commands, ref, -1);
        if (auto* selected = findMappingOf (pending[i].lastEvent))
            selected->setName (pending[i].name);
        pending[i].state = token;
    }
}

std::unique_ptr<juce::XmlElement> MidiEventMappingSet::save (control::AliasTranslator& aliases)
{
    auto root = std::make_unique<juce::XmlElement> ("input-mappings");
    auto writePairs = [this] (juce::XmlElement& table, int index) {
        for (const auto& [msb, lsb] : pairs[index])
        {
            auto* p = table.createNewChildElement ("pair");
            p->setAttribute ("msb", toHexText (msb));
            p->setAttribute ("lsb", toHexText (lsb));
            auto flag = reverse[index].find (msb);
            p->setAttribute ("reverseOrder", juce::String (flag != reverse[index].end() ? flag->second : 0));
        }
    };
    if (explicitTable)
    {
        if (allChannels)
        {
            if (! pairs[0].empty())
                writePairs (*root->createNewChildElement ("fourteenBitsMidiTable"), 0);
        }
        else
            for (int index = 0; index < 16; ++index)
                if (! pairs[index].empty())
                {
                    auto* table = root->createNewChildElement ("fourteenBitsMidiTable");
                    table->setAttribute ("channel", index + 1);
                    writePairs (*table, index);
                }
    }

    for (const auto& [id, mapping] : directory)
    {
        auto* m = root->createNewChildElement ("mapping");
        if (mapping->getName().isNotEmpty())
            m->setAttribute ("name", mapping->getName());
        auto* events = m->createNewChildElement ("events");
        for (const auto& e : mapping->getEvents())
            events->addChildElement (e.toXml());
        auto* controls = m->createNewChildElement ("controls");
        for (const auto& c : mapping->getCommands())
            controls->createNewChildElement ("control")->setAttribute ("alias", aliases.translate (c.address));
        auto* preset = m->createNewChildElement ("preset");
        preset->setAttribute ("name", mapping->getPresetRef().getName());
        preset->addChildElement (mapping->getPresetRef().parameters.writeXml().release());
    }
    return root;
}
}
