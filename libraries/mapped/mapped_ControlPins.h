#pragma once

#include "mapped_Pins.h"

#include <control/control_ControlCommand.h>
#include <control/control_ControlState.h>

namespace control
{
/** Carries one control command; it has no text form. */
class ControlCommandPin : public mapping::ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const ControlCommandPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String&, bool) override { return false; }
    bool print (juce::String&) const override { return false; }
    juce::String getDefaultText() const override { return {}; }

    void setCommand (const ControlCommand& c, bool notify = true) { command = c; announceIf (notify); }
    const ControlCommand& getCommand() const noexcept { return command; }

private:
    ControlCommand command;
};

/** Carries one control state; it has no text form. */
class ControlStatePin : public mapping::ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const ControlStatePin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String&, bool) override { return false; }
    bool print (juce::String&) const override { return false; }
    juce::String getDefaultText() const override { return {}; }

    void setState (const ControlState& s) { state = s; notifyValueChanged(); }
    const ControlState& getState() const noexcept { return state; }

private:
    ControlState state;
};

/** Base of the pins that carry device events. */
class ControlEventPin : public mapping::ChipPin
{
};

/** The selected action kind among the kinds whose argument has one value type. */
class ControlActionKindPin : public mapping::EnumPin
{
public:
    explicit ControlActionKindPin (int valueType);

    bool accepts (const ChipPin& o) const override { return dynamic_cast<const ControlActionKindPin*> (&o) != nullptr; }
    /** Copies by kind: selects the same kind when offered, otherwise nothing. */
    bool copyValueFrom (const ChipPin& source) override;

    /** Selects the choice of the kind (nothing when not offered) and announces. */
    void setKind (int kind);
    /** The kind of the selected choice; -1 when nothing is selected. */
    int getKind() const;

    const int valueType;

private:
    std::vector<int> kinds;
};

struct NullaryActionKindPin : ControlActionKindPin { NullaryActionKindPin() : ControlActionKindPin (ControlValue::nilType) {} };
struct LogicActionKindPin : ControlActionKindPin { LogicActionKindPin() : ControlActionKindPin (ControlValue::logicType) {} };
struct IntegerActionKindPin : ControlActionKindPin { IntegerActionKindPin() : ControlActionKindPin (ControlValue::integerType) {} };
struct NormalActionKindPin : ControlActionKindPin { NormalActionKindPin() : ControlActionKindPin (ControlValue::normalType) {} };
struct PolarActionKindPin : ControlActionKindPin { PolarActionKindPin() : ControlActionKindPin (ControlValue::polarType) {} };
struct RealActionKindPin : ControlActionKindPin { RealActionKindPin() : ControlActionKindPin (ControlValue::realType) {} };
struct ScratchActionKindPin : ControlActionKindPin { ScratchActionKindPin() : ControlActionKindPin (ControlValue::scratchType) {} };
struct ModifierActionKindPin : ControlActionKindPin { ModifierActionKindPin() : ControlActionKindPin (ControlValue::modifierType) {} };
}
