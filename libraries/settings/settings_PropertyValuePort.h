#pragma once

// A dataflow port whose value points at a setting's PropertyValue. The port
// does not keep a value it was given alive, but it notices when that value is
// destroyed (it then points at nothing); a value that the port made itself
// is shared by every port that copies it and freed with the last of them.

#include <settings/settings_PropertyValue.h>
#include <pipes/pipes_ConnectionPort.h>

#include <memory>

namespace settings
{
/** The pointer a PropertyValuePort carries. */
struct PropertyValueReference
{
    PropertyValueReference() = default;
    PropertyValueReference (PropertyValue* value) : target (value) {}

    /** The value, or null when none was given or it no longer exists. */
    PropertyValue* get() const { return target.get(); }

    juce::WeakReference<PropertyValue> target;
    std::shared_ptr<PropertyValue> owned; // set when the port made the value itself
};

class PropertyValuePort : public pipes::ConnectionPort<PropertyValueReference>
{
public:
    PropertyValuePort() = default;

    /** Points the port at a value that somebody else owns, and notifies. */
    void setPropertyValue (PropertyValue* valueToUse) { setValue (PropertyValueReference (valueToUse)); }

    /** The value pointed at (brought up to date first), or null. */
    PropertyValue* getPropertyValue()
    {
        update();
        return value.get();
    }

    /** The pointed value's text form; empty when it points at nothing. */
    bool toString (juce::String& text) override
    {
        update();
        auto* target = value.get();
        text = target != nullptr ? target->toString() : juce::String();
        return true;
    }

    /** Points the port at a new value of type none (which ignores the text). */
    bool fromString (const juce::String&, bool notify) override
    {
        PropertyValueReference fresh;
        fresh.owned = std::make_shared<PropertyValue>();
        fresh.target = fresh.owned.get();
        value = std::move (fresh);
        if (notify)
            notifyListeners();
        return true;
    }
};
} // namespace settings
