#pragma once

// The value of a setting: none, a flag, a 32-bit integer, a real, a string or
// a custom object. It tells its listeners when it changes, has a text form and
// is stored in and read from a juce::PropertySet.
//
// Threads: a value is changed and notifies on the message thread only. Other
// threads may read it at any time: the flag and number getters are lock-free
// atomic reads (safe on the audio thread), and the string, text and custom
// reads copy under a short spin lock, so no reader ever sees a torn string or
// a deleted custom object.

#include <settings/settings_CustomPropertyValue.h>
#include <core/core_Notifier.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace settings
{
class PropertyValue;

class PropertyValueListener
{
public:
    virtual ~PropertyValueListener() = default;

    /** The value changed (or was set again). Every change passes hint 0. */
    virtual void propertyValueChanged (PropertyValue& value, int32_t hint) = 0;
};

/** Delivers one notification to a property value listener. */
struct PropertyValueNotification
{
    virtual ~PropertyValueNotification() = default;
    virtual void call (PropertyValue* value, PropertyValueListener* listener) const = 0;
};

class PropertyValue : public core::Notifier<PropertyValue, PropertyValueListener, PropertyValueNotification>
{
public:
    enum Type : int32_t
    {
        None = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Custom = 5
    };

    PropertyValue() noexcept;
    explicit PropertyValue (bool flag) noexcept;
    explicit PropertyValue (int32_t number) noexcept;
    explicit PropertyValue (double number) noexcept;
    explicit PropertyValue (const juce::String& text);
    explicit PropertyValue (const char* text);
    /** Stores a clone of the object. */
    explicit PropertyValue (const CustomPropertyValue& custom);
    /** A deep copy; listeners are not copied. */
    PropertyValue (const PropertyValue& other);
    ~PropertyValue() override;

    /** Deep-copies the source into this value and notifies this value's listeners. */
    PropertyValue& operator= (const PropertyValue& other);

    /** Exchanges the contents and notifies the listeners of both values. */
    void swapWith (PropertyValue& other);

    // Type tests (any thread)
    Type getType() const noexcept { return (Type) type.load (std::memory_order_acquire); }
    bool hasValue() const noexcept { return getType() != None; }
    bool isBool() const noexcept { return getType() == Bool; }
    bool isInt() const noexcept { return getType() == Int; }
    bool isDouble() const noexcept { return getType() == Double; }
    bool isString() const noexcept { return getType() == String; }
    bool isCustom() const noexcept { return getType() == Custom; }

    // Getters (any thread). They read the storage as their own kind without
    // testing the type: test it first where it may vary.
    bool getBool() const noexcept;
    int32_t getInt() const noexcept;
    double getDouble() const noexcept;
    /** A copy of the string (empty unless the value is a string). */
    juce::String getString() const;
    /** The held custom object, or null: message thread only. */
    const CustomPropertyValue* getCustom() const noexcept { return custom.get(); }
    /** The held custom object seen as T, or null: message thread only. */
    template <class T>
    const T* getCustomAs() const noexcept { return dynamic_cast<const T*> (custom.get()); }
    /** A copy of the held custom object, or null (any thread). */
    std::unique_ptr<CustomPropertyValue> copyCustom() const;

    // Setters (message thread): each sets the type and the content, then
    // notifies, also when nothing changed.
    void setBool (bool flag);
    void setInt (int32_t number);
    void setDouble (double number);
    void setString (const juce::String& text);
    /** Stores a clone of the object. */
    void setCustom (const CustomPropertyValue& object);

    /** Different types differ; None never differs from None; reals compare
        exactly; strings case-sensitively; custom objects by their text form. */
    bool differs (const PropertyValue& other) const;

    /** "" for none, "1"/"0", decimal, "%.9g", the string, or the custom text (any thread). */
    juce::String toString() const;

    /** Parses the text by the present type (the type never changes); notifies
        only when the value changed (always for a custom value, never for none). */
    void setFromString (const juce::String& text);

    /** Stores the value under the key (none stores nothing). */
    void writeTo (const juce::String& key, juce::PropertySet& set) const;

    /** Reads the value stored under the key, with the fallback's content when
        absent, keeping the present type; always notifies afterwards. */
    void readFrom (const juce::String& key, const juce::PropertySet& set, const PropertyValue& fallback);

    /** The value written under the key and read back as XML, or null. */
    std::unique_ptr<juce::XmlElement> toXml (const juce::String& key) const;

    /** Tells the one listener the current value (hint 0). */
    virtual void sendCurrentValue (PropertyValueListener& listener);

    /** Tells every listener that the value changed. */
    void notifyValueChanged();

    // Listening through a const reference (as handed out by the settings
    // manager): the listener list is not part of the value.
    using Notifier::addListener;
    using Notifier::removeListener;
    void addListener (PropertyValueListener* listener) const;
    void removeListener (PropertyValueListener* listener) const;

private:
    using Lock = juce::SpinLock::ScopedLockType;

    void storeBits (Type newType, uint64_t newBits) noexcept;
    void replaceContent (Type newType, uint64_t newBits, std::unique_ptr<juce::String> newText,
                         std::unique_ptr<CustomPropertyValue> newCustom);
    void copyContentFrom (const PropertyValue& other);

    mutable juce::SpinLock contentLock;  // guards text and custom against readers on other threads
    std::atomic<int32_t> type { None };
    std::atomic<uint64_t> bits { 0 };     // the flag, integer or real
    std::unique_ptr<juce::String> text;
    std::unique_ptr<CustomPropertyValue> custom;

    // Ports that point at a value find out when it is gone (message thread).
    JUCE_DECLARE_WEAK_REFERENCEABLE (PropertyValue)
};
} // namespace settings
