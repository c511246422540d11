#pragma once

// The program's test mode for the app checks (tests/support/app_harness.sh):
// when the environment variable TANDRO_TEST_PROBE names a file, the running
// program keeps in that file where each skin component with an id is on the
// screen, one line per component:
//
//     <id> <x> <y> <width> <height> <visible> <enabled>
//
// in screen pixels, visible 1 when the component is showing (it and all its
// parents visible, its window on the screen), else 0, enabled 1 when it (and
// the component it shows) takes input, else 0. The lines follow the
// layout tree, the main layout first, then the skin's desktop windows, then
// the program's other windows ("window:<name>", with "part:<name>" for each
// of their named components: "window:Quit_Tandro_DJ_Kv?", "part:No", and
// "text:<what it shows>" after each label that shows a text; the skin
// engine's untitled layout debug window is "window:layoutDebug"), then
// the entries of the open popup menus, each named "menu:<its text>" (spaces
// as "_"; separators have no line), top to bottom, the menus in the order
// they opened, enabled 0 for an entry that cannot be chosen, and two more
// fields: the shortcut key the entry shows ("alt_+_F4", "-" for none) and 1
// when it opens a sub-menu, else 0, then 1 when it shows a tick, else 0. After the collection panel's line come
// the album strip's, while it shows: "albumStripTitle:<title>" for its title
// bar and "albumTile:<place>:<album>" for each tile in view; then
// its track table's: "trackColumn:<property>" for each visible column (its
// header cell, clipped to the table), "trackSort:<property>:forwards" (or
// ":backwards") for the sort column, and "trackRow:<place>:<title>" for each
// row in view, top to bottom, each followed by "trackCell:<place>:<property>:<text>"
// for its cells in the visible columns, with the text each shows. A sample pad's line ("S1P1-Pad") is followed by
// "padName:<the name it shows>" while it shows one. The
// file is rewritten (a temporary file renamed over it, so a reader never sees
// half of it) a moment after every change: a message-thread timer compares
// the text with the last one written.
//
// The settle counter: a file named like the probe file with ".settle" added
// is a question. At its next look the probe takes the question away and
// settles: it lets the message queue as it stood run, the asynchronous
// updates pending then and those they post in turn, and the layout (no
// component still moving in an animation), until a turn of the queue leaves
// the layout's text as it was; then it paints what waits to be painted,
// writes the probe file, and advances the counter it keeps in the file named
// like the probe file with ".settled" added (rewritten the same way). A
// reader that asked after reading the counter and then sees it advance knows
// that everything the program was given before the question has run, and the
// probe file shows the result (tests/support/app_probe.md).
//
// Last comes "blockedClick:<count>:<window name>" with that window's place
// once a modal window has taken a click meant for another (a click on the
// menu bar while a progress window holds the program): the count since the
// start, the modal window that took the last one. A reader that clicked
// sees there whether the program answered its click that way.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace maquillage { class LayoutManager; }

namespace quorvel
{
class TestProbe : private juce::Timer, private juce::MouseListener, private juce::DeletedAtShutdown
{
public:
    static constexpr const char* environmentVariable = "TANDRO_TEST_PROBE";
    /** How often the layout is looked at. */
    static constexpr int periodMs = 100;

    /** Starts the probe of the process-wide layout manager when the
        environment asks for one (once; deleted with the framework's
        shut-down objects). Message thread. */
    static void startIfRequested();

    /** A probe writing the layout of the manager that `manager` answers
        (null while there is none) into `target`; it looks every periodMs
        once started. */
    TestProbe (juce::File target, std::function<maquillage::LayoutManager*()> manager);
    ~TestProbe() override;

    /** Starts looking, and counting the clicks a modal window keeps from
        the window under the mouse. */
    void start();

    /** Writes the file when the layout's text differs from the last one
        written (or nothing was written yet); true when it wrote. */
    bool update();

    /** Asks the probe to settle (as the question file does): the counter
        advances once everything queued before the question has run (see
        above). A question while it settles makes it count its turns again,
        so that one answer comes after what both found queued. */
    void askToSettle();
    /** How often the probe has settled. */
    int getSettleCount() const noexcept { return settleCount; }
    /** The question file and the answer file of `target` (see above). */
    static juce::File getQuestionFile (const juce::File& target) { return target.getSiblingFile (target.getFileName() + ".settle"); }
    static juce::File getAnswerFile (const juce::File& target) { return target.getSiblingFile (target.getFileName() + ".settled"); }

    /** The probe text of a manager's layout (see above); empty without a layout. */
    static juce::String describe (const maquillage::LayoutManager& manager);
    /** The probe lines of the program's other shown windows (dialogs,
        question boxes with a name; not the main window, the skin's or the
        menus), while the skin has a main layout: the
        window as "window:<its name>", then each of its named components, at
        any depth, as "part:<its name>". */
    static juce::String describeOtherWindows (const juce::Component* mainLayout);
    /** The probe lines of the entries of the open popup menus. */
    static juce::String describeOpenMenus();
    /** The probe line of the clicks a modal window took (see above); empty
        before the first. */
    juce::String describeBlockedClicks() const;

private:
    void timerCallback() override;
    /** A mouse button pressed over a window that a modal window holds: the
        framework gives it to the modal window (brought to the front), not to
        the component under the mouse. */
    void mouseDown (const juce::MouseEvent&) override;
    juce::String currentText() const;
    /** One turn of settling: run from the message queue, behind what was queued before. */
    void settleTurn();
    void postSettleTurn();
    void answer();

    /** Turns of the queue a settling takes at least, and at most when the
        layout's text keeps changing (a component that changes on every turn). */
    static constexpr int minimumSettleTurns = 3, maximumSettleTurns = 100;

    juce::File target;
    std::function<maquillage::LayoutManager*()> manager;
    juce::String lastWritten;
    bool written = false;
    bool settling = false, waitingForAnimation = false;
    int settleTurns = 0, settleCount = 0;
    juce::String settleText;
    int blockedClicks = 0;
    juce::String blockedBy;
    juce::Rectangle<int> blockedByBounds;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TestProbe)
    JUCE_DECLARE_NON_COPYABLE (TestProbe)
};
}
