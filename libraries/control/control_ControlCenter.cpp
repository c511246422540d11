#include "control_ControlCenter.h"
#include "control_KeyboardEvent.h"
#include "control_EventMapping.h"
#include <core/core_MessageThread.h>

#include <algorithm>
#include <set>

namespace control
{
namespace
{
struct StateChangedNotification final : core::Notification<ControlCenter, StateChangeListener>
{
    explicit StateChangedNotification (const ControlState& s) : state (s) {}
    void call (ControlCenter*, StateChangeListener* listener) const override { listener->stateChanged (state); }
    const ControlState& state;
};

/** A control-space address whose instance byte is 0 or a wildcard takes the
    first instance, so that a pattern finds the first instance's description. */
ControlAddress withConcreteIndex (const ControlAddress& address)
{
    auto a = address;
    if (a.getSpace() == ControlAddress::ControlSpace && (a.getIndex() < 1 || a.getIndex() > ControlAddress::lastConcreteByte))
        a.setIndex (1);
    return a;
}

/** Takes the first entry of a queue while holding its lock; false when the
    queue is empty. */
template <class Entry>
bool takeFirst (juce::CriticalSection& lock, std::deque<Entry>& queue, Entry& out)
{
    const juce::ScopedLock sl (lock);
    if (queue.empty())
        return false;
    out = queue.front();
    queue.pop_front();
    return true;
}
}

ControlCenter::ControlCenter()
{
    modifiers.addListener (this);
}

ControlCenter::~ControlCenter()
{
    modifiers.removeListener (this);
    cancelPendingUpdate();
    for (const auto& p : pendingTakeOvers)
        stopTimer (p.second);
}

//==============================================================================
void ControlCenter::setRootTarget (Controllable* root)
{
    rootTarget = root;
    commandManager.setFirstCommandTarget (root);
}

void ControlCenter::registerGlobalControls (Controllable& target)
{
    const int n = target.getNumControls();
    for (int i = 0; i < n; ++i)
    {
        ControlInfo info;
        if (! target.getControlInfo (i, info))
            continue;

        ControlEntry row;
        row.info = info;
        globalTable.add (row);

        if (info.address.getSpaceKind() == ControlAddress::applicationCommandKind)
        {
            juce::ApplicationCommandInfo command ((juce::CommandID) info.address.getValue());
            command.shortName = info.name;
            command.description = info.label;
            command.categoryName = info.category;
            int flags = 0;
            info.toCommandFlags (flags);
            command.flags = flags;
            commandManager.registerCommand (command);
        }
    }
}

void ControlCenter::registerCommandsOf (juce::ApplicationCommandTarget& target)
{
    juce::Array<juce::CommandID> ids;
    target.getAllCommands (ids);
    for (auto id : ids)
    {
        juce::ApplicationCommandInfo info (id);
        target.getCommandInfo (id, info);
        commandManager.registerCommand (info);
    }
}

void ControlCenter::removeControlsOfCategory (const juce::String& category)
{
    globalTable.removeIf ([&] (const ControlEntry& e) { return e.info.category == category; });
}

void ControlCenter::declareModifierChannel (int channel, const juce::String& name, const juce::String& description,
                                            int valueType)
{
    modifiers.declareChannel (channel, name, description, valueType);
}

void ControlCenter::addModifiable (Modifiable* l) { modifiers.addListener (l); }
void ControlCenter::removeModifiable (Modifiable* l) { modifiers.removeListener (l); }

void ControlCenter::resetModifier (int channel)
{
    modifiers.performCommand (ControlCommand (ControlAddress::modifier (channel), ControlAction (ControlAction::Reset)));
}

std::vector<ControlAddress> ControlCenter::getModifierAddresses() const
{
    std::vector<ControlAddress> out;
    for (int c = 1; c <= Modifiers::numChannels; ++c)
        if (modifiers.isDeclared (c))
            out.push_back (ControlAddress::modifier (c));
    return out;
}

void ControlCenter::addControllerMapping (core::Ref<ControllerMapping> mapping)
{
    if (mapping != nullptr)
        controllerMappings[mapping->getKind()] = std::move (mapping);
}

core::Ref<ControllerMapping> ControlCenter::getControllerMapping (int kind, int n) const
{
    auto it = controllerMappings.find (kind);
    return (n == 0 && it != controllerMappings.end()) ? it->second : core::Ref<ControllerMapping>();
}

int ControlCenter::getControllerMappingCount (int kind) const { return controllerMappings.count (kind) != 0 ? 1 : 0; }

void ControlCenter::clearControllerMappings() { controllerMappings.clear(); }

void ControlCenter::setFocusedDevice (juce::uint8 family, juce::uint8 index)
{
    focusedFamily = family;
    focusedIndex = index;
}

void ControlCenter::getFocusedDevice (juce::uint8& family, juce::uint8& index) const
{
    family = focusedFamily;
    index = focusedIndex;
}

void ControlCenter::addTakeOverListener (TakeOverListener* l) { takeOverListeners.push_back (l); }

void ControlCenter::removeTakeOverListener (TakeOverListener* l)
{
    auto it = std::find (takeOverListeners.begin(), takeOverListeners.end(), l);
    if (it != takeOverListeners.end())
        takeOverListeners.erase (it);
}

//==============================================================================
bool ControlCenter::perform (const ControlCommand& command, const Modifiers& mods)
{
    switch (command.address.getSpace())
    {
        case ControlAddress::ApplicationSpace:
        {
            juce::ApplicationCommandTarget* target = rootTarget;
            if (target == nullptr)
                target = commandManager.getFirstCommandTarget ((juce::CommandID) command.address.getValue());
            if (target == nullptr)
                return false;
            juce::ApplicationCommandTarget::InvocationInfo info ((juce::CommandID) command.address.getValue());
            return target->invoke (info, false);
        }
        case ControlAddress::ModifierSpace:
            return modifiers.perform (command, mods);
        case ControlAddress::ControlSpace:
            return rootTarget != nullptr && rootTarget->perform (command, mods);
        default:
            return false;
    }
}

bool ControlCenter::performHere (const ControlCommand& command, const Modifiers& mods)
{
    return modifiers.performHere (command, mods);
}

void ControlCenter::requireTakeOver() { directApply = false; }

void ControlCenter::ensureTakeOverState (const ControlAddress& address)
{
    if (takeOverTokens.find (address) == takeOverTokens.end())
    {
        takeOverTokens[address] = 0;
        previousValues[address] = ControlValue();
    }
}

void ControlCenter::setTakeOverToken (const ControlAddress& address, int token)
{
    auto it = takeOverTokens.find (address);
    if (it != takeOverTokens.end())
        it->second = token;
}

int* ControlCenter::getTakeOverRecord (const ControlAddress& address)
{
    ensureTakeOverState (address);
    return &takeOverTokens[address];
}

int ControlCenter::getTakeOverToken (const ControlAddress& address) const
{
    auto it = takeOverTokens.find (address);
    return it != takeOverTokens.end() ? it->second : 0;
}

void ControlCenter::performWithTakeOver (NormalValueControl& control, const ControlCommand& command,
                                         ControlValue& cached)
{
    control.get (cached);
    const auto& action = command.action;

    if (! cached.isNormal())
    {
        action.apply (cached);
        control.set (cached);
        return;
    }

    auto& previous = previousValues[command.address];
    auto& token = takeOverTokens[command.address];

    if (! directApply && action.usesTakeOver())
    {
        if (previous.isNil())
            previous = action.getArgument();

        if (action.apply (cached, previous, token))
            control.set (cached);
        else if (cached != action.getArgumentRef())
            broadcastValue (command.address, action.getArgumentRef());

        previous = action.getArgument();
        token = action.getToken();
        return;
    }

    action.apply (cached);
    if (action.getKind() == ControlAction::SetNormal)
        previous = action.getArgument();
    control.set (cached);
}

//==============================================================================
int ControlCenter::getNumControls() { return modifiers.getNumControls() + globalTable.size(); }

bool ControlCenter::getControlInfo (int index, ControlInfo& info)
{
    const int channels = modifiers.getNumControls();
    if (index < channels)
        return modifiers.getControlInfo (index, info);
    index -= channels;
    if (index < 0 || index >= globalTable.size())
        return false;
    info = globalTable.at (index).info;
    return true;
}

bool ControlCenter::findGlobalInfo (const ControlAddress& address, ControlInfo& info) const
{
    if (auto* row = globalTable.find (withConcreteIndex (address)))
    {
        info = row->info;
        return true;
    }
    return false;
}

bool ControlCenter::findControlInfo (const ControlAddress& address, ControlInfo& info)
{
    if (modifiers.findControlInfo (address, info))
        return true;
    return findGlobalInfo (address, info);
}

bool ControlCenter::getControlValue (const ControlAddress& address, ControlValue& value)
{
    if (modifiers.getControlValue (address, value))
        return true;

    auto* target = rootTarget;
    for (int hops = 0; target != nullptr && target != this && hops <= maxChainHops; ++hops)
    {
        if (target->getControlValue (address, value))
            return true;
        target = target->getNextControllable();
        if (target == rootTarget)
            break;
    }
    return false;
}

int ControlCenter::getValueType (const ControlAddress& address)
{
    ControlInfo info;
    return findControlInfo (address, info) ? info.valueType : -1;
}

juce::String ControlCenter::getControlLabel (const ControlAddress& address)
{
    ControlInfo info;
    if (! findControlInfo (address, info))
        return {};
    return info.label.isNotEmpty() ? info.label : info.name;
}

bool ControlCenter::isControlMappable (const ControlAddress& address)
{
    ControlInfo info;
    return findControlInfo (address, info) && info.mappable;
}

juce::String ControlCenter::getControlGroup (const ControlAddress& address)
{
    ControlInfo info;
    return findGlobalInfo (address, info) ? info.group : juce::String();
}

juce::StringArray ControlCenter::getCategories() const
{
    std::set<juce::String> names;
    for (int i = 0; i < globalTable.size(); ++i)
        if (globalTable.at (i).info.category.isNotEmpty())
            names.insert (globalTable.at (i).info.category);
    juce::StringArray out;
    for (const auto& n : names)
        out.add (n);
    return out;
}

namespace
{
std::vector<juce::uint8> withWildcards (const std::set<juce::uint8>& indexes)
{
    std::vector<juce::uint8> out (indexes.begin(), indexes.end());
    if (out.size() > 1)
    {
        out.push_back (ControlAddress::currentByte);
        out.push_back (ControlAddress::anyByte);
    }
    return out;
}
}

std::vector<juce::uint8> ControlCenter::getInstancesOfCategory (const juce::String& category) const
{
    std::set<juce::uint8> indexes;
    for (int i = 0; i < globalTable.size(); ++i)
    {
        const auto& info = globalTable.at (i).info;
        if (info.category == category && info.address.getSpace() == ControlAddress::ControlSpace)
            indexes.insert (info.address.getIndex());
    }
    return withWildcards (indexes);
}

std::vector<juce::uint8> ControlCenter::getInstancesOfFamily (juce::uint8 family) const
{
    for (const auto& category : getCategories())
    {
        std::set<juce::uint8> indexes;
        for (int i = 0; i < globalTable.size(); ++i)
        {
            const auto& info = globalTable.at (i).info;
            if (info.category == category && info.address.getSpace() == ControlAddress::ControlSpace
                && info.address.getFamily() == family)
                indexes.insert (info.address.getIndex());
        }
        if (! indexes.empty())
            return withWildcards (indexes);
    }
    return {};
}

juce::String ControlCenter::getCategoryOfFamily (juce::uint8 family) const
{
    for (const auto& category : getCategories())
    {
        for (int i = 0; i < globalTable.size(); ++i)
        {
            const auto& info = globalTable.at (i).info;
            if (info.category != category)
                continue;
            // The category's first row decides.
            if (info.address.getSpace() == ControlAddress::ControlSpace && info.address.getFamily() == family)
                return category;
            break;
        }
    }
    return {};
}

juce::String ControlCenter::getInstanceName (juce::uint8 family, juce::uint8 index) const
{
    const auto category = getCategoryOfFamily (family);
    if (index == 0)
        return "Default " + category;
    if (index == ControlAddress::currentByte)
        return "Current " + category;
    if (index == ControlAddress::anyByte)
        return "All " + category + "s";
    return category + " " + juce::String ((int) index);
}

void ControlCenter::fillInstanceChooser (const EventMapping& mapping, juce::ComboBox& chooser)
{
    if (mapping.getCommandCount() != 1 || mapping.isModifierMapping())
        return;
    const auto address = mapping.getFirstCommand().address;
    ControlInfo info;
    if (address.getSpace() != ControlAddress::ControlSpace || ! findGlobalInfo (address, info))
        return;

    const auto category = getCategoryOfFamily (address.getFamily());
    const auto instances = getInstancesOfFamily (address.getFamily());
    int selected = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        // Item ids are the index bytes; index 0 cannot be a combo box id, so
        // it is shifted past the byte range.
        const int id = instances[i] != 0 ? (int) instances[i] : 256;
        chooser.addItem (category + " " + juce::String ((int) i), id);
        if (instances[i] == address.getIndex())
            selected = id;
    }
    if (chooser.getNumItems() > 0)
        chooser.setSelectedId (selected != 0 ? selected : chooser.getItemId (0), juce::dontSendNotification);
}

std::vector<ControlAddress> ControlCenter::getAddressesOfGroup (const juce::String& group, juce::uint8 index) const
{
    std::vector<ControlEntry> rows;
    globalTable.getRowsOfGroup (group, rows);
    std::vector<ControlAddress> out;
    std::set<juce::uint8> controls;
    const bool wildcard = index == ControlAddress::currentByte || index == ControlAddress::anyByte;
    for (const auto& row : rows)
    {
        auto a = row.info.address;
        if (! wildcard && a.getIndex() != index)
            continue;
        if (! controls.insert (a.getControl()).second)
            continue;
        a.setIndex (index);
        out.push_back (a);
    }
    return out;
}

std::vector<ControlAddress> ControlCenter::getAddressesOfCategory (const juce::String& category, juce::uint8 index) const
{
    std::vector<ControlEntry> rows;
    globalTable.getRowsOfCategory (category, rows);
    std::vector<ControlAddress> out;
    if (index == 0)
    {
        for (const auto& row : rows)
            out.push_back (row.info.address);
        return out;
    }
    std::set<juce::uint8> controls;
    const bool wildcard = index == ControlAddress::currentByte || index == ControlAddress::anyByte;
    for (const auto& row : rows)
    {
        const auto& a = row.info.address;
        if ((wildcard || a.getIndex() == index) && controls.insert (a.getControl()).second)
            out.push_back (a);
    }
    return out;
}

std::vector<ControlAddress> ControlCenter::getCommandsOfCategory (const juce::String& category) const
{
    std::vector<ControlAddress> out;
    for (auto id : commandManager.getCommandsInCategory (category))
        out.push_back (ControlAddress ((int) id));
    return out;
}

void ControlCenter::addCommandToMenu (juce::PopupMenu& menu, int commandID, const juce::String& text)
{
    if (commandID == juce::StandardApplicationCommandIDs::quit)
    {
        commandManager.getKeyMappings()->addKeyPress (commandID, juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0));
        menu.addCommandItem (&commandManager, commandID, text);
        return;
    }

    // The menu shows the keys the keyboard mapping gives the command.
    if (auto keyboard = getControllerMapping (ControllerMapping::KeyboardKind); keyboard != nullptr)
    {
        auto* keys = commandManager.getKeyMappings();
        keys->clearAllKeyPresses (commandID);
        EventMapping mapped;
        keyboard->listEventsFor (ControlAddress::application (commandID), mapped);
        for (int i = 0; i < mapped.getEventCount(); ++i)
            if (const auto* key = dynamic_cast<const KeyboardEvent*> (&mapped.getEvent (i)))
                keys->addKeyPress (commandID, key->getKeyPress());
    }

    auto itemText = text;
    if (auto* command = commandManager.getCommandForID (commandID))
    {
        const auto description = command->description.isNotEmpty() ? command->description : command->shortName;
        if (description.endsWith ("..."))
            itemText = juce::translate (description.dropLastCharacters (3)) + "...";
    }
    menu.addCommandItem (&commandManager, commandID, itemText);
}

//==============================================================================
void ControlCenter::deliverState (const ControlState& state)
{
    for (auto& [kind, mapping] : controllerMappings)
        if (mapping != nullptr)
            mapping->handleControlState (state);
    notify (this, StateChangedNotification (state));
}

void ControlCenter::broadcastState (const ControlState& state)
{
    if (core::isMessageThread())
    {
        deliverState (state);
        return;
    }

    // Controller mappings and listeners live on the message thread.
    {
        const juce::ScopedLock sl (queueLock);
        auto it = std::find_if (stateQueue.begin(), stateQueue.end(),
                                [&] (const ControlState& s) { return s.address == state.address && s.address.isValid(); });
        if (it != stateQueue.end())
            *it = state;
        else
            stateQueue.push_back (state);
    }
    triggerAsyncUpdate();
}

void ControlCenter::broadcastAllStates()
{
    for (int i = 0; i < globalTable.size(); ++i)
    {
        const auto info = globalTable.at (i).info;
        if (! info.isOutput())
            continue;
        ControlValue value;
        if (getControlValue (info.address, value))
            broadcastState (ControlState (info.address, value));
    }
    for (const auto& address : getModifierAddresses())
        broadcastState (ControlState (address, modifiers.getChannelValue ((int) address.getValue())));
}

void ControlCenter::broadcastValue (const ControlAddress& address, const ControlValue& controllerValue)
{
    QueuedValue entry;
    entry.address = address;
    entry.controllerValue = controllerValue;

    // The targets are walked on the message thread only: a value broadcast
    // from another thread has its current value read when it is delivered.
    if (core::isMessageThread())
        getControlValue (address, entry.currentValue);
    else
        entry.readCurrent = true;

    {
        const juce::ScopedLock sl (queueLock);
        auto it = std::find_if (valueQueue.begin(), valueQueue.end(),
                                [&] (const QueuedValue& q) { return q.address == address; });
        if (it != valueQueue.end())
        {
            it->controllerValue = entry.controllerValue;
            it->currentValue = entry.currentValue;
            it->readCurrent = entry.readCurrent;
        }
        else
            valueQueue.push_back (entry);
    }
    triggerAsyncUpdate();
}

void ControlCenter::modifierChanged (Channel<Mod> channel, const ControlValue& value)
{
    broadcastState (ControlState (ControlAddress ((juce::uint8) channel), value));
}

void ControlCenter::handleAsyncUpdate()
{
    // Each entry is delivered with the lock released.
    for (ControlState state; takeFirst (queueLock, stateQueue, state);)
        deliverState (state);

    for (QueuedValue entry; takeFirst (queueLock, valueQueue, entry);)
        deliverTakeOver (std::move (entry));
}

void ControlCenter::deliverTakeOver (QueuedValue entry)
{
    if (entry.readCurrent)
        getControlValue (entry.address, entry.currentValue);

    // A copy: a listener may remove itself while it is told.
    const auto listenersToTell = takeOverListeners;
    for (auto* l : listenersToTell)
        if (std::find (takeOverListeners.begin(), takeOverListeners.end(), l) != takeOverListeners.end())
            l->takeOverChanged (entry.address, entry.controllerValue, entry.currentValue);

    auto it = std::find_if (pendingTakeOvers.begin(), pendingTakeOvers.end(),
                            [&] (const auto& p) { return p.first == entry.address; });

    if (entry.controllerValue != entry.currentValue)
    {
        if (it == pendingTakeOvers.end())
        {
            const int id = pendingTakeOvers.empty() ? 0 : pendingTakeOvers.back().second + 1;
            pendingTakeOvers.emplace_back (entry.address, id);
            startTimer (id, takeOverTimeoutMs);
        }
        else
            startTimer (it->second, takeOverTimeoutMs); // restarts it
    }
    else if (it != pendingTakeOvers.end())
    {
        stopTimer (it->second);
        pendingTakeOvers.erase (it);
    }
    // Ids are handed out in increasing order, so the list stays sorted by id.
}

void ControlCenter::timerCallback (int timerID)
{
    auto it = std::lower_bound (pendingTakeOvers.begin(), pendingTakeOvers.end(), timerID,
                                [] (const auto& p, int id) { return p.second < id; });
    if (it == pendingTakeOvers.end() || it->second != timerID)
        return;

    stopTimer (timerID);
    const auto address = it->first;
    pendingTakeOvers.erase (it);

    ControlValue current;
    getControlValue (address, current);
    broadcastValue (address, current);
}

std::vector<ControlAddress> ControlCenter::getPendingTakeOvers() const
{
    std::vector<ControlAddress> out;
    for (const auto& p : pendingTakeOvers)
        out.push_back (p.first);
    return out;
}
}
