#pragma once

#include <pipes/pipes_Filter.h>

namespace pipes
{
/** An output on the port kind P, owned by one filter for its whole life.
    Reading a dirty output makes the filter compute. Outputs do not connect
    and have no text form. */
template <class P>
class Output : public P
{
public:
    /** Starts dirty, like its filter, so that the first read computes. */
    explicit Output (Filter& owner) : filter (&owner)
    {
        owner.addOutput (this);
        this->dirty = true;
    }

    Filter* getFilter() const noexcept { return filter; }

    void update() override
    {
        if (! this->dirty)
            return;
        this->dirty = false;
        filter->update();
    }

    bool connect (ConnectionPortBase*, bool) override { return false; }
    bool toString (juce::String&) override { return false; }
    bool fromString (const juce::String&, bool) override { return false; }
    void portDeleted (ConnectionPortBase*) override {}

private:
    Filter* filter;
};
}
