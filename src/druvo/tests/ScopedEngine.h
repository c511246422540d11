#pragma once

// The engine's process-wide objects for the life of a test or of a fixture:
// the running druvo::Engine when there is one (a fixture inside another
// shares the outer one's), else an engine of its own, without an audio
// interface. What uses the engine (decks, sources, readers, widgets) is made
// after the helper and goes before it: put it first among a fixture's members.
// A test that needs the audio interface makes an OfflineEngine
// (EngineTestSupport.h) before any of these.

#include <druvo/druvo_Engine.h>

#include "ScopedBehaviour.h"

#include <memory>

namespace druvo::test
{
class ScopedEngine
{
public:
    ScopedEngine()
        : own (Engine::current() == nullptr ? std::make_unique<Engine>() : nullptr),
          running (own != nullptr ? *own : *Engine::current())
    {
    }

    Engine& engine() const noexcept { return running; }
    Engine* operator->() const noexcept { return &running; }

private:
    std::unique_ptr<Engine> own;
    Engine& running;

    JUCE_DECLARE_NON_COPYABLE (ScopedEngine)
};
} // namespace druvo::test
