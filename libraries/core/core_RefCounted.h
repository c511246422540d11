#pragma once

// Intrusive, atomically counted base class of the shared model objects, the
// owner interface that hears when only its own reference is left, and the
// smart pointer that holds one counted reference.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace core
{
class RefCounted;

/** An object that keeps one reference of its own to reference-counted objects
    and wants to hear when every other reference has gone. */
class RefCountedOwner
{
public:
    virtual ~RefCountedOwner() = default;

    /** Called on the releasing thread, inside RefCounted::release, when the
        count of the object has just fallen to one (the owner's own reference).
        The answer is ignored by release. */
    virtual bool onlyOwnerLeft (RefCounted* object) = 0;
};

/** Base of every reference-counted object. The object never deletes itself:
    whoever releases the last reference deletes it (Ref does this). The count
    may change on any thread at the same time. */
class RefCounted
{
public:
    RefCounted() noexcept = default;

    /** References belong to an object's identity, not to its value: a copy
        starts with count 0 and no owner. */
    RefCounted (const RefCounted&) noexcept {}

    /** Assignment copies nothing of the count or the owner. */
    RefCounted& operator= (const RefCounted&) noexcept { return *this; }

    virtual ~RefCounted() = default;

    /** Adds one reference. */
    void addRef() const noexcept { count.fetch_add (1, std::memory_order_relaxed); }

    /** Drops one reference. True means that it was the last one and the caller
        must now delete the object (the owner is not told then). When an owner
        is set and the count has just fallen to one, the owner is told. */
    bool release() const noexcept
    {
        // The owner is read while this reference still keeps the object
        // alive: once the count is decremented, another thread may release the
        // last reference and delete the object at any moment, unless an owner
        // (which holds a reference of its own) is set.
        auto* o = owner.load (std::memory_order_acquire);

        // One decrement-and-test: two threads releasing at the same time see
        // two different results, so exactly one of them can see zero.
        const auto now = count.fetch_sub (1, std::memory_order_acq_rel) - 1;
        if (now == 0)
            return true;

        if (now == 1 && o != nullptr)
            o->onlyOwnerLeft (const_cast<RefCounted*> (this));

        return false;
    }

    /** Drops one reference without ever deleting and without telling the
        owner; true when the count became zero. Undoes a temporary reference. */
    bool dropReference() const noexcept
    {
        return count.fetch_sub (1, std::memory_order_acq_rel) - 1 == 0;
    }

    /** Sets the owner (null removes it). The owner holds one reference of its
        own while it is set; the object never deletes its owner. */
    void setOwner (RefCountedOwner* newOwner) noexcept { owner.store (newOwner, std::memory_order_release); }

    RefCountedOwner* getOwner() const noexcept { return owner.load (std::memory_order_acquire); }

    /** The number of references held right now (for diagnostics and tests). */
    int32_t getReferenceCount() const noexcept { return count.load (std::memory_order_acquire); }

private:
    mutable std::atomic<RefCountedOwner*> owner { nullptr };
    mutable std::atomic<int32_t> count { 0 };
};

/** Holds one counted reference to an object derived from RefCounted (directly
    or through a virtual base), or null. Not synchronised itself: one Ref
    variable is used by one thread at a time. */
template <class T>
class Ref
{
public:
    using element_type = T;

    Ref() noexcept = default;
    Ref (std::nullptr_t) noexcept {}

    Ref (T* p) noexcept : object (p) { acquire (object); }

    Ref (const Ref& other) noexcept : object (other.object) { acquire (object); }

    Ref (Ref&& other) noexcept : object (std::exchange (other.object, nullptr)) {}

    template <class U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref (const Ref<U>& other) noexcept : object (other.get()) { acquire (object); }

    template <class U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref (Ref<U>&& other) noexcept : object (other.detach()) {}

    ~Ref() { dispose (object); }

    /** Takes the new object first, then lets go of the old one, so assigning
        a Ref to itself (or to the object it already holds) is safe. */
    Ref& operator= (T* p) noexcept
    {
        acquire (p);
        auto* old = std::exchange (object, p);
        dispose (old);
        return *this;
    }

    Ref& operator= (const Ref& other) noexcept { return operator= (other.object); }

    template <class U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref& operator= (const Ref<U>& other) noexcept { return operator= (static_cast<T*> (other.get())); }

    Ref& operator= (Ref&& other) noexcept
    {
        if (this != &other)
        {
            auto* old = std::exchange (object, std::exchange (other.object, nullptr));
            dispose (old);
        }
        return *this;
    }

    Ref& operator= (std::nullptr_t) noexcept { return operator= (static_cast<T*> (nullptr)); }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    operator T*() const noexcept { return object; }
    bool isNull() const noexcept { return object == nullptr; }
    explicit operator bool() const noexcept { return object != nullptr; }

    /** Lets go of the held reference (deleting the object at its last one). */
    void reset() noexcept { operator= (static_cast<T*> (nullptr)); }

    /** Gives up the held pointer without releasing its reference. */
    T* detach() noexcept { return std::exchange (object, nullptr); }

    void swap (Ref& other) noexcept { std::swap (object, other.object); }

private:
    static void acquire (T* p) noexcept
    {
        if (p != nullptr)
            static_cast<const RefCounted*> (p)->addRef();
    }

    static void dispose (T* p) noexcept
    {
        if (p != nullptr)
        {
            auto* base = static_cast<const RefCounted*> (p);
            if (base->release())
                delete base;
        }
    }

    T* object = nullptr;
};

template <class T, class U>
bool operator== (const Ref<T>& a, const Ref<U>& b) noexcept { return a.get() == b.get(); }
template <class T, class U>
bool operator!= (const Ref<T>& a, const Ref<U>& b) noexcept { return a.get() != b.get(); }
template <class T>
bool operator== (const Ref<T>& a, std::nullptr_t) noexcept { return a.get() == nullptr; }
template <class T>
bool operator!= (const Ref<T>& a, std::nullptr_t) noexcept { return a.get() != nullptr; }
template <class T, class U>
bool operator< (const Ref<T>& a, const Ref<U>& b) noexcept { return std::less<const void*>() (a.get(), b.get()); }

/** A Ref to the same object seen as a U, or null when it is not one. */
template <class U, class T>
Ref<U> refCast (const Ref<T>& r) noexcept
{
    return Ref<U> (dynamic_cast<U*> (r.get()));
}
} // namespace core

template <class T>
struct std::hash<core::Ref<T>>
{
    size_t operator() (const core::Ref<T>& r) const noexcept { return std::hash<T*>() (r.get()); }
};
