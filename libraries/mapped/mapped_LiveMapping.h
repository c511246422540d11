#pragma once

// Live mapping: the user operates the device instead of typing an event. A
// live mapper takes the device's events while its dialog is open and hands
// them to an engine, which writes the learnt mapping into the event mapping
// set at once (the control already answers), takes out a mapping of another
// control that had the same event, and on Cancel puts everything back.
// Message thread.

#include "mapped_MappingSet.h"

#include <functional>
#include <memory>
#include <vector>

namespace mapping
{
class PresetListModel;
}

namespace control
{
/** The base of the keyboard and MIDI live mappers. Concrete mappers are also
    chips, so that they have event pins. */
class LiveMapper
{
public:
    explicit LiveMapper (ControlCenter* centre) : controlCenter (centre) {}
    virtual ~LiveMapper();

    virtual mapping::ChipPin* getInputPin() = 0;
    virtual mapping::ChipPin* getOutputPin() = 0;
    /** Builds and decorates the dialog; the mapper keeps it. */
    virtual juce::AlertWindow* createWindow (juce::LookAndFeel* lookAndFeel) = 0;
    virtual void deleteWindow() = 0;

    /** Gives the component the mapper's copy of the look-and-feel (made from
        the first one given) with the dialogs' colours. */
    void decorateComponent (juce::Component* component, juce::LookAndFeel* lookAndFeel);

    ControlCenter* getControlCenter() const noexcept { return controlCenter; }
    juce::LookAndFeel* getDecoratingLookAndFeel() const noexcept { return ownLookAndFeel.get(); }

    /** The colour ids and colours a decorated component gets. */
    static const std::vector<std::pair<int, juce::Colour>>& getDialogColours();

private:
    ControlCenter* controlCenter;
    std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;
};

/** The re-assignment question ("Assign" true, "Cancel" false); tests answer
    it themselves. */
struct LiveMappingQuestion
{
    using Ask = std::function<bool (const juce::String& title, const juce::String& message)>;
    /** The question in use: the framework's warning box unless replaced. */
    static Ask& current();
    static void reset();
};

/** What a device kind supplies to the single-event engine. */
class SingleEventLiveMappingEngineAdapter
{
public:
    virtual ~SingleEventLiveMappingEngineAdapter() = default;
    virtual mapping::PresetListModel* getPresetListModel() = 0;
    /** Lists the presets that fit the target and the event. */
    virtual void preparePresets (const Event& event) = 0;
    /** Lists for the event, selects the preset and loads its values. */
    virtual void showPreset (const Event& event, const mapping::MappingPresetRef& preset) = 0;
    /** The selected preset with its editors' current values; false when none
        is selected. */
    virtual bool getSelectedPreset (mapping::MappingPresetRef& out);
};

/** Maps one device event to one control. */
class SingleEventLiveMappingEngine : public juce::Timer, public juce::ChangeBroadcaster
{
public:
    /** index: the position of the edited mapping among the target's, -1 for
        a new one. */
    SingleEventLiveMappingEngine (SingleEventLiveMappingEngineAdapter* adapter, EventMappingSet* set, const EventMapping& mapping, int index);
    ~SingleEventLiveMappingEngine() override;

    /** Loads the edited mapping into the dialog (and makes it this engine's). */
    void start();

    struct Target
    {
        EventMapping mapping;
        juce::String name;
        int index = -1;
    };
    const Target& getMapping() const noexcept { return target; }
    /** A new copy of the captured event (the caller owns it), or null. */
    Event* getEvent() const { return captured != nullptr ? captured->clone() : nullptr; }
    mapping::PresetListModel* getPresetListModel() { return adapter->getPresetListModel(); }

    /** Takes over the event. Events within 500 ms of the last one processed
        are held, and only the latest of them is processed when the timer
        fires, so a press and its release make one mapping. */
    void eventReceived (Event* event);

    void setName (const juce::String& name);
    void presetChanged();
    void setTargetIndex (juce::uint8 index);
    /** OK: true unless something was displaced and the user did not agree. */
    bool confirm();
    /** Cancel: takes the new mapping out and puts back what it displaced and
        what was edited. */
    bool cancel();

    bool isArmed() const noexcept { return armed; }
    bool hasDisplaced() const noexcept { return displaced.flag; }
    bool isHolding() const noexcept { return pending != nullptr && isTimerRunning(); }
    /** The burst interval. */
    static constexpr int burstMs = 500;

private:
    void timerCallback() override;
    void process (const Event& event);
    void remap();
    void restoreDisplaced();
    void apply();

    SingleEventLiveMappingEngineAdapter* adapter;
    EventMappingSet* set;
    std::unique_ptr<Event> captured, assigned;
    Target target;
    struct
    {
        EventMapping mapping;
        mapping::MappingPresetRef preset;
        juce::String name;
    } edited;
    struct
    {
        EventMapping mapping;
        int position = -1;
        mapping::MappingPresetRef preset;
        bool flag = false;
        juce::String name;
    } displaced;
    bool armed = true;
    juce::uint32 lastEventTime = 0;
    std::unique_ptr<Event> pending;
};

/** What a device kind supplies to the sequence engine. */
class EventSequenceLiveMappingEngineAdapter
{
public:
    virtual ~EventSequenceLiveMappingEngineAdapter() = default;
    virtual void setEditable (bool editable) = 0;
    virtual void showEvents (const std::vector<Event*>& events) = 0;
    /** Empties out; when the dialog's sequence is complete, fills it with
        copies in the order the preset expects and answers true. */
    virtual bool getEvents (std::vector<Event*>& out) = 0;
    virtual void showPresetInputs (mapping::MappingPreset* preset) = 0;
    virtual void showPreset (const mapping::MappingPresetRef& preset) = 0;
    virtual bool getSelectedPreset (mapping::MappingPresetRef& out);
    virtual mapping::PresetListModel* getPresetListModel() = 0;
};

/** Maps a recorded sequence of events to a group of controls. */
class EventSequenceLiveMappingEngine
{
public:
    EventSequenceLiveMappingEngine (EventSequenceLiveMappingEngineAdapter* adapter, EventMappingSet* set, const EventMapping& mapping, int index);
    ~EventSequenceLiveMappingEngine();

    void start();
    /** The dialog's sequence changed: true when it differs from the recorded one. */
    bool update();
    void setName (const juce::String& name);
    void presetChanged();
    void showPresetInputs (mapping::MappingPreset* p) { adapter->showPresetInputs (p); }
    void setTargetIndex (juce::uint8 index);
    bool confirm();
    bool cancel();

    const juce::String& getName() const noexcept { return targetName; }
    int getNumDisplaced() const noexcept { return (int) displacedList.size(); }
    int getNumRecorded() const noexcept { return (int) recorded.size(); }

    /** The names of the displaced targets as the question lists them. */
    static juce::String joinNames (const juce::StringArray& names);

private:
    void remap (bool complete, const std::vector<Event*>& events);
    void restoreDisplaced();
    void takeOutRecorded();

    struct Displaced
    {
        EventMapping mapping;
        juce::String name;
        mapping::MappingPresetRef preset;
        int position = -1;
    };

    EventSequenceLiveMappingEngineAdapter* adapter;
    EventMappingSet* set;
    EventMapping targetMapping;
    juce::String targetName;
    int targetIndex;
    EventMapping editedMapping;
    mapping::MappingPresetRef editedPreset;
    juce::String editedName;
    std::vector<Displaced> displacedList;
    std::vector<std::unique_ptr<Event>> recorded;
    mapping::MappingPresetRef preset;
};
} // namespace control
