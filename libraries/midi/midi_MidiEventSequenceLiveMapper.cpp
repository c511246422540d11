#include "midi_MidiEventSequenceLiveMapper.h"

namespace midi
{
namespace
{
using TableChanged = core::NullaryNotification<MidiMappingTableModel, MidiMappingTableModelListener, &MidiMappingTableModelListener::tableChanged>;
const juce::Colour tableRowColour (21, 21, 21), tableTextColour (198, 206, 217);
} // namespace

MidiMappingTableModel::~MidiMappingTableModel() { cancelPendingUpdate(); }

int MidiMappingTableModel::getNumRows()
{
    const juce::ScopedLock held (lock);
    return (int) events.size();
}

void MidiMappingTableModel::paintRowBackground (juce::Graphics& g, int, int, int, bool) { g.fillAll (tableRowColour); }

void MidiMappingTableModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    juce::String text;
    if (column == numberColumn)
        text = juce::String (row + 1);
    else if (column == eventColumn)
    {
        const juce::ScopedLock held (lock);
        if (row >= 0 && row < (int) events.size())
            text = events[(size_t) row].getShortDescription();
    }
    else
        return;
    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (tableTextColour);
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::ComboBox> MidiMappingTableModel::createRoleComboBox (int row) const
{
    auto box = std::make_unique<juce::ComboBox> (juce::String (row));
    for (int i = 0; i < roles.size(); ++i)
        box->addItem (roles[i], i + 1);
    const auto held = getRoleOfRow (row);
    int index = -1;
    for (int i = roles.size(); --i >= 0 && held.isNotEmpty();)
        if (roles[i] == held)
        {
            index = i;
            break;
        }
    box->setSelectedId (index + 1, juce::dontSendNotification);
    return box;
}

juce::Component* MidiMappingTableModel::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    delete existing;
    if (column != controlColumn)
        return nullptr;
    auto box = createRoleComboBox (row);
    box->addListener (this);
    return box.release();
}

void MidiMappingTableModel::comboBoxChanged (juce::ComboBox* box)
{
    const int item = box->getSelectedId();
    if (item > 0 && item <= roles.size())
        assignRole (box->getName().getIntValue(), roles[item - 1]);
}

void MidiMappingTableModel::addEvent (const MidiEvent& event)
{
    if (! editable)
        return;
    {
        const juce::ScopedLock held (lock);
        const auto id = event.getId();
        for (const auto& e : events)
            if (e.getId() == id)
                return;
        events.push_back (event);
    }
    triggerAsyncUpdate();
}

void MidiMappingTableModel::reset()
{
    {
        const juce::ScopedLock held (lock);
        events.clear();
    }
    assignments.clear();
    triggerAsyncUpdate();
}

void MidiMappingTableModel::clearRoles()
{
    roles.clear();
    assignments.clear();
    triggerAsyncUpdate();
}

void MidiMappingTableModel::addRole (const juce::String& role) { roles.add (role); }

void MidiMappingTableModel::assignRole (int row, const juce::String& role)
{
    for (auto it = assignments.begin(); it != assignments.end();)
        it = it->second == role ? assignments.erase (it) : std::next (it);
    if (row >= 0)
        assignments[(juce::uint32) row] = role;
    triggerAsyncUpdate();
}

juce::String MidiMappingTableModel::getRoleOfRow (int row) const
{
    const auto it = row >= 0 ? assignments.find ((juce::uint32) row) : assignments.end();
    return it != assignments.end() ? it->second : juce::String();
}

bool MidiMappingTableModel::isComplete() const
{
    if (assignments.empty() || (int) assignments.size() < roles.size())
        return false;
    const juce::ScopedLock held (lock);
    for (const auto& [row, role] : assignments)
        // A row that is no longer recorded plays nothing.
        if (role.isEmpty() || row >= events.size())
            return false;
    return true;
}

std::unique_ptr<MidiEvent> MidiMappingTableModel::getEventForRole (const juce::String& role) const
{
    const juce::ScopedLock held (lock);
    for (const auto& [row, played] : assignments)
        if (played == role && row < events.size())
            return std::make_unique<MidiEvent> (events[row]);
    return nullptr;
}

void MidiMappingTableModel::handleAsyncUpdate() { notify (this, TableChanged()); }

//==============================================================================
void MidiEventSequenceLiveMappingEngineAdapter::showEvents (const std::vector<control::Event*>& events)
{
    table.reset();
    for (auto* e : events)
        if (const auto* event = dynamic_cast<const MidiEvent*> (e))
            table.addEvent (*event);
    // The stored events are in the preset's order of roles.
    if (auto* preset = model.getSelectedPreset())
        for (int i = 0; i < preset->getNumNamedEvents() && i < table.getNumRows(); ++i)
            table.assignRole (i, preset->getNamedEventName (i));
}

bool MidiEventSequenceLiveMappingEngineAdapter::getEvents (std::vector<control::Event*>& out)
{
    out.clear();
    auto* preset = model.getSelectedPreset();
    if (preset == nullptr || ! table.isComplete())
        return false;
    std::vector<std::unique_ptr<MidiEvent>> found;
    for (int i = 0; i < preset->getNumNamedEvents(); ++i)
    {
        auto event = table.getEventForRole (preset->getNamedEventName (i));
        if (event == nullptr)
            return false;
        found.push_back (std::move (event));
    }
    for (auto& event : found)
        out.push_back (event.release());
    return true;
}

void MidiEventSequenceLiveMappingEngineAdapter::showPresetInputs (mapping::MappingPreset* preset)
{
    table.clearRoles();
    if (preset != nullptr)
        for (int i = 0; i < preset->getNumNamedEvents(); ++i)
            table.addRole (preset->getNamedEventName (i));
}

//==============================================================================
MidiEventSequenceComponent::MidiEventSequenceComponent (MidiMappingTableModel& m)
    : model (m), infoLabel ("infoLabel", "Please assign all midi events to a group control."), table ("MidiEventsListBox", &m), resetButton ("Reset Table")
{
    infoLabel.setFont (juce::Font (12.0f, juce::Font::italic));
    table.setHeaderHeight (20);
    table.setRowHeight (20);
    auto& header = table.getHeader();
    header.addColumn ("#", MidiMappingTableModel::numberColumn, 20);
    header.addColumn ("Event", MidiMappingTableModel::eventColumn, 100);
    header.addColumn ("Control", MidiMappingTableModel::controlColumn, 100);
    resetButton.addListener (this);
    addAndMakeVisible (infoLabel);
    addAndMakeVisible (table);
    addAndMakeVisible (resetButton);
    model.addListener (this);
}

MidiEventSequenceComponent::~MidiEventSequenceComponent()
{
    model.removeListener (this);
    resetButton.removeListener (this);
    table.setModel (nullptr);
}

void MidiEventSequenceComponent::resized()
{
    auto area = getLocalBounds();
    infoLabel.setBounds (area.removeFromTop (20));
    resetButton.setBounds (area.removeFromBottom (20));
    table.setBounds (area);
}

void MidiEventSequenceComponent::buttonClicked (juce::Button*) { model.reset(); }

void MidiEventSequenceComponent::tableChanged (MidiMappingTableModel*)
{
    table.updateContent();
    table.repaint();
}

//==============================================================================
MidiEventSequenceMappingWindowComponent::MidiEventSequenceMappingWindowComponent (juce::Component& s, juce::Component& e, juce::Component& o,
                                                                                  juce::Component& deviceLabel, juce::Component& chooser,
                                                                                  juce::Component& nl, juce::Component& ne)
    : selector (s), events (e), options (o), nameLabel (nl), nameEditor (ne)
{
    addAndMakeVisible (selector);
    addAndMakeVisible (events);
    addAndMakeVisible (options);
    addChildComponent (deviceLabel);
    addChildComponent (chooser);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameEditor);
    setSize (620, 500);
}

void MidiEventSequenceMappingWindowComponent::resized()
{
    const int w = getWidth();
    selector.setBounds (0, 0, 260, 200);
    events.setBounds (280, 0, w - 280, 200);
    options.setBounds (0, 210, w, 220);
    nameLabel.setBounds (0, 440, w, 20);
    nameEditor.setBounds (0, 470, w, 20);
}

//==============================================================================
MidiEventSequenceMappingWindow::MidiEventSequenceMappingWindow (control::EventSequenceLiveMappingEngine& e, MidiPresetListModel& p,
                                                                MidiMappingTableModel& t, const juce::String& title, const juce::String& message,
                                                                const control::ChannelList& channels)
    : control::LiveMapperWindow (title, message), engine (e), presets (p), table (t)
{
    chooser = std::make_unique<control::ChannelChooser>();
    chooser->setChannels (channels);
    chooser->addListener (this);
    selector = std::make_unique<mapping::PresetSelector> (&presets);
    presets.addListener (this);
    options = std::make_unique<mapping::PresetOptionsViewport>();
    options->addListener (this);
    eventList = std::make_unique<MidiEventSequenceComponent> (table);
    table.addListener (this);
    deviceLabel = std::make_unique<juce::Label> ("DeviceChannelLabel", TRANS ("Target Device"));
    nameLabel = std::make_unique<juce::Label> ("NameLabel", TRANS ("Optional name"));
    nameEditor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    nameEditor->setText (engine.getName(), false);
    nameEditor->addListener (this);

    content = std::make_unique<MidiEventSequenceMappingWindowComponent> (*selector, *eventList, *options, *deviceLabel, *chooser, *nameLabel, *nameEditor);
    addCustomComponent (content.get());
    addButton (TRANS ("OK"), 0);
    addButton (TRANS ("Cancel"), 1);
    for (int value : { 0, 1 })
        if (auto* b = getButton (value))
            b->onClick = [this, b] { buttonClicked (b); };
    if (auto* ok = getButton (0))
        ok->setEnabled (false);
    // The first preset offered is no choice of the user's: the control's
    // stored mapping keeps its preset until the engine has loaded it.
    loading = true;
    presets.offerSequencePresets();
    loading = false;
}

MidiEventSequenceMappingWindow::~MidiEventSequenceMappingWindow()
{
    chooser->removeListener (this);
    presets.removeListener (this);
    options->removeListener (this);
    table.removeListener (this);
    nameEditor->removeListener (this);
    removeCustomComponent (0);
    content.reset();
    chooser.reset();
    eventList.reset();
    options.reset();
    selector.reset();
    deviceLabel.reset();
    nameLabel.reset();
    nameEditor.reset();
}

void MidiEventSequenceMappingWindow::presetSelected (mapping::MappingPreset* preset)
{
    options->getOptionsEditor()->setPreset (preset);
    engine.showPresetInputs (preset);
    if (! loading)
        engine.presetChanged();
    eventList->getTable().updateContent();
}

void MidiEventSequenceMappingWindow::presetOptionsChanged (mapping::MappingPreset*) { engine.presetChanged(); }

void MidiEventSequenceMappingWindow::closeWith (int result)
{
    closed = true;
    exitModalState (result);
}

void MidiEventSequenceMappingWindow::tableChanged (MidiMappingTableModel*)
{
    if (closed)
        return;
    if (auto* ok = getButton (0))
        ok->setEnabled (table.isComplete());
    engine.update();
}

void MidiEventSequenceMappingWindow::textEditorTextChanged (juce::TextEditor& editor) { engine.setName (editor.getText()); }

void MidiEventSequenceMappingWindow::comboBoxChanged (juce::ComboBox*)
{
    const int channel = chooser->getSelectedChannel();
    if (channel >= 0)
        engine.setTargetIndex ((juce::uint8) channel);
}

void MidiEventSequenceMappingWindow::buttonClicked (juce::Button* button)
{
    const int value = button->getCommandID();
    if (value == 1)
    {
        if (engine.cancel())
            closeWith (value);
        return;
    }
    // What the table shows is what is written, even before its notice came.
    table.flush();
    if (! table.isComplete())
        return;
    engine.setName (nameEditor->getText());
    if (engine.confirm())
        closeWith (value);
}

//==============================================================================
MidiEventSequenceLiveMapper::MidiEventSequenceLiveMapper (MidiEventMappingSet& s, const control::EventMapping& mappings, int index)
    : MidiWindowedLiveMapper (s.getControlCenter()), set (s), record (mappings)
{
    model = std::make_unique<MidiPresetListModel> (set.getControlCenter(), record);
    table = std::make_unique<MidiMappingTableModel>();
    adapter = std::make_unique<MidiEventSequenceLiveMappingEngineAdapter> (*model, *table);
    engine = std::make_unique<control::EventSequenceLiveMappingEngine> (adapter.get(), &set, record, index);
}

MidiEventSequenceLiveMapper::~MidiEventSequenceLiveMapper()
{
    window.reset();
    engine.reset();
    adapter.reset();
    table.reset();
    model.reset();
    deleteMidiPresetOptionEditors();
}

void MidiEventSequenceLiveMapper::inputChanged (mapping::ChipPin& pin)
{
    if (&pin != input)
        return;
    const MidiEvent event (input->getEvent());
    // A shift button's events keep shifting; they are no part of a sequence
    // unless a modifier is what is learnt.
    if (record.isModifierMapping() || ! set.isEventMappedToModifier (event))
        table->addEvent (event);
    passThrough->setEvent (event);
}

juce::AlertWindow* MidiEventSequenceLiveMapper::createWindow (juce::LookAndFeel* lookAndFeel)
{
    auto& centre = *getControlCenter();
    const auto title = "Complex midi control mapping for \"" + record.describeTarget (centre) + "\"";
    const auto channels = control::ChannelList::fromInstances (centre, record);
    window = std::make_unique<MidiEventSequenceMappingWindow> (*engine, *model, *table, title, juce::String(), channels);
    decorateComponent (window.get(), lookAndFeel);
    engine->start();
    return window.get();
}

void MidiEventSequenceLiveMapper::deleteWindow() { window.reset(); }

void MidiEventSequenceLiveMapper::deviceGone()
{
    if (window == nullptr)
        return;
    table->setEditable (false);
    engine->cancel();
    window->closeWith (1);
}
} // namespace midi
