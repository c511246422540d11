#pragma once

#include <pipes/pipes_Filter.h>

#include <utility>

namespace pipes
{
/** An input on the port kind P: connected to one source of the same kind, it
    becomes dirty when the source changes and pulls the value when read. */
template <class P>
class Input : public P
{
public:
    Input() = default;

    /** An input of the filter: the filter listens to it and lists it. */
    explicit Input (Filter& filter) { filter.addInput (this); }

    /** An input of the filter with a starting value (set and notified). */
    template <class V>
    Input (Filter& filter, const V& initial)
    {
        filter.addInput (this);
        this->setValue (initial);
    }

    ~Input() override { disconnect(); }

    bool connect (ConnectionPortBase* newSource, bool triggerNow) override
    {
        if (newSource == source)
            return true;
        if (newSource == nullptr || dynamic_cast<P*> (newSource) == nullptr)
            return false;

        disconnect();
        source = newSource;
        source->addListener (this);

        if (triggerNow && this->hasValue())
            this->trigger();
        return true;
    }

    void disconnect() override
    {
        if (source == nullptr)
            return;

        this->clear();
        source->removeListener (this);
        source = nullptr;
    }

    bool isConnected() const override { return source != nullptr; }
    bool isConnectedTo (const ConnectionPortBase* port) const override { return source != nullptr && source == port; }

    ConnectionPortBase* getSource() const noexcept { return source; }

    /** Pulls the value from the source without telling anybody downstream:
        they were told when the change was pushed. */
    void update() override
    {
        if (! this->dirty)
            return;
        this->dirty = false;

        if (source != nullptr)
        {
            const bool wasEnabled = this->areNotificationsEnabled();
            this->disableNotifications();
            this->copyFrom (*source);
            if (wasEnabled)
                this->enableNotifications();
        }
    }

    void portDeleted (ConnectionPortBase* deleted) override
    {
        if (deleted == source)
            disconnect();
    }

private:
    ConnectionPortBase* source = nullptr;
};
}
