#pragma once

// The controller mapping of the computer keyboard: the keyboard event pool
// feeds the keyboard event mapping set; there is no output side.

#include "mapped_ControllerMappingWithSets.h"
#include "mapped_KeyboardEventMappingSet.h"

#include <functional>

namespace control
{
class KeyboardLiveMapper;

class KeyboardControllerMapping : public ControllerMappingWithSets
{
public:
    KeyboardControllerMapping (ControlCenter& centre, AliasTranslator* aliases);
    ~KeyboardControllerMapping() override;

    /** Learns a key for the address: the keys go to a live mapper while its
        dialog runs modally (mappingIndex: the mapping changed, -1 a new one). */
    void learn (const ControlAddress& address, int mappingIndex, juce::LookAndFeel* lookAndFeel) override;
    bool canLearn() const override { return true; }

    /** Runs the learning dialog until it closes; tests answer it instead. */
    using ModalRunner = std::function<int (KeyboardLiveMapper& mapper, juce::AlertWindow& window)>;
    /** Replaces the modal loop (none: the real one); gives the previous one. */
    static ModalRunner setModalRunner (ModalRunner runner);
    int getKind() const override { return KeyboardKind; }
    void listEventsFor (const ControlAddress& address, EventMapping& out) const override;

    /** The key listener that the program's windows hand their keys to. */
    KeyboardEventPool* getEventPool() const noexcept { return pool.get(); }
    KeyboardEventMappingSet& getKeyboardSet() const noexcept { return static_cast<KeyboardEventMappingSet&> (getInputSet()); }

private:
    std::unique_ptr<KeyboardEventPool> pool;
};
} // namespace control
