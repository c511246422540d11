#include <settings/settings_PropertyValue.h>

#include <core/core_NumberText.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace settings
{
namespace
{
struct ValueChanged : PropertyValueNotification
{
    explicit ValueChanged (int32_t h) : hint (h) {}
    void call (PropertyValue* value, PropertyValueListener* listener) const override
    {
        listener->propertyValueChanged (*value, hint);
    }
    int32_t hint;
};

uint64_t bitsOf (bool flag) noexcept { return flag ? 1u : 0u; }
uint64_t bitsOf (int32_t number) noexcept { return (uint64_t) (int64_t) number; }
uint64_t bitsOf (double number) noexcept
{
    uint64_t b;
    std::memcpy (&b, &number, sizeof (b));
    return b;
}

juce::String realText (double number)
{
    return juce::String (core::formatNumber (number));
}

// The readers take exactly what the writers above write: "1"/"0" for flags
// (and the words "true"/"false"), a decimal int32, a number in the form of
// core::formatNumber. Anything else is refused, never cut or wrapped.
std::optional<bool> parseFlag (const juce::String& text)
{
    const auto t = text.trim();
    if (t == "1" || t.equalsIgnoreCase ("true"))
        return true;
    if (t == "0" || t.equalsIgnoreCase ("false"))
        return false;
    return std::nullopt;
}

std::optional<int32_t> parseInt32 (const juce::String& text)
{
    return core::parseInt (text.toStdString());
}

std::optional<double> parseReal (const juce::String& text)
{
    return core::parseNumber (text.toStdString());
}

/** The stored entry read by the parser, or the fallback when it is absent;
    an entry the parser refuses gives the fallback and a log line. */
template <class T, class Parser>
T readStored (const juce::String& key, const juce::PropertySet& set, T fallback, Parser parse, const char* kind)
{
    if (! set.containsKey (key))
        return fallback;
    const auto stored = set.getValue (key);
    if (const auto parsed = parse (stored))
        return *parsed;
    juce::Logger::writeToLog ("The setting \"" + key + "\" holds \"" + stored.substring (0, 200) + "\", which is not "
                              + kind + "; its default \"" + PropertyValue (fallback).toString() + "\" is used");
    return fallback;
}
} // namespace

PropertyValue::PropertyValue() noexcept = default;
PropertyValue::PropertyValue (bool flag) noexcept : type (Bool), bits (bitsOf (flag)) {}
PropertyValue::PropertyValue (int32_t number) noexcept : type (Int), bits (bitsOf (number)) {}
PropertyValue::PropertyValue (double number) noexcept : type (Double), bits (bitsOf (number)) {}
PropertyValue::PropertyValue (const juce::String& s) : type (String), text (std::make_unique<juce::String> (s)) {}
PropertyValue::PropertyValue (const char* s) : PropertyValue (juce::String::fromUTF8 (s)) {}
PropertyValue::PropertyValue (const CustomPropertyValue& c) : type (Custom), custom (c.clone()) {}

PropertyValue::PropertyValue (const PropertyValue& other)
    : Notifier (other)
{
    copyContentFrom (other);
}

PropertyValue::~PropertyValue() = default;

void PropertyValue::copyContentFrom (const PropertyValue& other)
{
    const Lock lock (other.contentLock);
    type.store (other.type.load (std::memory_order_relaxed), std::memory_order_relaxed);
    bits.store (other.bits.load (std::memory_order_relaxed), std::memory_order_relaxed);
    text = other.text != nullptr ? std::make_unique<juce::String> (*other.text) : nullptr;
    custom.reset (other.custom != nullptr ? other.custom->clone() : nullptr);
}

PropertyValue& PropertyValue::operator= (const PropertyValue& other)
{
    PropertyValue copy (other);
    swapWith (copy);
    return *this;
}

void PropertyValue::swapWith (PropertyValue& other)
{
    if (&other != this)
    {
        // Both locks, always in address order.
        auto& first = this < &other ? contentLock : other.contentLock;
        auto& second = this < &other ? other.contentLock : contentLock;
        const Lock l1 (first);
        const Lock l2 (second);

        const auto t = type.load (std::memory_order_relaxed);
        type.store (other.type.load (std::memory_order_relaxed), std::memory_order_release);
        other.type.store (t, std::memory_order_release);

        const auto b = bits.load (std::memory_order_relaxed);
        bits.store (other.bits.load (std::memory_order_relaxed), std::memory_order_release);
        other.bits.store (b, std::memory_order_release);

        std::swap (text, other.text);
        std::swap (custom, other.custom);
    }

    notifyValueChanged();
    if (&other != this)
        other.notifyValueChanged();
}

bool PropertyValue::getBool() const noexcept
{
    return (bits.load (std::memory_order_acquire) & 0xff) != 0;
}

int32_t PropertyValue::getInt() const noexcept
{
    return (int32_t) (int64_t) bits.load (std::memory_order_acquire);
}

double PropertyValue::getDouble() const noexcept
{
    const auto b = bits.load (std::memory_order_acquire);
    double d;
    std::memcpy (&d, &b, sizeof (d));
    return d;
}

juce::String PropertyValue::getString() const
{
    const Lock lock (contentLock);
    return text != nullptr ? *text : juce::String();
}

std::unique_ptr<CustomPropertyValue> PropertyValue::copyCustom() const
{
    const Lock lock (contentLock);
    return std::unique_ptr<CustomPropertyValue> (custom != nullptr ? custom->clone() : nullptr);
}

void PropertyValue::replaceContent (Type newType, uint64_t newBits, std::unique_ptr<juce::String> newText,
                                    std::unique_ptr<CustomPropertyValue> newCustom)
{
    {
        const Lock lock (contentLock);
        std::swap (text, newText);
        std::swap (custom, newCustom);
        bits.store (newBits, std::memory_order_release);
        type.store (newType, std::memory_order_release);
    }
    // The old string and object are destroyed here, outside the lock.
}

void PropertyValue::storeBits (Type newType, uint64_t newBits) noexcept
{
    if (text == nullptr && custom == nullptr)
    {
        bits.store (newBits, std::memory_order_release);
        type.store (newType, std::memory_order_release);
    }
    else
    {
        replaceContent (newType, newBits, nullptr, nullptr);
    }
}

void PropertyValue::setBool (bool flag)
{
    storeBits (Bool, bitsOf (flag));
    notifyValueChanged();
}

void PropertyValue::setInt (int32_t number)
{
    storeBits (Int, bitsOf (number));
    notifyValueChanged();
}

void PropertyValue::setDouble (double number)
{
    storeBits (Double, bitsOf (number));
    notifyValueChanged();
}

void PropertyValue::setString (const juce::String& s)
{
    if (getType() == String && text != nullptr)
    {
        auto replacement = std::make_unique<juce::String> (s);
        {
            const Lock lock (contentLock);
            std::swap (text, replacement);
        }
    }
    else
    {
        replaceContent (String, 0, std::make_unique<juce::String> (s), nullptr);
    }

    notifyValueChanged();
}

void PropertyValue::setCustom (const CustomPropertyValue& object)
{
    replaceContent (Custom, 0, nullptr, std::unique_ptr<CustomPropertyValue> (object.clone()));
    notifyValueChanged();
}

bool PropertyValue::differs (const PropertyValue& other) const
{
    if (&other == this)
        return false;

    const auto t = getType();
    if (t != other.getType())
        return true;

    switch (t)
    {
        case None:   return false;
        case Bool:   return getBool() != other.getBool();
        case Int:    return getInt() != other.getInt();
        case Double: return getDouble() != other.getDouble();
        case String: return getString() != other.getString();
        case Custom: return toString() != other.toString();
    }

    return true;
}

juce::String PropertyValue::toString() const
{
    switch (getType())
    {
        case None:   return {};
        case Bool:   return getBool() ? "1" : "0";
        case Int:    return juce::String (getInt());
        case Double: return realText (getDouble());
        case String: return getString();
        case Custom:
        {
            const Lock lock (contentLock);
            return custom != nullptr ? custom->toString() : juce::String();
        }
    }

    return {};
}

void PropertyValue::setFromString (const juce::String& s)
{
    switch (getType())
    {
        case None:
            return;

        case Bool:
        {
            const auto flag = parseFlag (s);
            if (flag && *flag != getBool())
                setBool (*flag);
            return;
        }

        case Int:
        {
            const auto number = parseInt32 (s);
            if (number && *number != getInt())
                setInt (*number);
            return;
        }

        case Double:
        {
            const auto parsed = parseReal (s);
            if (! parsed)
                return;
            const auto number = *parsed;
            if (! (std::abs (number - getDouble()) <= DBL_EPSILON) && bitsOf (number) != bitsOf (getDouble()))
                setDouble (number);
            return;
        }

        case String:
            if (s != getString())
                setString (s);
            return;

        case Custom:
        {
            if (custom != nullptr)
            {
                // Parsed into a copy, which then replaces the held object, so
                // readers on other threads never see it half-parsed.
                std::unique_ptr<CustomPropertyValue> parsed (custom->clone());
                parsed->fromString (s);
                replaceContent (Custom, 0, nullptr, std::move (parsed));
            }
            notifyValueChanged();
            return;
        }
    }
}

void PropertyValue::writeTo (const juce::String& key, juce::PropertySet& set) const
{
    switch (getType())
    {
        case None:   return;
        case Bool:   set.setValue (key, juce::var (getBool())); return;
        case Int:    set.setValue (key, juce::var (getInt())); return;
        case Double: set.setValue (key, juce::var (realText (getDouble()))); return;
        case String: set.setValue (key, juce::var (getString())); return;
        case Custom: set.setValue (key, juce::var (toString())); return;
    }
}

void PropertyValue::readFrom (const juce::String& key, const juce::PropertySet& set, const PropertyValue& fallback)
{
    const bool fallbackHasValue = fallback.hasValue();

    switch (getType())
    {
        case None:
            break;

        case Bool:
            storeBits (Bool, bitsOf (readStored (key, set, fallbackHasValue && fallback.getBool(), parseFlag, "a flag (1 or 0)")));
            break;

        case Int:
            storeBits (Int, bitsOf (readStored (key, set, fallbackHasValue ? fallback.getInt() : 0, parseInt32,
                                                "a whole number from -2147483648 to 2147483647")));
            break;

        case Double:
            storeBits (Double, bitsOf (readStored (key, set, fallbackHasValue ? fallback.getDouble() : 0.0, parseReal, "a number")));
            break;

        case String:
        {
            auto stored = set.getValue (key, fallback.isString() ? fallback.getString() : juce::String());
            replaceContent (String, 0, std::make_unique<juce::String> (stored), nullptr);
            break;
        }

        case Custom:
        {
            const auto stored = set.getValue (key, {});
            std::unique_ptr<CustomPropertyValue> replacement;

            if (stored.isNotEmpty() && custom != nullptr && ! custom->canRead (stored))
            {
                replacement.reset ((fallback.isCustom() && fallback.getCustom() != nullptr ? *fallback.getCustom()
                                                                                          : custom->getDefault()).clone());
                juce::Logger::writeToLog ("The setting \"" + key + "\" holds \"" + stored.substring (0, 200)
                                          + "\", which is not of the kind " + custom->getTypeName() + "; its default \""
                                          + replacement->toString() + "\" is used");
            }
            else if (stored.isNotEmpty())
            {
                if (custom != nullptr)
                {
                    replacement.reset (custom->clone());
                    replacement->fromString (stored);
                }
            }
            else if (fallback.isCustom() && fallback.getCustom() != nullptr)
            {
                replacement = fallback.copyCustom();
            }
            else if (custom != nullptr)
            {
                replacement.reset (custom->getDefault().clone());
            }

            if (replacement != nullptr)
                replaceContent (Custom, 0, nullptr, std::move (replacement));
            break;
        }
    }

    notifyValueChanged();
}

std::unique_ptr<juce::XmlElement> PropertyValue::toXml (const juce::String& key) const
{
    juce::PropertySet scratch;
    writeTo (key, scratch);
    return xmlsafe::parse (scratch.getValue (key), "setting \"" + key + "\"").element;
}

void PropertyValue::sendCurrentValue (PropertyValueListener& listener)
{
    listener.propertyValueChanged (*this, 0);
}

void PropertyValue::notifyValueChanged()
{
    notify (this, ValueChanged (0));
}

void PropertyValue::addListener (PropertyValueListener* listener) const
{
    const_cast<PropertyValue*> (this)->Notifier::addListener (listener);
}

void PropertyValue::removeListener (PropertyValueListener* listener) const
{
    const_cast<PropertyValue*> (this)->Notifier::removeListener (listener);
}
} // namespace settings
