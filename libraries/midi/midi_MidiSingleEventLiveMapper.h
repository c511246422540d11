#pragma once

// Learning a MIDI control: the live mapper that taps a controller's events
// while its dialog is open (they go on to the event set, so the controller
// keeps working), the list of the MIDI presets that suit the control and the
// event moved, the engine adapter over it and the dialog. Message thread.

#include "midi_MidiControllerMapping.h"
#include "midi_MidiMappingPreset.h"

#include <mapped/mapped_LiveMappingWindow.h>

#include <functional>

namespace midi
{
/** The presets of both learn dialogs: for a single event those of its kind
    whose value kind suits the control, for a sequence the jog presets of
    the control's category. */
class MidiPresetListModel : public mapping::PresetListModel
{
public:
    MidiPresetListModel (control::ControlCenter& centre, const control::EventMapping& mappings);

    void offerPresetsForEvent (const control::Event& event);
    /** An empty category (a control the centre does not know) leaves the
        list as it is. */
    void offerSequencePresets();
    /** Whether a preset of that value kind suits the control: its value
        type read as Trigger 0, Integer 1, Logic 2, Normal 3, Polar 4,
        Modifier 5; real, scratch, string and unknown controls suit none. */
    bool acceptsValueKind (int kind) const;
    /** Offers the event's presets, selects the stored one (none when it is
        not offered) and loads its values; the load's answer, 0 without one. */
    int showStoredPreset (const control::Event& event, const mapping::MappingPresetRef& stored);
    /** Selects the stored preset among those listed and loads its values. */
    int selectStoredPreset (const mapping::MappingPresetRef& stored);

    bool isOfferingSequences() const noexcept { return sequence; }
    /** The value kind the control takes, -1 for none. */
    static int valueKindOf (int valueType);

private:
    /** Resolves the list's ids through the MIDI preset list adaptor. */
    struct Adaptor : mapping::IdentifiablePresetListAdaptor
    {
        mapping::MappingPreset* getPreset (juce::int64 id) override { return midiAdaptor.getPreset ((int) id); }
        MidiPresetListAdaptor midiAdaptor;
    };

    control::ControlCenter& centre;
    control::EventMapping mappings;
    bool sequence = false;
};

class MidiSingleEventLiveMappingEngineAdapter : public control::SingleEventLiveMappingEngineAdapter
{
public:
    explicit MidiSingleEventLiveMappingEngineAdapter (MidiPresetListModel& m) : model (m) {}
    mapping::PresetListModel* getPresetListModel() override { return &model; }
    void preparePresets (const control::Event& event) override { model.offerPresetsForEvent (event); }
    void showPreset (const control::Event& event, const mapping::MappingPresetRef& preset) override { model.showStoredPreset (event, preset); }

private:
    MidiPresetListModel& model;
};

class MidiSingleEventMappingWindow : public control::SingleEventMappingWindow
{
public:
    using control::SingleEventMappingWindow::SingleEventMappingWindow;
};

/** Runs a learn dialog until it closes; tests answer it instead. The
    answer is the button's value (0 OK, 1 Cancel). */
using LearnWindowRunner = std::function<int (control::LiveMapper& mapper, juce::AlertWindow& window)>;
/** Replaces the modal loop (none: the real one); gives back the previous one. */
LearnWindowRunner setLearnWindowRunner (LearnWindowRunner runner);
/** Shows the window centred over the parent (when there is one) and runs it. */
int runLearnWindow (control::LiveMapper& mapper, juce::AlertWindow& window, juce::Component* parent);

/** "MIDI event: " and the event's long description. */
juce::String describeLearntEvent (const control::Event& event);

/** Deletes the option editors that a learn dialog had the MIDI presets make
    (they are made again when shown). */
void deleteMidiPresetOptionEditors();

/** What both MIDI live mappers share: the pins "input" and "output", and
    a window that opens over the parent and goes once the learn is done. */
class MidiWindowedLiveMapper : public MidiLiveMapper, public control::LiveMapper
{
public:
    explicit MidiWindowedLiveMapper (control::ControlCenter& centre);

    mapping::ChipPin* getInputPin() override { return input; }
    mapping::ChipPin* getOutputPin() override { return passThrough; }
    void runWindow (juce::Component* parent) override;
    void finish() override { deleteWindow(); }
};

class MidiSingleEventLiveMapper : public MidiWindowedLiveMapper, public juce::ChangeListener
{
public:
    /** index: the mapping of the control that is changed, -1 for a new one. */
    MidiSingleEventLiveMapper (MidiEventMappingSet& set, const control::EventMapping& mappings, int index);
    ~MidiSingleEventLiveMapper() override;

    juce::AlertWindow* createWindow (juce::LookAndFeel* lookAndFeel) override;
    void deleteWindow() override;
    void deviceGone() override;

    void inputChanged (mapping::ChipPin& pin) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    control::SingleEventLiveMappingEngine& getEngine() noexcept { return *engine; }
    MidiPresetListModel& getModel() noexcept { return *model; }
    MidiSingleEventMappingWindow* getWindow() noexcept { return window.get(); }

private:
    control::EventMapping record;
    std::unique_ptr<MidiPresetListModel> model;
    std::unique_ptr<MidiSingleEventLiveMappingEngineAdapter> adapter;
    std::unique_ptr<control::SingleEventLiveMappingEngine> engine;
    std::unique_ptr<MidiSingleEventMappingWindow> window;
};

/** The factory the program installs: the sequence mapper for the jogs, the
    single-event one for everything else. */
core::Ref<MidiLiveMapper> createMidiLiveMapper (MidiEventMappingSet& set, const control::EventMapping& mappings, int index, bool sequence);
}
