#pragma once

// The skin's script engine: one JavaScript context on V8 in which every script
// of the skin runs, with delayed scripts and a watchdog that stops a script
// running too long.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace control { class AliasTranslator; }

namespace maquillage
{
class LayoutManager;

class GuiActionManager : public juce::MultiTimer
{
public:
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
    void removeChild (const juce::String& id, int fadeMs);
    bool isMouseOver (const juce::String& id);
    void switchCase (const juce::String& switchId, const juce::String& caseId);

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

    control::AliasTranslator* aliasTranslator = nullptr;
    LayoutManager* layoutManager = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    std::unique_ptr<Engine> engine;
    juce::uint64 nextTimerId = 0;
    std::map<juce::uint64, juce::String> timers;
    int timeLimitMs = 2000;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (GuiActionManager)
};
}
