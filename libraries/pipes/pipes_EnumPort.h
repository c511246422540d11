#pragma once

#include <pipes/pipes_ConnectionPort.h>

#include <map>

namespace pipes
{
/** A 32-bit integer with a table of names; its text form is the name
    registered for the value. */
class EnumPort : public ConnectionPortBase
{
public:
    /** Records the pair in both directions; a later pair with the same name
        or value replaces the earlier mapping in that direction. */
    void addItem (const juce::String& name, int v);

    void setValue (int v)
    {
        value = v;
        notifyListeners();
    }

    int getValue()
    {
        update();
        return value;
    }

    void copyFrom (ConnectionPortBase& other) override;
    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
    void update() override { dirty = false; }

private:
    std::map<juce::String, int> valuesByName;
    std::map<int, juce::String> namesByValue;
    int value = 0;
};
}
