#include <mapped/mapped_KeyboardControllerMapping.h>
#include <mapped/mapped_KeyboardLiveMapper.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_OptionEditors.h>
#include <mapped/mapped_Plugin.h>

#include <control/control_Controlled.h>
#include <services/services_Services.h>

#include "CaseTable.h"
#include "KeyboardPresetsForTests.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace control;

namespace
{
struct LearnLogic : LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

enum LearnControl { learnPlay = 1, learnCue = 2, learnSync = 3, learnPitch = 4, learnVolume = 5, learnLoop = 6, learnHot = 7 };

struct LearnDeck : Controlled
{
    LearnDeck (juce::uint8 deckIndex, Controllable* next) : Controlled (next)
    {
        setIdentity (PlayerFamily, deckIndex, "Player");
        index = deckIndex;
        add (learnPlay, "PlayPause", "Play / Pause", ControlValue::logicType);
        add (learnCue, "Cue", "Cue", ControlValue::logicType);
        add (learnSync, "Sync", "Sync", ControlValue::logicType);
        add (learnPitch, "Pitch", "Pitch", ControlValue::polarType);
        add (learnVolume, "Volume", "Volume", ControlValue::normalType);
        add (learnLoop, "LoopSize", "Loop Size", ControlValue::integerType);
        add (learnHot, "HotCue", "Hot Cue", ControlValue::triggerType);
    }
    void add (int id, const char* name, const char* label, int valueType)
    {
        ControlInfo info;
        info.address = ControlAddress (PlayerFamily, index, 0, (juce::uint8) id);
        info.valueType = valueType;
        info.name = name;
        info.label = label;
        info.category = "Player";
        info.direction = ControlInfo::InputOutput;
        auto* control = new LearnLogic;
        if (id == learnPlay)
            play = control;
        getControlTable().add (ControlEntry (info, control));
    }
    juce::uint8 index = 0;
    LearnLogic* play = nullptr;
};

ControlAddress learnAddress (int control, juce::uint8 deck = 1) { return ControlAddress (PlayerFamily, deck, 0, (juce::uint8) control); }

// The keys the test holds down (by key code).
std::set<int> learnHeld;
bool learnPressHeld (const juce::KeyPress& k) { return learnHeld.count (k.getKeyCode()) != 0; }
bool learnCodeHeld (int code) { return learnHeld.count (code) != 0; }

KeyboardEvent learnKey (int code, int modifiers = 0) { return KeyboardEvent (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0)); }

/** Answers the re-assignment question and keeps what it asked. */
struct ScopedQuestion
{
    explicit ScopedQuestion (bool answerToGive) : answer (answerToGive)
    {
        LiveMappingQuestion::current() = [this] (const juce::String& t, const juce::String& m)
        {
            ++asked;
            title = t;
            message = m;
            return answer;
        };
    }
    ~ScopedQuestion() { LiveMappingQuestion::reset(); }
    bool answer;
    int asked = 0;
    juce::String title, message;
};

/** Time passes for the engine's approximate clock. */
void learnWait (int ms)
{
    tandro::test::runMessageLoopFor (ms);
    juce::Time::getMillisecondCounter();
}

class LiveMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        learnHeld.clear();
        KeyState::setQueries (&learnPressHeld, &learnCodeHeld);
        mapped::setPlugin (plugin.get());
        program::setControlCenter (&centre);
        centre.setRootTarget (&deck1);
        centre.registerGlobalControls (deck1);
        centre.registerGlobalControls (deck2);
        tandro::test::registerKeyboardPresets();
        // Every test starts with a quiet engine clock.
        learnWait (600);
    }
    void TearDown() override
    {
        KeyState::setQueries (nullptr, nullptr);
        mapping = nullptr;
        centre.setRootTarget (nullptr);
        program::setControlCenter (nullptr);
        mapped::setPlugin (nullptr);
        if (auto* registry = KeyboardPresetRegistry::getInstance())
            for (int i = 0; i < registry->size(); ++i)
                registry->getAt (i)->deleteOptionEditors();
    }

    KeyboardEventMappingSet& set() { return mapping->getKeyboardSet(); }
    static mapping::MappingPreset* preset (const char* name) { return KeyboardPresetRegistry::getInstance()->findByName (name); }
    static mapping::MappingPresetRef ref (const char* name)
    {
        mapping::MappingPresetRef r;
        r.preset = preset (name);
        r.parameters.setValue ("invert", "on", "off");
        return r;
    }
    /** Maps the key to the control with the preset and name. */
    void map (const KeyboardEvent& key, int control, const char* presetName, const juce::String& name = {}, int position = -1)
    {
        EventMapping m;
        m.addCommand (learnAddress (control), ControlAction());
        m.addEvent (key);
        set().addMapping (m, ref (presetName), position);
        set().setMappingName (key, name);
    }
    /** The keys mapped to the control, in order. */
    juce::StringArray keysOf (int control, juce::uint8 deck = 1)
    {
        EventMapping out;
        set().listEvents (learnAddress (control, deck), out);
        juce::StringArray keys;
        for (int i = 0; i < out.getEventCount(); ++i)
            keys.add (out.getEvent (i).getDescription (false));
        return keys;
    }
    juce::String presetOf (int control, int index)
    {
        mapping::MappingPresetRef out;
        set().getPresetAt (set().getMappingsFor (learnAddress (control)), index, out);
        return out.getName();
    }

    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    ControlCenter centre;
    LearnDeck deck2 { 2, nullptr }, deck1 { 1, &deck2 };
    core::Ref<KeyboardControllerMapping> mapping { new KeyboardControllerMapping (centre, nullptr) };
};

/** An engine over the keyboard's adapter for one control. */
struct LearnEngine
{
    LearnEngine (KeyboardEventMappingSet& s, int control, int index)
        : record (s.getMappingsFor (learnAddress (control))), model (s.getControlCenter(), record), adapter (model),
          engine (&adapter, &s, record, index)
    {
        engine.start();
    }
    void send (const KeyboardEvent& e) { engine.eventReceived (e.clone()); }
    EventMapping record;
    KeyboardPresetListModel model;
    KeyboardSingleEventLiveMappingEngineAdapter adapter;
    SingleEventLiveMappingEngine engine;
};
} // namespace

TEST_F (LiveMappingTest, APressAndItsReleaseWithinTheBurstMapTheKeyOnce)
{
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('G'));
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("G"));
    EXPECT_EQ (presetOf (learnPlay, 0), "Holder Button"); // the first logic preset
    learn.send (learnKey ('G'));                           // the release
    EXPECT_TRUE (learn.engine.isHolding());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! learn.engine.isTimerRunning(); }, 3000));
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("G"));
    EXPECT_EQ (set().getCircuit().getNumMappings(), 1);
}

TEST_F (LiveMappingTest, ASecondKeyWithinTheBurstReplacesTheFirstWhenTheTimerFires)
{
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('A'));
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A"));
    learnWait (200);
    learn.send (learnKey ('B'));
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A")); // held back
    tandro::test::runMessageLoopFor (250);
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A")); // until the timer fires
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return keysOf (learnPlay).contains ("B"); }, 3000));
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("B"));
    EXPECT_EQ (set().getCircuit().getNumMappings(), 1);
    std::unique_ptr<Event> captured (learn.engine.getEvent());
    ASSERT_NE (captured, nullptr);
    EXPECT_EQ (captured->getDescription (false), "B");
}

TEST_F (LiveMappingTest, ADisplacedMappingComesBackWithItsPresetPositionAndNameOnCancel)
{
    map (learnKey ('C'), learnCue, "Toggler Button", "cue key");
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('C'));
    EXPECT_TRUE (learn.engine.hasDisplaced());
    EXPECT_TRUE (keysOf (learnCue).isEmpty());
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("C"));

    {
        ScopedQuestion question (false);
        EXPECT_FALSE (learn.engine.confirm()); // the dialog stays open
        EXPECT_EQ (question.asked, 1);
        EXPECT_EQ (question.title, "Change event mapping");
        EXPECT_EQ (question.message, "This event is already assigned to \"Cue\"\n\nDo you still want to re-assign it to this command?");
        EXPECT_TRUE (learn.engine.isArmed());
        EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("C")); // everything still applied
    }
    EXPECT_TRUE (learn.engine.cancel());
    EXPECT_TRUE (keysOf (learnPlay).isEmpty());
    EXPECT_EQ (keysOf (learnCue), juce::StringArray ("C"));
    EXPECT_EQ (presetOf (learnCue, 0), "Toggler Button");
    EXPECT_EQ (set().getMappingName (learnKey ('C')), "cue key");
}

TEST_F (LiveMappingTest, AssignKeepsTheNewMappingAndTheDisplacedOneStaysOut)
{
    map (learnKey ('C'), learnCue, "Holder Button");
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('C'));
    ScopedQuestion question (true);
    EXPECT_TRUE (learn.engine.confirm());
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("C"));
    EXPECT_TRUE (keysOf (learnCue).isEmpty());
    // Without a displacement nothing is asked.
    LearnEngine other (set(), learnSync, -1);
    other.send (learnKey ('S'));
    EXPECT_TRUE (other.engine.confirm());
    EXPECT_EQ (question.asked, 1);
}

TEST_F (LiveMappingTest, CancellingAChangeOfTheSecondMappingPutsItBackAtItsPlace)
{
    map (learnKey ('A'), learnPlay, "Holder Button", "first");
    map (learnKey ('B'), learnPlay, "Toggler Button", "bee");
    LearnEngine learn (set(), learnPlay, 1);
    EXPECT_EQ (learn.engine.getMapping().name, "bee");
    EXPECT_EQ (learn.model.getSelectedPreset(), preset ("Toggler Button")); // shown by start
    learn.send (learnKey ('X'));
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ({ "A", "X" }));
    EXPECT_EQ (set().getMappingName (learnKey ('X')), "bee");
    learn.engine.cancel();
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (presetOf (learnPlay, 1), "Toggler Button");
    EXPECT_EQ (set().getMappingName (learnKey ('B')), "bee");
    EXPECT_EQ (set().getMappingName (learnKey ('A')), "first");
}

TEST_F (LiveMappingTest, TheSameKeyAgainChangesNothingAndANameFollowsTheMapping)
{
    map (learnKey ('A'), learnPlay, "Holder Button", "old");
    LearnEngine learn (set(), learnPlay, 0);
    learn.send (learnKey ('A'));
    EXPECT_FALSE (learn.engine.hasDisplaced());
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A"));
    learn.engine.setName ("typed");
    EXPECT_EQ (set().getMappingName (learnKey ('A')), "typed");
}

TEST_F (LiveMappingTest, ChangingTheTargetDeviceRemapsForTheOtherInstanceAtOnce)
{
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('G'));
    EXPECT_EQ (keysOf (learnPlay, 1), juce::StringArray ("G"));
    learn.engine.setTargetIndex (2);
    EXPECT_TRUE (keysOf (learnPlay, 1).isEmpty());
    EXPECT_EQ (keysOf (learnPlay, 2), juce::StringArray ("G"));
}

TEST_F (LiveMappingTest, WithoutAPresetNothingIsWritten)
{
    // A control the centre does not know: no preset fits it.
    const ControlAddress unknown (PlayerFamily, 1, 0, 99);
    EventMapping record;
    record.addCommand (unknown, ControlAction());
    KeyboardPresetListModel model (centre, record);
    EXPECT_EQ (model.getTargetValueType(), -1);
    KeyboardSingleEventLiveMappingEngineAdapter adapter (model);
    SingleEventLiveMappingEngine engine (&adapter, &set(), record, -1);
    engine.start();
    engine.eventReceived (learnKey ('Q').clone());
    std::unique_ptr<Event> shown (engine.getEvent());
    ASSERT_NE (shown, nullptr); // the dialog shows the key
    EXPECT_EQ (set().getCircuit().getNumMappings(), 0);
    EXPECT_TRUE (model.getIds().empty());
    engine.presetChanged();
    EXPECT_EQ (set().getCircuit().getNumMappings(), 0);
}

TEST_F (LiveMappingTest, AKeyThatDrivesAModifierIsIgnoredForAnotherTarget)
{
    EventMapping m;
    m.addCommand (ControlAddress::modifier (1), ControlAction());
    m.addEvent (learnKey ('M'));
    set().addMapping (m, ref ("Holder Button"), -1);
    ASSERT_TRUE (set().isEventMappedToModifier (learnKey ('M')));
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('M'));
    std::unique_ptr<Event> captured (learn.engine.getEvent());
    EXPECT_EQ (captured, nullptr);
    EXPECT_TRUE (keysOf (learnPlay).isEmpty());
    EXPECT_FALSE (learn.engine.hasDisplaced());
}

TEST_F (LiveMappingTest, TheQuestionIsNotAnsweredTwiceAndEventsDuringItAreIgnored)
{
    map (learnKey ('C'), learnCue, "Holder Button");
    LearnEngine learn (set(), learnPlay, -1);
    learn.send (learnKey ('C'));
    bool armedDuring = true;
    LiveMappingQuestion::current() = [&] (const juce::String&, const juce::String&)
    {
        armedDuring = learn.engine.isArmed();
        learnWait (550);
        learn.send (learnKey ('Z')); // a key pressed while the question is open
        return false;
    };
    EXPECT_FALSE (learn.engine.confirm());
    LiveMappingQuestion::reset();
    EXPECT_FALSE (armedDuring);
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("C"));
}

TEST_F (LiveMappingTest, PresetsAreOfferedByTheTargetsValueType)
{
    struct Case { int control; juce::StringArray offered; };
    const std::vector<Case> cases {
        { learnHot, { "Trigger Button" } },
        { learnPlay, { "Holder Button", "Toggler Button" } },
        { learnLoop, { "Inc.-Dec. Button", "Direct Integer Button" } },
        { learnVolume, { "Inc. Button", "Dec. Button", "Direct Button" } },
        { learnPitch, {} }, // no keyboard preset is made for a polar control
    };
    for (const auto& c : cases)
    {
        KeyboardPresetListModel model (centre, set().getMappingsFor (learnAddress (c.control)));
        model.preparePresets (learnKey ('K'));
        juce::StringArray names;
        for (auto id : model.getIds())
            names.add (model.getAdaptor().getPreset (id)->getName());
        EXPECT_EQ (names, c.offered) << c.control;
        EXPECT_EQ (model.getSelectedPreset() != nullptr, ! c.offered.isEmpty());
    }
    EXPECT_EQ (KeyboardPresetListModel::controlKindFor (ControlValue::polarType), 4);
    EXPECT_EQ (KeyboardPresetListModel::controlKindFor (ControlValue::realType), -1);
}

TEST_F (LiveMappingTest, AStoredPresetNoLongerOfferedOpensWithNoneSelected)
{
    // A logic control once mapped with a normal control's preset.
    EventMapping m;
    m.addCommand (learnAddress (learnPlay), ControlAction());
    m.addEvent (learnKey ('D'));
    mapping::MappingPresetRef direct;
    direct.preset = preset ("Direct Button");
    set().addMapping (m, direct, -1);
    LearnEngine learn (set(), learnPlay, 0);
    EXPECT_EQ (learn.model.getSelectedPreset(), nullptr);
    EXPECT_EQ (learn.model.getSelectedIndex(), -1);
    learn.engine.presetChanged(); // nothing selected: nothing written
    EXPECT_EQ (presetOf (learnPlay, 0), "Direct Button");
}

TEST_F (LiveMappingTest, ShowingAStoredPresetLoadsItsValuesIntoItsEditors)
{
    mapping::MappingPresetRef toggler;
    toggler.preset = preset ("Toggler Button");
    toggler.parameters.setValue ("invert", "on", "on");
    EventMapping m;
    m.addCommand (learnAddress (learnPlay), ControlAction());
    m.addEvent (learnKey ('T'));
    set().addMapping (m, toggler, -1);
    LearnEngine learn (set(), learnPlay, 0);
    auto* editor = dynamic_cast<mapping::InvertOptionEditor*> (preset ("Toggler Button")->getOptionEditor (0));
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->getToggle().getValue());
    mapping::MappingPresetRef selected;
    ASSERT_TRUE (learn.adapter.getSelectedPreset (selected));
    EXPECT_EQ (selected.parameters.getObject ("invert").at ("on"), "on");
}

TEST (LiveMappingNames, TheGroupQuestionListsTheNamesWithAnAmpersandBeforeTheLast)
{
    EXPECT_EQ (EventSequenceLiveMappingEngine::joinNames ({ "Play / Pause" }), "\"Play / Pause\".");
    EXPECT_EQ (EventSequenceLiveMappingEngine::joinNames ({ "A", "B" }), "\"A\", & \"B\".");
    EXPECT_EQ (EventSequenceLiveMappingEngine::joinNames ({ "A", "B", "C" }), "\"A\", \"B\", & \"C\".");
}

namespace
{
/** A sequence dialog that always holds the given events. */
struct LearnSequenceAdapter : EventSequenceLiveMappingEngineAdapter
{
    explicit LearnSequenceAdapter (KeyboardPresetListModel& m) : model (m) {}
    void setEditable (bool e) override { editable.push_back (e); }
    void showEvents (const std::vector<Event*>& events) override { shown = (int) events.size(); }
    bool getEvents (std::vector<Event*>& out) override
    {
        out.clear();
        for (auto& e : sequence)
            out.push_back (e.clone());
        return complete;
    }
    void showPresetInputs (mapping::MappingPreset*) override {}
    void showPreset (const mapping::MappingPresetRef& p) override { model.selectRow (p.preset != nullptr ? model.indexOf (p.preset->getId()) : -1); }
    mapping::PresetListModel* getPresetListModel() override { return &model; }
    KeyboardPresetListModel& model;
    std::vector<KeyboardEvent> sequence;
    bool complete = true;
    std::vector<bool> editable;
    int shown = -1;
};
} // namespace

TEST_F (LiveMappingTest, ASequenceDisplacingThreeEventsNamesThemAndCancelRestoresThem)
{
    map (learnKey ('A'), learnPlay, "Holder Button", "a");
    map (learnKey ('B'), learnCue, "Toggler Button", "b");
    map (learnKey ('C'), learnSync, "Holder Button", "c");
    const auto record = set().getMappingsFor (learnAddress (learnHot));
    KeyboardPresetListModel model (centre, record);
    model.preparePresets (learnKey ('A'));
    LearnSequenceAdapter adapter (model);
    EventSequenceLiveMappingEngine engine (&adapter, &set(), record, -1);
    engine.start();
    adapter.sequence = { learnKey ('A'), learnKey ('B'), learnKey ('C') };
    EXPECT_TRUE (engine.update());
    EXPECT_FALSE (engine.update()); // the same sequence again
    EXPECT_EQ (engine.getNumDisplaced(), 3);
    EXPECT_EQ (keysOf (learnHot), juce::StringArray ("A"));

    ScopedQuestion question (false);
    EXPECT_FALSE (engine.confirm());
    EXPECT_EQ (question.message, "Some events are already assigned to \"Play / Pause\", \"Cue\", & \"Sync\".\n\n"
                                 "Do you still want to re-assign them to this group?");
    EXPECT_EQ (adapter.editable, (std::vector<bool> { false, true }));

    EXPECT_TRUE (engine.cancel());
    EXPECT_TRUE (keysOf (learnHot).isEmpty());
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A"));
    EXPECT_EQ (keysOf (learnCue), juce::StringArray ("B"));
    EXPECT_EQ (presetOf (learnCue, 0), "Toggler Button");
    EXPECT_EQ (set().getMappingName (learnKey ('C')), "c");
}

TEST_F (LiveMappingTest, AnIncompleteSequenceOrAnotherInstanceTakesTheResultOut)
{
    map (learnKey ('A'), learnPlay, "Holder Button");
    const auto record = set().getMappingsFor (learnAddress (learnHot));
    KeyboardPresetListModel model (centre, record);
    model.preparePresets (learnKey ('A'));
    LearnSequenceAdapter adapter (model);
    EventSequenceLiveMappingEngine engine (&adapter, &set(), record, -1);
    adapter.sequence = { learnKey ('A') };
    ASSERT_TRUE (engine.update());
    EXPECT_EQ (keysOf (learnHot), juce::StringArray ("A"));
    ScopedQuestion question (true);
    EXPECT_EQ (question.asked, 0);
    EXPECT_EQ (engine.getNumDisplaced(), 1);
    EXPECT_TRUE (engine.confirm());
    EXPECT_EQ (question.message, "One event is already assigned to \"Play / Pause\".\n\nDo you still want to re-assign it to this group?");

    engine.setTargetIndex (2);
    EXPECT_TRUE (keysOf (learnHot).isEmpty());
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A")); // put back
    ASSERT_TRUE (engine.update());                           // the dialog's sequence, for deck 2
    EXPECT_EQ (keysOf (learnHot, 2), juce::StringArray ("A"));

    adapter.complete = false;
    adapter.sequence = { learnKey ('A'), learnKey ('B') };
    ASSERT_TRUE (engine.update());
    EXPECT_TRUE (keysOf (learnHot, 2).isEmpty());
    EXPECT_EQ (engine.getNumRecorded(), 0);
    EXPECT_EQ (keysOf (learnPlay), juce::StringArray ("A"));
}

//==============================================================================
namespace
{
struct LearnAdaptor : mapping::IdentifiablePresetListAdaptor
{
    mapping::MappingPreset* getPreset (juce::int64 id) override
    {
        auto* registry = KeyboardPresetRegistry::getInstance();
        return id == 999 ? nullptr : registry->findById (id);
    }
};

struct LearnPresetListener : mapping::MappingPresetListener
{
    void presetSelected (mapping::MappingPreset* p) override { selected.push_back (p); }
    void presetOptionsChanged (mapping::MappingPreset* p) override { changed.push_back (p); }
    std::vector<mapping::MappingPreset*> selected, changed;
};

struct LearnFourEditors : mapping::MappingPreset
{
    LearnFourEditors() : mapping::MappingPreset ("Four", 998, "<graph/>") {}
    int getEventCount() const override { return 1; }
    int getControlKind() const override { return 3; }
    int getNumOptionEditors() const override { return 4; }
    void saveParameters (mapping::PresetParameters&) override {}
    void loadParameters (const mapping::PresetParameters&) override {}
    std::unique_ptr<mapping::MappingOptionEditor> createOptionEditor (int) override { return std::make_unique<mapping::InvertOptionEditor>(); }
};
} // namespace

TEST_F (LiveMappingTest, TheListKeepsOrMovesItsSelectionAndSkipsUnknownIds)
{
    tandro::test::registerKeyboardPresets();
    mapping::PresetListModel model (new LearnAdaptor);
    LearnPresetListener listener;
    model.addListener (&listener);
    const auto holder = preset ("Holder Button")->getId(), toggler = preset ("Toggler Button")->getId();
    EXPECT_EQ (model.getSelectedIndex(), -1);
    model.setPresets ({ holder, toggler });
    EXPECT_EQ (listener.selected, (std::vector<mapping::MappingPreset*> { preset ("Holder Button") }));
    model.selectRow (1);
    EXPECT_EQ (model.getSelectedIndex(), 1);
    model.setPresets ({ 999, toggler }); // still listed: kept, nothing sent
    EXPECT_EQ (model.getSelectedIndex(), 1);
    EXPECT_EQ (listener.selected.size(), 2u);
    EXPECT_EQ (model.indexOf (12345), -1);

    // An id the adaptor cannot resolve cannot be selected.
    model.selectRow (0);
    EXPECT_EQ (model.getSelectedPreset(), nullptr);
    model.setPresets ({ 999, holder }); // the first preset that resolves
    EXPECT_EQ (model.getSelectedPreset(), preset ("Holder Button"));
    model.setPresets ({});
    EXPECT_EQ (model.getSelectedPreset(), nullptr);
    EXPECT_EQ (listener.selected.back(), nullptr);

    // An unresolved row paints nothing, a selected row orange.
    juce::Image image (juce::Image::RGB, 40, 10, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::blue);
        model.setPresets ({ 999, holder });
        model.paintListBoxItem (0, g, 40, 10, true);
    }
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::blue);
    {
        juce::Graphics g (image);
        model.paintListBoxItem (1, g, 40, 10, true);
    }
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xFFFFA500));
    model.removeListener (&listener);
}

TEST_F (LiveMappingTest, TheOptionsStripIsCentredForTwoEditorsAndScrollsForFour)
{
    mapping::PresetOptionsViewport view;
    view.setSize (600, 245); // a 220-pixel strip below the title
    auto* editor = view.getOptionsEditor();
    editor->setPreset (preset ("Inc.-Dec. Button"));
    EXPECT_EQ (editor->getNumShown(), 2);
    EXPECT_EQ (editor->getStrip(), juce::Rectangle<int> (150, 0, 300, 220));

    LearnFourEditors four;
    editor->setPreset (&four);
    EXPECT_EQ (editor->getNumShown(), 4);
    EXPECT_EQ (editor->getStrip().getX(), 0);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 220 - view.getViewport().getScrollBarThickness());
    editor->setPreset (nullptr);
    four.deleteOptionEditors();
}

TEST_F (LiveMappingTest, OptionChangesReachTheListenersOncePerBurst)
{
    mapping::PresetOptionsViewport view;
    view.setSize (450, 220);
    LearnPresetListener listener;
    view.addListener (&listener);
    auto* toggler = preset ("Toggler Button");
    view.getOptionsEditor()->setPreset (toggler);
    auto* editor = dynamic_cast<mapping::InvertOptionEditor*> (toggler->getOptionEditor (0));
    ASSERT_NE (editor, nullptr);
    editor->getToggle().getButton().triggerClick();
    editor->getToggle().notifyChanged();
    editor->getToggle().notifyChanged();
    tandro::test::runPendingMessages();
    EXPECT_EQ (listener.changed, (std::vector<mapping::MappingPreset*> { toggler }));
    view.removeListener (&listener);
}

TEST_F (LiveMappingTest, TheInventedAutoResetEditorOfIncButtonIsShownButNotSaved)
{
    auto* inc = preset ("Inc. Button");
    ASSERT_EQ (inc->getNumOptionEditors(), 3);
    EXPECT_NE (dynamic_cast<mapping::NormalValueOptionEditor*> (inc->getOrCreateOptionEditor (0)), nullptr);
    EXPECT_NE (dynamic_cast<mapping::AutoRepeatOptionEditor*> (inc->getOrCreateOptionEditor (1)), nullptr);
    EXPECT_NE (dynamic_cast<mapping::AutoResetOptionEditor*> (inc->getOrCreateOptionEditor (2)), nullptr);
    mapping::PresetParameters p;
    inc->saveParameters (p);
    juce::StringArray objects;
    for (const auto& [name, ports] : p.getObjects())
        objects.add (name);
    EXPECT_EQ (objects, juce::StringArray ({ "action", "metronom" }));

    struct Case { const char* preset; int editors; };
    for (const auto& c : std::vector<Case> { { "Trigger Button", 1 }, { "Holder Button", 1 }, { "Toggler Button", 1 }, { "Inc.-Dec. Button", 2 },
                                             { "Dec. Button", 3 }, { "Direct Button", 1 }, { "Direct Integer Button", 1 } })
    {
        auto* pr = preset (c.preset);
        ASSERT_EQ (pr->getNumOptionEditors(), c.editors) << c.preset;
        for (int i = 0; i < c.editors; ++i)
            EXPECT_NE (pr->getOrCreateOptionEditor (i), nullptr) << c.preset << i;
    }
}

//==============================================================================
TEST_F (LiveMappingTest, TheDialogShowsTheTargetAndTheKeyAndOkKeepsATypedName)
{
    juce::LookAndFeel_V4 lookAndFeel;
    KeyboardLiveMapper mapper (set(), set().getMappingsFor (learnAddress (learnPlay)), -1);
    auto* window = dynamic_cast<KeyboardSingleEventMappingWindow*> (mapper.createWindow (&lookAndFeel));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Keyboard control mapping for \"Play / Pause\"");
    EXPECT_EQ (window->getMessage(), "Please press a key combination...");
    EXPECT_EQ (window->getContent().getWidth(), 450);
    EXPECT_EQ (window->getContent().getHeight(), 450);
    EXPECT_EQ (window->getOptionsViewport().getBounds(), juce::Rectangle<int> (0, 160, 450, 220));
    EXPECT_FALSE (window->getChannelChooser().isVisible());
    EXPECT_GE (window->getChannelChooser().getNumItems(), 2); // the decks
    EXPECT_EQ (window->getChannelChooser().getSelectedChannel(), 1);
    EXPECT_NE (window->getButton (0), nullptr);
    EXPECT_EQ (window->getButton (0)->getButtonText(), "OK");
    EXPECT_EQ (window->getButton (1)->getButtonText(), "Cancel");
    EXPECT_EQ (window->getLookAndFeel().findColour (juce::AlertWindow::backgroundColourId), juce::Colour (237, 237, 237));
    EXPECT_NE (&window->getLookAndFeel(), &lookAndFeel); // a copy of its own

    mapper.getKeyboardInput()->setEvent (learnKey ('G'));
    tandro::test::runPendingMessages();
    EXPECT_EQ (window->getMessage(), "Keyboard event: G");
    // The window shows the selected preset's options.
    EXPECT_EQ (window->getOptionsViewport().getOptionsEditor()->getPreset(), preset ("Holder Button"));
    EXPECT_EQ (window->getPresetSelector().getListBox().getSelectedRow(), 0); // shown selected
    window->getPresetSelector().getListBox().selectRow (1);
    EXPECT_EQ (presetOf (learnPlay, 0), "Toggler Button");
    EXPECT_EQ (window->getPresetSelector().getListBox().getSelectedRow(), 1);

    window->getNameEditor().setText ("my play");
    window->buttonClicked (window->getButton (0));
    EXPECT_EQ (set().getMappingName (learnKey ('G')), "my play");
    mapper.deleteWindow();
}

TEST_F (LiveMappingTest, EscapeInTheNameFieldPutsBackTheStoredName)
{
    juce::LookAndFeel_V4 lookAndFeel;
    map (learnKey ('A'), learnPlay, "Holder Button", "stored");
    KeyboardLiveMapper mapper (set(), set().getMappingsFor (learnAddress (learnPlay)), 0);
    auto* window = dynamic_cast<KeyboardSingleEventMappingWindow*> (mapper.createWindow (&lookAndFeel));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getMessage(), "Keyboard event: A");
    EXPECT_EQ (window->getNameEditor().getText(), "stored");
    window->getNameEditor().setText ("half typed");
    window->textEditorEscapeKeyPressed (window->getNameEditor());
    EXPECT_EQ (window->getNameEditor().getText(), "stored");
    mapper.deleteWindow();
}

TEST_F (LiveMappingTest, LearningRoutesTheKeysToTheDialogAndEscapeAndTabAreKeys)
{
    struct Case { int code; const char* description; };
    for (const auto& c : std::vector<Case> { { juce::KeyPress::escapeKey, "escape" }, { juce::KeyPress::tabKey, "tab" }, { 'G', "G" } })
    {
        set().clear();
        bool played = false;
        const auto previous = KeyboardControllerMapping::setModalRunner ([&] (KeyboardLiveMapper& mapper, juce::AlertWindow& window)
        {
            auto* pool = mapping->getEventPool();
            // A known target: the key still acts while learnt (nothing maps it yet).
            learnHeld.insert (c.code);
            pool->keyPressed (juce::KeyPress (c.code), &window);
            learnHeld.clear();
            pool->keyStateChanged (false, &window);
            played = mapper.getKeyboardOutput()->getEvent().getKeyPress() == juce::KeyPress (c.code);
            auto* dialog = dynamic_cast<SingleEventMappingWindow*> (&window);
            dialog->buttonClicked (dialog->getButton (0));
            return 0;
        });
        mapping->learn (learnAddress (learnPlay), -1, nullptr);
        KeyboardControllerMapping::setModalRunner (previous);
        EXPECT_TRUE (played) << c.description;
        EXPECT_EQ (keysOf (learnPlay), juce::StringArray (c.description));
        // The pool feeds the set again: the learnt key acts.
        deck1.play->value = false;
        learnHeld.insert (c.code);
        mapping->getEventPool()->keyPressed (juce::KeyPress (c.code), nullptr);
        EXPECT_TRUE (deck1.play->value) << c.description; // Holder Button follows the key
        learnHeld.clear();
        mapping->getEventPool()->keyStateChanged (false, nullptr);
        EXPECT_FALSE (deck1.play->value) << c.description;
        learnWait (600);
    }
}

namespace
{
struct LearnComboListener : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

struct LearnSelector : IOSelector
{
    explicit LearnSelector (int ms) : IOSelector (ms) {}
    void getSelection (juce::String&, juce::String&) override {}
    void setSelection (const juce::String&) override {}
    bool applySelection (const juce::String&) override { return true; }
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};
} // namespace

TEST (LiveMappingChannels, TheChooserShowsTheListQuietlyAndAnswersTheSelectedValue)
{
    ChannelChooser chooser;
    EXPECT_EQ (chooser.getName(), "ChannelChooser");
    EXPECT_EQ (chooser.getSelectedChannel(), -1);
    LearnComboListener listener;
    chooser.addListener (&listener);
    ChannelList list;
    list.add (1, "Player 0");
    list.add (2, "Player 1");
    list.add (0, "Player 2");
    list.selected = 1;
    chooser.setChannels (list);
    tandro::test::runPendingMessages();
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (chooser.getNumItems(), 3);
    EXPECT_EQ (chooser.getSelectedChannel(), 2);
    chooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (chooser.getSelectedChannel(), 0);
    chooser.removeListener (&listener);
}

TEST (LiveMappingChannels, ADeviceSelectorRefreshesOnItsTimerOnlyWhenGivenAnInterval)
{
    LearnSelector timed (10), still (0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return timed.refreshes >= 2; }, 3000));
    EXPECT_EQ (still.refreshes, 0);
}

TEST_F (LiveMappingTest, TheDialogsTargetChooserRemapsForTheChosenDeck)
{
    juce::LookAndFeel_V4 lookAndFeel;
    KeyboardLiveMapper mapper (set(), set().getMappingsFor (learnAddress (learnPlay)), -1);
    auto* window = dynamic_cast<KeyboardSingleEventMappingWindow*> (mapper.createWindow (&lookAndFeel));
    ASSERT_NE (window, nullptr);
    mapper.getKeyboardInput()->setEvent (learnKey ('H'));
    EXPECT_EQ (keysOf (learnPlay, 1), juce::StringArray ("H"));
    auto& chooser = window->getChannelChooser();
    int secondDeckId = 0;
    for (int i = 0; i < chooser.getNumItems(); ++i)
        if (chooser.getItemText (i).endsWith ("1"))
            secondDeckId = chooser.getItemId (i);
    ASSERT_NE (secondDeckId, 0);
    chooser.setSelectedId (secondDeckId, juce::sendNotificationSync);
    EXPECT_TRUE (keysOf (learnPlay, 1).isEmpty());
    EXPECT_EQ (keysOf (learnPlay, 2), juce::StringArray ("H"));
    window->buttonClicked (window->getButton (1)); // Cancel takes it out
    EXPECT_TRUE (keysOf (learnPlay, 2).isEmpty());
    mapper.deleteWindow();
}
