#pragma once

#include "control_ControlValue.h"

namespace control
{
/** What to do to a control's value: one of twenty kinds, its argument and the
    take-over token of the sender. */
class ControlAction
{
public:
    enum Kind
    {
        NullKind = -1,
        Trigger = 0,
        Reset,
        Min,
        Max,
        SetLogic,
        ToggleLogic,
        SetInteger,
        AddInteger,
        SetNormal,
        AddNormal,
        SubNormal,
        SetNormalTakeOver,
        SetPolar,
        AddPolar,
        SetReal,
        AddReal,
        SetScratch,
        SetString,
        SetModifier,
        ToggleModifier,
        numKinds
    };

    class Type;

    ControlAction() noexcept = default;
    explicit ControlAction (int kind);
    ControlAction (int kind, const ControlValue& argument, int token = 0);
    ControlAction (const ControlAction&) = default;
    ControlAction& operator= (const ControlAction&) = default;
    virtual ~ControlAction() = default;

    virtual int getKind() const noexcept { return kind; }
    ControlValue getArgument() const { return argument; }
    const ControlValue& getArgumentRef() const noexcept { return argument; }
    int getToken() const noexcept { return token; }

    bool usesTakeOver() const noexcept;

    /** Applies the action; answers whether the target changed. */
    bool apply (ControlValue& target) const;

    /** Applies the action with the take-over state of the target's address. */
    bool apply (ControlValue& target, ControlValue& previous, int& addressToken) const;

    /** "null", or the kind's name, with "(" argument ")" when there is one. */
    juce::String toString() const;

    bool operator< (const ControlAction& other) const;

    static juce::String getKindName (int kind);

    /** Writes, in kind order, every kind that takes an argument of the value
        type into kinds (room for 20) and answers their count. */
    static int getKindsForArgument (int valueType, int* kinds);

    static const Type* getTypeObject (int kind) noexcept;

private:
    bool applyRoutine (ControlValue& target, ControlValue* previous, int* addressToken) const;

    int kind = NullKind;
    ControlValue argument;
    int token = 0;
};

/** Behaviour of one action kind; one instance per kind. */
class ControlAction::Type
{
public:
    virtual bool hasArgument() const = 0;
    virtual bool usesTakeOver() const { return false; }
    virtual bool acceptsArgument (int valueType) const = 0;
    virtual bool appliesTo (int valueType) const = 0;
    virtual void apply (const ControlAction&, ControlValue& target) const = 0;
    virtual void applyWithTakeOver (const ControlAction& action, ControlValue& target,
                                    const ControlValue& /*previous*/, int& /*token*/) const
    {
        apply (action, target);
    }

protected:
    ~Type() = default;
};
}
