#pragma once

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Configurable.h>
#include <lube/types/lube_Value.h>

#include <map>

namespace lube
{
/** A bag of named values, in ascending order of the names. */
class Properties : public ClonableObject, public Configurable
{
public:
    Properties() = default;
    Properties (const Properties& other);

    ClonableObject* clone() const override { return new Properties (*this); }

    /** Removes every entry. */
    virtual void clear();

    void getPropertyNames (juce::StringArray& names) const override;
    bool getProperty (const juce::String& name, Value& out) const override;

    /** Stores a copy of the value under the name; always true. */
    bool writeProperty (const juce::String& name, const Value& value) override;

    int size() const noexcept { return (int) entries.size(); }

private:
    struct NameOrder
    {
        bool operator() (const juce::String& a, const juce::String& b) const { return a.compare (b) < 0; }
    };

    std::map<juce::String, Value, NameOrder> entries;
};
}
