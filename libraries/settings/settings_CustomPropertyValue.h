#pragma once

// Values of settings that are more than a number or a string. A property value
// holds one custom object and copies it with clone. The templates below supply
// the type tests shared by the concrete kinds.

#include <core/core_Clonable.h>

#include <juce_core/juce_core.h>

#include <typeinfo>

namespace settings
{
template <class T>
using Clonable = core::Clonable<T>;

class CustomPropertyValue : public Clonable<CustomPropertyValue>
{
public:
    ~CustomPropertyValue() override = default;

    /** A new copy, owned by the caller. */
    CustomPropertyValue* clone() const override = 0;

    /** Replaces the content with the one the text describes. */
    virtual void fromString (const juce::String& text) = 0;

    virtual juce::String toString() const = 0;

    /** False when the text is not of this kind (read from a settings file,
        it then gives way to the setting's default); fromString itself reads
        any text. */
    virtual bool canRead (const juce::String& text) const
    {
        juce::ignoreUnused (text);
        return true;
    }

    /** A shared default instance of the same concrete kind. */
    virtual const CustomPropertyValue& getDefault() const = 0;

    /** The kind's name ("ControllerMapping", "StringArray", ...). */
    virtual const juce::String& getTypeName() const = 0;

    /** The kind's name equals the given one (case-sensitive). */
    virtual bool isOfType (const juce::String& name) const = 0;

    /** Both objects are of the same kind. */
    virtual bool isSameType (const CustomPropertyValue& other) const = 0;
};

/** Base of custom kinds compared by their concrete class. Derived must be
    copy-constructible and default-constructible (the default instance). */
template <class Derived>
class MonomorphicPropertyValue : public CustomPropertyValue
{
public:
    CustomPropertyValue* clone() const override { return new Derived (static_cast<const Derived&> (*this)); }

    const CustomPropertyValue& getDefault() const override
    {
        static const Derived defaultInstance;
        return defaultInstance;
    }

    bool isOfType (const juce::String& name) const override { return this->getTypeName() == name; }

    bool isSameType (const CustomPropertyValue& other) const override
    {
        return typeid (*this) == typeid (other);
    }
};

/** Base of custom kinds whose instances stand for a family of classes: any
    object derived from Family is of the same kind. */
template <class Family>
class PolymorphicPropertyValue : public CustomPropertyValue
{
public:
    bool isOfType (const juce::String& name) const override { return this->getTypeName() == name; }

    bool isSameType (const CustomPropertyValue& other) const override
    {
        return dynamic_cast<const Family*> (&other) != nullptr;
    }
};
} // namespace settings
