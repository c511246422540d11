#include "control_ControlValue.h"
#include "control_ControlScanner.h"

#include <core/core_NumberText.h>
#include <lube/text/lube_StringTextSource.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace control
{
namespace
{
int compareDoubles (double a, double b) noexcept
{
    if (a < b) return -1;
    if (a > b) return 1;
    return 0; // equal or unordered
}

int compareBools (bool a, bool b) noexcept { return (int) a - (int) b; }

// Locale-free and correctly rounded; a number beyond double is refused.
bool toDouble (const juce::String& text, double& out)
{
    const auto number = core::parseNumber (text.toStdString());
    if (! number)
        return false;
    out = *number;
    return true;
}

// "inf", "-inf" and "nan", as formatControlDouble writes the values that are
// not finite. NotThere when the next tokens are no word (nothing is read).
enum class Word { NotThere, Refused, Read };

Word readNonFinite (lube::TokenStream& stream, double& out)
{
    const bool negative = stream.peek (1) == ControlScanner::Minus;
    if (stream.peek (negative ? 2 : 1) != ControlScanner::Identifier)
        return Word::NotThere;
    juce::String text;
    if (negative)
        stream.next (text);
    stream.next (text);
    if (text == "inf")
        out = negative ? -HUGE_VAL : HUGE_VAL;
    else if (text == "nan" && ! negative)
        out = std::nan ("");
    else
        return Word::Refused;
    return Word::Read;
}

bool readNumber (lube::TokenStream& stream, double& out, int kindA = ControlScanner::DecimalNumber,
                 int kindB = ControlScanner::IntegerNumber)
{
    if (const auto word = readNonFinite (stream, out); word != Word::NotThere)
        return word == Word::Read;
    juce::String text;
    return acceptSignedNumber (stream, kindA, kindB, text) && toDouble (text, out);
}

bool readFlag (lube::TokenStream& stream, bool& out)
{
    if (accept (stream, ControlScanner::TrueKeyword)) { out = true; return true; }
    if (accept (stream, ControlScanner::FalseKeyword)) { out = false; return true; }

    if (stream.peek (1) == ControlScanner::IntegerNumber)
    {
        juce::String text;
        stream.next (text);
        if (text == "0") { out = false; return true; }
        if (text == "1") { out = true; return true; }
    }
    return false;
}

//==============================================================================
struct TriggerType final : ControlValue::Type
{
    juce::String toString (const ControlValue&) const override { return "."; }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        if (! accept (s, ControlScanner::Dot))
            return false;
        v = ControlValue::trigger();
        return true;
    }
    int compare (const ControlValue&, const ControlValue&) const override { return -1; }
    bool hasPayload() const override { return false; }
    void reset (ControlValue&) const override {}
};

struct ValueType : ControlValue::Type
{
    bool hasLimits() const override { return true; }
};

struct LogicType final : ValueType
{
    juce::String toString (const ControlValue& v) const override { return v.getLogic() ? "true" : "false"; }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        if (accept (s, ControlScanner::TrueKeyword)) { v.setLogic (true); return true; }
        if (accept (s, ControlScanner::FalseKeyword)) { v.setLogic (false); return true; }
        return false;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override { return compareBools (a.getLogic(), b.getLogic()); }
    void reset (ControlValue& v) const override { logicOf (v) = false; }
    void setToLimit (ControlValue& v, bool maximum) const override { logicOf (v) = maximum; }
};

struct IntegerType : ValueType
{
    juce::String toString (const ControlValue& v) const override { return juce::String (v.getInteger()); }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        juce::String text;
        if (! acceptSignedNumber (s, ControlScanner::IntegerNumber, ControlScanner::IntegerNumber, text))
            return false;
        const auto n = (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, text.getLargeIntValue());
        // A Modifier value and an Integer share one text form: a Modifier
        // value that reads its own text stays a Modifier value.
        if (v.getType() == ControlValue::modifierType)
            v.setModifier ((juce::uint32) n);
        else
            v.setInteger (n);
        return true;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override
    {
        const auto x = a.getInteger(), y = b.getInteger();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    void reset (ControlValue& v) const override { integerOf (v) = 0; }
    void setToLimit (ControlValue& v, bool maximum) const override { integerOf (v) = maximum ? INT_MAX : INT_MIN; }
};

struct NormalType final : ValueType
{
    juce::String toString (const ControlValue& v) const override { return ".[" + formatControlDouble (v.getDouble()) + "]"; }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        if (! accept (s, ControlScanner::DotBracket))
            return false;
        double d = 0;
        if (! readNumber (s, d) || ! accept (s, ControlScanner::CloseBracket))
            return false;
        v.setNormal (d);
        return true;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override { return compareDoubles (a.getDouble(), b.getDouble()); }
    void reset (ControlValue& v) const override { doubleOf (v) = 0.0; }
    void setToLimit (ControlValue& v, bool maximum) const override { doubleOf (v) = maximum ? 1.0 : 0.0; }
};

struct PolarType final : ValueType
{
    juce::String toString (const ControlValue& v) const override { return ".{" + formatControlDouble (v.getDouble()) + "}"; }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        if (! accept (s, ControlScanner::DotBrace))
            return false;
        double d = 0;
        if (! readNumber (s, d) || ! accept (s, ControlScanner::CloseBrace))
            return false;
        v.setPolar (d);
        return true;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override { return compareDoubles (a.getDouble(), b.getDouble()); }
    void reset (ControlValue& v) const override { doubleOf (v) = 0.0; }
    void setToLimit (ControlValue& v, bool maximum) const override { doubleOf (v) = maximum ? 1.0 : -1.0; }
};

struct RealType final : ValueType
{
    juce::String toString (const ControlValue& v) const override
    {
        // Written with a point so that the text reads back as a Real value and
        // not as an Integer.
        auto t = formatControlDouble (v.getDouble());
        if (! t.containsChar ('.') && ! t.containsAnyOf ("ainf"))
            t << ".0";
        return t;
    }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        double d = 0;
        if (! readNumber (s, d, ControlScanner::DecimalNumber, ControlScanner::DecimalNumber))
            return false;
        v.setReal (d);
        return true;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override { return compareDoubles (a.getDouble(), b.getDouble()); }
    void reset (ControlValue& v) const override { doubleOf (v) = 0.0; }
    void setToLimit (ControlValue& v, bool maximum) const override { doubleOf (v) = maximum ? DBL_MAX : DBL_MIN; }
};

struct ScratchType final : ControlValue::Type
{
    juce::String toString (const ControlValue& v) const override
    {
        const auto& r = v.getScratch();
        return "~{ " + juce::String ((int) r.touch) + ", " + juce::String ((int) r.move) + ", "
               + juce::String ((int) r.usePosition) + ", " + formatControlDouble (r.speed) + ", "
               + formatControlDouble (r.position) + ", " + formatControlDouble (r.timeStamp) + " }";
    }
    bool parse (ControlValue& v, lube::TokenStream& s) const override
    {
        // Reads the written form (flags as 0 or 1, items separated by commas)
        // and the keyword form without separators.
        if (s.peek (1) != ControlScanner::Tilde || s.peek (2) != ControlScanner::OpenBrace)
            return false;
        accept (s, ControlScanner::Tilde);
        accept (s, ControlScanner::OpenBrace);

        auto r = v.getType() == ControlValue::scratchType ? v.getScratch() : ControlValue::ScratchRecord();
        bool* flags[] = { &r.touch, &r.move, &r.usePosition };
        double* numbers[] = { &r.speed, &r.position, &r.timeStamp };
        bool first = true;
        for (auto* f : flags)
        {
            if (! first)
                accept (s, ControlScanner::Comma);
            first = false;
            if (! readFlag (s, *f))
                return false;
        }
        for (auto* n : numbers)
        {
            accept (s, ControlScanner::Comma);
            if (! readNumber (s, *n))
                return false;
        }
        if (! accept (s, ControlScanner::CloseBrace))
            return false;
        v.setScratch (r);
        return true;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override
    {
        const auto& x = a.getScratch();
        const auto& y = b.getScratch();
        if (auto c = compareDoubles (x.timeStamp, y.timeStamp)) return c;
        if (auto c = compareDoubles (x.position, y.position)) return c;
        if (auto c = compareDoubles (x.speed, y.speed)) return c;
        if (auto c = compareBools (x.usePosition, y.usePosition)) return c;
        if (auto c = compareBools (x.move, y.move)) return c;
        return compareBools (x.touch, y.touch);
    }
    void reset (ControlValue& v) const override { scratchOf (v) = {}; }
};

struct StringType final : ControlValue::Type
{
    juce::String toString (const ControlValue& v) const override { return v.getString(); }
    bool parse (ControlValue&, lube::TokenStream&) const override
    {
        // A String value has no token form of its own; ControlValue::parse of a
        // text reads a String value's whole text instead.
        return false;
    }
    int compare (const ControlValue& a, const ControlValue& b) const override { return a.getString().compare (b.getString()); }
    void reset (ControlValue& v) const override { textOf (v) = {}; }
};

struct ModifierType final : IntegerType
{
};

const TriggerType triggerTypeObject;
const LogicType logicTypeObject;
const IntegerType integerTypeObject;
const NormalType normalTypeObject;
const PolarType polarTypeObject;
const RealType realTypeObject;
const ScratchType scratchTypeObject;
const StringType stringTypeObject;
const ModifierType modifierTypeObject;

const ControlValue::Type* const typeTable[ControlValue::numTypes] = {
    &triggerTypeObject, &logicTypeObject, &integerTypeObject, &normalTypeObject, &polarTypeObject,
    &realTypeObject, &scratchTypeObject, &stringTypeObject, &modifierTypeObject
};

const char* const typeNames[ControlValue::numTypes] = {
    "Trigger", "Logic", "Integer", "Normal", "Polar", "Real", "Scratch", "String", "Modifier"
};
}

//==============================================================================
juce::String formatControlDouble (double d)
{
    juce::String t (core::formatNumber (d));

    if (! std::isfinite (d) || ! t.containsAnyOf ("eE"))
        return t;

    // Exponent forms cannot be scanned: write the same nine significant digits
    // in positional notation instead.
    const int exponent = (int) std::floor (std::log10 (std::abs (d)));
    const int decimals = juce::jmax (0, 8 - exponent);
    t = juce::String (core::formatFixed (d, decimals));
    if (t.containsChar ('.'))
    {
        t = t.trimCharactersAtEnd ("0");
        if (t.endsWithChar ('.'))
            t = t.dropLastCharacters (1);
    }
    return t;
}

const ControlValue::Type* ControlValue::getTypeObject (int t) noexcept
{
    return (t >= 0 && t < numTypes) ? typeTable[t] : nullptr;
}

double ControlValue::limitNormal (double d) noexcept { return d < 0.0 ? 0.0 : (d > 1.0 ? 1.0 : d); }
double ControlValue::limitPolar (double d) noexcept { return d < -1.0 ? -1.0 : (d > 1.0 ? 1.0 : d); }

ControlValue::ControlValue (int t)
    : type (getTypeObject (t) != nullptr ? t : nilType)
{
    reset();
}

void ControlValue::reset()
{
    if (auto* t = getTypeObject (type); t != nullptr && t->hasPayload())
        t->reset (*this);
}

void ControlValue::setToLimit (bool maximum)
{
    if (auto* t = getTypeObject (type))
        t->setToLimit (*this, maximum);
}

const ControlValue& ControlValue::empty()
{
    static const ControlValue nilValue;
    return nilValue;
}

ControlValue ControlValue::trigger() { return ControlValue (triggerType); }
ControlValue ControlValue::logic (bool b) { ControlValue v; v.setLogic (b); return v; }
ControlValue ControlValue::integer (int i) { ControlValue v; v.setInteger (i); return v; }
ControlValue ControlValue::normal (double d) { ControlValue v; v.setNormal (d); return v; }
ControlValue ControlValue::polar (double d) { ControlValue v; v.setPolar (d); return v; }
ControlValue ControlValue::real (double d) { ControlValue v; v.setReal (d); return v; }
ControlValue ControlValue::scratch (const ScratchRecord& r) { ControlValue v; v.setScratch (r); return v; }
ControlValue ControlValue::string (const juce::String& s) { ControlValue v; v.setString (s); return v; }
ControlValue ControlValue::modifier (juce::uint32 m) { ControlValue v; v.setModifier (m); return v; }

void ControlValue::setLogic (bool b) { type = logicType; text = {}; logicValue = b; }
void ControlValue::setInteger (int i) { type = integerType; text = {}; integerValue = i; }
void ControlValue::setNormal (double d) { type = normalType; text = {}; doubleValue = limitNormal (d); }
void ControlValue::setPolar (double d) { type = polarType; text = {}; doubleValue = limitPolar (d); }
void ControlValue::setReal (double d) { type = realType; text = {}; doubleValue = d; }
void ControlValue::setScratch (const ScratchRecord& r) { type = scratchType; text = {}; scratchValue = r; }
void ControlValue::setString (const juce::String& s) { type = stringType; text = s; }
void ControlValue::setModifier (juce::uint32 m) { type = modifierType; text = {}; integerValue = (int) m; }

void ControlValue::assign (const ControlValue& source)
{
    if (! source.isNil())
        *this = source;
}

bool ControlValue::operator!= (const ControlValue& other) const
{
    if (type != other.type)
        return true;
    if (type == nilType)
        return false;
    return typeTable[type]->compare (*this, other) != 0;
}

bool ControlValue::operator< (const ControlValue& other) const
{
    if (type != other.type)
        return type < other.type;
    if (type == nilType)
        return false;
    return typeTable[type]->compare (*this, other) < 0;
}

juce::String ControlValue::toString() const
{
    if (auto* t = getTypeObject (type))
        return t->toString (*this);
    return "nil";
}

bool ControlValue::parse (lube::TokenStream& stream)
{
    if (accept (stream, ControlScanner::NilKeyword))
    {
        *this = ControlValue();
        return true;
    }

    // The forms are told apart by their first tokens: the first token picks
    // the form, and a form that then fails leaves the value unchanged.
    int form = -1;
    switch (stream.peek (1))
    {
        case ControlScanner::Dot:           form = triggerType; break;
        case ControlScanner::TrueKeyword:
        case ControlScanner::FalseKeyword:  form = logicType; break;
        case ControlScanner::IntegerNumber: form = integerType; break;
        case ControlScanner::DotBracket:    form = normalType; break;
        case ControlScanner::DotBrace:      form = polarType; break;
        case ControlScanner::DecimalNumber: form = realType; break;
        case ControlScanner::Identifier:    form = realType; break; // "inf", "nan"
        case ControlScanner::Tilde:         form = scratchType; break;
        case ControlScanner::Minus:
            form = stream.peek (2) == ControlScanner::IntegerNumber ? integerType : realType;
            break;
        default: break;
    }
    if (form < 0)
        return false;

    ControlValue candidate (*this);
    if (! typeTable[form]->parse (candidate, stream))
        return false;
    *this = candidate;
    return true;
}

bool ControlValue::parse (const juce::String& source)
{
    if (type == stringType)
    {
        setString (source);
        return true;
    }

    const juce::ScopedLock sl (ControlScanner::getLock());
    lube::StringTextSource textSource (source, 0, -1);
    lube::TokenStream stream (&textSource, &ControlScanner::getInstance());
    return parse (stream);
}

juce::String ControlValue::getTypeName (int t)
{
    if (t >= 0 && t < numTypes)
        return typeNames[t];
    return "nil";
}
}
