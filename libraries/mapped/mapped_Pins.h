#pragma once

#include "mapped_ChipPin.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace mapping
{
/** Reads optional blanks and sign, then digits up to the first other
    character (0 when there are none). Limited to the 64-bit range. */
juce::int64 readLeadingInteger (const juce::String& text);

/** Nine significant digits in the shorter of fixed or exponent notation. */
juce::String printDouble (double);

/** An event without data. */
class TriggerPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const TriggerPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String&, bool notify) override { announceIf (notify); return true; }
    bool print (juce::String& out) const override { out = {}; return true; }
    juce::String getDefaultText() const override { return {}; }
    /** Fires the pin. */
    void trigger() { notifyValueChanged(); }
};

class LogicPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const LogicPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override;
    bool print (juce::String& out) const override { out = value ? "on" : "off"; return true; }
    juce::String getDefaultText() const override { return "off"; }

    void setValue (bool v) { value = v; notifyValueChanged(); }
    /** Stores without announcing. */
    void storeValue (bool v) noexcept { value = v; }
    bool getValue() const noexcept { return value; }

private:
    bool value = false;
};

class StringPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const StringPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override { value = text; announceIf (notify); return true; }
    bool print (juce::String& out) const override { out = value; return true; }
    juce::String getDefaultText() const override { return {}; }

    void setValue (const juce::String& v) { value = v; notifyValueChanged(); }
    const juce::String& getValue() const noexcept { return value; }

private:
    juce::String value;
};

/** A selected index among an ordered list of choice texts. */
class EnumPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const EnumPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override;
    bool print (juce::String& out) const override;
    juce::String getDefaultText() const override { return choices.isEmpty() ? juce::String() : choices[0]; }

    void addChoice (const juce::String& text);
    int getIndex() const noexcept { return index; }
    void setIndex (int i) { index = i; notifyValueChanged(); }
    int getChoiceCount() const noexcept { return choices.size(); }
    juce::String getChoice (int n) const { return choices[n]; }

protected:
    void storeIndex (int i) noexcept { index = i; }

private:
    int index = -1;
    juce::StringArray choices;
};

/** A 32-bit float in 0..1. */
class NormalPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const NormalPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override;
    bool print (juce::String& out) const override { out = printDouble ((double) value); return true; }
    juce::String getDefaultText() const override { return "0"; }

    void setValue (float v) { value = v; notifyValueChanged(); }
    float getValue() const noexcept { return value; }

private:
    float value = 0.0f;
};

/** A double in -1..1. */
class PolarPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const PolarPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override;
    bool print (juce::String& out) const override { out = printDouble (value); return true; }
    juce::String getDefaultText() const override { return "0"; }

    void setValue (double v) { value = v; notifyValueChanged(); }
    double getValue() const noexcept { return value; }

private:
    double value = 0.0;
};

namespace detail
{
template <class T>
bool parseNumber (const juce::String& text, T& out)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        out = (T) text.getDoubleValue();
        return true;
    }
    else
    {
        const auto n = readLeadingInteger (text);
        if constexpr (std::is_same_v<T, std::int32_t>)
        {
            // Limited to the 32-bit range (the reading never fails).
            out = (T) juce::jlimit ((juce::int64) INT32_MIN, (juce::int64) INT32_MAX, n);
            return true;
        }
        else
        {
            if (n < 0 || n > (juce::int64) std::numeric_limits<T>::max())
                return false;
            out = (T) n;
            return true;
        }
    }
}

template <class T>
juce::String printNumber (T v)
{
    if constexpr (std::is_floating_point_v<T>)
        return printDouble ((double) v);
    else
        return juce::String ((juce::int64) v);
}
}

/** A pin of one plain number type. */
template <class T>
class ValuePin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const ValuePin<T>*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override { return copyFieldFrom<ValuePin<T>> (source, &ValuePin<T>::value); }
    bool parse (const juce::String& text, bool notify) override
    {
        T v {};
        if (! detail::parseNumber (text, v))
            return false;
        value = v;
        announceIf (notify);
        return true;
    }
    bool print (juce::String& out) const override { out = detail::printNumber (value); return true; }
    juce::String getDefaultText() const override { return "0"; }

    void setValue (T v) { value = v; notifyValueChanged(); }
    void storeValue (T v) noexcept { value = v; }
    T getValue() const noexcept { return value; }

private:
    T value {};
};

class UnsignedCharPin : public ValuePin<std::uint8_t> {};
class UnsignedShortPin : public ValuePin<std::uint16_t> {};
class IntPin : public ValuePin<std::int32_t> {};
/** A modifier channel number. */
class ModPin : public IntPin {};
class DoublePin : public ValuePin<double> {};

/** A pin of two numbers of one type, written "first second". */
template <class T>
class Value2Pin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const Value2Pin<T>*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override
    {
        auto* s = dynamic_cast<const Value2Pin<T>*> (&source);
        if (s == nullptr)
            return false;
        first = s->first;
        second = s->second;
        notifyValueChanged();
        return true;
    }
    bool parse (const juce::String& text, bool notify) override
    {
        const int blank = text.indexOfChar (' ');
        if (blank < 0)
            return false;
        const auto rest = text.substring (blank + 1);
        if (rest.trim().isEmpty())
            return false;
        T a {}, b {};
        if (! detail::parseNumber (text.substring (0, blank), a) || ! detail::parseNumber (rest, b))
            return false;
        first = a;
        second = b;
        announceIf (notify);
        return true;
    }
    bool print (juce::String& out) const override
    {
        out = detail::printNumber (first) + " " + detail::printNumber (second);
        return true;
    }
    juce::String getDefaultText() const override { return "0 0"; }

    void setValues (T a, T b) { first = a; second = b; notifyValueChanged(); }
    T getFirst() const noexcept { return first; }
    T getSecond() const noexcept { return second; }

private:
    T first {}, second {};
};

class UnsignedShort2Pin : public Value2Pin<std::uint16_t> {};
class Int2Pin : public Value2Pin<std::int32_t> {};
class Double2Pin : public Value2Pin<double> {};

/** A list of texts, one per line. */
class StringArrayPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const StringArrayPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String& text, bool notify) override;
    bool print (juce::String& out) const override { out = value.joinIntoString ("\n"); return true; }
    juce::String getDefaultText() const override { return {}; }

    void setValue (const juce::StringArray& v) { value = v; notifyValueChanged(); }
    const juce::StringArray& getValue() const noexcept { return value; }

private:
    juce::StringArray value;
};

/** A list of numbers, written "[a, b, c]". */
template <class T>
class ValueArrayPin : public ChipPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const ValueArrayPin<T>*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override
    {
        auto* s = dynamic_cast<const ValueArrayPin<T>*> (&source);
        if (s == nullptr)
            return false;
        if (values.size() < s->values.size())
            values.resize (s->values.size(), getElementDefault());
        std::copy (s->values.begin(), s->values.end(), values.begin());
        return true;
    }
    bool parse (const juce::String& text, bool notify) override
    {
        const int open = text.indexOfChar ('[');
        const int close = text.indexOfChar (juce::jmax (0, open), ']');
        if (open < 0 || close < 0)
            return false;
        const auto inner = text.substring (open + 1, close);
        if (inner.trim().isEmpty())
            return true;
        juce::StringArray items;
        items.addTokens (inner, ",", "");
        for (auto& item : items)
        {
            T v {};
            if (! parseElement (item.trim(), v))
                return false;
            values.push_back (v);
            announceIf (notify);
        }
        return true;
    }
    bool print (juce::String& out) const override
    {
        juce::StringArray items;
        for (auto v : values)
            items.add (printElement (v));
        out = "[" + items.joinIntoString (", ") + "]";
        return true;
    }
    juce::String getDefaultText() const override { return "[]"; }

    virtual T getElementDefault() const { return T {}; }
    virtual bool parseElement (const juce::String& text, T& out) const { return detail::parseNumber (text, out); }
    virtual juce::String printElement (T v) const { return detail::printNumber (v); }

    const std::vector<T>& getValues() const noexcept { return values; }
    void setValues (const std::vector<T>& v) { values = v; notifyValueChanged(); }

private:
    std::vector<T> values;
};

class DoubleArrayPin : public ValueArrayPin<double> {};
}
