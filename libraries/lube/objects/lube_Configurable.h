#pragma once

// Objects with named properties whose contents are values.

#include <lube/objects/lube_Object.h>

#include <memory>

namespace lube
{
class Configurable;
class Value;

/** Can write its properties into another configurable object. */
class Configurator : public ObjectInterface
{
public:
    virtual bool configure (Configurable& target) const = 0;
};

/** Named properties. The defaults have no properties and refuse every write.
    The list of names is asked for once, on the first getPropertyName, and
    kept: a class whose names change later keeps answering with the first
    list. */
class Configurable : public Configurator
{
public:
    Configurable() = default;

    /** A copy starts without the cached names. */
    Configurable (const Configurable& other);
    Configurable& operator= (const Configurable&) { return *this; }
    ~Configurable() override;

    /** Writes every property of this object into the target under the same
        name, in the order of the names, and tells the target's listeners after
        each write. Stops with false at the first property that cannot be read
        or that the target refuses; properties already written stay. */
    bool configure (Configurable& target) const override;

    /** Fills the list of property names; the default empties it. */
    virtual void getPropertyNames (juce::StringArray& names) const;

    /** The name at the index of the (cached) list; false when the index is
        negative or not below the number of names. */
    virtual bool getPropertyName (int index, juce::String& name) const;

    /** The property whose name is at the index. */
    virtual bool getPropertyAt (int index, Value& out) const;

    virtual bool getProperty (const juce::String& name, Value& out) const;
    virtual bool writeProperty (const juce::String& name, const Value& value);

    /** writeProperty, then, when it succeeded, tells this object's listeners. */
    bool setProperty (const juce::String& name, const Value& value);

private:
    mutable std::unique_ptr<juce::StringArray> propertyNames;
};
}
