#pragma once

#include <pipes/pipes_ConnectionPortBase.h>

#include <juce_events/juce_events.h>

namespace pipes
{
/** A port without a value that brings itself up to date on the message
    thread after every trigger. A filter with such an output (Output of
    DummyPort) therefore recomputes after every change of its inputs, even
    when nobody reads its outputs. */
class DummyPort : public ConnectionPortBase, private juce::AsyncUpdater
{
public:
    DummyPort()
    {
        ConnectionPortBase::trigger();
        triggerAsyncUpdate();
    }

    ~DummyPort() override { cancelPendingUpdate(); }

    void trigger() override
    {
        ConnectionPortBase::trigger();
        triggerAsyncUpdate();
    }

    void copyFrom (ConnectionPortBase& other) override
    {
        other.update();
        notifyListeners();
    }

    bool toString (juce::String&) override { return false; }
    bool fromString (const juce::String&, bool) override { return false; }
    void update() override { dirty = false; }

private:
    void handleAsyncUpdate() override { update(); }
};
}
