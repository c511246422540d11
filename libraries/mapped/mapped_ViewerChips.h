#pragma once

// Chips that look inside a running circuit: "NormalHistory" plots the last
// second of a normal value ("Oscilloscope"), "CommandViewer" lists every
// command that reaches it ("Command Viewer"). Their windows open when the
// graph engine asks the wrapper to show its object's window. "MappingTest"
// and "MappedTest" feed typed values through by hand. Message thread.

#include "mapped_ControlPins.h"
#include "mapped_Plugin.h"
#include "mapped_ValueChips.h"

#include <core/core_Notifier.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace mapped
{
class PopupWindow;

class PopupWindowListener
{
public:
    virtual ~PopupWindowListener() = default;
    /** The window is about to delete itself. */
    virtual void popupWindowClosing (PopupWindow* window) = 0;
};

/** A light grey window with a close button that owns its content. */
class PopupWindow : public juce::DocumentWindow
{
public:
    PopupWindow (const juce::String& title, juce::Component* contentToOwn);
    /** Tells the listeners, then deletes itself. */
    void closeButtonPressed() override;

    void addListener (PopupWindowListener* l) { listeners.addListener (l); }
    void removeListener (PopupWindowListener* l) { listeners.removeListener (l); }

private:
    core::Notifier<PopupWindow, PopupWindowListener> listeners;
};

/** A new popup window of that size, centred, shown, on top (resizable by
    its border when asked), the listener told of its closing. */
PopupWindow* openPopup (const juce::String& title, juce::Component* content, PopupWindowListener* listener, int width = 400,
                        int height = 400, bool resizable = false);

/** Records (time, value) samples of its normal input. Only the samples the
    plot can still reach are kept: those of the last second and the first one
    before it. */
class NormalHistoryChip : public mapping::Chip
{
public:
    struct Sample
    {
        juce::int64 time;
        float value;
    };

    NormalHistoryChip();
    void inputChanged (mapping::ChipPin& pin) override;
    /** Adds a sample taken at that wall-clock time and drops those the plot
        can no longer reach. */
    void addSample (juce::int64 time, float value);
    const std::vector<Sample>& getSamples() const noexcept { return samples; }

    mapping::NormalPin* const input;

    /** The span the plot shows. */
    static constexpr juce::int64 spanMs = 1000;

private:
    std::vector<Sample> samples;
};

/** The step curve of the last second: newest value at the right edge, 0 at
    the bottom and 1 at the top, over a dashed green grid. */
class HistoryComponent : public juce::Component, private juce::Timer
{
public:
    explicit HistoryComponent (NormalHistoryChip& chip);
    void start() { startTimer (1); }
    void paint (juce::Graphics& g) override;
    /** The curve of the samples seen at `now` inside the area. */
    static juce::Path makeCurve (const std::vector<NormalHistoryChip::Sample>& samples, juce::int64 now, juce::Rectangle<float> area);

private:
    void timerCallback() override { repaint(); }
    NormalHistoryChip& chip;
};

/** White text on black, read-only: one line per command. */
class EventViewer : public juce::TextEditor
{
public:
    EventViewer();
};

class CommandViewerChip : public mapping::Chip
{
public:
    CommandViewerChip();
    void inputChanged (mapping::ChipPin& pin) override;
    /** "<time of day> : command code: <command>" and a line break. */
    void appendCommand (const control::ControlCommand& command);
    void setViewer (EventViewer* v) noexcept { viewer = v; }
    EventViewer* getViewer() const noexcept { return viewer; }

    control::ControlCommandPin* const input;

private:
    EventViewer* viewer = nullptr;
};

/** The catalogue wrappers that open the windows. */
class NormalHistory : public Chip, public PopupWindowListener
{
public:
    NormalHistory();
    ~NormalHistory() override;
    const juce::String& getClassName() const override;
    Chip* clone() const override { return new NormalHistory; }
    void showWindow() override;
    void popupWindowClosing (PopupWindow*) override { window = nullptr; }
    PopupWindow* getWindow() const noexcept { return window; }
    NormalHistoryChip& getHistoryChip() const { return static_cast<NormalHistoryChip&> (*getMappingChip()); }

private:
    PopupWindow* window = nullptr;
};

class CommandViewer : public Chip, public PopupWindowListener
{
public:
    CommandViewer();
    ~CommandViewer() override;
    const juce::String& getClassName() const override;
    Chip* clone() const override { return new CommandViewer; }
    void showWindow() override;
    void popupWindowClosing (PopupWindow*) override;
    PopupWindow* getWindow() const noexcept { return window; }
    CommandViewerChip& getViewerChip() const { return static_cast<CommandViewerChip&> (*getMappingChip()); }

private:
    PopupWindow* window = nullptr;
};

/** The developer's test chip with five pairs of action kinds after the six
    of its base: action, logicAction, normalAction, polarAction, realAction. */
class TestChip : public mapping::TestChip
{
public:
    TestChip();
};

/** The catalogue's test chips ("MappingTest", "MappedTest"): no window. */
class MappingTestChip : public Chip
{
public:
    MappingTestChip() : Chip (new mapping::TestChip) {}
    const juce::String& getClassName() const override;
    Chip* clone() const override { return new MappingTestChip; }
};

class MappedTestChip : public Chip
{
public:
    MappedTestChip() : Chip (new TestChip) {}
    const juce::String& getClassName() const override;
    Chip* clone() const override { return new MappedTestChip; }
};

/** Registers "NormalHistory", "CommandViewer" and the test chips "MappingTest"
    and "MappedTest" with the plug-in. */
void registerViewerChips (Plugin& plugin);
} // namespace mapped
