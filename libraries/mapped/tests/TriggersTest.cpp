#include <mapped/mapped_ActionTrigger.h>
#include <mapped/mapped_SwitchChips.h>

#include <gtest/gtest.h>

using namespace control;
using mapping::ChipPin;

namespace
{
struct Commands : mapping::ChipPinListener
{
    void pinValueChanged (ChipPin* p) override { list.push_back (static_cast<ControlCommandPin*> (p)->getCommand()); }
    std::vector<ControlCommand> list;
};

ControlCommand prototypeFor (int kind, int token)
{
    return ControlCommand (ControlAddress (1, 1, 5), ControlAction (kind, ControlValue(), token));
}

TEST (ActionTriggers, LogicTriggerEmitsOnEveryValue)
{
    core::Ref<LogicActionTrigger> trigger (new LogicActionTrigger);
    Commands out;
    trigger->output->addListener (&out);
    trigger->logic->setValue (true);
    trigger->logic->setValue (false);
    ASSERT_EQ (out.list.size(), 2u);
    EXPECT_EQ (out.list[0].action.toString(), juce::String ("SetLogic(true)"));
    EXPECT_EQ (out.list[1].action.toString(), juce::String ("SetLogic(false)"));

    trigger->prototype->setCommand (prototypeFor (ControlAction::SetLogic, 3));
    ASSERT_EQ (out.list.size(), 3u);
    EXPECT_EQ (out.list[2].address, ControlAddress (1, 1, 5));
    trigger->output->removeListener (&out);
}

TEST (ActionTriggers, TokensAndKinds)
{
    core::Ref<NormalActionTrigger> normal (new NormalActionTrigger);
    Commands out;
    normal->output->addListener (&out);
    normal->action->setKind (ControlAction::SetNormalTakeOver);
    normal->prototype->setCommand (prototypeFor (ControlAction::SetNormalTakeOver, 9));
    normal->normal->setValue (0.5f);
    ASSERT_FALSE (out.list.empty());
    EXPECT_EQ (out.list.back().action.getKind(), ControlAction::SetNormalTakeOver);
    EXPECT_EQ (out.list.back().action.getToken(), 9);
    EXPECT_EQ (out.list.back().toString(), juce::String ("@ctl[0x1][0x1][][0x5] .= SetNormalTakeOver(.[0.5])"));
    normal->output->removeListener (&out);

    core::Ref<NullaryActionTrigger> nullary (new NullaryActionTrigger);
    Commands nullOut;
    nullary->output->addListener (&nullOut);
    nullary->prototype->setCommand (prototypeFor (ControlAction::Trigger, 9));
    ASSERT_EQ (nullOut.list.size(), 1u);
    EXPECT_EQ (nullOut.list[0].action.getToken(), 0);
    nullary->output->removeListener (&nullOut);

    // Copying a kind the polar trigger does not offer leaves no selection,
    // and the trigger then emits nothing.
    core::Ref<PolarActionTrigger> polar (new PolarActionTrigger);
    core::Ref<NormalActionKindPin> kind (new NormalActionKindPin);
    kind->setKind (ControlAction::AddNormal);
    EXPECT_TRUE (polar->action->copyValueFrom (*kind));
    EXPECT_EQ (polar->action->getIndex(), -1);
    Commands polarOut;
    polar->output->addListener (&polarOut);
    polar->trigger->trigger();
    EXPECT_TRUE (polarOut.list.empty());
    polar->output->removeListener (&polarOut);
}

TEST (ActionTriggers, ScratchTriggerEmitsOnlyOnItsTrigger)
{
    core::Ref<ScratchActionTrigger> scratch (new ScratchActionTrigger);
    Commands out;
    scratch->output->addListener (&out);
    scratch->speed->setValue (-2.0);
    EXPECT_TRUE (out.list.empty());
    scratch->touch->setValue (true);
    scratch->trigger->trigger();
    ASSERT_EQ (out.list.size(), 1u);
    const auto& r = out.list[0].action.getArgumentRef().getScratch();
    EXPECT_TRUE (r.touch);
    EXPECT_EQ (r.speed, -2.0);
    scratch->output->removeListener (&out);
}

TEST (ActionTriggers, KindPinsOfferTheKindsOfTheirType)
{
    const std::pair<int, std::vector<const char*>> cases[] = {
        { ControlValue::nilType, { "Trigger", "Reset", "Min", "Max", "ToggleLogic" } },
        { ControlValue::normalType, { "SetNormal", "AddNormal", "SubNormal", "SetNormalTakeOver" } },
        { ControlValue::modifierType, { "SetModifier", "ToggleModifier" } },
    };
    for (const auto& [type, names] : cases)
    {
        core::Ref<ControlActionKindPin> pin (new ControlActionKindPin (type));
        ASSERT_EQ (pin->getChoiceCount(), (int) names.size());
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ (pin->getChoice ((int) i), juce::String (names[i]));
        EXPECT_EQ (pin->getDefaultText(), juce::String (names[0]));
        EXPECT_EQ (pin->getIndex(), 0);
    }
}

void collectCommand (const ControlCommand& c, void* user) { static_cast<std::vector<ControlCommand>*> (user)->push_back (c); }

TEST (ActionTriggers, SinkHandsCommandsToItsCallback)
{
    core::Ref<IntegerActionTrigger> trigger (new IntegerActionTrigger);
    core::Ref<CommandSink> sink (new CommandSink);
    ASSERT_TRUE (trigger->output->connect (sink->input));
    std::vector<ControlCommand> received;
    trigger->integer->setValue (4); // no callback yet: dropped
    sink->setCallback (&collectCommand, &received);
    trigger->integer->setValue (5);
    sink->clearCallback();
    trigger->integer->setValue (6);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].action.toString(), juce::String ("SetInteger(5)"));
}

TEST (SwitchChips, SwitchGateAndSyncedSwitch)
{
    core::Ref<mapping::Switch<mapping::LogicPin>> sw (new mapping::Switch<mapping::LogicPin>);
    sw->inputOff->setValue (true);
    EXPECT_FALSE (sw->output->getValue());
    sw->inputOn->setValue (true);
    EXPECT_TRUE (sw->output->getValue());
    sw->on->setValue (false);
    EXPECT_TRUE (sw->output->getValue());
    sw->inputOff->setValue (false);
    EXPECT_FALSE (sw->output->getValue());

    core::Ref<mapping::Gate<mapping::IntPin>> gate (new mapping::Gate<mapping::IntPin>);
    gate->incoming->setValue (5);
    EXPECT_EQ (gate->outgoing->getValue(), 0);
    gate->forward->setValue (true);
    EXPECT_EQ (gate->outgoing->getValue(), 5);
    gate->forward->setValue (false);
    gate->forwardNoTraverse->setValue (true);
    EXPECT_TRUE (gate->forward->getValue());
    gate->incoming->setValue (7);
    EXPECT_EQ (gate->outgoing->getValue(), 7);

    core::Ref<mapping::SyncedInputsSwitch<ControlCommandPin>> synced (new mapping::SyncedInputsSwitch<ControlCommandPin>);
    Commands out;
    synced->output->addListener (&out);
    synced->inputOn->setCommand (prototypeFor (ControlAction::Trigger, 1));
    synced->inputOn->setCommand (prototypeFor (ControlAction::Trigger, 2));
    EXPECT_TRUE (out.list.empty());
    synced->on->setValue (true);
    ASSERT_EQ (out.list.size(), 1u);
    EXPECT_EQ (out.list[0].action.getToken(), 2);
    synced->on->setValue (true);
    EXPECT_EQ (out.list.size(), 1u);
    synced->output->removeListener (&out);
}
}
