#include <control/control_ControlCenter.h>
#include <core/core_MessageThread.h>
#include <control/control_Controlled.h>
#include <control/control_EventMapping.h>

#include <services/services_Services.h>
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace control;

namespace
{
struct Level : NormalValueControl
{
    void setNormal (double d) override { value = d; ++writes; }
    double getNormal() override { return value; }
    double value = 0.1;
    int writes = 0;
};

struct Deck : Controlled
{
    explicit Deck (juce::uint8 indexToUse)
    {
        setIdentity (PlayerFamily, indexToUse, "Player");
        level = new Level;
        addControl (5, level, "Volume", "Deck volume", ControlInfo::InputOutput, false);
    }
    core::Ref<Level> level;
};

struct TakeOverLog : ControlCenter::TakeOverListener
{
    struct Call { ControlAddress address; ControlValue controller, current; std::thread::id thread; };
    void takeOverChanged (const ControlAddress& a, const ControlValue& c, const ControlValue& v) override
    {
        calls.push_back ({ a, c, v, std::this_thread::get_id() });
    }
    std::vector<Call> calls;
};

struct StateLog : StateChangeListener
{
    void stateChanged (const ControlState& s) override
    {
        states.push_back (s);
        onMessageThread.push_back (core::isMessageThread());
    }
    std::vector<ControlState> states;
    std::vector<bool> onMessageThread;
};

struct Mapping : ControllerMapping
{
    explicit Mapping (int k) : kind (k) {}
    void learn (const ControlAddress&, int, juce::LookAndFeel*) override {}
    int getKind() const override { return kind; }
    void handleControlState (const ControlState& s) override { states.push_back (s); }
    int kind;
    std::vector<ControlState> states;
};

class ControlCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program::setControlCenter (&centre);
        deck1.setNextControllable (&deck2);
        centre.setRootTarget (&deck1);
        centre.registerGlobalControls (deck1);
        centre.registerGlobalControls (deck2);
    }
    void TearDown() override { program::setControlCenter (nullptr); }

    ControlAction takeOver (double v, int token) const
    {
        return ControlAction (ControlAction::SetNormalTakeOver, ControlValue::normal (v), token);
    }

    ControlCenter centre;
    Deck deck1 { 1 }, deck2 { 2 };
    const ControlAddress volume2 { PlayerFamily, 2, 5 };
};

TEST_F (ControlCenterTest, RoutesBySpace)
{
    const Modifiers none;
    EXPECT_FALSE (centre.perform (ControlCommand (ControlAddress::Space::get (2).getNumber() == 2 ? [] {
        ControlAddress a; a.parse (juce::String ("@cmd[0x1][0x2]")); return a; }() : ControlAddress(), ControlAction (ControlAction::Trigger)), none));

    EXPECT_TRUE (centre.perform (ControlCommand (volume2, ControlAction (ControlAction::SetNormal, ControlValue::normal (0.7))), none));
    EXPECT_EQ (deck2.level->value, 0.7);

    centre.declareModifierChannel (1, "ShiftLogic1", "Shift", ControlValue::logicType);
    EXPECT_TRUE (centre.perform (ControlCommand (ControlAddress::modifier (1), ControlAction (ControlAction::ToggleLogic)), none));

    ControlCenter bare;
    EXPECT_FALSE (bare.perform (ControlCommand (volume2, ControlAction (ControlAction::Trigger)), none));
}

TEST_F (ControlCenterTest, DirectApplyIgnoresTakeOver)
{
    const Modifiers none;
    EXPECT_TRUE (centre.perform (ControlCommand (volume2, takeOver (0.9, 5)), none));
    EXPECT_EQ (deck2.level->value, 0.9);
}

TEST_F (ControlCenterTest, TakeOverWaitsAndTimesOutUnderTheMessageLoop)
{
    TakeOverLog log;
    centre.addTakeOverListener (&log);
    centre.requireTakeOver();

    const Modifiers none;
    EXPECT_TRUE (centre.perform (ControlCommand (volume2, takeOver (0.9, 5)), none));
    EXPECT_EQ (deck2.level->value, 0.1); // another sender, too far away

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.calls.size() >= 1; }, 2000));
    EXPECT_EQ (log.calls[0].address, volume2);
    EXPECT_EQ (log.calls[0].controller.getDouble(), 0.9);
    EXPECT_EQ (log.calls[0].current.getDouble(), 0.1);
    EXPECT_EQ (centre.getPendingTakeOvers().size(), 1u);

    // About a second later the listeners hear that both agree again.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.calls.size() >= 2; }, 3000));
    EXPECT_EQ (log.calls[1].controller.getDouble(), 0.1);
    EXPECT_EQ (log.calls[1].current.getDouble(), 0.1);
    EXPECT_TRUE (centre.getPendingTakeOvers().empty());

    // The same sender now moves across the value: it takes over.
    centre.perform (ControlCommand (volume2, takeOver (0.05, 5)), none);
    EXPECT_EQ (deck2.level->value, 0.05); // |a - g| <= 1 on the 1/128 grid
    centre.perform (ControlCommand (volume2, takeOver (0.5, 5)), none);
    EXPECT_EQ (deck2.level->value, 0.5); // last position matched the value
    centre.removeTakeOverListener (&log);
}

TEST_F (ControlCenterTest, BroadcastsOfOneAddressAreCoalesced)
{
    TakeOverLog log;
    centre.addTakeOverListener (&log);
    centre.broadcastValue (volume2, ControlValue::normal (0.3));
    centre.broadcastValue (volume2, ControlValue::normal (0.4));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! log.calls.empty(); }));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (log.calls.size(), 1u);
    EXPECT_EQ (log.calls[0].controller.getDouble(), 0.4);
    centre.removeTakeOverListener (&log);
}

TEST_F (ControlCenterTest, BroadcastsFromAWorkerThreadArriveOnTheMessageThread)
{
    TakeOverLog log;
    StateLog states;
    centre.addTakeOverListener (&log);
    centre.addStateChangeListener (&states);
    const auto messageThread = std::this_thread::get_id();

    std::thread worker ([&] {
        for (int i = 0; i < 50; ++i)
        {
            centre.broadcastValue (volume2, ControlValue::normal (0.1));
            centre.broadcastState (ControlState (volume2, ControlValue::normal (i / 100.0)));
        }
    });
    worker.join();

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! log.calls.empty() && ! states.states.empty(); }, 2000));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    for (const auto& c : log.calls)
    {
        EXPECT_EQ (c.thread, messageThread);
        EXPECT_EQ (c.current.getDouble(), 0.1); // read on the message thread
    }
    for (bool onMessage : states.onMessageThread)
        EXPECT_TRUE (onMessage);
    EXPECT_EQ (states.states.back().value.getDouble(), 0.49);
    centre.removeTakeOverListener (&log);
    centre.removeStateChangeListener (&states);
}

TEST_F (ControlCenterTest, StatesReachMappingsAndListeners)
{
    core::Ref<Mapping> midi (new Mapping (1));
    centre.addControllerMapping (midi);
    centre.addControllerMapping (new Mapping (1));
    EXPECT_EQ (centre.getControllerMappingCount (1), 1);
    EXPECT_NE (centre.getControllerMapping (1).get(), midi.get());
    centre.addControllerMapping (midi);

    StateLog states;
    centre.addStateChangeListener (&states);
    centre.declareModifierChannel (2, "ShiftLogic2", "Shift 2", ControlValue::logicType);
    centre.broadcastAllStates();
    ASSERT_EQ (states.states.size(), 3u); // two volumes, one modifier
    EXPECT_EQ (midi->states.size(), 3u);
    EXPECT_EQ (states.states[2].toString(), juce::String ("@mod[0x2] == false"));

    const Modifiers none;
    centre.perform (ControlCommand (ControlAddress::modifier (2), ControlAction (ControlAction::ToggleLogic)), none);
    EXPECT_EQ (states.states.back().toString(), juce::String ("@mod[0x2] == true"));
    centre.removeStateChangeListener (&states);
    centre.clearControllerMappings();
    EXPECT_EQ (centre.getControllerMappingCount (1), 0);
}

TEST_F (ControlCenterTest, CatalogueQueries)
{
    ControlInfo info;
    ASSERT_TRUE (centre.findControlInfo (ControlAddress (PlayerFamily, 255, 5), info));
    EXPECT_EQ (info.address, ControlAddress (PlayerFamily, 1, 5));

    EXPECT_EQ (centre.getInstanceName (1, 255), juce::String ("All Players"));
    EXPECT_EQ (centre.getInstanceName (1, 0), juce::String ("Default Player"));
    EXPECT_EQ (centre.getInstanceName (1, 2), juce::String ("Player 2"));
    EXPECT_EQ (centre.getInstanceName (1, 254), juce::String ("Current Player"));

    EXPECT_EQ (centre.getCategories(), juce::StringArray ("Player"));
    const std::vector<juce::uint8> instances { 1, 2, 254, 255 };
    EXPECT_EQ (centre.getInstancesOfCategory ("Player"), instances);
    EXPECT_EQ (centre.getInstancesOfFamily (PlayerFamily), instances);
    EXPECT_EQ (centre.getValueType (volume2), ControlValue::normalType);
    EXPECT_EQ (centre.getControlLabel (volume2), juce::String ("Deck volume"));
    EXPECT_EQ (centre.getValueType (ControlAddress (7, 1, 1)), -1);

    ControlValue v;
    ASSERT_TRUE (centre.getControlValue (volume2, v));
    EXPECT_EQ (v.getDouble(), 0.1);

    EventMapping mapping;
    mapping.commands.push_back (ControlCommand (volume2));
    juce::ComboBox chooser;
    centre.fillInstanceChooser (mapping, chooser);
    ASSERT_EQ (chooser.getNumItems(), 4);
    EXPECT_EQ (chooser.getSelectedId(), 2);
    EXPECT_EQ (chooser.getItemText (1), juce::String ("Player 1"));
    EXPECT_TRUE (mapping.isTargetMappable (centre));
    EXPECT_EQ (mapping.describeTarget (centre), juce::String ("Deck volume"));
}

TEST_F (ControlCenterTest, RemovingACategoryRemovesAllItsRows)
{
    Controlled fx;
    fx.setIdentity (FxFamily, 1, "Plugin");
    fx.addControlWithoutAccessor (1, "A", "A", false);
    fx.addControlWithoutAccessor (2, "B", "B", false);
    ControlCenter other;
    other.registerGlobalControls (fx);
    other.registerGlobalControls (deck1);
    other.removeControlsOfCategory ("Plugin");
    EXPECT_EQ (other.getGlobalTable().size(), 1);
    EXPECT_EQ (other.getCategories(), juce::StringArray ("Player"));
}

struct GroupedTarget : Controlled
{
    GroupedTarget()
    {
        setIdentity (PlayerFamily, 1, "Player");
        for (int c = 10; c < 13; ++c)
            addControlWithoutAccessor (c, "Jog", "Jog", false);
        for (int i = 0; i < 3; ++i)
            getControlTable().at (i).info.group = "CdJog";
    }
};

TEST_F (ControlCenterTest, GroupsExpandToOtherInstances)
{
    GroupedTarget jog;
    ControlCenter other;
    other.registerGlobalControls (jog);
    const auto addresses = other.getAddressesOfGroup ("CdJog", 255);
    ASSERT_EQ (addresses.size(), 3u);
    EXPECT_EQ (addresses[0], ControlAddress (PlayerFamily, 255, 10));
    EXPECT_EQ (other.getControlGroup (ControlAddress (PlayerFamily, 254, 11)), juce::String ("CdJog"));
    EXPECT_EQ (other.getControlGroup (ControlAddress (PlayerFamily, 2, 11)), juce::String());
    EXPECT_TRUE (other.getAddressesOfGroup ("CdJog", 2).empty());
}
}

namespace
{
struct Window : Controlled
{
    Window()
    {
        ControlInfo info;
        info.address = ControlAddress (0x2000);
        info.name = "Collapse";
        info.label = "Expand or collapse...";
        info.category = "Application";
        info.valueType = ControlValue::triggerType;
        getControlTable().add (ControlEntry (info, new TriggerMethodInputControl<Window> (*this, &Window::collapse)));
    }
    void collapse() { ++collapsed; }
    int collapsed = 0;
};

TEST (ControlCenterCommands, ApplicationCommandsReachTheirTarget)
{
    Window window;
    ControlCenter centre;
    centre.setRootTarget (&window);
    centre.registerGlobalControls (window);
    ASSERT_NE (centre.getCommandManager().getCommandForID (0x2000), nullptr);
    EXPECT_EQ (centre.getCommandsOfCategory ("Application").size(), 1u);

    const Modifiers none;
    EXPECT_TRUE (centre.perform (ControlCommand (ControlAddress (0x2000), ControlAction (ControlAction::Trigger)), none));
    EXPECT_EQ (window.collapsed, 1);

    juce::PopupMenu menu;
    centre.addCommandToMenu (menu, 0x2000, "Given text");
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, juce::String ("Expand or collapse..."));
}
}
