#pragma once

// A reference-counted processing stage with input and output ports. A change
// at an input only marks the filter dirty and passes that on to its outputs;
// the outputs are computed when one of them is read.

#include <pipes/pipes_ConnectionPortBase.h>

#include <core/core_RefCounted.h>

#include <vector>

namespace pipes
{
class Filter : public core::RefCounted, public ConnectionPortBaseListener
{
public:
    Filter() = default;
    ~Filter() override;

    /** The filter's name for diagnostics. */
    virtual juce::String getFilterName() const = 0;

    /** Computes the outputs from the inputs. */
    virtual void process() = 0;

    /** An input changed: unless dirty or computing, become dirty and trigger
        every output. */
    void portChanged (ConnectionPortBase* port) override;
    void portDeleted (ConnectionPortBase* port) override;

    /** Listens to the port and appends it to the inputs. */
    void addInput (ConnectionPortBase* port);

    /** Appends the port to the outputs (the output records the filter). */
    void addOutput (ConnectionPortBase* port);

    /** Removes the port from the inputs, keeping the order of the others;
        stops listening to it when asked. */
    void removeInput (ConnectionPortBase* port, bool stopListening);

    /** Forces a recomputation: unless computing, become dirty and trigger
        every output, even when already dirty. */
    void invalidate();

    /** Recomputes when dirty: pulls every input, then process(), with the
        outputs' notifications silenced. */
    void update();

    bool isDirty() const noexcept { return dirty; }
    bool isUpdating() const noexcept { return updating; }
    const std::vector<ConnectionPortBase*>& getInputs() const noexcept { return inputs; }
    const std::vector<ConnectionPortBase*>& getOutputs() const noexcept { return outputs; }

private:
    std::vector<ConnectionPortBase*> inputs;
    std::vector<ConnectionPortBase*> outputs;
    bool dirty = true;
    bool updating = false;
};

using FilterRef = core::Ref<Filter>;
}
