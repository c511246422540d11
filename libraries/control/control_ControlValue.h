#pragma once

#include <juce_core/juce_core.h>

namespace lube { class TokenStream; }

namespace control
{
/** The typed value of a control: a target's state, an action's argument, what
    controllers and skins display. A small copyable value with one of nine types
    (or nil); the payload is held inline, only String values hold a text. */
class ControlValue
{
public:
    enum TypeIndex
    {
        nilType = -1,
        triggerType = 0,
        logicType,
        integerType,
        normalType,
        polarType,
        realType,
        scratchType,
        stringType,
        modifierType,
        numTypes
    };

    /** The jog-wheel state that scratch controls receive. */
    struct ScratchRecord
    {
        bool touch = false;
        bool move = false;
        bool usePosition = false;
        double speed = 1.0;
        double position = 0.0;
        double timeStamp = 0.0;
        bool shouldPitchBend = false;
    };

    class Type;

    ControlValue() noexcept = default;
    explicit ControlValue (int type);
    ControlValue (const ControlValue&) = default;
    ControlValue& operator= (const ControlValue&) = default;
    virtual ~ControlValue() = default;

    static ControlValue trigger();
    static ControlValue logic (bool);
    static ControlValue integer (int);
    static ControlValue normal (double);
    static ControlValue polar (double);
    static ControlValue real (double);
    static ControlValue scratch (const ScratchRecord&);
    static ControlValue string (const juce::String&);
    static ControlValue modifier (juce::uint32);

    /** A shared nil value for code that needs a reference to no value. */
    static const ControlValue& empty();

    void setLogic (bool);
    void setInteger (int);
    void setNormal (double);
    void setPolar (double);
    void setReal (double);
    void setScratch (const ScratchRecord&);
    void setString (const juce::String&);
    void setModifier (juce::uint32);

    bool getLogic() const noexcept { return logicValue; }
    int getInteger() const noexcept { return integerValue; }
    double getDouble() const noexcept { return doubleValue; }
    const ScratchRecord& getScratch() const noexcept { return scratchValue; }
    const juce::String& getString() const noexcept { return text; }
    juce::uint32 getModifier() const noexcept { return (juce::uint32) integerValue; }

    int getType() const noexcept { return type; }
    bool isNil() const noexcept { return type == nilType; }
    bool isValid() const noexcept { return type != nilType; }
    bool isInteger() const noexcept { return type == integerType; }
    bool isNormal() const noexcept { return type == normalType; }
    bool isString() const noexcept { return type == stringType; }
    bool isModifier() const noexcept { return type == modifierType; }

    /** Takes type and payload of the source unless the source is nil. */
    void assign (const ControlValue& source);

    bool operator!= (const ControlValue& other) const;
    bool operator== (const ControlValue& other) const { return ! (*this != other); }
    bool operator< (const ControlValue& other) const;

    /** "nil" for a nil value, otherwise the type's text. */
    juce::String toString() const;

    /** Reads a value text from the stream. Fails, consuming as little as it can
        and leaving the value unchanged, when no value form matches. */
    bool parse (lube::TokenStream& stream);

    /** Reads a value from text (trailing text is ignored). When this value is of
        the String type the whole text becomes its text, since a String value's
        text form is its text. */
    bool parse (const juce::String& text);

    static juce::String getTypeName (int type);

    /** The type object of an index (null for nil or out of range). */
    static const Type* getTypeObject (int type) noexcept;

    /** Brings a double into the limits of a Normal or Polar value. */
    static double limitNormal (double) noexcept;
    static double limitPolar (double) noexcept;

    /** Sets the type's default payload (nothing for Trigger). */
    void reset();

    /** Sets the type's minimum or maximum (nothing for types without limits). */
    void setToLimit (bool maximum);

private:
    friend class Type;

    int type = nilType;
    bool logicValue = false;
    int integerValue = 0;
    double doubleValue = 0.0;
    ScratchRecord scratchValue;
    juce::String text;
};

/** Behaviour of one value type; one instance per type. */
class ControlValue::Type
{
public:
    virtual juce::String toString (const ControlValue&) const = 0;
    virtual bool parse (ControlValue&, lube::TokenStream&) const = 0;
    virtual int compare (const ControlValue& a, const ControlValue& b) const = 0;
    virtual bool hasPayload() const { return true; }
    virtual void reset (ControlValue&) const = 0;
    virtual bool hasLimits() const { return false; }
    virtual void setToLimit (ControlValue&, bool /*maximum*/) const {}

protected:
    ~Type() = default;
    static void setType (ControlValue& v, int t) noexcept { v.type = t; }
    static bool& logicOf (ControlValue& v) noexcept { return v.logicValue; }
    static int& integerOf (ControlValue& v) noexcept { return v.integerValue; }
    static double& doubleOf (ControlValue& v) noexcept { return v.doubleValue; }
    static ControlValue::ScratchRecord& scratchOf (ControlValue& v) noexcept { return v.scratchValue; }
    static juce::String& textOf (ControlValue& v) noexcept { return v.text; }
};

/** Writes a double as the value texts do: up to nine significant digits in the
    shortest form, never with an exponent (the scanner reads no exponents). */
juce::String formatControlDouble (double);
}
