#pragma once

#include "control_ControlState.h"

namespace control
{
/** Hears the control states that the control centre broadcasts. */
class StateChangeListener
{
public:
    virtual ~StateChangeListener() = default;
    virtual void stateChanged (const ControlState& state) = 0;
};
}
