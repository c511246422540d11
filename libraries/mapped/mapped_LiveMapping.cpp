#include "mapped_LiveMapping.h"

#include "mapped_PresetSelector.h"

namespace control
{
namespace
{
juce::String mappedTargetName (EventMappingSet& set, const EventMapping& mapping) { return mapping.describeTarget (set.getControlCenter()); }

bool selectedPreset (mapping::PresetListModel* model, mapping::MappingPresetRef& out)
{
    if (model == nullptr || model->getSelectedPreset() == nullptr)
        return false;
    out.saveParameters (*model->getSelectedPreset());
    return true;
}

/** The mapping of the target commands plus one event. */
EventMapping withEvent (const EventMapping& target, const Event& event)
{
    EventMapping m (target);
    m.addEvent (event);
    return m;
}

const juce::Colour dialogLight (198, 206, 217), dialogDark (21, 21, 21), dialogAccent (240, 135, 48), dialogGrey (68, 68, 68);
} // namespace

//==============================================================================
LiveMapper::~LiveMapper() = default;

const std::vector<std::pair<int, juce::Colour>>& LiveMapper::getDialogColours()
{
    static const std::vector<std::pair<int, juce::Colour>> colours {
        { 0x1000700, dialogLight }, { 0x1000600, dialogDark },   { 0x1000601, dialogDark },  { 0x1000800, dialogAccent },
        { 0x1000900, dialogGrey },  { 0x1000b00, dialogLight },  { 0x1000a00, dialogDark },  { 0x1000c00, dialogDark },
        { 0x1000d00, dialogAccent }, { 0x1000100, dialogLight }, { 0x1000101, dialogAccent }, { 0x1000281, dialogDark },
        { 0x1002800, juce::Colour (85, 85, 85) },    { 0x1001800, juce::Colour (237, 237, 237) },
        { 0x1001810, dialogGrey },  { 0x1001820, dialogDark },   { 0x1000200, dialogLight }, { 0x1000201, dialogDark },
        { 0x1000205, dialogDark },
    };
    return colours;
}

void LiveMapper::decorateComponent (juce::Component* component, juce::LookAndFeel* given)
{
    if (ownLookAndFeel == nullptr)
    {
        // The framework's look-and-feels cannot copy themselves: a fresh one
        // of the program's kind stands in for the copy.
        if (given != nullptr && dynamic_cast<juce::LookAndFeel_V4*> (given) == nullptr)
            ownLookAndFeel = std::make_unique<juce::LookAndFeel_V2>();
        else
            ownLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    }
    for (const auto& [id, colour] : getDialogColours())
        ownLookAndFeel->setColour (id, colour);
    if (component != nullptr)
        component->setLookAndFeel (ownLookAndFeel.get());
}

//==============================================================================
namespace
{
LiveMappingQuestion::Ask frameworkQuestion()
{
    return [] (const juce::String& title, const juce::String& message)
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, message, TRANS ("Assign"), TRANS ("Cancel"),
                                                   nullptr, nullptr);
    };
}
} // namespace

LiveMappingQuestion::Ask& LiveMappingQuestion::current()
{
    static Ask ask = frameworkQuestion();
    return ask;
}

void LiveMappingQuestion::reset() { current() = frameworkQuestion(); }

bool SingleEventLiveMappingEngineAdapter::getSelectedPreset (mapping::MappingPresetRef& out)
{
    return selectedPreset (getPresetListModel(), out);
}

bool EventSequenceLiveMappingEngineAdapter::getSelectedPreset (mapping::MappingPresetRef& out)
{
    return selectedPreset (getPresetListModel(), out);
}

//==============================================================================
SingleEventLiveMappingEngine::SingleEventLiveMappingEngine (SingleEventLiveMappingEngineAdapter* a, EventMappingSet* s, const EventMapping& mapping,
                                                            int index)
    : adapter (a), set (s)
{
    target.mapping = mapping;
    target.index = index;
    if (index >= 0 && index < set->countMappings (mapping))
    {
        set->getMappingAt (mapping, index, edited.mapping);
        if (edited.mapping.getEventCount() == 1)
        {
            captured.reset (edited.mapping.getEvent (0).clone());
            edited.name = set->getMappingName (edited.mapping.getEvent (0));
        }
    }
    target.name = edited.name;
}

SingleEventLiveMappingEngine::~SingleEventLiveMappingEngine() { stopTimer(); }

void SingleEventLiveMappingEngine::start()
{
    if (target.index < 0 || target.index >= set->countMappings (target.mapping))
        return;
    set->getMappingAt (target.mapping, target.index, edited.mapping);
    set->getPresetAt (edited.mapping, target.index, edited.preset);
    if (edited.mapping.getEventCount() != 1)
        return;
    const auto& event = edited.mapping.getEvent (0);
    target.name = set->getMappingName (event);
    assigned.reset (event.clone());
    adapter->showPreset (event, edited.preset);
}

void SingleEventLiveMappingEngine::eventReceived (Event* received)
{
    std::unique_ptr<Event> event (received);
    if (! armed || event == nullptr)
        return;
    const auto now = juce::Time::getApproximateMillisecondCounter();
    if (now - lastEventTime < (juce::uint32) burstMs)
    {
        pending = std::move (event);
        if (! isTimerRunning())
            startTimer (burstMs);
        return;
    }
    stopTimer();
    process (*event);
}

void SingleEventLiveMappingEngine::timerCallback()
{
    if (pending != nullptr)
    {
        const std::unique_ptr<Event> event (pending->clone());
        process (*event);
    }
    stopTimer();
}

void SingleEventLiveMappingEngine::process (const Event& event)
{
    lastEventTime = juce::Time::getApproximateMillisecondCounter();
    if (! armed)
        return;
    // A key that drives a modifier keeps doing so unless a modifier is learnt.
    if (! target.mapping.isModifierMapping() && set->isEventMappedToModifier (event))
        return;
    captured.reset (event.clone());
    if (assigned == nullptr || captured->getKey() != assigned->getKey())
    {
        remap();
        sendChangeMessage();
    }
}

void SingleEventLiveMappingEngine::remap()
{
    if (assigned != nullptr)
        set->removeMapping (*assigned);
    if (displaced.flag)
        restoreDisplaced();
    assigned.reset();
    if (captured != nullptr)
    {
        if (set->findMapping (*captured, displaced.mapping, &displaced.position))
        {
            displaced.flag = true;
            set->getPresetAt (displaced.mapping, displaced.position, displaced.preset);
            displaced.name = set->getMappingName (displaced.mapping.getEvent (0));
            set->removeMapping (*captured);
        }
        adapter->preparePresets (*captured);
    }
    apply();
}

void SingleEventLiveMappingEngine::restoreDisplaced()
{
    displaced.flag = false;
    set->addMapping (displaced.mapping, displaced.preset, displaced.position);
    set->setMappingName (displaced.mapping.getEvent (0), displaced.name);
}

void SingleEventLiveMappingEngine::apply()
{
    if (captured == nullptr)
        return;
    mapping::MappingPresetRef preset;
    if (! adapter->getSelectedPreset (preset))
        return;
    set->addMapping (withEvent (target.mapping, *captured), preset, target.index);
    set->setMappingName (*captured, target.name);
    assigned.reset (captured->clone());
}

void SingleEventLiveMappingEngine::setName (const juce::String& name)
{
    target.name = name;
    if (assigned != nullptr)
        set->setMappingName (*assigned, name);
}

void SingleEventLiveMappingEngine::presetChanged()
{
    mapping::MappingPresetRef preset;
    if (assigned != nullptr && adapter->getSelectedPreset (preset))
        set->setPreset (*assigned, preset);
}

void SingleEventLiveMappingEngine::setTargetIndex (juce::uint8 index)
{
    for (auto& command : target.mapping.commands)
        command.address.setIndex (index);
    remap();
}

bool SingleEventLiveMappingEngine::confirm()
{
    if (! displaced.flag)
        return true;
    armed = false;
    const auto message = TRANS ("This event is already assigned to") + " \"" + mappedTargetName (*set, displaced.mapping) + "\"\n\n"
                         + TRANS ("Do you still want to re-assign it to this command?");
    const bool answer = LiveMappingQuestion::current() (TRANS ("Change event mapping"), message);
    armed = true;
    return answer;
}

bool SingleEventLiveMappingEngine::cancel()
{
    stopTimer();
    if (assigned != nullptr)
        set->removeMapping (*assigned);
    assigned.reset();
    if (displaced.flag)
        restoreDisplaced();
    // An edited mapping that was never loaded (no event, no preset) has
    // nothing to put back.
    if (target.index >= 0 && edited.mapping.getEventCount() > 0 && edited.preset.preset != nullptr)
    {
        set->addMapping (edited.mapping, edited.preset, target.index);
        set->setMappingName (edited.mapping.getEvent (0), edited.name);
    }
    return true;
}

//==============================================================================
EventSequenceLiveMappingEngine::EventSequenceLiveMappingEngine (EventSequenceLiveMappingEngineAdapter* a, EventMappingSet* s,
                                                                const EventMapping& mapping, int index)
    : adapter (a), set (s), targetMapping (mapping), targetIndex (index)
{
    if (index >= 0 && index < set->countMappings (mapping))
    {
        set->getMappingAt (mapping, index, editedMapping);
        set->getPresetAt (editedMapping, index, editedPreset);
        for (int i = 0; i < editedMapping.getEventCount(); ++i)
            recorded.emplace_back (editedMapping.getEvent (i).clone());
        if (! recorded.empty())
            targetName = editedName = set->getMappingName (*recorded.front());
    }
}

EventSequenceLiveMappingEngine::~EventSequenceLiveMappingEngine() = default;

void EventSequenceLiveMappingEngine::start()
{
    if (targetIndex < 0 || targetIndex >= set->countMappings (targetMapping))
        return;
    set->getMappingAt (targetMapping, targetIndex, editedMapping);
    set->getPresetAt (editedMapping, targetIndex, editedPreset);
    adapter->showPreset (editedPreset);
    recorded.clear();
    std::vector<Event*> shown;
    for (int i = 0; i < editedMapping.getEventCount(); ++i)
    {
        recorded.emplace_back (editedMapping.getEvent (i).clone());
        shown.push_back (recorded.back().get());
    }
    adapter->showEvents (shown);
    targetName = recorded.empty() ? juce::String() : set->getMappingName (*recorded.front());
}

bool EventSequenceLiveMappingEngine::update()
{
    std::vector<Event*> raw;
    const bool complete = adapter->getEvents (raw);
    std::vector<std::unique_ptr<Event>> events;
    for (auto* e : raw)
        events.emplace_back (e);
    bool same = events.size() == recorded.size();
    for (size_t i = 0; same && i < events.size(); ++i)
        same = events[i]->getKey() == recorded[i]->getKey();
    if (same)
        return false;
    std::vector<Event*> view;
    for (auto& e : events)
        view.push_back (e.get());
    remap (complete, view);
    return true;
}

void EventSequenceLiveMappingEngine::takeOutRecorded()
{
    if (! recorded.empty())
        set->removeMapping (*recorded.front());
    recorded.clear();
}

void EventSequenceLiveMappingEngine::remap (bool complete, const std::vector<Event*>& events)
{
    takeOutRecorded();
    restoreDisplaced();
    if (! complete || ! adapter->getSelectedPreset (preset))
        return;
    for (auto* e : events)
        recorded.emplace_back (e->clone());
    for (auto& event : recorded)
    {
        Displaced record;
        if (set->findMapping (*event, record.mapping, &record.position))
        {
            set->getPresetAt (record.mapping, record.position, record.preset);
            record.name = set->getMappingName (*event);
            set->removeMapping (*event);
            displacedList.push_back (std::move (record));
        }
    }
    EventMapping mapping (targetMapping);
    for (auto& event : recorded)
        mapping.addEvent (*event);
    set->addMapping (mapping, preset, targetIndex);
    if (! recorded.empty())
        set->setMappingName (*recorded.front(), targetName);
}

void EventSequenceLiveMappingEngine::restoreDisplaced()
{
    for (auto& record : displacedList)
    {
        set->addMapping (record.mapping, record.preset, record.position);
        if (record.mapping.getEventCount() > 0)
            set->setMappingName (record.mapping.getEvent (0), record.name);
    }
    displacedList.clear();
}

void EventSequenceLiveMappingEngine::setName (const juce::String& name)
{
    if (recorded.empty())
        return;
    targetName = name;
    set->setMappingName (*recorded.front(), name);
}

void EventSequenceLiveMappingEngine::presetChanged()
{
    mapping::MappingPresetRef p;
    if (! recorded.empty() && adapter->getSelectedPreset (p))
        set->setPreset (*recorded.front(), p);
}

void EventSequenceLiveMappingEngine::setTargetIndex (juce::uint8 index)
{
    for (auto& command : targetMapping.commands)
        command.address.setIndex (index);
    takeOutRecorded();
    restoreDisplaced();
}

juce::String EventSequenceLiveMappingEngine::joinNames (const juce::StringArray& names)
{
    juce::String out;
    for (int i = 0; i < names.size(); ++i)
    {
        const bool last = i == names.size() - 1;
        if (! last)
            out << "\"" << names[i] << "\", ";
        else
            out << (names.size() == 1 ? "\"" : "& \"") << names[i] << "\".";
    }
    return out;
}

bool EventSequenceLiveMappingEngine::confirm()
{
    if (displacedList.empty())
        return true;
    adapter->setEditable (false);
    juce::StringArray names;
    for (auto& record : displacedList)
        names.add (mappedTargetName (*set, record.mapping));
    const bool one = displacedList.size() == 1;
    const auto message = TRANS (one ? "One event is already assigned to " : "Some events are already assigned to ") + joinNames (names) + "\n\n"
                         + TRANS (one ? "Do you still want to re-assign it to this group?" : "Do you still want to re-assign them to this group?");
    const bool answer = LiveMappingQuestion::current() (TRANS ("Change event mapping"), message);
    adapter->setEditable (true);
    return answer;
}

bool EventSequenceLiveMappingEngine::cancel()
{
    takeOutRecorded();
    restoreDisplaced();
    if (targetIndex >= 0 && editedMapping.getEventCount() > 0 && editedPreset.preset != nullptr)
    {
        set->addMapping (editedMapping, editedPreset, targetIndex);
        set->setMappingName (editedMapping.getEvent (0), editedName);
    }
    return true;
}
} // namespace control
