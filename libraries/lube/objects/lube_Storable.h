#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
/** An object that can be stored under a key. */
class Storable : public ObjectInterface
{
public:
    /** Whether the object is stored under the key. */
    virtual bool isStoredAs (const juce::String& key) const = 0;

    /** Stores the object under the key; false when it cannot. */
    virtual bool storeAs (const juce::String& key) = 0;
};
}
