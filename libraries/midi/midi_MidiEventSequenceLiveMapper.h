#pragma once

// Learning a control that takes several MIDI events at once (a jog's touch
// and turn): the events the user produces are recorded, one row per event,
// the user tells which row plays which role of the chosen jog preset, and
// the result is written as one mapping. Message thread; the recorded list
// has its own lock.

#include "midi_MidiSingleEventLiveMapper.h"

#include <map>
#include <memory>
#include <vector>

namespace midi
{
class MidiMappingTableModel;

class MidiMappingTableModelListener
{
public:
    virtual ~MidiMappingTableModelListener() = default;
    virtual void tableChanged (MidiMappingTableModel* model) = 0;
};

/** The recorded events (unique by identity) and which row plays which role. */
class MidiMappingTableModel : public juce::TableListBoxModel,
                              public juce::ComboBox::Listener,
                              private juce::AsyncUpdater,
                              public core::Notifier<MidiMappingTableModel, MidiMappingTableModelListener>
{
public:
    MidiMappingTableModel() = default;
    ~MidiMappingTableModel() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    void setEditable (bool on) noexcept { editable = on; }
    bool isEditable() const noexcept { return editable; }
    /** Records a copy unless an event of that identity is already listed. */
    void addEvent (const MidiEvent& event);
    void reset();
    void clearRoles();
    void addRole (const juce::String& role);
    /** The row takes the role, which leaves any other row. */
    void assignRole (int row, const juce::String& role);
    /** Every role has a row. */
    bool isComplete() const;
    /** A new copy of the event that plays the role, or null. */
    std::unique_ptr<MidiEvent> getEventForRole (const juce::String& role) const;
    /** The combo box of a row's "Control" cell, its role selected. */
    std::unique_ptr<juce::ComboBox> createRoleComboBox (int row) const;

    const juce::StringArray& getRoles() const noexcept { return roles; }
    /** The role the row plays, empty for none. */
    juce::String getRoleOfRow (int row) const;
    /** Tells the listeners now of a pending change (tests). */
    void flush() { handleUpdateNowIfNeeded(); }

    static constexpr int numberColumn = 1, eventColumn = 2, controlColumn = 3;

private:
    void handleAsyncUpdate() override;

    bool editable = true;
    mutable juce::CriticalSection lock;
    std::vector<MidiEvent> events;
    juce::StringArray roles;
    std::map<juce::uint32, juce::String> assignments;
};

class MidiEventSequenceLiveMappingEngineAdapter : public control::EventSequenceLiveMappingEngineAdapter
{
public:
    MidiEventSequenceLiveMappingEngineAdapter (MidiPresetListModel& presets, MidiMappingTableModel& recorded) : model (presets), table (recorded) {}
    void setEditable (bool on) override { table.setEditable (on); }
    void showEvents (const std::vector<control::Event*>& events) override;
    bool getEvents (std::vector<control::Event*>& out) override;
    void showPresetInputs (mapping::MappingPreset* preset) override;
    void showPreset (const mapping::MappingPresetRef& preset) override { model.selectStoredPreset (preset); }
    mapping::PresetListModel* getPresetListModel() override { return &model; }

private:
    MidiPresetListModel& model;
    MidiMappingTableModel& table;
};

/** "Please assign all midi events to a group control." over the recorded
    events' table and "Reset Table". */
class MidiEventSequenceComponent : public juce::Component, public juce::Button::Listener, public MidiMappingTableModelListener
{
public:
    explicit MidiEventSequenceComponent (MidiMappingTableModel& model);
    ~MidiEventSequenceComponent() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void tableChanged (MidiMappingTableModel*) override;

    juce::TableListBox& getTable() noexcept { return table; }
    juce::Button& getResetButton() noexcept { return resetButton; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }

private:
    MidiMappingTableModel& model;
    juce::Label infoLabel;
    juce::TableListBox table;
    juce::TextButton resetButton;
};

/** The content of the sequence dialog, 620 by 500. */
class MidiEventSequenceMappingWindowComponent : public juce::Component
{
public:
    MidiEventSequenceMappingWindowComponent (juce::Component& selector, juce::Component& events, juce::Component& options, juce::Component& deviceLabel,
                                             juce::Component& chooser, juce::Component& nameLabel, juce::Component& nameEditor);
    void resized() override;

private:
    juce::Component &selector, &events, &options, &nameLabel, &nameEditor;
};

class MidiEventSequenceMappingWindow : public control::LiveMapperWindow,
                                       public mapping::MappingPresetListener,
                                       public MidiMappingTableModelListener,
                                       public juce::ComboBox::Listener,
                                       public juce::TextEditor::Listener
{
public:
    MidiEventSequenceMappingWindow (control::EventSequenceLiveMappingEngine& engine, MidiPresetListModel& presets, MidiMappingTableModel& table,
                                    const juce::String& title, const juce::String& message, const control::ChannelList& channels);
    ~MidiEventSequenceMappingWindow() override;

    void buttonClicked (juce::Button* button);
    void presetSelected (mapping::MappingPreset* preset) override;
    void presetOptionsChanged (mapping::MappingPreset*) override;
    void tableChanged (MidiMappingTableModel*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    /** Ends the dialog with the result; the table's later notices change
        nothing more. */
    void closeWith (int result);
    bool isClosed() const noexcept { return closed; }

    mapping::PresetSelector& getPresetSelector() noexcept { return *selector; }
    mapping::PresetOptionsViewport& getOptionsViewport() noexcept { return *options; }
    MidiEventSequenceComponent& getEventList() noexcept { return *eventList; }
    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }
    control::ChannelChooser& getChannelChooser() noexcept { return *chooser; }
    juce::Component& getContent() noexcept { return *content; }

private:
    control::EventSequenceLiveMappingEngine& engine;
    MidiPresetListModel& presets;
    MidiMappingTableModel& table;
    std::unique_ptr<control::ChannelChooser> chooser;
    std::unique_ptr<mapping::PresetSelector> selector;
    std::unique_ptr<mapping::PresetOptionsViewport> options;
    std::unique_ptr<MidiEventSequenceComponent> eventList;
    std::unique_ptr<juce::Label> deviceLabel, nameLabel;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<MidiEventSequenceMappingWindowComponent> content;
    bool closed = false, loading = false;
};

class MidiEventSequenceLiveMapper : public MidiWindowedLiveMapper
{
public:
    MidiEventSequenceLiveMapper (MidiEventMappingSet& set, const control::EventMapping& mappings, int index);
    ~MidiEventSequenceLiveMapper() override;

    juce::AlertWindow* createWindow (juce::LookAndFeel* lookAndFeel) override;
    void deleteWindow() override;
    void deviceGone() override;

    void inputChanged (mapping::ChipPin& pin) override;

    control::EventSequenceLiveMappingEngine& getEngine() noexcept { return *engine; }
    MidiPresetListModel& getModel() noexcept { return *model; }
    MidiMappingTableModel& getTable() noexcept { return *table; }
    MidiEventSequenceMappingWindow* getWindow() noexcept { return window.get(); }

private:
    MidiEventMappingSet& set;
    control::EventMapping record;
    std::unique_ptr<MidiPresetListModel> model;
    std::unique_ptr<MidiMappingTableModel> table;
    std::unique_ptr<MidiEventSequenceLiveMappingEngineAdapter> adapter;
    std::unique_ptr<control::EventSequenceLiveMappingEngine> engine;
    std::unique_ptr<MidiEventSequenceMappingWindow> window;
};
}
