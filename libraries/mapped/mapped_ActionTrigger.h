#pragma once

#include "mapped_ControlPins.h"

namespace control
{
/** Puts the command of its prototype out on every input change. */
class CommandSource : public mapping::Chip
{
public:
    CommandSource();
    void inputChanged (mapping::ChipPin&) override;

    ControlCommandPin* const prototype;
    ControlCommandPin* const output;
};

using CommandCallback = void (*) (const ControlCommand& command, void* userData);

/** Hands every command it receives to a callback. */
class CommandSink : public mapping::Chip
{
public:
    CommandSink();
    void inputChanged (mapping::ChipPin&) override;

    void setCallback (CommandCallback callback, void* userData);
    void clearCallback();

    ControlCommandPin* const prototype;
    ControlCommandPin* const input;

private:
    CommandCallback callback = nullptr;
    void* userData = nullptr;
};

/** Emits a command made of its prototype's address and take-over token, the
    kind selected on "action" and an argument from its value pins. */
class ActionTrigger : public CommandSource
{
public:
    void inputChanged (mapping::ChipPin& pin) override;

    /** Replaces the action by one of the kind with this trigger's argument. */
    virtual void makeAction (int kind, ControlAction& action) = 0;

    mapping::TriggerPin* const trigger;
    ControlActionKindPin* const action;

protected:
    explicit ActionTrigger (ControlActionKindPin* actionPin);
    void emit();
};

class NullaryActionTrigger : public ActionTrigger
{
public:
    NullaryActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
};

class LogicActionTrigger : public ActionTrigger
{
public:
    LogicActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
    mapping::LogicPin* const logic;
};

class IntegerActionTrigger : public ActionTrigger
{
public:
    IntegerActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
    mapping::IntPin* const integer;
};

class ModifierActionTrigger : public ActionTrigger
{
public:
    ModifierActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
    mapping::ModPin* const modifier;
};

class NormalActionTrigger : public ActionTrigger
{
public:
    NormalActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
    mapping::NormalPin* const normal;
};

class PolarActionTrigger : public ActionTrigger
{
public:
    PolarActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
    mapping::PolarPin* const polar;
};

class RealActionTrigger : public ActionTrigger
{
public:
    RealActionTrigger();
    void makeAction (int kind, ControlAction& a) override;
    mapping::DoublePin* const real;
};

class ScratchActionTrigger : public ActionTrigger
{
public:
    ScratchActionTrigger();
    void inputChanged (mapping::ChipPin& pin) override;
    void makeAction (int kind, ControlAction& a) override;

    mapping::LogicPin* const touch;
    mapping::LogicPin* const move;
    mapping::LogicPin* const usePosition;
    mapping::DoublePin* const speed;
    mapping::DoublePin* const position;
    mapping::DoublePin* const timeStamp;
    mapping::LogicPin* const shouldPitchBend;
};
}
