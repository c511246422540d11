#pragma once

// The common base of the model objects: reference counted, with a listener
// list, and able to say which of the optional object interfaces it implements.

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>

namespace lube
{
class Object;

class ClonableObject;
class Comparable;
class Composite;
class Configurable;
class Editable;
class Enumerable;
class Logic;
class Numeric;
class Presentable;
class PrettyPrintable;
class Classifiable;
class Searchable;
class Serializable;
class Storable;
class Variable;

/** Told when an object it listens to has changed. */
class ObjectListener
{
public:
    virtual ~ObjectListener() = default;
    virtual void objectChanged (Object* object) = 0;
};

// Probe, cast and reference accessors of one interface. They are templates
// whose interface argument defaults to the interface itself, so this header
// needs no interface header: the run-time test is compiled where the accessor
// is used, with the interface's own header included there.
#define LUBE_OBJECT_INTERFACE_ACCESSORS(Interface)                                                     \
    template <class I = Interface>                                                                      \
    bool is##Interface() const noexcept                                                                 \
    {                                                                                                   \
        return dynamic_cast<const I*> (this) != nullptr;                                                \
    }                                                                                                   \
    template <class I = Interface>                                                                      \
    I* as##Interface() noexcept                                                                         \
    {                                                                                                   \
        return dynamic_cast<I*> (this);                                                                 \
    }                                                                                                   \
    template <class I = Interface>                                                                      \
    const I* as##Interface() const noexcept                                                             \
    {                                                                                                   \
        return dynamic_cast<const I*> (this);                                                           \
    }                                                                                                   \
    template <class I = Interface>                                                                      \
    I* asMutable##Interface() const noexcept                                                            \
    {                                                                                                   \
        return dynamic_cast<I*> (const_cast<Object*> (this));                                           \
    }                                                                                                   \
    template <class I = Interface>                                                                      \
    core::Ref<I> get##Interface##Ref() noexcept                                                         \
    {                                                                                                   \
        return core::Ref<I> (dynamic_cast<I*> (this));                                                  \
    }                                                                                                   \
    template <class I = Interface>                                                                      \
    core::Ref<I> get##Interface##Ref() const noexcept                                                   \
    {                                                                                                   \
        return core::Ref<I> (dynamic_cast<I*> (const_cast<Object*> (this)));                            \
    }                                                                                                   \
    template <class I = Interface>                                                                      \
    core::Ref<I> getMutable##Interface##Ref() const noexcept                                            \
    {                                                                                                   \
        return core::Ref<I> (dynamic_cast<I*> (const_cast<Object*> (this)));                            \
    }

/** Base of the model objects. Every object interface derives virtually from
    it (through ObjectInterface), so an object that implements several of them
    has one reference count and one listener list. Callers probe for an
    interface before they use it:

        if (auto* c = object->asComparable()) ...
*/
class Object : public core::RefCounted
{
public:
    using Listeners = core::Notifier<Object, ObjectListener>;

    Object() = default;

    /** A copy starts with count zero and no listeners: listeners stay with
        the object they registered with. */
    Object (const Object& other) : core::RefCounted (other) {}
    Object& operator= (const Object&) { return *this; }

    ~Object() override;

    LUBE_OBJECT_INTERFACE_ACCESSORS (ClonableObject)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Comparable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Composite)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Configurable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Editable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Enumerable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Logic)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Numeric)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Presentable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (PrettyPrintable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Classifiable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Searchable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Serializable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Storable)
    LUBE_OBJECT_INTERFACE_ACCESSORS (Variable)

    /** The name of the object's class; "Object" unless a class says otherwise. */
    virtual const juce::String& getClassName() const;

    /** Immediate when no notification runs, deferred until it ends otherwise. */
    void addListener (ObjectListener* listener);
    void removeListener (ObjectListener* listener);

    /** Tells every listener, synchronously, that this object has changed. */
    void notifyChanged();

    int getNumListeners() const noexcept { return listeners.getNumListeners(); }

private:
    Listeners listeners;
};

#undef LUBE_OBJECT_INTERFACE_ACCESSORS

/** Gives every interface class its virtual Object base. */
class ObjectInterface : public virtual Object
{
};
}
