#include "control_ControlAction.h"

#include <cmath>

namespace control
{
namespace
{
using V = ControlValue;

bool hasLimitsType (int t)
{
    auto* type = V::getTypeObject (t);
    return type != nullptr && type->hasLimits();
}

bool hasPayloadType (int t)
{
    auto* type = V::getTypeObject (t);
    return type != nullptr && type->hasPayload();
}

struct NullaryType : ControlAction::Type
{
    bool hasArgument() const override { return false; }
    bool acceptsArgument (int t) const override { return t == V::nilType; }
};

struct TriggerActionType final : NullaryType
{
    bool appliesTo (int t) const override { return t == V::triggerType; }
    void apply (const ControlAction&, V&) const override {}
};

struct ResetType final : NullaryType
{
    bool appliesTo (int t) const override { return hasPayloadType (t); }
    void apply (const ControlAction&, V& target) const override { target.reset(); }
};

struct MinType final : NullaryType
{
    bool appliesTo (int t) const override { return hasLimitsType (t); }
    void apply (const ControlAction&, V& target) const override { target.setToLimit (false); }
};

struct MaxType final : NullaryType
{
    bool appliesTo (int t) const override { return hasLimitsType (t); }
    void apply (const ControlAction&, V& target) const override { target.setToLimit (true); }
};

struct ToggleLogicType final : NullaryType
{
    bool appliesTo (int t) const override { return t == V::logicType; }
    void apply (const ControlAction&, V& target) const override { target.setLogic (! target.getLogic()); }
};

template <int valueType>
struct UnaryType : ControlAction::Type
{
    bool hasArgument() const override { return true; }
    bool acceptsArgument (int t) const override { return t == valueType; }
    bool appliesTo (int t) const override { return t == valueType; }
};

struct SetLogicType final : UnaryType<V::logicType>
{
    void apply (const ControlAction& a, V& target) const override { target.setLogic (a.getArgumentRef().getLogic()); }
};

struct SetIntegerType final : UnaryType<V::integerType>
{
    void apply (const ControlAction& a, V& target) const override { target.setInteger (a.getArgumentRef().getInteger()); }
};

struct AddIntegerType final : UnaryType<V::integerType>
{
    void apply (const ControlAction& a, V& target) const override
    {
        // 32-bit wrap-around, computed without signed overflow.
        const auto sum = (juce::uint32) target.getInteger() + (juce::uint32) a.getArgumentRef().getInteger();
        target.setInteger ((int) sum);
    }
};

struct SetNormalType : UnaryType<V::normalType>
{
    void apply (const ControlAction& a, V& target) const override { target.setNormal (a.getArgumentRef().getDouble()); }
};

struct AddNormalType final : UnaryType<V::normalType>
{
    void apply (const ControlAction& a, V& target) const override { target.setNormal (target.getDouble() + a.getArgumentRef().getDouble()); }
};

struct SubNormalType final : UnaryType<V::normalType>
{
    void apply (const ControlAction& a, V& target) const override { target.setNormal (target.getDouble() - a.getArgumentRef().getDouble()); }
};

struct SetNormalTakeOverType final : SetNormalType
{
    bool usesTakeOver() const override { return true; }

    void applyWithTakeOver (const ControlAction& action, V& target, const V& previous, int& token) const override
    {
        // On a grid of 1/128, ties to even.
        const auto grid = [] (double d) { return (long) std::nearbyint (d * 128.0); };
        const long a = grid (action.getArgumentRef().getDouble());
        const long g = grid (target.getDouble());
        const long h = grid (previous.getDouble());

        bool take = std::labs (a - g) <= 1;
        if (! take && action.getToken() == token)
            take = std::labs (h - g) <= 1 || (h < g && g < a) || (a < g && g < h);

        if (take)
            target.setNormal (action.getArgumentRef().getDouble());
    }
};

struct SetPolarType final : UnaryType<V::polarType>
{
    void apply (const ControlAction& a, V& target) const override { target.setPolar (a.getArgumentRef().getDouble()); }
};

struct AddPolarType final : UnaryType<V::polarType>
{
    void apply (const ControlAction& a, V& target) const override { target.setPolar (target.getDouble() + a.getArgumentRef().getDouble()); }
};

struct SetRealType final : UnaryType<V::realType>
{
    void apply (const ControlAction& a, V& target) const override { target.setReal (a.getArgumentRef().getDouble()); }
};

struct AddRealType final : UnaryType<V::realType>
{
    void apply (const ControlAction& a, V& target) const override { target.setReal (target.getDouble() + a.getArgumentRef().getDouble()); }
};

struct SetScratchType final : UnaryType<V::scratchType>
{
    void apply (const ControlAction& a, V& target) const override { target.setScratch (a.getArgumentRef().getScratch()); }
};

struct SetStringType final : UnaryType<V::stringType>
{
    void apply (const ControlAction& a, V& target) const override { target.setString (a.getArgumentRef().getString()); }
};

struct SetModifierType final : UnaryType<V::modifierType>
{
    void apply (const ControlAction& a, V& target) const override { target.setModifier (a.getArgumentRef().getModifier()); }
};

struct ToggleModifierType final : UnaryType<V::modifierType>
{
    void apply (const ControlAction& a, V& target) const override
    {
        target.setModifier (target.getModifier() != 0 ? 0u : a.getArgumentRef().getModifier());
    }
};

const TriggerActionType triggerType;
const ResetType resetType;
const MinType minType;
const MaxType maxType;
const SetLogicType setLogicType;
const ToggleLogicType toggleLogicType;
const SetIntegerType setIntegerType;
const AddIntegerType addIntegerType;
const SetNormalType setNormalType;
const AddNormalType addNormalType;
const SubNormalType subNormalType;
const SetNormalTakeOverType setNormalTakeOverType;
const SetPolarType setPolarType;
const AddPolarType addPolarType;
const SetRealType setRealType;
const AddRealType addRealType;
const SetScratchType setScratchType;
const SetStringType setStringType;
const SetModifierType setModifierType;
const ToggleModifierType toggleModifierType;

const ControlAction::Type* const kindTable[ControlAction::numKinds] = {
    &triggerType, &resetType, &minType, &maxType, &setLogicType, &toggleLogicType, &setIntegerType,
    &addIntegerType, &setNormalType, &addNormalType, &subNormalType, &setNormalTakeOverType, &setPolarType,
    &addPolarType, &setRealType, &addRealType, &setScratchType, &setStringType, &setModifierType,
    &toggleModifierType
};

const char* const kindNames[ControlAction::numKinds] = {
    "Trigger", "Reset", "Min", "Max", "SetLogic", "ToggleLogic", "SetInteger", "AddInteger", "SetNormal",
    "AddNormal", "SubNormal", "SetNormalTakeOver", "SetPolar", "AddPolar", "SetReal", "AddReal",
    "SetScratch", "SetString", "SetModifier", "ToggleModifier"
};
}

const ControlAction::Type* ControlAction::getTypeObject (int k) noexcept
{
    return (k >= 0 && k < numKinds) ? kindTable[k] : nullptr;
}

ControlAction::ControlAction (int k) : kind (getTypeObject (k) != nullptr ? k : NullKind) {}

ControlAction::ControlAction (int k, const ControlValue& arg, int t)
    : kind (getTypeObject (k) != nullptr ? k : NullKind), argument (arg), token (t) {}

bool ControlAction::usesTakeOver() const noexcept
{
    auto* t = getTypeObject (kind);
    return t != nullptr && t->usesTakeOver();
}

bool ControlAction::applyRoutine (ControlValue& target, ControlValue* previous, int* addressToken) const
{
    auto* type = getTypeObject (kind);
    if (type == nullptr)
        return false;

    const ControlValue before (target);
    if (previous != nullptr && ! previous->isNil())
    {
        int dummy = 0;
        type->applyWithTakeOver (*this, target, *previous, addressToken != nullptr ? *addressToken : dummy);
    }
    else
    {
        type->apply (*this, target);
        if (previous != nullptr)
            *previous = argument;
    }
    return before != target;
}

bool ControlAction::apply (ControlValue& target) const { return applyRoutine (target, nullptr, nullptr); }

bool ControlAction::apply (ControlValue& target, ControlValue& previous, int& addressToken) const
{
    return applyRoutine (target, &previous, &addressToken);
}

juce::String ControlAction::toString() const
{
    if (kind == NullKind)
        return "null";
    auto t = getKindName (kind);
    if (! argument.isNil())
        t << "(" << argument.toString() << ")";
    return t;
}

bool ControlAction::operator< (const ControlAction& other) const
{
    if (kind != other.kind)
        return kind < other.kind;
    return argument < other.argument;
}

juce::String ControlAction::getKindName (int k)
{
    return (k >= 0 && k < numKinds) ? juce::String (kindNames[k]) : juce::String ("null");
}

int ControlAction::getKindsForArgument (int valueType, int* kinds)
{
    int n = 0;
    for (int k = 0; k < numKinds; ++k)
        if (kindTable[k]->acceptsArgument (valueType))
            kinds[n++] = k;
    return n;
}
}
