#include "quorvel_TestProbe.h"
#include "quorvel_ToolDock.h"

#include <druvo/deck_panel/druvo_PreviewComponent.h>
#include <druvo/sampler_panel/druvo_SamplePadComponent.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <gorvi/gorvi_AnalysisTool.h>
#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_InfoPane.h>
#include <lube/objects/lube_PropertyNames.h>
#include <maquillage/maquillage_ApplicationMainWindow.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <skarn/skarn_CalendarComponent.h>
#include <skarn/skarn_TransientInfo.h>
#include <utility>
#include <vector>

namespace quorvel
{
namespace
{
/** Whether a component shows, as Component::isShowing() says, asking the
    window system whether a window is minimised once per window and pass:
    isShowing() asks it for every component (a round trip to the X server),
    and a pass looks at hundreds of them ten times a second. */
class ShowingPass
{
public:
    ShowingPass() : outer (current) { current = this; }
    ~ShowingPass() { current = outer; }

    static bool showing (const juce::Component& c) { return current != nullptr ? current->ask (c) : c.isShowing(); }

private:
    bool ask (const juce::Component& c)
    {
        const juce::Component* top = &c;
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        {
            if (! p->isVisible())
                return false;
            top = p;
        }
        auto* peer = top->getPeer();
        if (peer == nullptr)
            return false;
        for (const auto& [known, minimised] : peers)
            if (known == peer)
                return ! minimised;
        const bool minimised = peer->isMinimised();
        peers.emplace_back (peer, minimised);
        return ! minimised;
    }

    // The pass under way; the probe runs on the message thread only.
    static inline ShowingPass* current = nullptr;
    ShowingPass* const outer;
    std::vector<std::pair<const juce::ComponentPeer*, bool>> peers;

    JUCE_DECLARE_NON_COPYABLE (ShowingPass)
};

void describeProbeLine (const juce::String& id, const juce::Component& c, bool enabled, juce::String& out)
{
    const auto r = c.getScreenBounds();
    // One word per id, so that a line always splits into seven fields.
    out << id.replaceCharacters (" \t\r\n", "____") << ' ' << r.getX() << ' ' << r.getY() << ' ' << r.getWidth() << ' '
        << r.getHeight() << ' ' << (ShowingPass::showing (c) ? 1 : 0) << ' ' << (enabled ? 1 : 0) << '\n';
}

/** Reads what a popup menu entry draws: the entry is painted once, off the
    screen, through this look-and-feel, which notes the item it is given. */
class ProbeMenuItemReader final : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>&, bool, const juce::PopupMenu::Item& item,
                                       const juce::PopupMenu::Options&) override
    {
        keyText = item.shortcutKeyDescription;
        opensSubMenu = item.subMenu != nullptr;
    }

    void read (juce::Component& entry)
    {
        keyText = {};
        opensSubMenu = false;
        entry.setLookAndFeel (this);
        juce::Image scratch (juce::Image::ARGB, juce::jmax (1, entry.getWidth()), juce::jmax (1, entry.getHeight()), true);
        juce::Graphics g (scratch);
        entry.paintEntireComponent (g, false);
        entry.setLookAndFeel (nullptr);
    }

    juce::String keyText;
    bool opensSubMenu = false;
};

/** The Info button and pane; per section its header ("infoSection:<id>:<0|1 open>"),
    the value widgets of an open one ("infoField:<id>:<property>:<shown text>", and
    "infoFocus:<id>:<property>" for the one holding the keyboard focus)
    and its command buttons ("infoCommand:<id>:<text>"). */
void describeInfoPane (const ToolDock& dock, juce::String& out)
{
    const auto& button = dock.getInfoButton();
    describeProbeLine ("infoButton:" + juce::String (button.getToggleState() ? 1 : 0), button, button.isEnabled(), out);
    auto& pane = dock.getInfoPane();
    describeProbeLine ("infoPane", pane, pane.isEnabled(), out);
    auto& content = pane.getContent();
    for (int i = 0; i < content.getNumSections(); ++i)
    {
        auto* section = dynamic_cast<gorvi::InfoSection*> (content.getSection (i));
        auto* header = content.getHeader (i);
        if (section == nullptr || header == nullptr)
            continue;
        const auto id = section->getId();
        describeProbeLine ("infoSection:" + id + ":" + juce::String (content.isSectionOpen (i) ? 1 : 0), *header, true, out);
        if (! content.isSectionOpen (i))
            continue;
        for (const auto& field : section->getFields())
        {
            const auto name = lube::getPropertyName (lube::Id (field.property));
            describeProbeLine ("infoField:" + id + ":" + name + ":" + gorvi::InfoSection::getShownText (field).substring (0, 200),
                               *field.widget, field.widget->isEnabled(), out);
            // A check types into a field only once it holds the keyboard.
            if (field.widget->hasKeyboardFocus (true))
                describeProbeLine ("infoFocus:" + id + ":" + name, *field.widget, true, out);
        }
        std::function<void (juce::Component&)> buttons = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getProperties().contains ("cmdId"))
                    describeProbeLine ("infoCommand:" + id + ":" + b->getName(), *b, b->isEnabled(), out);
                buttons (*child);
            }
        };
        buttons (*section);
    }
}

void describeProbeTree (const maquillage::LayoutComponent& c, juce::String& out)
{
    if (const auto& id = c.getIdentifier(); id.isNotEmpty())
    {
        const auto* content = c.getContentComponent();
        describeProbeLine (id, c, c.isEnabled() && (content == nullptr || content->isEnabled()), out);
        // A sample pad adds the name it shows.
        if (const auto* pad = dynamic_cast<const druvo::SamplePadComponent*> (content); pad != nullptr && pad->getPadName().isNotEmpty())
            describeProbeLine ("padName:" + pad->getPadName(), c, c.isEnabled(), out);
        // The collection panel adds its track table: columns, sort, rows.
        if (const auto* collection = dynamic_cast<const gorvi::CollectionComponent*> (content))
        {
            out << collection->describeForTestProbe();
            // Then its tool dock's preview panel and the panel's parts, by name.
            for (auto* child : collection->getChildren())
                if (auto* dock = dynamic_cast<const ToolDock*> (child))
                {
                    auto& tool = dock->getAnalysisTool();
                    describeProbeLine (tool.getButton().getName(), tool.getButton(), tool.getButton().isEnabled(), out);
                    describeProbeLine (tool.getBadge().getName(), tool.getBadge(), tool.getBadge().isEnabled(), out);
                    describeInfoPane (*dock, out);
                    auto& panel = dock->getPreviewPanel();
                    describeProbeLine (panel.getName(), panel, panel.isEnabled(), out);
                    for (auto* part : panel.getChildren())
                        if (part->getName().isNotEmpty())
                            describeProbeLine (part->getName(), *part, part->isEnabled() && panel.isEnabled(), out);
                    auto& caption = panel.getCaption();
                    describeProbeLine ("previewCaption:" + caption.getText(), caption, panel.isEnabled(), out);
                }
        }
    }
    for (auto* child : c.getChildLayoutComponents())
        describeProbeTree (*child, out);
}
}

void TestProbe::startIfRequested()
{
    static bool started = false;
    const auto path = juce::SystemStats::getEnvironmentVariable (environmentVariable, {});
    if (started || path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    started = true;
    // Owned by the framework's shut-down list.
    auto* probe = new TestProbe (juce::File (path), [] { return maquillage::LayoutManager::getInstance(); });
    probe->start();
    probe->update();
}

TestProbe::TestProbe (juce::File file, std::function<maquillage::LayoutManager*()> managerToUse)
    : target (std::move (file)), manager (std::move (managerToUse))
{
}

TestProbe::~TestProbe()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    stopTimer();
}

void TestProbe::start()
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    startTimer (periodMs);
}

void TestProbe::mouseDown (const juce::MouseEvent& e)
{
    // Every press comes here; one the modal state kept from its component
    // still has that component blocked when the listeners hear of it.
    if (e.originalComponent == nullptr || ! e.originalComponent->isCurrentlyBlockedByAnotherModalComponent())
        return;
    ++blockedClicks;
    blockedBy = {};
    blockedByBounds = {};
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        auto* window = modal->getTopLevelComponent();
        blockedBy = window->getName();
        blockedByBounds = window->getScreenBounds();
    }
    update();
}

juce::String TestProbe::describeBlockedClicks() const
{
    if (blockedClicks == 0)
        return {};
    const auto& r = blockedByBounds;
    const auto id = "blockedClick:" + juce::String (blockedClicks) + ":" + blockedBy;
    return id.replaceCharacters (" \t\r\n", "____") + " " + juce::String (r.getX()) + " " + juce::String (r.getY()) + " "
           + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()) + " 0 1\n";
}

namespace
{
/** Writes a temporary file beside the file and renames it over it: a reader
    sees the old text or the new one, never a part. */
bool replaceFileText (const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.writeText (text, false, false, "\n"))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
}

juce::String TestProbe::currentText() const
{
    const ShowingPass pass;
    auto* layout = manager != nullptr ? manager() : nullptr;
    auto* main = layout != nullptr ? layout->getMainComponent() : nullptr;
    return (layout != nullptr ? describe (*layout) : juce::String()) + describeOtherWindows (main) + describeOpenMenus()
           + describeBlockedClicks();
}

bool TestProbe::update()
{
    const auto text = currentText();
    if (written && text == lastWritten)
        return false;
    if (! replaceFileText (target, text))
        return false;
    lastWritten = text;
    written = true;
    return true;
}

void TestProbe::timerCallback()
{
    if (const auto question = getQuestionFile (target); question.existsAsFile())
    {
        question.deleteFile();
        askToSettle();
    }
    if (waitingForAnimation)
    {
        waitingForAnimation = false;
        settleTurn();
    }
    update();
}

void TestProbe::askToSettle()
{
    // A question while it settles counts the turns again: the next answer
    // comes after what was queued before this question too.
    settleTurns = 0;
    if (settling)
        return;
    settling = true;
    settleText = currentText();
    postSettleTurn();
}

void TestProbe::postSettleTurn()
{
    // Behind every message queued so far, among them the asynchronous updates
    // triggered before; the input events the display sent are read between
    // two turns of the queue.
    juce::MessageManager::callAsync ([probe = juce::WeakReference<TestProbe> (this)]
                                     {
                                         if (probe != nullptr)
                                             probe->settleTurn();
                                     });
}

void TestProbe::settleTurn()
{
    // A component moving in an animation is looked at again on the next tick
    // of the timer rather than on every turn of the queue.
    if (juce::Desktop::getInstance().getAnimator().isAnimating())
    {
        waitingForAnimation = true;
        return;
    }
    auto text = currentText();
    const bool unchanged = text == settleText;
    settleText = std::move (text);
    ++settleTurns;
    if (settleTurns < minimumSettleTurns || (! unchanged && settleTurns < maximumSettleTurns))
        postSettleTurn();
    else
        answer();
}

void TestProbe::answer()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
    update();
    settling = false;
    ++settleCount;
    // An answer that could not be written is written with the next one: the
    // reader waits for the counter to pass the one it read.
    replaceFileText (getAnswerFile (target), juce::String (settleCount) + "\n");
}

juce::String TestProbe::describe (const maquillage::LayoutManager& layout)
{
    juce::String out;
    auto* main = layout.getMainComponent();
    if (main != nullptr)
        describeProbeTree (*main, out);
    for (auto* window : layout.getDesktopWindows())
        if (auto* c = dynamic_cast<maquillage::LayoutComponent*> (window))
            if (main == nullptr || ! main->isParentOf (c))
                describeProbeTree (*c, out);
    return out;
}

juce::String TestProbe::describeOtherWindows (const juce::Component* mainLayout)
{
    juce::String out;
    if (mainLayout == nullptr)
        return out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || ! window->isShowing() || window->getName() == "menu"
            || dynamic_cast<maquillage::LayoutComponent*> (window) != nullptr || window->isParentOf (mainLayout))
            continue;
        auto name = window->getName();
        // The skin engine's own windows (the layout debug window's) have no title.
        if (name.isEmpty() && dynamic_cast<maquillage::ApplicationMainWindow*> (window) != nullptr)
            name = "layoutDebug";
        if (name.isEmpty())
            continue;
        describeProbeLine ("window:" + name, *window, window->isEnabled(), out);
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getName().isNotEmpty())
                    describeProbeLine ("part:" + child->getName(), *child, child->isEnabled(), out);
                if (const auto* label = dynamic_cast<const juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
                    describeProbeLine ("text:" + label->getText(), *child, child->isEnabled(), out);
                // What a button of the program shows in its state, and a passing message while it shows.
                if (const auto* button = dynamic_cast<const druvo::DruvoButton*> (child); button != nullptr && button->getCurrentText().isNotEmpty())
                    describeProbeLine ("text:" + button->getCurrentText(), *child, child->isEnabled(), out);
                if (const auto* info = dynamic_cast<const skarn::TransientInfo*> (child); info != nullptr && info->isVisible() && info->getText().isNotEmpty())
                    describeProbeLine ("text:" + info->getText(), *child, child->isEnabled(), out);
                visit (*child);
            }
        };
        visit (*window);
    }
    return out;
}

juce::String TestProbe::describeOpenMenus()
{
    juce::String out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || window->getName() != "menu" || ! window->isShowing())
            continue;
        // The entries, in their order, as the framework describes them to
        // assistive technology: an entry that can be chosen is a menu item,
        // a disabled one is ignored there but keeps its text; separators
        // have none.
        // Then the key the entry shows ("-" for none) and 1 when it opens a
        // sub-menu, read from what it draws, and 1 when it shows a tick.
        ProbeMenuItemReader reader;
        for (auto* entry : window->getChildren())
            if (auto* handler = entry->getAccessibilityHandler())
                if (const auto title = handler->getTitle(); title.isNotEmpty())
                {
                    juce::String line;
                    describeProbeLine ("menu:" + title, *entry, handler->getRole() == juce::AccessibilityRole::menuItem, line);
                    reader.read (*entry);
                    const auto key = reader.keyText.isEmpty() ? juce::String ("-") : reader.keyText.replaceCharacters (" \t\r\n", "____");
                    out << line.trimEnd() << ' ' << key << ' ' << (reader.opensSubMenu ? 1 : 0) << ' '
                        << (handler->getCurrentState().isChecked() ? 1 : 0) << '\n';
                }
        // A calendar shown in the menu: each day cell by its date.
        std::function<void (juce::Component&)> visitDays = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* day = dynamic_cast<skarn::ColouredTextComponent*> (child); day != nullptr && day->getName() == "DayOfMonth")
                    describeProbeLine ("calendarDay:" + day->getDate().formatted ("%Y-%m-%d"), *day, day->isEnabled(), out);
                visitDays (*child);
            }
        };
        visitDays (*window);
    }
    return out;
}
}
