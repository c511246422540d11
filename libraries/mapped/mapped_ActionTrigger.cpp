#include "mapped_ActionTrigger.h"

namespace control
{
CommandSource::CommandSource()
    : prototype (new ControlCommandPin), output (new ControlCommandPin)
{
    addPin ("prototype", prototype);
    addOutputPin ("output", output);
}

void CommandSource::inputChanged (mapping::ChipPin&) { output->setCommand (prototype->getCommand()); }

CommandSink::CommandSink()
    : prototype (new ControlCommandPin), input (new ControlCommandPin)
{
    addPin ("prototype", prototype);
    addPin ("input", input);
}

void CommandSink::inputChanged (mapping::ChipPin&)
{
    if (callback != nullptr)
        callback (input->getCommand(), userData);
}

void CommandSink::setCallback (CommandCallback c, void* data)
{
    callback = c;
    userData = data;
}

void CommandSink::clearCallback()
{
    callback = nullptr;
    userData = nullptr;
}

//==============================================================================
ActionTrigger::ActionTrigger (ControlActionKindPin* actionPin)
    : trigger (new mapping::TriggerPin), action (actionPin)
{
    addPin ("input", trigger);
    addPin ("action", action);
}

void ActionTrigger::inputChanged (mapping::ChipPin&) { emit(); }

void ActionTrigger::emit()
{
    auto command = prototype->getCommand();
    const int kind = action->getKind();
    // Without a selected kind there is no action to emit.
    if (kind == ControlAction::NullKind)
        return;
    makeAction (kind, command.action);
    output->setCommand (command);
}

NullaryActionTrigger::NullaryActionTrigger() : ActionTrigger (new NullaryActionKindPin) {}
void NullaryActionTrigger::makeAction (int kind, ControlAction& a) { a = ControlAction (kind); }

LogicActionTrigger::LogicActionTrigger() : ActionTrigger (new LogicActionKindPin), logic (new mapping::LogicPin)
{
    addPin ("logic", logic, "off");
}
void LogicActionTrigger::makeAction (int kind, ControlAction& a)
{
    a = ControlAction (kind, ControlValue::logic (logic->getValue()), a.getToken());
}

IntegerActionTrigger::IntegerActionTrigger() : ActionTrigger (new IntegerActionKindPin), integer (new mapping::IntPin)
{
    addPin ("integer", integer, "0");
}
void IntegerActionTrigger::makeAction (int kind, ControlAction& a)
{
    a = ControlAction (kind, ControlValue::integer (integer->getValue()), a.getToken());
}

ModifierActionTrigger::ModifierActionTrigger() : ActionTrigger (new ModifierActionKindPin), modifier (new mapping::ModPin)
{
    addPin ("modifier", modifier, "0");
}
void ModifierActionTrigger::makeAction (int kind, ControlAction& a)
{
    a = ControlAction (kind, ControlValue::modifier ((juce::uint32) modifier->getValue()), a.getToken());
}

NormalActionTrigger::NormalActionTrigger() : ActionTrigger (new NormalActionKindPin), normal (new mapping::NormalPin)
{
    addPin ("normal", normal, "0");
}
void NormalActionTrigger::makeAction (int kind, ControlAction& a)
{
    a = ControlAction (kind, ControlValue::normal ((double) normal->getValue()), a.getToken());
}

PolarActionTrigger::PolarActionTrigger() : ActionTrigger (new PolarActionKindPin), polar (new mapping::PolarPin)
{
    addPin ("polar", polar, "0");
}
void PolarActionTrigger::makeAction (int kind, ControlAction& a)
{
    a = ControlAction (kind, ControlValue::polar (polar->getValue()), a.getToken());
}

RealActionTrigger::RealActionTrigger() : ActionTrigger (new RealActionKindPin), real (new mapping::DoublePin)
{
    addPin ("real", real, "0");
}
void RealActionTrigger::makeAction (int kind, ControlAction& a)
{
    a = ControlAction (kind, ControlValue::real (real->getValue()), a.getToken());
}

ScratchActionTrigger::ScratchActionTrigger()
    : ActionTrigger (new ScratchActionKindPin),
      touch (new mapping::LogicPin), move (new mapping::LogicPin), usePosition (new mapping::LogicPin),
      speed (new mapping::DoublePin), position (new mapping::DoublePin), timeStamp (new mapping::DoublePin),
      shouldPitchBend (new mapping::LogicPin)
{
    addPin ("touch", touch, "off");
    addPin ("move", move, "off");
    addPin ("usePosition", usePosition, "off");
    addPin ("speed", speed, "1");
    addPin ("position", position, "0");
    addPin ("timeStamp", timeStamp, "0");
    addPin ("should Pitch Bend", shouldPitchBend, "off");
}

void ScratchActionTrigger::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == trigger)
        emit();
}

void ScratchActionTrigger::makeAction (int kind, ControlAction& a)
{
    ControlValue::ScratchRecord r;
    r.touch = touch->getValue();
    r.move = move->getValue();
    r.usePosition = usePosition->getValue();
    r.speed = speed->getValue();
    r.position = position->getValue();
    r.timeStamp = timeStamp->getValue();
    r.shouldPitchBend = shouldPitchBend->getValue();
    a = ControlAction (kind, ControlValue::scratch (r), a.getToken());
}
}
