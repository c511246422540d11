#pragma once

#include <pipes/pipes_ConnectionPortBase.h>

namespace pipes
{
/** A port without a value that only passes events on. */
class TriggerPort : public ConnectionPortBase
{
public:
    /** Notifies the listeners without marking the port dirty. */
    void fire() { notifyListeners(); }

    void copyFrom (ConnectionPortBase& other) override
    {
        other.update();
        notifyListeners();
    }

    bool toString (juce::String& text) override
    {
        text.clear();
        return true;
    }

    bool fromString (const juce::String&, bool notify) override
    {
        if (notify)
            notifyListeners();
        return true;
    }

    void update() override { dirty = false; }
    bool hasValue() const override { return false; }
    bool copiesValue() const override { return false; }
};
}
