#include <pipes/pipes_Filter.h>

#include <algorithm>

namespace pipes
{
Filter::~Filter()
{
    // Input ports are usually members of the subclass and are gone by now;
    // any that are left must not call a dead filter.
    for (auto* port : inputs)
        port->removeListener (this);
}

void Filter::portChanged (ConnectionPortBase*)
{
    if (dirty || updating)
        return;

    dirty = true;
    for (auto* output : outputs)
        output->trigger();
}

void Filter::portDeleted (ConnectionPortBase* port)
{
    inputs.erase (std::remove (inputs.begin(), inputs.end(), port), inputs.end());
}

void Filter::addInput (ConnectionPortBase* port)
{
    port->addListener (this);
    inputs.push_back (port);
}

void Filter::addOutput (ConnectionPortBase* port)
{
    outputs.push_back (port);
}

void Filter::removeInput (ConnectionPortBase* port, bool stopListening)
{
    auto it = std::find (inputs.begin(), inputs.end(), port);
    if (it == inputs.end())
        return;
    if (stopListening)
        port->removeListener (this);
    inputs.erase (it);
}

void Filter::invalidate()
{
    if (updating)
        return;

    dirty = true;
    for (auto* output : outputs)
        output->trigger();
}

void Filter::update()
{
    if (! dirty)
        return;
    dirty = false;

    std::vector<bool> wasEnabled;
    wasEnabled.reserve (outputs.size());
    for (auto* output : outputs)
    {
        wasEnabled.push_back (output->areNotificationsEnabled());
        output->disableNotifications();
    }

    updating = true;
    for (auto* input : inputs)
        input->update();
    process();
    updating = false;

    for (size_t i = 0; i < outputs.size(); ++i)
        if (wasEnabled[i])
            outputs[i]->enableNotifications();
}
}
