#pragma once

#include "control_ControlTable.h"
#include "control_ControllerMapping.h"
#include "control_Modifiers.h"
#include "control_StateChangeListener.h"

#include <core/core_Notifier.h>
#include <juce_events/juce_events.h>

#include <deque>
#include <map>
#include <vector>

namespace control
{
class EventMapping;

/** The program-wide hub of control: routes commands to their owners, keeps the
    global control catalogue and the framework's command manager, broadcasts
    control states to the controller mappings and state listeners, and applies
    soft take-over to Normal controls. Lives on the message thread; only
    broadcastValue and broadcastState may be called from other threads (they
    are then delivered on the message thread). */
class ControlCenter : public Controllable,
                      public core::Notifier<ControlCenter, StateChangeListener>,
                      public Modifiable,
                      private juce::AsyncUpdater,
                      private juce::MultiTimer
{
public:
    /** Told when a controller's position and the program's value differ, and
        when they agree again. */
    class TakeOverListener
    {
    public:
        virtual void takeOverChanged (const ControlAddress& address, const ControlValue& controllerValue,
                                      const ControlValue& currentValue) = 0;

    protected:
        ~TakeOverListener() = default;
    };

    static constexpr int takeOverTimeoutMs = 1000;

    ControlCenter();
    ~ControlCenter() override;

    // Set-up
    void setRootTarget (Controllable* root);
    Controllable* getRootTarget() const noexcept { return rootTarget; }
    void registerGlobalControls (Controllable& target);
    void registerCommandsOf (juce::ApplicationCommandTarget& target);
    void removeControlsOfCategory (const juce::String& category);
    void declareModifierChannel (int channel, const juce::String& name, const juce::String& description, int valueType);
    void addModifiable (Modifiable* listener);
    void removeModifiable (Modifiable* listener);
    void resetModifier (int channel);
    std::vector<ControlAddress> getModifierAddresses() const;
    Modifiers& getModifiers() noexcept { return modifiers; }

    void addControllerMapping (core::Ref<ControllerMapping> mapping);
    core::Ref<ControllerMapping> getControllerMapping (int kind, int n = 0) const;
    int getControllerMappingCount (int kind) const;
    void clearControllerMappings();

    void setFocusedDevice (juce::uint8 family, juce::uint8 index);
    void getFocusedDevice (juce::uint8& family, juce::uint8& index) const;

    void addStateChangeListener (StateChangeListener* l) { addListener (l); }
    void removeStateChangeListener (StateChangeListener* l) { removeListener (l); }
    void addTakeOverListener (TakeOverListener* l);
    void removeTakeOverListener (TakeOverListener* l);

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    const ControlTable& getGlobalTable() const noexcept { return globalTable; }

    // Commands
    bool perform (const ControlCommand& command, const Modifiers& modifiers) override;
    using Controllable::perform;
    void requireTakeOver();
    bool isTakeOverRequired() const noexcept { return ! directApply; }
    void ensureTakeOverState (const ControlAddress& address);
    /** Sets the take-over token of an address that has take-over state. */
    void setTakeOverToken (const ControlAddress& address, int token);
    int getTakeOverToken (const ControlAddress& address) const;
    /** The take-over record (the token) of an address, made when absent; it
        stays at its place while the centre lives. */
    int* getTakeOverRecord (const ControlAddress& address);
    void performWithTakeOver (NormalValueControl& control, const ControlCommand& command, ControlValue& cachedValue);

    // Queries
    int getNumControls() override;
    bool getControlInfo (int index, ControlInfo& info) override;
    bool performHere (const ControlCommand& command, const Modifiers& modifiers) override;
    Controllable* getNextControllable() override { return rootTarget; }
    bool findControlInfo (const ControlAddress& address, ControlInfo& info) override;
    bool getControlValue (const ControlAddress& address, ControlValue& value) override;
    void controllableHook (int) override {}

    int getValueType (const ControlAddress& address);
    juce::String getControlLabel (const ControlAddress& address);
    bool isControlMappable (const ControlAddress& address);
    juce::String getControlGroup (const ControlAddress& address);

    juce::StringArray getCategories() const;
    std::vector<juce::uint8> getInstancesOfCategory (const juce::String& category) const;
    std::vector<juce::uint8> getInstancesOfFamily (juce::uint8 family) const;
    juce::String getCategoryOfFamily (juce::uint8 family) const;
    juce::String getInstanceName (juce::uint8 family, juce::uint8 index) const;
    void fillInstanceChooser (const EventMapping& mapping, juce::ComboBox& chooser);
    std::vector<ControlAddress> getAddressesOfGroup (const juce::String& group, juce::uint8 index) const;
    std::vector<ControlAddress> getAddressesOfCategory (const juce::String& category, juce::uint8 index) const;
    std::vector<ControlAddress> getCommandsOfCategory (const juce::String& category) const;
    void addCommandToMenu (juce::PopupMenu& menu, int commandID, const juce::String& text);

    // Broadcasting
    void broadcastState (const ControlState& state);
    void broadcastAllStates();
    void broadcastValue (const ControlAddress& address, const ControlValue& controllerValue);
    void modifierChanged (Channel<Mod> channel, const ControlValue& value) override;

    /** The addresses whose take-over is pending, in timer order (for tests and
        diagnostics). */
    std::vector<ControlAddress> getPendingTakeOvers() const;

    /** The most targets the value lookup visits along the chain. */
    static constexpr int maxChainHops = 100;

private:
    struct QueuedValue
    {
        ControlAddress address;
        ControlValue controllerValue, currentValue;
        bool readCurrent = false; // queued off the message thread: read it here
    };

    void handleAsyncUpdate() override;
    void timerCallback (int timerID) override;
    void deliverState (const ControlState& state);
    void deliverTakeOver (QueuedValue entry);
    bool findGlobalInfo (const ControlAddress& address, ControlInfo& info) const;

    Controllable* rootTarget = nullptr;
    Modifiers modifiers;
    std::map<int, core::Ref<ControllerMapping>> controllerMappings;
    ControlTable globalTable;
    juce::ApplicationCommandManager commandManager;
    juce::uint8 focusedFamily = 0, focusedIndex = 0;
    bool directApply = true;
    std::map<ControlAddress, ControlValue> previousValues;
    std::map<ControlAddress, int> takeOverTokens;

    juce::CriticalSection queueLock;
    std::deque<QueuedValue> valueQueue;
    std::deque<ControlState> stateQueue;

    std::vector<std::pair<ControlAddress, int>> pendingTakeOvers;
    std::vector<TakeOverListener*> takeOverListeners;
};
}
