#pragma once

#include "control_ControlTable.h"
#include "control_Controllable.h"

namespace control
{
/** A target with its own control table, from which the program's decks, mixer,
    effects, sampler, recorder, browser and main window derive. */
class Controlled : public Controllable
{
public:
    explicit Controlled (Controllable* next = nullptr);

    void setNextControllable (Controllable* next) noexcept { nextTarget = next; }

    void setIdentity (juce::uint8 family, juce::uint8 index, const juce::String& displayName);
    void getIdentity (juce::uint8& family, juce::uint8& index, juce::String& displayName) const;

    /** Registers a control at @ctl[family][index][][controlId] of this target. */
    ControlAddress addControl (int controlId, core::Ref<Control> control, const juce::String& name,
                               const juce::String& label, int direction, bool hidden);

    /** The same without accessor: value type Trigger, direction 2. */
    ControlAddress addControlWithoutAccessor (int controlId, const juce::String& name, const juce::String& label,
                                              bool hidden);

    /** Registers a framework command of this target as @app[commandID]. */
    ControlAddress addCommandControl (const juce::ApplicationCommandInfo& info);

    ControlTable& getControlTable() noexcept { return table; }
    const ControlTable& getControlTable() const noexcept { return table; }

    int getNumControls() override;
    bool getControlInfo (int index, ControlInfo& info) override;
    using Controllable::perform;
    bool perform (const ControlCommand& command, const Modifiers& modifiers) override;
    bool performHere (const ControlCommand& command, const Modifiers& modifiers) override;
    Controllable* getNextControllable() override { return nextTarget; }
    bool findControlInfo (const ControlAddress& address, ControlInfo& info) override;
    bool getControlValue (const ControlAddress& address, ControlValue& value) override;
    void controllableHook (int) override {}

    /** The most targets a command visits along the chain. */
    static constexpr int maxChainTargets = 101;

private:
    ControlTable table;
    Controllable* nextTarget = nullptr;
    juce::uint8 family = 0, index = 0;
    juce::String displayName;
};

/** A target that answers for one family and instance without listing its
    controls: subclasses describe controls and give their values on request. */
class LegacyDevice : public Controlled
{
public:
    LegacyDevice (juce::uint8 family, juce::uint8 index, Controllable* next = nullptr);

    bool findControlInfo (const ControlAddress& address, ControlInfo& info) override;
    bool getControlValue (const ControlAddress& address, ControlValue& value) override;

    virtual bool getValue (int control, ControlValue& value) = 0;
    virtual bool describe (const ControlAddress& address, ControlInfo& info) = 0;

private:
    bool owns (const ControlAddress& address) const noexcept;

    const juce::uint8 deviceFamily, deviceIndex;
};
}
