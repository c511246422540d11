#pragma once

// A test's own behaviour of the dialogs, alerts and waits (UiBehaviour): a
// copy of the one in use, in use for the helper's life, whose members the
// test sets. Make it before the engine, program or widgets that ask it, and
// let it go after them (first among a fixture's members).

#include <druvo/base/druvo_UiBehaviour.h>

namespace druvo::test
{
class ScopedBehaviour
{
public:
    ScopedBehaviour() : behaviour (UiBehaviour::current()), inUse (behaviour) {}

    UiBehaviour& get() noexcept { return behaviour; }
    UiBehaviour* operator->() noexcept { return &behaviour; }

private:
    UiBehaviour behaviour;
    UiBehaviour::Scope inUse;

    JUCE_DECLARE_NON_COPYABLE (ScopedBehaviour)
};
} // namespace druvo::test
