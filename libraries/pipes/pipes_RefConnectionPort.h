#pragma once

#include <pipes/pipes_ConnectionPortBase.h>

#include <core/core_RefCounted.h>

namespace pipes
{
/** A port holding a reference to a reference-counted T (null when empty).
    It has no text form. */
template <class T>
class RefConnectionPort : public ConnectionPortBase
{
public:
    /** An added reference to the held object, brought up to date first. */
    core::Ref<T> getReference()
    {
        update();
        return held;
    }

    /** The raw pointer of the same. */
    T* getPointer()
    {
        update();
        return held.get();
    }

    /** Holds the new object (or null), lets go of the previous one and
        notifies, also when the object is the same. */
    void setReference (T* object)
    {
        held = object;
        notifyListeners();
    }

    void setReference (const core::Ref<T>& object) { setReference (object.get()); }

    /** Lets go of the held object and notifies. */
    void clear() override
    {
        held = nullptr;
        notifyListeners();
    }

    void copyFrom (ConnectionPortBase& other) override
    {
        if (auto* source = dynamic_cast<RefConnectionPort<T>*> (&other))
        {
            source->update();
            held = source->held;
        }
        notifyListeners();
    }

    bool toString (juce::String&) override
    {
        update();
        return false;
    }

    bool fromString (const juce::String&, bool) override { return false; }
    void update() override { dirty = false; }

private:
    core::Ref<T> held;
};
}
