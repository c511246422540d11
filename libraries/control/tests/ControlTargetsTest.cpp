#include <control/control_Controlled.h>
#include <control/control_Modifiers.h>

#include <gtest/gtest.h>

#include <memory>

using namespace control;

namespace
{
/** A target that refuses everything and counts how often it was asked. */
struct Refuser : Controlled
{
    bool findControlInfo (const ControlAddress& a, ControlInfo& i) override
    {
        ++asked;
        return Controlled::findControlInfo (a, i);
    }
    int asked = 0;
};

struct CountingTrigger : TriggerInputControl
{
    void trigger() override { ++count; }
    int count = 0;
};

struct StoredLevel : NormalValueControl
{
    void setNormal (double d) override { value = d; }
    double getNormal() override { return value; }
    double value = 0.0;
};

const ControlCommand triggerAt (const ControlAddress& a) { return ControlCommand (a, ControlAction (ControlAction::Trigger)); }

TEST (ControlTargets, ChainOfManyTargetsStopsAfter101)
{
    std::vector<std::unique_ptr<Refuser>> chain;
    for (int i = 0; i < 150; ++i)
        chain.push_back (std::make_unique<Refuser>());
    for (int i = 0; i + 1 < 150; ++i)
        chain[(size_t) i]->setNextControllable (chain[(size_t) i + 1].get());

    const Modifiers none;
    EXPECT_FALSE (chain[0]->perform (triggerAt (ControlAddress (1, 1, 5)), none));
    int asked = 0;
    for (auto& t : chain)
        asked += t->asked;
    EXPECT_EQ (asked, 101);
    EXPECT_EQ (chain[100]->asked, 1);
    EXPECT_EQ (chain[101]->asked, 0);
}

TEST (ControlTargets, RingStopsAfterOneRound)
{
    Refuser a, b, c;
    a.setNextControllable (&b);
    b.setNextControllable (&c);
    c.setNextControllable (&a);
    const Modifiers none;
    EXPECT_FALSE (a.perform (triggerAt (ControlAddress (1, 1, 5)), none));
    EXPECT_EQ (a.asked + b.asked + c.asked, 3);
}

TEST (ControlTargets, DisabledControlIsSkipped)
{
    Controlled first, second;
    first.setNextControllable (&second);
    first.setIdentity (PlayerFamily, 1, "Player");
    second.setIdentity (PlayerFamily, 1, "Player");
    core::Ref<CountingTrigger> t1 (new CountingTrigger), t2 (new CountingTrigger);
    first.addControl (5, t1, "Cue", "Cue", ControlInfo::Input, false);
    second.addControl (5, t2, "Cue", "Cue", ControlInfo::Input, false);
    first.getControlTable().at (0).info.enabled = false;

    const Modifiers none;
    EXPECT_TRUE (first.perform (triggerAt (ControlAddress (1, 1, 5)), none));
    EXPECT_EQ (t1->count, 0);
    EXPECT_EQ (t2->count, 1);
}

TEST (ControlTargets, TableRowsPerformAndReport)
{
    Controlled target;
    target.setIdentity (MixerFamily, 0, "Mixer");
    core::Ref<CountingTrigger> trigger (new CountingTrigger);
    core::Ref<StoredLevel> level (new StoredLevel);
    const auto triggerAddress = target.addControl (1, trigger, "Go", "Go", ControlInfo::Input, false);
    const auto levelAddress = target.addControl (2, level, "Level", "Level", ControlInfo::InputOutput, false);
    const auto silent = target.addControlWithoutAccessor (3, "Beat", "Beat", false);

    const Modifiers none;
    EXPECT_TRUE (target.performHere (triggerAt (triggerAddress), none));
    EXPECT_EQ (trigger->count, 1);

    EXPECT_TRUE (target.performHere (ControlCommand (levelAddress, ControlAction (ControlAction::SetNormal, ControlValue::normal (0.25))), none));
    EXPECT_EQ (level->value, 0.25);
    ControlValue v;
    ASSERT_TRUE (target.getControlValue (levelAddress, v));
    EXPECT_EQ (v.getDouble(), 0.25);

    EXPECT_FALSE (target.performHere (triggerAt (silent), none)); // no input accessor
    ASSERT_TRUE (target.getControlValue (silent, v));
    EXPECT_EQ (v.getType(), ControlValue::triggerType);
    EXPECT_FALSE (target.getControlValue (ControlAddress (2, 0, 9), v));

    ControlInfo info;
    ASSERT_TRUE (target.findControlInfo (levelAddress, info));
    EXPECT_EQ (info.valueType, ControlValue::normalType);
    EXPECT_EQ (info.category, juce::String ("Mixer"));
    EXPECT_EQ (levelAddress.toString(), juce::String ("@ctl[0x2][][][0x2]"));
}

TEST (ControlTargets, RestrictedRowsNeedControlByteOne)
{
    Controlled target;
    target.setIdentity (PlayerFamily, 1, "Player");
    core::Ref<CountingTrigger> t (new CountingTrigger);
    target.addControl (5, t, "Jog", "Jog", ControlInfo::Input, false);
    target.addControl (1, t, "One", "One", ControlInfo::Input, false);
    target.getControlTable().at (0).info.restricted = true;
    target.getControlTable().at (1).info.restricted = true;
    const Modifiers none;
    EXPECT_FALSE (target.performHere (triggerAt (ControlAddress (1, 1, 5)), none));
    EXPECT_TRUE (target.performHere (triggerAt (ControlAddress (1, 1, 1)), none));
}

struct CommandTarget : Controlled
{
    void adjustCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override { ++adjusted; }
    int adjusted = 0;
};

TEST (ControlTargets, ApplicationCommands)
{
    CommandTarget target;
    juce::ApplicationCommandInfo command (0x1001);
    command.setInfo ("Quit", "Quits the program...", "General", 0);
    target.addCommandControl (command);
    target.setIdentity (PlayerFamily, 1, "Player");
    core::Ref<CountingTrigger> t (new CountingTrigger);
    target.addControl (5, t, "Play", "Play", ControlInfo::Input, false);
    target.getControlTable().add (ControlEntry ([] { ControlInfo i; i.address = ControlAddress (0); return i; }(), nullptr));

    juce::Array<juce::CommandID> ids;
    target.getAllCommands (ids);
    ASSERT_EQ (ids.size(), 1);
    EXPECT_EQ (ids[0], 4097);

    juce::ApplicationCommandInfo info (4097);
    target.getCommandInfo (4097, info);
    EXPECT_EQ (info.shortName, juce::String ("Quit"));
    EXPECT_EQ (info.categoryName, juce::String ("Application"));
    EXPECT_EQ (target.adjusted, 1);

    juce::ApplicationCommandInfo unknown (5000);
    unknown.setInfo ("Keep", "Kept", "Mine", ControlInfo::tickedFlag);
    target.getCommandInfo (5000, unknown);
    EXPECT_EQ (unknown.shortName, juce::String ("Keep"));
    EXPECT_EQ (unknown.categoryName, juce::String ("Mine"));
    EXPECT_EQ (unknown.flags, ControlInfo::tickedFlag);
    EXPECT_EQ (target.adjusted, 2);

    // The command control invokes the command on this target, which turns it
    // into a Trigger command on @app[0x1001] again: the second entry is
    // refused instead of recursing without end.
    const Modifiers none;
    EXPECT_TRUE (target.perform (triggerAt (ControlAddress (0x1001)), none));
}

struct Legacy : LegacyDevice
{
    Legacy() : LegacyDevice (PlayerFamily, 2) {}
    bool getValue (int control, ControlValue& v) override
    {
        v = ControlValue::integer (control);
        return true;
    }
    bool describe (const ControlAddress& a, ControlInfo& i) override
    {
        i.address = a;
        i.enabled = false;
        return true;
    }
};

TEST (ControlTargets, LegacyDeviceAnswersItsOwnFamilyAndIndex)
{
    Legacy device;
    ControlInfo info;
    EXPECT_TRUE (device.findControlInfo (ControlAddress (1, 2, 5), info));
    EXPECT_TRUE (info.enabled);
    EXPECT_FALSE (device.findControlInfo (ControlAddress (1, 1, 5), info));
    EXPECT_FALSE (device.findControlInfo (ControlAddress::modifier (1), info));
    ControlValue v;
    ASSERT_TRUE (device.getControlValue (ControlAddress (1, 2, 5), v));
    EXPECT_EQ (v.getInteger(), 5);
}

TEST (ControlTable, IndexesFollowRemoval)
{
    ControlTable table;
    auto row = [] (const char* name, const char* category, const char* group, int control) {
        ControlInfo i;
        i.address = ControlAddress (1, 1, (juce::uint8) control);
        i.name = name;
        i.category = category;
        i.group = group;
        i.valueType = ControlValue::logicType;
        return ControlEntry (i, nullptr);
    };
    table.add (row ("A", "Fx", "", 1));
    table.add (row ("B", "Fx", "", 2));
    table.add (row ("C", "Player", "CdJog", 3));
    table.add (row ("D", "Player", "CdJog", 4));
    table.add (row ("C2", "Player", "", 3)); // same address: found instead of C

    ASSERT_NE (table.find (ControlAddress (1, 1, 3)), nullptr);
    EXPECT_EQ (table.find (ControlAddress (1, 1, 3))->info.name, juce::String ("C2"));

    std::vector<ControlEntry> rows;
    EXPECT_EQ (table.getRowsOfGroup ("CdJog", rows), 2);
    EXPECT_EQ (rows[0].info.name, juce::String ("C"));

    table.remove (table.at (0));
    table.remove (table.at (0));
    EXPECT_EQ (table.size(), 3);
    EXPECT_EQ (table.getRowsOfCategory ("Fx", rows), 0);
    EXPECT_EQ (table.getRowsOfCategory ("Player", rows), 3);
    EXPECT_EQ (table.find (ControlAddress (1, 1, 1)), nullptr);
    ASSERT_NE (table.find (ControlAddress (1, 1, 4)), nullptr);
    EXPECT_EQ (table.find (ControlAddress (1, 1, 4))->info.name, juce::String ("D"));
}

TEST (Controllable, CountsLiveInstances)
{
    const int before = Controllable::getLiveInstanceCount();
    {
        Controlled a;
        Controlled b;
        EXPECT_EQ (Controllable::getLiveInstanceCount(), before + 2);
    }
    EXPECT_EQ (Controllable::getLiveInstanceCount(), before);
}
}
