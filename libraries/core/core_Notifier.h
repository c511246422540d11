#pragma once

// The listener list of a subject. Listeners are kept sorted by address and are
// told in that order, synchronously on the caller's thread. Listeners may be
// added and removed from inside a notification; such changes take effect when
// the outermost notification ends. A notification object binds the listener
// operation to call and carries its arguments.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace core
{
/** A vector of pointers kept in increasing address order, without duplicates. */
template <class Pointer>
class SortedSet
{
    static_assert (std::is_pointer_v<Pointer>, "SortedSet holds pointers");

public:
    /** False when the pointer is already present, else inserts it and answers true. */
    bool insert (Pointer p)
    {
        if (items.empty())
        {
            items.push_back (p);
            return true;
        }

        auto it = lowerBound (p);
        if (it != items.end() && *it == p)
            return false;

        items.insert (it, p);
        return true;
    }

    /** False when the pointer is absent, else removes it and answers true. */
    bool erase (Pointer p)
    {
        auto it = lowerBound (p);
        if (it == items.end() || *it != p)
            return false;

        items.erase (it);
        return true;
    }

    /** The position of the pointer, or -1 when absent. */
    int find (Pointer p) const
    {
        auto it = lowerBound (p);
        return (it != items.end() && *it == p) ? (int) (it - items.begin()) : -1;
    }

    bool contains (Pointer p) const { return find (p) >= 0; }
    int size() const noexcept { return (int) items.size(); }
    bool empty() const noexcept { return items.empty(); }
    Pointer operator[] (int index) const { return items[(size_t) index]; }
    void clear() noexcept { items.clear(); }

    auto begin() const noexcept { return items.begin(); }
    auto end() const noexcept { return items.end(); }

private:
    static bool below (Pointer a, Pointer b) noexcept
    {
        return reinterpret_cast<std::uintptr_t> (a) < reinterpret_cast<std::uintptr_t> (b);
    }

    auto lowerBound (Pointer p) const { return std::lower_bound (items.begin(), items.end(), p, below); }
    auto lowerBound (Pointer p) { return std::lower_bound (items.begin(), items.end(), p, below); }

    std::vector<Pointer> items;
};

/** Delivers one change to one listener. Built on the sender's stack, passed
    to Notifier::notify and given to every listener in turn. */
template <class Subject, class Listener>
struct Notification
{
    virtual ~Notification() = default;
    virtual void call (Subject* subject, Listener* listener) const = 0;
};

/** Calls (listener->*Method) (subject). */
template <class Subject, class Listener, auto Method>
struct NullaryNotification : Notification<Subject, Listener>
{
    void call (Subject* subject, Listener* listener) const override { (listener->*Method) (subject); }
};

/** Calls (listener->*Method) (subject, a1). A1 may be a value or a reference
    type; a referenced object must live as long as the send. */
template <class Subject, class Listener, auto Method, class A1>
struct UnaryNotification : Notification<Subject, Listener>
{
    explicit UnaryNotification (A1 a) : a1 (static_cast<A1> (a)) {}
    void call (Subject* subject, Listener* listener) const override { (listener->*Method) (subject, a1); }
    A1 a1;
};

/** Calls (listener->*Method) (subject, a1, a2). */
template <class Subject, class Listener, auto Method, class A1, class A2>
struct BinaryNotification : Notification<Subject, Listener>
{
    BinaryNotification (A1 a, A2 b) : a1 (static_cast<A1> (a)), a2 (static_cast<A2> (b)) {}
    void call (Subject* subject, Listener* listener) const override { (listener->*Method) (subject, a1, a2); }
    A1 a1;
    A2 a2;
};

/** Calls (listener->*Method) (subject, a1, a2, a3). */
template <class Subject, class Listener, auto Method, class A1, class A2, class A3>
struct TernaryNotification : Notification<Subject, Listener>
{
    TernaryNotification (A1 a, A2 b, A3 c) : a1 (static_cast<A1> (a)), a2 (static_cast<A2> (b)), a3 (static_cast<A3> (c)) {}
    void call (Subject* subject, Listener* listener) const override { (listener->*Method) (subject, a1, a2, a3); }
    A1 a1;
    A2 a2;
    A3 a3;
};

/** The listener list of a subject (which derives from it or holds one). No
    lock: all calls on one notifier come from one thread at a time. A copy of
    a notifier starts without listeners; assignment keeps the target's own. */
template <class Subject, class Listener, class NotificationType = Notification<Subject, Listener>>
class Notifier
{
public:
    using NotificationBase = NotificationType;

    Notifier() = default;
    Notifier (const Notifier&) {}
    Notifier& operator= (const Notifier&) { return *this; }
    virtual ~Notifier() = default;

    /** Registers the listener (once) and calls listenerAdded; during a
        notification the addition waits until the outermost one ends. */
    void addListener (Listener* listener)
    {
        if (depth > 0)
        {
            pendingAdditions.insert (listener);
            return;
        }

        listeners.insert (listener);
        listenerAdded (listener);
    }

    /** Unregisters the listener and calls listenerRemoved; during a
        notification the listener hears nothing more from it or nested ones,
        and the removal is applied when the outermost one ends. A listener
        that was added and then removed within one notification is simply
        not registered, so it may be destroyed straight away. */
    void removeListener (Listener* listener)
    {
        if (depth > 0)
        {
            if (pendingAdditions.erase (listener) && ! listeners.contains (listener))
                return;

            pendingRemovals.insert (listener);
            return;
        }

        listeners.erase (listener);
        listenerRemoved (listener);
    }

    /** Delivers the notification to every listener, in address order. */
    void notify (Subject* subject, const NotificationType& notification)
    {
        ++depth;

        try
        {
            for (int i = 0; i < listeners.size(); ++i)
            {
                auto* listener = listeners[i];
                if (! pendingRemovals.empty() && pendingRemovals.contains (listener))
                    continue;

                notification.call (subject, listener);
            }
        }
        catch (...)
        {
            // A throwing listener must not leave the notifier deferring forever.
            endNotification();
            throw;
        }

        endNotification();
    }

    /** Delivers the notification to every listener but the excluded one (a
        null or unregistered listener excludes nothing). */
    void notifyExcept (Subject* subject, Listener* excluded, const NotificationType& notification)
    {
        const bool exclude = excluded != nullptr && listeners.contains (excluded);
        if (exclude)
            removeListener (excluded);

        try
        {
            notify (subject, notification);
        }
        catch (...)
        {
            if (exclude)
                addListener (excluded);
            throw;
        }

        if (exclude)
            addListener (excluded);
    }

    int getNumListeners() const noexcept { return listeners.size(); }
    Listener* getListener (int index) const { return listeners[index]; }
    bool hasListener (Listener* listener) const { return listeners.contains (listener); }

    /** Number of notify calls in progress on this notifier. */
    int getDepth() const noexcept { return depth; }
    bool isNotifying() const noexcept { return depth > 0; }

protected:
    /** Called after a listener has been put into the list. */
    virtual void listenerAdded (Listener*) {}

    /** Called after a listener has been taken out of the list. */
    virtual void listenerRemoved (Listener*) {}

private:
    void endNotification()
    {
        if (--depth > 0)
            return; // an outer notify on this notifier applies the changes

        depth = 0;

        if (! pendingRemovals.empty())
        {
            auto removals = std::move (pendingRemovals);
            pendingRemovals.clear();
            for (auto* l : removals)
                removeListener (l);
        }

        if (! pendingAdditions.empty())
        {
            auto additions = std::move (pendingAdditions);
            pendingAdditions.clear();
            for (auto* l : additions)
                addListener (l);
        }
    }

    int32_t depth = 0;
    SortedSet<Listener*> listeners;
    SortedSet<Listener*> pendingAdditions;
    SortedSet<Listener*> pendingRemovals;
};
} // namespace core
