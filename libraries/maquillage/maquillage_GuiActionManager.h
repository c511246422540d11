#pragma once

// The skin's script engine and event hub: one JavaScript context on V8 in
// which every script of the skin runs, with delayed scripts and a watchdog that
// stops a script running too long; the listener through which component events
// become control commands and scripts, and control states reach components.

#include "maquillage_LayoutComponent.h"
#include "maquillage_StylableImageButtonComponent.h"

#include <control/control_ControlAction.h>
#include <control/control_ControlAddress.h>
#include <control/control_StateChangeListener.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace control
{
class AliasTranslator;
class ControlCenter;
}

namespace maquillage
{
class LayoutManager;

class GuiActionManager : public juce::KeyListener,
                         public control::StateChangeListener,
                         public juce::ComponentListener,
                         public juce::Button::Listener,
                         public juce::Slider::Listener,
                         public juce::TextEditor::Listener,
                         public StylableImageButtonComponent::Listener,
                         public LayoutComponent::Listener,
                         public juce::MultiTimer
{
public:
    /** Scripts nested deeper than this (a script whose dispatch runs it again) are dropped. */
    static constexpr int maxScriptNesting = 16;

    GuiActionManager();
    ~GuiActionManager() override;

    /** The one engine of the program, made on first use. */
    static GuiActionManager* getInstance();
    /** The engine if there is one, never making it. */
    static GuiActionManager* getInstanceWithoutCreating();
    /** Deletes the engine. */
    static void deleteInstance();

    void setAliasTranslator (control::AliasTranslator* translator) noexcept { aliasTranslator = translator; }
    control::AliasTranslator* getAliasTranslator() const noexcept { return aliasTranslator; }
    void setLayoutManager (LayoutManager* manager, juce::ApplicationCommandManager* commands) noexcept
    {
        layoutManager = manager;
        commandManager = commands;
    }
    LayoutManager* getLayoutManager() const noexcept { return layoutManager; }

    /** Runs a script of the skin's head (script name "initial_script" unless given). */
    void loadScript (const juce::String& text, const juce::String& sourceName = "initial_script");

    /** With delay 0 runs the script now ("contextual_script"): 0 when it ran, -1
        when it failed; result takes its value's text unless it is undefined.
        Any other delay schedules it and returns its timer id. */
    int evaluate (const juce::String& script, juce::String& result, int delayMs);

    /** Stops the delayed script of an id; it never runs. */
    void stopTimer (juce::uint64 id);

    /** Forgets the context: functions, variables, pending delayed scripts. */
    void resetContext();

    // What the script globals ask of the layout manager; nothing (false) without one.
    void relayout (bool animate);
    bool hasClass (const juce::String& id, const juce::String& className);
    void addClass (const juce::String& id, const juce::String& classes, bool animate);
    void removeClass (const juce::String& id, const juce::String& classes, bool animate);
    void appendChild (const juce::String& id, const juce::String& xml);
    /** The fragment put into the component's parent just before (after) it. */
    void insertChildBefore (const juce::String& id, const juce::String& xml);
    void insertChildAfter (const juce::String& id, const juce::String& xml);
    /** The behaviour attributes of the fragment's element set on (taken from) the component. */
    void setBehaviourAttributes (const juce::String& id, const juce::String& xml);
    void removeBehaviourAttributes (const juce::String& id, const juce::String& xml);
    void removeChild (const juce::String& id, int fadeMs);
    bool isMouseOver (const juce::String& id);
    void switchCase (const juce::String& switchId, const juce::String& caseId);

    /** The text a skin script stored under the key in the engine's internal
        settings; empty when none (or without a layout manager). */
    juce::String getSettingValue (const juce::String& key) const;
    void setSettingValue (const juce::String& key, const juce::String& value);

    // Control dispatch through the alias translator (nothing without one).
    void dispatchNormalControl (const juce::String& alias, double value);
    void dispatchLogicControl (const juce::String& alias, bool value);
    void dispatchIntegerControl (const juce::String& alias, int value);
    void dispatchStringControl (const juce::String& alias, const juce::String& value);

    // Handlers that scripts register: functions called with a key's description
    // or with a control's alias and Normal value.
    void registerKeyPressHandler (const juce::String& keyDescription, const juce::String& functionName);
    void unregisterKeyPressHandler (const juce::String& keyDescription, const juce::String& functionName);
    void registerCommandHandler (const juce::String& alias, const juce::String& functionName);
    void unregisterCommandHandler (const juce::String& alias, const juce::String& functionName);
    int getNumKeyPressHandlers() const noexcept { return (int) keyHandlers.size(); }
    int getNumCommandHandlers() const noexcept { return (int) commandHandlers.size(); }

    /** Listens to another control centre's broadcasts (null: to none). The
        program's centre, when there is one, is listened to from construction. */
    void setControlCenter (control::ControlCenter* centre);

    /** A text as one single-quoted script string literal that evaluates to
        exactly the text, whatever it holds. */
    static juce::String toScriptLiteral (const juce::String& text);
    /** A number as script text ("%.9g"). */
    static juce::String toScriptNumber (double value);

    //==============================================================================
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    /** A content's value changed: its script runs and/or its command is sent. */
    virtual void componentValueChanged (juce::Component* component, bool runScript, bool sendCommand);

    void stateChanged (const control::ControlState& state) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    /** An option of an option button was chosen. */
    void selectedOptionChanged (StylableImageButtonComponent* button) override;

    void leftMouseUp (LayoutComponent*) override;
    void leftMouseDown (LayoutComponent*) override;
    void rightMouseUp (LayoutComponent*) override;
    void rightMouseDown (LayoutComponent*) override;
    void mouseEnter (LayoutComponent*) override;
    void mouseExit (LayoutComponent*) override;
    void mouseDoubleClick (LayoutComponent*) override;
    void mouseDrag (LayoutComponent*) override;

    // Drag-and-drop queries of layout components (their scripts, texts escaped).
    bool isInterestedInDrop (LayoutComponent& target, const juce::String& description);
    bool isDragRefused (LayoutComponent& target, const juce::String& description);
    void dropped (LayoutComponent& target, const juce::String& description);

    /** How long a script may run before it is terminated (2 s unless changed). */
    void setScriptTimeLimit (int milliseconds) noexcept { timeLimitMs = milliseconds; }
    /** The last script failure, "name:line: message", empty when none. */
    const juce::String& getLastError() const noexcept { return lastError; }
    /** Whether a context exists. */
    bool hasContext() const noexcept;
    /** The number of delayed scripts waiting. */
    int getNumPendingTimers() const noexcept { return (int) timers.size(); }

    void timerCallback (int timerID) override;

private:
    class Engine;
    friend class Engine;

    bool runScript (const juce::String& source, const juce::String& name, juce::String& result);
    void runEventScript (const juce::String& script);
    /** An address text read as an address, else as an alias; false when neither. */
    bool readAddress (const juce::String& text, control::ControlAddress& out) const;
    void send (const control::ControlAddress& address, const control::ControlAction& action);
    void send (const juce::String& addressText, const control::ControlAction& action);
    void dispatch (const juce::String& alias, const control::ControlAction& action);

    control::AliasTranslator* aliasTranslator = nullptr;
    LayoutManager* layoutManager = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    std::unique_ptr<Engine> engine;
    juce::uint64 nextTimerId = 0;
    std::map<juce::uint64, juce::String> timers;
    /** Key-press handlers ordered by key code (modifiers are not compared when called). */
    std::multimap<int, std::pair<juce::KeyPress, juce::String>> keyHandlers;
    std::multimap<control::ControlAddress, juce::String> commandHandlers;
    control::ControlCenter* controlCenter = nullptr;
    int timeLimitMs = 2000;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (GuiActionManager)
};
}
