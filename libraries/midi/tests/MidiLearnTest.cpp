// Learning a MIDI control: the presets offered for the event moved and the
// control's value kind, the single-event dialog and its message, the jog
// sequence's table of recorded events and roles, and the learn of a plugged
// controller end to end, with the dialogs answered by the tests.

#include "MidiTestSupport.h"

#include <midi/midi_MidiEventSequenceLiveMapper.h>
#include <midi/midi_MidiSingleEventLiveMapper.h>

#include "GuiTestSupport.h"

using namespace midi;

namespace
{
mapping::MappingPreset* preset (const juce::String& name) { return MidiPresetRegistry::getInstance()->findByName (name); }

/** The offered presets' names. */
juce::StringArray namesOf (const mapping::PresetListModel& model)
{
    juce::StringArray names;
    for (auto id : model.getIds())
        if (auto* p = MidiPresetRegistry::getInstance()->findById (id))
            names.add (p->getName());
    return names;
}

/** The set's mapping of the event: its preset's name (empty when unmapped). */
juce::String presetIn (control::EventMappingSet& set, const MidiEvent& event)
{
    control::EventMapping found;
    int index = 0;
    if (! set.findMapping (miditest::mappingEvent (event), found, &index))
        return {};
    mapping::MappingPresetRef ref;
    set.getPresetAt (found, index, ref);
    return ref.preset != nullptr ? ref.preset->getName() : "?";
}

/** Answers learn windows with the given steps; the window's answer is
    theirs. */
struct ScopedRunner
{
    explicit ScopedRunner (std::function<int (control::LiveMapper&, juce::AlertWindow&)> steps)
    {
        previous = setLearnWindowRunner ([this, steps] (control::LiveMapper& m, juce::AlertWindow& w) {
            ++runs;
            return steps (m, w);
        });
    }
    ~ScopedRunner() { setLearnWindowRunner (std::move (previous)); }
    LearnWindowRunner previous;
    int runs = 0;
};

class LearnTest : public ::testing::Test
{
protected:
    control::EventMapping mappingsFor (const control::ControlAddress& address) { return set.getMappingsFor (address); }
    void tap (control::LiveMapper& mapper, const MidiEvent& event)
    {
        static_cast<MidiEventPin*> (mapper.getInputPin())->setEvent (event);
    }
    juce::String presetOf (const MidiEvent& event) { return presetIn (set, event); }

    miditest::PluginScope plugin;
    miditest::Centre c;
    MidiEventMappingSet set { c.centre };
};
} // namespace

//==============================================================================
TEST_F (LearnTest, TheControlsValueTypeSaysWhichPresetKindSuits)
{
    struct Case
    {
        control::ControlAddress address;
        int accepted; // the one value kind accepted, -1 for none
    };
    const std::vector<Case> cases {
        { miditest::cueAddress, TriggerValue },
        { miditest::loopAddress, IntegerValue },
        { miditest::playAddress, LogicValue },
        { miditest::volumeAddress, NormalValue },
        { miditest::bendAddress, PolarValue },
        { control::ControlAddress::modifier (2), ModifierValue },
        { miditest::scratchAddress, -1 },
        { control::ControlAddress (control::PlayerFamily, 1, 99), -1 }, // a control the centre does not know
    };
    for (const auto& k : cases)
    {
        MidiPresetListModel model (c.centre, mappingsFor (k.address));
        for (int kind = TriggerValue; kind <= ModifierValue; ++kind)
            EXPECT_EQ (model.acceptsValueKind (kind), kind == k.accepted) << k.address.toString() << " kind " << kind;
    }
    MidiPresetListModel empty (c.centre, control::EventMapping());
    EXPECT_FALSE (empty.acceptsValueKind (LogicValue)) << "a mapping without a target suits nothing";
}

TEST_F (LearnTest, TheEventMovedAndTheControlChooseTheOfferedPresets)
{
    struct Case
    {
        control::ControlAddress address;
        MidiEvent event;
        int eventKind, valueKind; // -1: nothing offered
    };
    const std::vector<Case> cases {
        { miditest::playAddress, miditest::noteOn (0x30), NoteEvent, LogicValue },
        { miditest::playAddress, miditest::noteOff (0x30), NoteEvent, LogicValue },
        { miditest::volumeAddress, miditest::noteOn (0x30), NoteEvent, NormalValue },
        { miditest::volumeAddress, miditest::cc (7, 64), ControllerOrPitchWheelEvent, NormalValue },
        { miditest::bendAddress, miditest::pitchWheel (9000), ControllerOrPitchWheelEvent, PolarValue },
        { miditest::cueAddress, MidiEvent (juce::MidiMessage::programChange (1, 4)), ProgramChangeEvent, TriggerValue },
        { miditest::scratchAddress, miditest::cc (0x32, 65), -1, -1 },
        { control::ControlAddress (control::PlayerFamily, 1, 99), miditest::noteOn (0x30), -1, -1 },
    };
    for (const auto& k : cases)
    {
        MidiPresetListModel model (c.centre, mappingsFor (k.address));
        model.offerPresetsForEvent (k.event);
        const auto what = k.address.toString() + " " + k.event.getLongDescription();
        if (k.eventKind < 0)
        {
            EXPECT_TRUE (model.getIds().empty()) << what << ": " << namesOf (model).joinIntoString (", ");
            continue;
        }
        EXPECT_FALSE (model.getIds().empty()) << what;
        for (auto id : model.getIds())
        {
            auto* p = dynamic_cast<MidiMappingPreset*> (MidiPresetRegistry::getInstance()->findById (id));
            ASSERT_NE (p, nullptr);
            EXPECT_FALSE (p->isEventSequencePreset()) << what;
            EXPECT_EQ (p->getEventKind(), k.eventKind) << what << ": " << p->getName();
            EXPECT_EQ (p->getValueKind(), k.valueKind) << what << ": " << p->getName();
        }
        EXPECT_NE (model.getSelectedPreset(), nullptr) << what << ": the first offered preset is selected";
    }
    // A note on Play offers Toggler Button; a fader on Volume Direct Fader/Knob.
    MidiPresetListModel play (c.centre, mappingsFor (miditest::playAddress));
    play.offerPresetsForEvent (miditest::noteOn (0x30));
    EXPECT_TRUE (namesOf (play).contains ("Toggler Button")) << namesOf (play).joinIntoString (", ");
    MidiPresetListModel volume (c.centre, mappingsFor (miditest::volumeAddress));
    volume.offerPresetsForEvent (miditest::cc (7, 1));
    EXPECT_TRUE (namesOf (volume).contains ("Direct Fader/Knob")) << namesOf (volume).joinIntoString (", ");
}

TEST_F (LearnTest, ASequenceOffersTheJogPresetsOfTheControlsCategoryOnly)
{
    MidiPresetListModel jog (c.centre, mappingsFor (miditest::scratchAddress));
    jog.offerSequencePresets();
    EXPECT_TRUE (jog.isOfferingSequences());
    ASSERT_FALSE (jog.getIds().empty());
    for (auto id : jog.getIds())
    {
        auto* p = dynamic_cast<MidiMappingPreset*> (MidiPresetRegistry::getInstance()->findById (id));
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (p->isEventSequencePreset() && p->acceptsControlCategory ("ScratchJog")) << p->getName();
    }
    EXPECT_TRUE (namesOf (jog).contains ("Touch"));

    // Play has no category, and an unknown control none either: the list
    // stays as it was.
    for (const auto& address : { miditest::playAddress, control::ControlAddress (control::PlayerFamily, 1, 99) })
    {
        MidiPresetListModel other (c.centre, mappingsFor (address));
        other.offerPresetsForEvent (miditest::noteOn (1));
        const auto before = other.getIds();
        other.offerSequencePresets();
        EXPECT_EQ (other.getIds(), before) << address.toString();
        EXPECT_FALSE (other.isOfferingSequences());
    }
}

//==============================================================================
TEST_F (LearnTest, TheDialogNamesTheControlAndThenTheEventMoved)
{
    core::Ref<MidiSingleEventLiveMapper> mapper (new MidiSingleEventLiveMapper (set, mappingsFor (miditest::playAddress), -1));
    auto* window = mapper->createWindow (nullptr);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "MIDI control mapping for \"" + mappingsFor (miditest::playAddress).describeTarget (c.centre) + "\"");
    EXPECT_EQ (mapper->getWindow()->getMessage(), "Please move a MIDI control...");
    EXPECT_TRUE (mapper->getModel().getIds().empty()) << "nothing is offered before an event";

    // The note is learnt at once and passes on to the set.
    std::vector<MidiEvent> passed;
    struct Tap : mapping::ChipPinListener
    {
        explicit Tap (std::vector<MidiEvent>& e) : events (e) {}
        void pinValueChanged (mapping::ChipPin* pin) override { events.push_back (static_cast<MidiEventPin*> (pin)->getEvent()); }
        std::vector<MidiEvent>& events;
    } listener (passed);
    mapper->getOutputPin()->addListener (&listener);
    tap (*mapper, miditest::noteOn (0x30));
    tandro::test::runPendingMessages();
    EXPECT_EQ (mapper->getWindow()->getMessage(), "MIDI event: " + miditest::noteOn (0x30).getLongDescription());
    ASSERT_EQ (passed.size(), 1u);
    EXPECT_EQ (passed[0].getId(), miditest::noteOn (0x30).getId());
    EXPECT_EQ (presetOf (miditest::noteOn (0x30)), mapper->getModel().getSelectedPreset()->getName()) << "written while the dialog is open";
    mapper->getOutputPin()->removeListener (&listener);
    mapper->deleteWindow();
}

TEST_F (LearnTest, AControlWithOneMappingOpensWithItsPresetSelectedAndItsEvent)
{
    set.addMapping (miditest::eventMapping (miditest::noteOn (0x30), miditest::playAddress), miditest::presetRef ("Toggler Button"), -1);
    ASSERT_EQ (set.countMappings (miditest::playAddress), 1);
    core::Ref<MidiSingleEventLiveMapper> mapper (new MidiSingleEventLiveMapper (set, mappingsFor (miditest::playAddress), 0));
    mapper->createWindow (nullptr);
    ASSERT_NE (mapper->getModel().getSelectedPreset(), nullptr);
    EXPECT_EQ (mapper->getModel().getSelectedPreset()->getName(), "Toggler Button");
    EXPECT_EQ (mapper->getWindow()->getMessage(), "MIDI event: " + miditest::noteOn (0x30).getLongDescription());
    EXPECT_EQ (mapper->getWindow()->getOptionsViewport().getOptionsEditor()->getPreset(), preset ("Toggler Button"));
    mapper->deleteWindow();
}

TEST_F (LearnTest, TheOptionEditorsGoWithTheMapper)
{
    {
        core::Ref<MidiSingleEventLiveMapper> mapper (new MidiSingleEventLiveMapper (set, mappingsFor (miditest::playAddress), -1));
        mapper->createWindow (nullptr);
        tap (*mapper, miditest::noteOn (0x30));
        auto* shown = mapper->getModel().getSelectedPreset();
        ASSERT_NE (shown, nullptr);
        mapper->getWindow()->getOptionsViewport().getOptionsEditor()->setPreset (shown);
        ASSERT_GT (shown->getNumOptionEditors(), 0);
        EXPECT_NE (shown->getOptionEditor (0), nullptr);
        mapper->deleteWindow();
    }
    auto* registry = MidiPresetRegistry::getInstance();
    for (int i = 0; i < registry->size(); ++i)
        for (int k = 0; k < registry->getAt (i)->getNumOptionEditors(); ++k)
            EXPECT_EQ (registry->getAt (i)->getOptionEditor (k), nullptr) << registry->getAt (i)->getName();
}

//==============================================================================
TEST_F (LearnTest, TheTableListsEachEventIdentityOnceAndMovesRoles)
{
    MidiMappingTableModel table;
    // A flood of a jog's turn and touch: one row per identity.
    for (int i = 0; i < 200; ++i)
    {
        table.addEvent (miditest::cc (0x32, 1 + i % 127));
        table.addEvent (i % 2 == 0 ? miditest::noteOn (0x31) : miditest::noteOff (0x31));
    }
    ASSERT_EQ (table.getNumRows(), 2);
    table.addRole ("Touch");
    table.addRole ("Move");
    EXPECT_FALSE (table.isComplete());
    table.assignRole (0, "Touch");
    EXPECT_FALSE (table.isComplete()) << "one role has no row";
    table.assignRole (1, "Move");
    EXPECT_TRUE (table.isComplete());
    EXPECT_EQ (table.getEventForRole ("Move")->getId(), miditest::noteOn (0x31).getId());
    // Move taken by the first row leaves the second without a role.
    table.assignRole (0, "Move");
    EXPECT_EQ (table.getRoleOfRow (1), "");
    EXPECT_FALSE (table.isComplete());
    EXPECT_EQ (table.getEventForRole ("Touch"), nullptr);

    // The "Control" cell: a combo box of the roles, the row's selected.
    std::unique_ptr<juce::Component> cell (table.refreshComponentForCell (0, MidiMappingTableModel::controlColumn, false, nullptr));
    auto* box = dynamic_cast<juce::ComboBox*> (cell.get());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getText(), "Move");
    EXPECT_EQ (table.refreshComponentForCell (0, MidiMappingTableModel::eventColumn, false, nullptr), nullptr);
    // Choosing in the combo box assigns.
    box->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (table.getRoleOfRow (0), "Touch");
    box->removeListener (&table);

    // Not editable (the re-assignment question is open): nothing recorded.
    table.setEditable (false);
    table.addEvent (miditest::noteOn (0x40));
    EXPECT_EQ (table.getNumRows(), 2);
    table.setEditable (true);
    table.reset();
    EXPECT_EQ (table.getNumRows(), 0);
    EXPECT_FALSE (table.isComplete());
    table.assignRole (5, "Touch");
    table.assignRole (6, "Move");
    EXPECT_FALSE (table.isComplete()) << "rows that are not recorded play nothing";
}

namespace
{
/** The jog's touch note and turn controller. */
const MidiEvent touch = miditest::noteOn (0x31), turn = miditest::cc (0x32, 65);
} // namespace

TEST_F (LearnTest, TheSequenceDialogEnablesOkOnlyWhileEveryRoleHasARow)
{
    core::Ref<MidiEventSequenceLiveMapper> mapper (new MidiEventSequenceLiveMapper (set, mappingsFor (miditest::scratchAddress), -1));
    auto* window = mapper->createWindow (nullptr);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Complex midi control mapping for \"" + mappingsFor (miditest::scratchAddress).describeTarget (c.centre) + "\"");
    auto& dialog = *mapper->getWindow();
    EXPECT_EQ (dialog.getContent().getWidth(), 620);
    EXPECT_EQ (dialog.getContent().getHeight(), 500);
    EXPECT_EQ (dialog.getEventList().getBounds(), juce::Rectangle<int> (280, 0, 340, 200));
    EXPECT_EQ (dialog.getEventList().getTable().getName(), "MidiEventsListBox");
    EXPECT_EQ (dialog.getEventList().getInfoLabel().getName(), "infoLabel");
    auto& header = dialog.getEventList().getTable().getHeader();
    EXPECT_EQ (header.getColumnName (1) + header.getColumnName (2) + header.getColumnName (3), "#EventControl");
    auto* ok = dialog.getButton (0);
    ASSERT_NE (ok, nullptr);
    EXPECT_FALSE (ok->isEnabled());

    // "Touch": its roles Touch and Move.
    auto& model = mapper->getModel();
    model.selectRow (model.indexOf (preset ("Touch")->getId()));
    ASSERT_EQ (model.getSelectedPreset(), preset ("Touch"));
    auto& table = mapper->getTable();
    EXPECT_EQ (table.getRoles(), juce::StringArray ({ "Touch", "Move" }));

    tap (*mapper, touch);
    tap (*mapper, turn);
    tap (*mapper, turn); // the same event again: listed once
    table.flush();
    ASSERT_EQ (table.getNumRows(), 2);
    table.assignRole (0, "Touch");
    table.flush();
    EXPECT_FALSE (ok->isEnabled());
    table.assignRole (1, "Move");
    table.flush();
    EXPECT_TRUE (ok->isEnabled());
    EXPECT_EQ (presetOf (touch), "Touch") << "written once complete";
    // The role moved away disables OK again and takes the mapping out.
    table.assignRole (0, "Move");
    table.flush();
    EXPECT_FALSE (ok->isEnabled());
    EXPECT_EQ (presetOf (touch), "");
    table.assignRole (1, "Touch");
    table.flush();
    EXPECT_TRUE (ok->isEnabled());

    dialog.buttonClicked (ok);
    EXPECT_TRUE (dialog.isClosed());
    control::EventMapping found;
    int index = 0;
    ASSERT_TRUE (set.findMapping (miditest::mappingEvent (turn), found, &index));
    ASSERT_EQ (found.getEventCount(), 2);
    EXPECT_EQ (found.getEvent (0).getKey(), (int) turn.getId()) << "in the preset's order of roles";
    EXPECT_EQ (found.getEvent (1).getKey(), (int) touch.getId());
    mapper->deleteWindow();
}

TEST_F (LearnTest, ReopeningListsTheSequencesEventsWithTheirRoles)
{
    control::EventMapping jog (mappingsFor (miditest::scratchAddress));
    jog.addEvent (miditest::mappingEvent (touch));
    jog.addEvent (miditest::mappingEvent (turn));
    set.addMapping (jog, miditest::presetRef ("Touch"), -1);
    ASSERT_EQ (set.countMappings (miditest::scratchAddress), 1);

    core::Ref<MidiEventSequenceLiveMapper> mapper (new MidiEventSequenceLiveMapper (set, mappingsFor (miditest::scratchAddress), 0));
    mapper->createWindow (nullptr);
    auto& table = mapper->getTable();
    table.flush();
    EXPECT_EQ (mapper->getModel().getSelectedPreset(), preset ("Touch"));
    ASSERT_EQ (table.getNumRows(), 2);
    EXPECT_EQ (table.getRoleOfRow (0), "Touch");
    EXPECT_EQ (table.getRoleOfRow (1), "Move");
    EXPECT_TRUE (mapper->getWindow()->getButton (0)->isEnabled());

    // Recording more and then Cancel: the former mapping stays as it was.
    table.reset();
    tap (*mapper, miditest::noteOn (0x50));
    tap (*mapper, miditest::cc (0x51, 1));
    table.assignRole (0, "Touch");
    table.assignRole (1, "Move");
    table.flush();
    mapper->getWindow()->buttonClicked (mapper->getWindow()->getButton (1));
    tandro::test::runPendingMessages();
    EXPECT_EQ (presetOf (touch), "Touch");
    EXPECT_EQ (presetOf (miditest::noteOn (0x50)), "");
    EXPECT_EQ (set.countMappings (miditest::scratchAddress), 1);
    mapper->deleteWindow();
}

TEST_F (LearnTest, AShiftButtonIsNotRecordedForAJog)
{
    set.addMapping (miditest::eventMapping (miditest::noteOn (0x40), control::ControlAddress::modifier (1)), miditest::presetRef ("Direct Modifier Button"), -1);
    ASSERT_TRUE (set.isEventMappedToModifier (miditest::mappingEvent (miditest::noteOn (0x40))));
    core::Ref<MidiEventSequenceLiveMapper> mapper (new MidiEventSequenceLiveMapper (set, mappingsFor (miditest::scratchAddress), -1));
    mapper->createWindow (nullptr);
    tap (*mapper, miditest::noteOn (0x40));
    tap (*mapper, miditest::noteOff (0x40));
    mapper->getTable().flush();
    EXPECT_EQ (mapper->getTable().getNumRows(), 0);
    tap (*mapper, touch);
    mapper->getTable().flush();
    EXPECT_EQ (mapper->getTable().getNumRows(), 1);
    mapper->deleteWindow();
}

//==============================================================================
namespace
{
const char* const learnDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><version major=\"1\" minor=\"0\"/><controller kind=\"midi\">"
                                  "<id ID=\"31\"/><properties Model=\"M31\" Manufacturer=\"\" Version=\"1\" Publisher=\"\" PCDevice=\"Knob\" "
                                  "MacDevice=\"\" HiRes=\"\"/><icon/><mappings><input-mappings/><output-mappings/></mappings></controller></main>";

class LearnOnADeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        miditest::setUpMidiSetup (layer, { learnDocument }, aliases, c.centre);
        MidiControllerMapping::setLiveMapperFactory (createMidiLiveMapper);
        layer.addInput ("Knob");
        layer.addOutput ("Knob");
        MidiInputs::getInstance().refresh();
        tandro::test::runPendingMessages();
        mapping = MidiSetup::getInstance().findControllerMapping ("Knob");
    }
    void TearDown() override
    {
        MidiControllerMapping::setLiveMapperFactory (nullptr);
        miditest::tearDownMidiSetup();
    }
    /** The controller sends the event (through its queue, as its input does). */
    void send (const MidiEvent& event) { mapping->getQueue().output->setEvent (event); }
    void unplug()
    {
        layer.removeInput ("Knob");
        MidiInputs::getInstance().refresh();
        tandro::test::runPendingMessages();
    }
    juce::String presetOf (const MidiEvent& event) { return presetIn (mapping->getMidiInputSet(), event); }

    miditest::PluginScope plugin;
    miditest::Centre c;
    miditest::Aliases aliases;
    FakeMidiDeviceLayer layer;
    MidiControllerMapping* mapping = nullptr;
};
} // namespace

TEST_F (LearnOnADeviceTest, ANoteLearntAsTogglerStartsAndStopsTheDeck)
{
    ASSERT_NE (mapping, nullptr);
    ScopedRunner runner ([this] (control::LiveMapper& m, juce::AlertWindow& w) {
        auto& mapper = dynamic_cast<MidiSingleEventLiveMapper&> (m);
        send (miditest::noteOn (0x30));
        auto& model = mapper.getModel();
        model.selectRow (model.indexOf (preset ("Toggler Button")->getId()));
        auto* ok = static_cast<control::LiveMapperWindow&> (w).getButton (0);
        mapper.getWindow()->buttonClicked (ok);
        return 0;
    });
    mapping->learn (miditest::playAddress, -1, nullptr);
    EXPECT_EQ (runner.runs, 1);
    EXPECT_EQ (presetOf (miditest::noteOn (0x30)), "Toggler Button");
    // Each press toggles the deck.
    const bool before = c.deck.play->value;
    send (miditest::noteOn (0x30));
    send (miditest::noteOff (0x30));
    EXPECT_NE (c.deck.play->value, before);
    send (miditest::noteOn (0x30));
    send (miditest::noteOff (0x30));
    EXPECT_EQ (c.deck.play->value, before);
}

TEST_F (LearnOnADeviceTest, EventsGoOnReachingTheSetWhileTheDialogIsOpen)
{
    ScopedRunner runner ([this] (control::LiveMapper& m, juce::AlertWindow&) {
        // The note moved is learnt and passed on: Play already answers it.
        send (miditest::noteOn (0x30));
        EXPECT_GT (c.deck.play->writes, 0);
        dynamic_cast<MidiSingleEventLiveMapper&> (m).getEngine().cancel();
        return 1;
    });
    mapping->learn (miditest::playAddress, -1, nullptr);
    EXPECT_EQ (runner.runs, 1);
    EXPECT_EQ (presetOf (miditest::noteOn (0x30)), "") << "Cancel takes the learnt note out";
}

TEST_F (LearnOnADeviceTest, UnpluggedWhileADialogIsOpenNothingIsWritten)
{
    ScopedRunner runner ([this] (control::LiveMapper& m, juce::AlertWindow&) {
        send (miditest::noteOn (0x30));
        EXPECT_NE (presetOf (miditest::noteOn (0x30)), "") << "learnt while open";
        unplug();
        EXPECT_EQ (presetOf (miditest::noteOn (0x30)), "") << "the dialog cancelled";
        EXPECT_TRUE (m.getControlCenter() != nullptr);
        return 1;
    });
    mapping->learn (miditest::playAddress, -1, nullptr);
    EXPECT_EQ (runner.runs, 1);
    EXPECT_EQ (mapping->getMidiInputSet().countMappings (miditest::playAddress), 0);
}

TEST_F (LearnOnADeviceTest, AJogIsRecordedAsASequenceAndUnpluggingCancelsIt)
{
    // A jog control is learnt through the sequence dialog.
    bool sequence = false;
    ScopedRunner runner ([&] (control::LiveMapper& m, juce::AlertWindow&) {
        auto* mapper = dynamic_cast<MidiEventSequenceLiveMapper*> (&m);
        sequence = mapper != nullptr;
        if (mapper == nullptr)
            return 1;
        auto& model = mapper->getModel();
        model.selectRow (model.indexOf (preset ("Touch")->getId()));
        send (touch);
        send (turn);
        auto& table = mapper->getTable();
        table.assignRole (0, "Touch");
        table.assignRole (1, "Move");
        table.flush();
        EXPECT_EQ (presetOf (touch), "Touch");
        unplug();
        EXPECT_TRUE (mapper->getWindow()->isClosed());
        return 1;
    });
    mapping->learn (miditest::scratchAddress, -1, nullptr);
    EXPECT_TRUE (sequence);
    tandro::test::runPendingMessages();
    EXPECT_EQ (presetOf (touch), "");
    EXPECT_EQ (presetOf (turn), "");
}
