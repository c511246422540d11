#pragma once

// Dataflow ports: push-dirty, pull-value. A change at a source marks every
// port downstream dirty at once and tells their listeners; values are copied
// (and filters computed) only when somebody reads a dirty port.

#include <core/core_Notifier.h>

#include <juce_core/juce_core.h>

namespace pipes
{
class ConnectionPortBase;

/** Hears the changes of the ports it watches. */
class ConnectionPortBaseListener
{
public:
    virtual ~ConnectionPortBaseListener() = default;

    /** A watched port has changed. */
    virtual void portChanged (ConnectionPortBase* port) = 0;

    /** The port is being destroyed. */
    virtual void portDeleted (ConnectionPortBase* port);
};

/** The base of every port. Ports have no lock: one port graph is used on one
    thread (the message thread). */
class ConnectionPortBase : public ConnectionPortBaseListener
{
public:
    using Listeners = core::Notifier<ConnectionPortBase, ConnectionPortBaseListener>;

    ConnectionPortBase() = default;
    ConnectionPortBase (const ConnectionPortBase&) = delete;
    ConnectionPortBase& operator= (const ConnectionPortBase&) = delete;

    /** Tells every listener that the port goes, then removes them all. */
    ~ConnectionPortBase() override;

    /** From a source: when clean, trigger; when already dirty, the change has
        been passed on already. */
    void portChanged (ConnectionPortBase* source) override;
    void portDeleted (ConnectionPortBase* source) override;

    /** Brings the other port up to date, takes its value, then notifies. */
    virtual void copyFrom (ConnectionPortBase& other) = 0;

    /** Brings the port up to date and writes its text form; false when the
        kind has none. */
    virtual bool toString (juce::String& text) = 0;

    /** Parses the text into the value (and notifies when asked); false when
        the text does not parse (the value is then unchanged) or the kind has
        no text form. */
    virtual bool fromString (const juce::String& text, bool notify) = 0;

    /** Brings a dirty port up to date; nothing when clean. */
    virtual void update() = 0;

    virtual bool connect (ConnectionPortBase* source, bool triggerNow);
    virtual bool isConnected() const;
    virtual bool isConnectedTo (const ConnectionPortBase* port) const;
    virtual void disconnect();

    /** Resets the value when a connection ends (reference ports let go of
        their object and notify); nothing for value ports. */
    virtual void clear();

    virtual bool hasValue() const;
    virtual bool copiesValue() const;

    /** Marks the port dirty and, when notifications are enabled, tells every
        listener. */
    virtual void trigger();

    /** Tells every listener (when enabled) without changing dirty. */
    void notifyListeners();

    void disableNotifications() noexcept { notificationsEnabled = false; }
    void enableNotifications() noexcept { notificationsEnabled = true; }
    bool areNotificationsEnabled() const noexcept { return notificationsEnabled; }

    bool isDirty() const noexcept { return dirty; }

    /** Immediate, or when the running notification ends. */
    void addListener (ConnectionPortBaseListener* listener) { listeners.addListener (listener); }
    void removeListener (ConnectionPortBaseListener* listener) { listeners.removeListener (listener); }
    int getNumListeners() const noexcept { return listeners.getNumListeners(); }
    bool isNotifying() const noexcept { return listeners.isNotifying(); }

protected:
    bool dirty = false;
    Listeners listeners;
    bool notificationsEnabled = true;
};
}
