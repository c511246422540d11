#pragma once

// A bag of named values that an object can carry besides its fixed fields,
// with listeners that hear when a name is set or removed.

#include <core/core_Notifier.h>
#include <lube/types/lube_Value.h>

#include <map>

namespace lube
{
class DynamicPropertyContainer;

/** Hears about the properties of a DynamicPropertyContainer. */
class DynamicPropertyListener
{
public:
    virtual ~DynamicPropertyListener() = default;

    /** The property was set (also when the new value equals the old one). */
    virtual void propertyChanged (DynamicPropertyContainer* container, const juce::String& name) = 0;

    /** The property was removed. */
    virtual void propertyRemoved (DynamicPropertyContainer* container, const juce::String& name) = 0;
};

/** Named values, ordered by the plain code-point order of their names (so
    "Title" and "title" are two properties). The container gives no meaning to
    names or values. Listeners register through getPropertyNotifier() and are
    called synchronously, after the map has been updated. No lock. */
class DynamicPropertyContainer
{
public:
    using Notifier = core::Notifier<DynamicPropertyContainer, DynamicPropertyListener>;

    DynamicPropertyContainer();
    DynamicPropertyContainer (const DynamicPropertyContainer&) = delete;
    DynamicPropertyContainer& operator= (const DynamicPropertyContainer&) = delete;

    /** Destroys the values; listeners are not told. */
    virtual ~DynamicPropertyContainer();

    /** Stores a copy of the value under the name and tells every listener. */
    // stuff::Node has this and lube::Configurable::setProperty, with the same
    // parameters, as bases and picks the latter by a using-declaration on
    // purpose. GCC reports that hiding at this declaration, the only place
    // where it can be silenced.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    virtual void setProperty (const juce::String& name, const Value& value);
#pragma GCC diagnostic pop

    /** Copies the stored value into out and returns true; false (out
        untouched) when the name is not set. */
    virtual bool getProperty (const juce::String& name, Value& out) const;

    /** Removes the name and tells every listener; false (and nobody told)
        when it was not set. */
    virtual bool removeProperty (const juce::String& name);

    bool hasProperty (const juce::String& name) const { return properties.find (name) != properties.end(); }
    int getNumProperties() const noexcept { return (int) properties.size(); }

    Notifier& getPropertyNotifier() noexcept { return notifier; }

private:
    struct CodePointOrder
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept { return a.compare (b) < 0; }
    };

    std::map<juce::String, Value, CodePointOrder> properties;
    Notifier notifier;
};
}
