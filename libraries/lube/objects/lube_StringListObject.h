#pragma once

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Composite.h>
#include <lube/objects/lube_Configurable.h>
#include <lube/objects/lube_Serializable.h>

namespace lube
{
/** A list of strings, exchanged as plain string values. Its one property
    "size" is the number of strings; its text form is the strings joined by
    ", ". */
class StringListObject : public Composite, public Configurable, public ClonableObject, public Serializable
{
public:
    StringListObject() = default;
    StringListObject (const StringListObject& other);

    const juce::StringArray& getStrings() const noexcept { return strings; }

    ClonableObject* clone() const override { return new StringListObject (*this); }
    const juce::String& getClassName() const override;

    int32_t getNumItems() const override { return strings.size(); }
    bool getItem (int32_t index, Value& out) const override;

    /** Only values of the plain string type are taken. */
    bool setItem (int32_t index, const Value& item) override;
    bool resetItem (int32_t index) override;
    bool addItem (const Value& item) override;
    bool clear() override;

    void getPropertyNames (juce::StringArray& names) const override;
    bool getProperty (const juce::String& name, Value& out) const override;

    juce::String serialize() const override { return strings.joinIntoString (", "); }
    bool parse (TokenStream&) override { return false; }

private:
    juce::StringArray strings;
};
}
