#pragma once

#include "control_ControlValue.h"

#include <core/core_RefCounted.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace control
{
/** The accessor through which a control table reads and writes one of the
    program's real values. */
class Control : public core::RefCounted
{
public:
    explicit Control (int type = -1) noexcept : valueType (type) {}

    /** The value type of the control (what a registered control's
        ControlInfo.valueType becomes). The typed accessors answer their own
        type, so that subclasses need not name the virtual base. */
    virtual int getValueType() const noexcept { return valueType; }

private:
    const int valueType;
};

class InputControlBase
{
public:
    virtual ~InputControlBase() = default;
    /** Writes the value into the program. */
    virtual void set (const ControlValue& value) = 0;
};

class OutputControlBase
{
public:
    virtual ~OutputControlBase() = default;
    /** Reads the program's value. */
    virtual void get (ControlValue& value) = 0;
};

class InputControl : public virtual Control, public InputControlBase
{
public:
    explicit InputControl (int valueTypeToUse) noexcept : Control (valueTypeToUse) {}
};

class OutputControl : public virtual Control, public OutputControlBase
{
public:
    explicit OutputControl (int valueTypeToUse) noexcept : Control (valueTypeToUse) {}
};

//==============================================================================
class TriggerInputControl : public InputControl
{
public:
    TriggerInputControl() noexcept : Control (ControlValue::triggerType), InputControl (ControlValue::triggerType) {}
    int getValueType() const noexcept override { return ControlValue::triggerType; }
    void set (const ControlValue&) override { trigger(); }
    virtual void trigger() = 0;
};

#define TANDRO_TYPED_CONTROLS(Name, TypeIndex, ValueT, getterExpr, setterName)                                  \
    class Name##InputControl : public InputControl                                                              \
    {                                                                                                           \
    public:                                                                                                     \
        Name##InputControl() noexcept : Control (TypeIndex), InputControl (TypeIndex) {}                        \
        int getValueType() const noexcept override { return TypeIndex; }                                        \
        void set (const ControlValue& v) override { set##Name (getterExpr); }                                   \
        virtual void set##Name (ValueT) = 0;                                                                    \
    };                                                                                                          \
    class Name##OutputControl : public OutputControl                                                            \
    {                                                                                                           \
    public:                                                                                                     \
        Name##OutputControl() noexcept : Control (TypeIndex), OutputControl (TypeIndex) {}                      \
        int getValueType() const noexcept override { return TypeIndex; }                                        \
        void get (ControlValue& v) override { v.setterName (get##Name()); }                                     \
        virtual ValueT get##Name() = 0;                                                                         \
    };                                                                                                          \
    class Name##ValueControl : public Name##InputControl, public Name##OutputControl                            \
    {                                                                                                           \
    public:                                                                                                     \
        Name##ValueControl() noexcept : Control (TypeIndex) {}                                                  \
        int getValueType() const noexcept override { return TypeIndex; }                                        \
    };

TANDRO_TYPED_CONTROLS (Logic, ControlValue::logicType, bool, v.getLogic(), setLogic)
TANDRO_TYPED_CONTROLS (Integer, ControlValue::integerType, int, v.getInteger(), setInteger)
TANDRO_TYPED_CONTROLS (Normal, ControlValue::normalType, double, v.getDouble(), setNormal)
TANDRO_TYPED_CONTROLS (Polar, ControlValue::polarType, double, v.getDouble(), setPolar)

#undef TANDRO_TYPED_CONTROLS

class StringInputControl : public InputControl
{
public:
    StringInputControl() noexcept : Control (ControlValue::stringType), InputControl (ControlValue::stringType) {}
    int getValueType() const noexcept override { return ControlValue::stringType; }
    void set (const ControlValue& v) override { setString (v.getString()); }
    virtual void setString (const juce::String&) = 0;
};

/** Invokes a framework command on a command target, synchronously. */
class ApplicationTriggerInputControl : public TriggerInputControl
{
public:
    ApplicationTriggerInputControl (juce::ApplicationCommandTarget& t, juce::CommandID id) noexcept
        : target (t), commandID (id) {}
    void trigger() override { target.invokeDirectly (commandID, false); }

private:
    juce::ApplicationCommandTarget& target;
    const juce::CommandID commandID;
};

//==============================================================================
// Bindings of the accessors to member functions of the program's objects.

template <class T>
class TriggerMethodInputControl : public TriggerInputControl
{
public:
    using Method = void (T::*)();
    TriggerMethodInputControl (T& o, Method m) noexcept : object (o), method (m) {}
    void trigger() override { (object.*method)(); }

private:
    T& object;
    Method method;
};

#define TANDRO_METHOD_CONTROLS(Name, ValueT, ArgT)                                                              \
    template <class T>                                                                                          \
    struct Name##MethodBase                                                                                     \
    {                                                                                                           \
        using Getter = ValueT (T::*)() const;                                                                   \
        using Setter = void (T::*)(ArgT);                                                                       \
        Name##MethodBase (T& o, Getter g, Setter s) noexcept : object (o), getter (g), setter (s) {}            \
        T& object;                                                                                              \
        Getter getter;                                                                                          \
        Setter setter;                                                                                          \
    };                                                                                                          \
    template <class T>                                                                                          \
    class Name##MethodInputControl : public Name##InputControl, private Name##MethodBase<T>                     \
    {                                                                                                           \
    public:                                                                                                     \
        Name##MethodInputControl (T& o, typename Name##MethodBase<T>::Setter s) noexcept                        \
            : Control (valueTypeOf##Name), Name##MethodBase<T> (o, nullptr, s) {}           \
        void set##Name (ArgT v) override { (this->object.*(this->setter)) (v); }                                \
    };                                                                                                          \
    template <class T>                                                                                          \
    class Name##MethodOutputControl : public Name##OutputControl, private Name##MethodBase<T>                   \
    {                                                                                                           \
    public:                                                                                                     \
        Name##MethodOutputControl (T& o, typename Name##MethodBase<T>::Getter g) noexcept                       \
            : Control (valueTypeOf##Name), Name##MethodBase<T> (o, g, nullptr) {}                               \
        ValueT get##Name() override { return (this->object.*(this->getter))(); }                                \
    };                                                                                                          \
    template <class T>                                                                                          \
    class Name##MethodValueControl : public Name##ValueControl, private Name##MethodBase<T>                     \
    {                                                                                                           \
    public:                                                                                                     \
        Name##MethodValueControl (T& o, typename Name##MethodBase<T>::Getter g,                                 \
                                  typename Name##MethodBase<T>::Setter s) noexcept                              \
            : Control (valueTypeOf##Name), Name##MethodBase<T> (o, g, s) {}                                     \
        void set##Name (ArgT v) override { (this->object.*(this->setter)) (v); }                                \
        ValueT get##Name() override { return (this->object.*(this->getter))(); }                                \
    };

constexpr int valueTypeOfLogic = ControlValue::logicType;
constexpr int valueTypeOfInteger = ControlValue::integerType;
constexpr int valueTypeOfNormal = ControlValue::normalType;
constexpr int valueTypeOfPolar = ControlValue::polarType;

TANDRO_METHOD_CONTROLS (Logic, bool, bool)
TANDRO_METHOD_CONTROLS (Integer, int, int)
TANDRO_METHOD_CONTROLS (Normal, double, double)
TANDRO_METHOD_CONTROLS (Polar, double, double)

#undef TANDRO_METHOD_CONTROLS

template <class T>
struct StringMethodBase
{
    using Setter = void (T::*)(const juce::String&);
    StringMethodBase (T& o, Setter s) noexcept : object (o), setter (s) {}
    T& object;
    Setter setter;
};

template <class T>
class StringMethodInputControl : public StringInputControl, private StringMethodBase<T>
{
public:
    StringMethodInputControl (T& o, typename StringMethodBase<T>::Setter s) noexcept
        : Control (ControlValue::stringType), StringMethodBase<T> (o, s) {}
    void setString (const juce::String& v) override { (this->object.*(this->setter)) (v); }
};
}
