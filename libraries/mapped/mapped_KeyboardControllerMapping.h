#pragma once

// The controller mapping of the computer keyboard: the keyboard event pool
// feeds the keyboard event mapping set; there is no output side.

#include "mapped_ControllerMappingWithSets.h"
#include "mapped_KeyboardEventMappingSet.h"

namespace control
{
class KeyboardControllerMapping : public ControllerMappingWithSets
{
public:
    KeyboardControllerMapping (ControlCenter& centre, AliasTranslator* aliases);
    ~KeyboardControllerMapping() override;

    /** Learning a key comes with the live-mapping dialog; until then nothing
        is learnt. */
    void learn (const ControlAddress&, int, juce::LookAndFeel*) override {}
    bool canLearn() const override { return false; }
    int getKind() const override { return KeyboardKind; }
    void listEventsFor (const ControlAddress& address, EventMapping& out) const override;

    /** The key listener that the program's windows hand their keys to. */
    KeyboardEventPool* getEventPool() const noexcept { return pool.get(); }
    KeyboardEventMappingSet& getKeyboardSet() const noexcept { return static_cast<KeyboardEventMappingSet&> (getInputSet()); }

private:
    std::unique_ptr<KeyboardEventPool> pool;
};
} // namespace control
