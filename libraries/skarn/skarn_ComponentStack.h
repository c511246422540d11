#pragma once

// Children laid over each other, each visible one filling the stack; a bit
// mask on a dataflow input says which are hidden (bit i hides child i).

#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace skarn
{
class ComponentStack : public juce::Component,
                       private juce::AsyncUpdater,
                       private juce::ComponentListener,
                       public pipes::Filter
{
public:
    ComponentStack();
    ~ComponentStack() override;

    juce::String getFilterName() const override { return "ComponentStack"; }
    /** A negative mask changes nothing; otherwise child i shows exactly
        when bit i (modulo 32) is clear. */
    void process() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

    void resized() override;
    void childrenChanged() override;

    pipes::Input<pipes::IntPort> hiddenMask { *this, 0 };

private:
    void handleAsyncUpdate() override { resized(); }
    void componentVisibilityChanged (juce::Component&) override { triggerAsyncUpdate(); }
    void applyMask (int mask);

    std::vector<juce::Component*> watched;
};
}
