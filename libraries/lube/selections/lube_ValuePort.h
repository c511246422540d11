#pragma once

// The dataflow port kind of the object library: a port holding a lube::Value.

#include <lube/types/lube_Value.h>
#include <pipes/pipes_ConnectionPortBase.h>

namespace lube
{
/** A port holding a Value; its text form is the value's (its type's
    serialisation), read back through the value scanner. */
class ValuePort : public pipes::ConnectionPortBase
{
public:
    ValuePort() = default;
    explicit ValuePort (const Value& initial) : value (initial) {}

    /** A copy of the value, brought up to date first. */
    Value getValue()
    {
        update();
        return value;
    }

    /** Stores a copy of the value and notifies. */
    void setValue (const Value& v)
    {
        value = v;
        notifyListeners();
    }

    void copyFrom (pipes::ConnectionPortBase& other) override;
    bool toString (juce::String& text) override;

    /** Reports whether the text parsed (a failed parse leaves the value as it
        was) and notifies when asked, also after a failed parse. */
    bool fromString (const juce::String& text, bool notify) override;

    void update() override { dirty = false; }

private:
    Value value;
};
}
