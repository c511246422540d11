#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
/** An object that stands for a bound variable. */
class Variable : public ObjectInterface
{
public:
    /** The bound target, or null. */
    virtual void* getBinding() const = 0;

    /** Whether the object can be bound to the name. */
    virtual bool canBind (const juce::String& name) const = 0;

    /** Binds the object to the name; false when it cannot. */
    virtual bool bind (const juce::String& name) = 0;
};
}
