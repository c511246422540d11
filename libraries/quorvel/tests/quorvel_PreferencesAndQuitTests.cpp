// The preferences window, its commands, and the quit procedure with its
// question. The editor's cases run in child processes of their own (the skin
// engine goes with the editor for good).

#include <quorvel/quorvel_PreferencesWindow.h>
#include <quorvel/quorvel_ProgramEditor.h>
#include <quorvel/quorvel_QuitWindowQueryComponent.h>

#include <settings/settings_PropertyEditorComponents.h>
#include <settings/settings_SettingsManager.h>

#include "CaseTable.h"
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
namespace ids = quorvel::CommandIds;

namespace
{
/** Registers the settings the window and the quit read, with their defaults. */
void registerQuitSettings (settings::SettingsManager& manager)
{
    const struct { int32_t id; const char* key; settings::PropertyValue value; } rows[] = {
        { quorvel::SettingIds::securityMode, "Security Mode", settings::PropertyValue (true) },
        { quorvel::SettingIds::alwaysAskBeforeQuitting, "Always Ask Before Quitting", settings::PropertyValue (true) },
        { quorvel::SettingIds::preferencesWindowLastBounds, "PreferencesWindowLastBounds", settings::PropertyValue (juce::String()) },
    };
    for (const auto& row : rows)
        if (! manager.hasSetting (row.id))
        {
            settings::Setting record (row.id);
            record.define (row.key, row.value);
            manager.watchSetting (record);
        }
}

struct Fixture : ProgramEditorFixture<>
{
    Fixture()
    {
        registerQuitSettings (*program.getSettings());
        dismissModalWindows();
    }

    /** Ends the modal windows the start brings here (the sound card's
        warning: this machine has none), which would block the preferences
        window's close button. */
    void dismissModalWindows()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    void set (int32_t id, bool on) { program.getSettings()->setValue (id, settings::PropertyValue (on)); }
    bool get (int32_t id) { return program.getSettings()->getValue (id).getBool(); }
    int countOf (const juce::String& script)
    {
        int n = 0;
        for (const auto& s : scripts())
            n += s == script ? 1 : 0;
        return n;
    }
};

/** The named component at any depth, or null. */
juce::Component* findNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed (*child, name))
            return found;
    }
    return nullptr;
}

juce::StringArray buttonTexts (juce::AlertWindow& box)
{
    juce::StringArray texts;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

const juce::String shown = "toggleComponentState('preferences', true);";
const juce::String hidden = "toggleComponentState('preferences', false);";

struct TandroProgram : TandroDjKvProgram
{
    TandroProgram() : TandroDjKvProgram ("Tandro", program::Version (2, 3, 0, "Release")) {}
};
}

TEST (PreferencesChild, TheCommandsShowHideAndCloseOneWindow)
{
    TANDRO_CHILD_ONLY();
    Fixture f;
    int madeWidth = 0, madeHeight = 0;
    juce::StringArray selected;
    f.editor->setPreferencesContentCreator ([&] (settings::SettingsManager&, int width, int height)
    {
        madeWidth = width;
        madeHeight = height;
        quorvel::PreferencesWindow::Content content;
        content.component = std::make_unique<juce::Component> ("panel");
        content.selectPage = [&selected] (const juce::String& page) { selected.add (page); };
        return content;
    });
    for (const auto id : { ids::preferences, ids::pluginPreferences, ids::closePreferences })
        EXPECT_EQ (f.infoOf (id).flags & juce::ApplicationCommandInfo::isDisabled, 0);

    EXPECT_TRUE (f.invoke (ids::preferences));
    auto* window = f.editor->getPreferencesWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Tandro DJ Kv Preferences");
    EXPECT_EQ (madeWidth, 600);
    EXPECT_EQ (madeHeight, 634);
    ASSERT_NE (window->getContentComponent(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getName(), "panel");
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 600);
    EXPECT_EQ (window->getContentComponent()->getBounds().getHeight(), 634);
    EXPECT_EQ (f.countOf (shown), 1);

    // Again: the same window hides, then shows.
    EXPECT_TRUE (f.invoke (ids::preferences));
    EXPECT_EQ (f.editor->getPreferencesWindow(), window);
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (f.countOf (hidden), 1);
    EXPECT_TRUE (f.invoke (ids::preferences));
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (f.countOf (shown), 2);

    // The plug-in page of the window there is.
    window->setVisible (false);
    EXPECT_TRUE (f.invoke (ids::pluginPreferences));
    EXPECT_EQ (f.editor->getPreferencesWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (selected, juce::StringArray ("Video"));

    // Closed, the editor forgets it; the next command builds a new one.
    // Refused while another modal window blocks it.
    f.dismissModalWindows();
    juce::Component blocker ("blocker");
    blocker.addToDesktop (0);
    blocker.enterModalState (false);
    EXPECT_TRUE (f.invoke (ids::closePreferences));
    EXPECT_EQ (f.editor->getPreferencesWindow(), window);
    blocker.exitModalState (0);
    blocker.removeFromDesktop();
    f.dismissModalWindows();
    EXPECT_TRUE (f.invoke (ids::closePreferences));
    EXPECT_EQ (f.editor->getPreferencesWindow(), nullptr);
    EXPECT_EQ (f.countOf (hidden), 2);
    EXPECT_TRUE (f.invoke (ids::closePreferences)); // none open: nothing
    EXPECT_TRUE (f.invoke (ids::pluginPreferences));
    ASSERT_NE (f.editor->getPreferencesWindow(), nullptr);
    EXPECT_EQ (selected, juce::StringArray ({ "Video", "Video" }));
    EXPECT_EQ (f.countOf (shown), 2); // the plug-in page runs no script

    // Without a creator the content is an empty area of the content size.
    f.invoke (ids::closePreferences);
    f.editor->setPreferencesContentCreator (nullptr);
    f.invoke (ids::preferences);
    ASSERT_NE (f.editor->getPreferencesWindow(), nullptr);
    auto* empty = f.editor->getPreferencesWindow()->getContentComponent();
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getWidth(), 600);
    EXPECT_EQ (empty->getHeight(), 634);
    // The window the editor still has goes with the editor.
}

TEST (PreferencesChild, TheWindowRemembersItsBoundsAndOpensOnlyWhereItIsFree)
{
    TANDRO_CHILD_ONLY();
    Fixture f;
    auto& settings = *f.program.getSettings();
    // The main window, shown at the top-left corner.
    f.window.setBounds (0, 0, 1280, 720);
    f.window.addToDesktop (f.window.getDesktopWindowStyleFlags());
    f.window.setVisible (true);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const juce::Rectangle<int> centred = juce::Rectangle<int> (600, 634).withCentre (f.window.getScreenBounds().getCentre());
    const juce::Rectangle<int> beside (1300, 200, 600, 634);
    ASSERT_TRUE (screen.contains (beside.getCentre()));

    const struct { const char* stored; juce::Rectangle<int> expected; } cases[] = {
        { "1300 200 600 634", beside },
        // Any of ",; \t\r\n" separates.
        { "1300,200;600\t634", beside },
        { "1300 200 620 650", { 1300, 200, 620, 650 } },
        { "", centred },
        { "100 100 0 0", centred },
        { "abc", centred },
        { "1300 200 600", centred },
        { "1300 200 600 634 7", centred },
        { "13x0 200 600 634", centred },
        // The centre over the main window, or off every monitor.
        { "300 40 600 634", centred },
        { "50000 50000 600 634", centred },
        { "99999999999 0 600 634", centred },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        f.dismissModalWindows();
        quorvel::PreferencesWindow::setLastBounds ({});
        settings.setValue (quorvel::SettingIds::preferencesWindowLastBounds, settings::PropertyValue (juce::String (c.stored)));
        f.invoke (ids::preferences);
        auto* window = f.editor->getPreferencesWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getBounds(), c.expected);
        f.invoke (ids::closePreferences);
    }

    // Every move and resize is written; limits: ×5/3 wide, ×4/3 high at most.
    f.dismissModalWindows();
    f.invoke (ids::preferences);
    auto* window = f.editor->getPreferencesWindow();
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (1290, 210);
    EXPECT_EQ (settings.getValue (quorvel::SettingIds::preferencesWindowLastBounds).getString(), "1290 210 600 634");
    window->setBoundsConstrained ({ 1290, 210, 2000, 2000 });
    EXPECT_EQ (window->getBounds().getWidth(), 1000);
    EXPECT_EQ (window->getBounds().getHeight(), 845);
    EXPECT_EQ (settings.getValue (quorvel::SettingIds::preferencesWindowLastBounds).getString(),
               juce::String (window->getX()) + " " + juce::String (window->getY()) + " 1000 845");
    EXPECT_EQ (quorvel::PreferencesWindow::getLastBounds(), window->getBounds());
    // Closed, the bounds outlive it.
    f.dismissModalWindows();
    f.invoke (ids::closePreferences);
    EXPECT_EQ (f.editor->getPreferencesWindow(), nullptr);
    EXPECT_EQ (quorvel::PreferencesWindow::getLastBounds().getWidth(), 1000);
    f.window.removeFromDesktop();
}

TEST (QuitChild, TheQuestionComesFromEitherSetting)
{
    TANDRO_CHILD_ONLY();
    Fixture f;
    struct Seen { int asked = 0; juce::String title; juce::StringArray buttons; int parts = 0; };
    Seen seen;
    int answer = 0;
    f.editor->setQuitQuestionRunner ([&] (juce::AlertWindow& box)
    {
        ++seen.asked;
        seen.title = box.getName();
        seen.buttons = buttonTexts (box);
        seen.parts = box.getNumCustomComponents();
        // A second quit while this one asks is refused at once.
        EXPECT_FALSE (f.editor->quit());
        return answer;
    });

    // The last case quits.
    const struct { bool security, always; int asked, parts; } cases[] = {
        { true, false, 1, 0 },
        { true, true, 1, 0 },
        { false, true, 1, 1 },
        { false, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        f.set (quorvel::SettingIds::securityMode, c.security);
        f.set (quorvel::SettingIds::alwaysAskBeforeQuitting, c.always);
        seen = {};
        answer = 0;
        // No: the program stays and the next quit asks again.
        EXPECT_EQ (f.editor->quit(), c.asked == 0);
        EXPECT_EQ (seen.asked, c.asked);
        if (c.asked == 0)
            return; // the quit went ahead: it stays set
        EXPECT_EQ (seen.title, "Quit Tandro DJ Kv?");
        EXPECT_EQ (seen.buttons, juce::StringArray ({ "Yes", "No" }));
        EXPECT_EQ (seen.parts, c.parts);
        EXPECT_FALSE (f.editor->quit());
        EXPECT_EQ (seen.asked, 2 * c.asked);
    }
}

TEST (QuitChild, CasesInOrder)
{
    TANDRO_CHILD_ONLY();
    // Both settings off: nothing asked, the quit goes ahead.
    Fixture f;
    f.set (quorvel::SettingIds::securityMode, false);
    f.set (quorvel::SettingIds::alwaysAskBeforeQuitting, false);
    int asked = 0;
    f.editor->setQuitQuestionRunner ([&asked] (juce::AlertWindow&) { ++asked; return 1; });
    f.invoke (ids::preferences);
    f.dismissModalWindows();
    ASSERT_NE (f.editor->getPreferencesWindow(), nullptr);
    EXPECT_TRUE (f.editor->quit());
    EXPECT_EQ (asked, 0);
    // The preferences window was closed on the way.
    EXPECT_EQ (f.editor->getPreferencesWindow(), nullptr);
    EXPECT_EQ (f.countOf (hidden), 1);
    // Once quitting, every further quit answers false.
    EXPECT_FALSE (f.editor->quit());
    EXPECT_FALSE (f.editor->quit (false));
}

TEST (QuitChild, TickingTheToggleThenNoStopsTheQuestion)
{
    TANDRO_CHILD_ONLY();
    Fixture f;
    f.set (quorvel::SettingIds::securityMode, false);
    f.set (quorvel::SettingIds::alwaysAskBeforeQuitting, true);
    int asked = 0;
    f.editor->setQuitQuestionRunner ([&] (juce::AlertWindow& box)
    {
        ++asked;
        auto* toggle = dynamic_cast<settings::BoolPropertyEditorComponent*> (findNamed (box, "QuitWindowQueryToggle"));
        EXPECT_NE (toggle, nullptr);
        if (toggle == nullptr)
            return 0;
        auto* label = dynamic_cast<juce::Label*> (findNamed (box, "QuitWindowQueryComponentText"));
        EXPECT_NE (label, nullptr);
        if (label != nullptr)
        {
            EXPECT_EQ (label->getText(), "Don't ask when Security Mode is disabled.");
        }
        // Not ticked while the question is on.
        EXPECT_FALSE (toggle->getButton().getToggleState());
        toggle->getButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_FALSE (f.get (quorvel::SettingIds::alwaysAskBeforeQuitting)) << "ticking switched the question off at once";
        return 0;
    });
    EXPECT_FALSE (f.editor->quit());
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (f.get (quorvel::SettingIds::alwaysAskBeforeQuitting));
    // The next quit asks nothing.
    EXPECT_TRUE (f.editor->quit());
    EXPECT_EQ (asked, 1);
}

TEST (QuitChild, AQuitNobodyCanAnswerAnswersAnOpenQuestion)
{
    TANDRO_CHILD_ONLY();
    Fixture f;
    int asked = 0;
    bool answered = false;
    f.editor->setQuitQuestionRunner ([&] (juce::AlertWindow& box)
    {
        ++asked;
        // A signal's quit comes while the box is open: it answers for the DJ.
        box.enterModalState (false);
        EXPECT_FALSE (f.editor->quit (false));
        answered = ! box.isCurrentlyModal();
        return answered ? 1 : 0;
    });
    // Security Mode on (the default): the DJ is asked, the signal answers.
    EXPECT_TRUE (f.editor->quit());
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (answered);
}

TEST (QuitChild, AQuitFromASignalAsksNothing)
{
    TANDRO_CHILD_ONLY();
    Fixture f;
    int asked = 0;
    f.editor->setQuitQuestionRunner ([&asked] (juce::AlertWindow&) { ++asked; return 0; });
    EXPECT_TRUE (f.editor->quit (false));
    EXPECT_EQ (asked, 0);
}

TEST (QuitChild, TheAnsweredQuestionCarriesTheProgramsName)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<Deviceless<TandroProgram>> f;
    registerQuitSettings (*f.program.getSettings());
    juce::String title;
    f.editor->setQuitQuestionRunner ([&title] (juce::AlertWindow& box) { title = box.getName(); return 1; });
    EXPECT_TRUE (f.editor->quit());
    EXPECT_EQ (title, "Quit Tandro?");
}

TEST (QuitWindowQueryComponent, TheToggleSitsTopRightAndAWideTextWidensThePart)
{
    const juce::Font font (15.0f);
    const struct { const char* text; } cases[] = {
        { "Don't ask." },
        { "A text much wider than the three hundred pixels that the question's part is given at first" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::Component toggle;
        toggle.setSize (30, 30);
        quorvel::QuitWindowQueryComponent part (c.text, &toggle);
        part.setSize (300, 30);
        const int textWidth = font.getStringWidth (c.text);
        const int width = juce::jmax (300, 30 + textWidth + 11);
        EXPECT_EQ (part.getWidth(), width);
        EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (width - 30, 0, 30, 30));
        if (width == 300)
        {
            // The label ends where the toggle begins.
            EXPECT_EQ (part.getLabel().getRight(), width - 30);
            EXPECT_EQ (part.getLabel().getWidth(), textWidth + 8);
        }
        EXPECT_EQ (part.getLabel().getText(), c.text);
        EXPECT_EQ (part.getLabel().getName(), "QuitWindowQueryComponentText");
    }
}

TEST (PreferencesWindow, ParsesStoredBounds)
{
    const struct { const char* text; juce::Rectangle<int> expected; } cases[] = {
        { "1 2 3 4", { 1, 2, 3, 4 } },
        { " -10,\t20;\r\n300 400 ", { -10, 20, 300, 400 } },
        { "", {} }, { "abc", {} }, { "1 2 3", {} }, { "1 2 3 4 5", {} }, { "1 2 3.5 4", {} },
        { "- 2 3 4", {} }, { "99999999999 2 3 4", {} }, { "1 2 3 +4", {} },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (quorvel::PreferencesWindow::parseBounds (c.text), c.expected);
    }
}

TEST (PreferencesAndQuit, EachCaseInAChildProcess)
{
    for (const char* name : { "PreferencesChild.TheCommandsShowHideAndCloseOneWindow",
                              "PreferencesChild.TheWindowRemembersItsBoundsAndOpensOnlyWhereItIsFree",
                              "QuitChild.TheQuestionComesFromEitherSetting", "QuitChild.CasesInOrder",
                              "QuitChild.TickingTheToggleThenNoStopsTheQuestion",
                              "QuitChild.AQuitNobodyCanAnswerAnswersAnOpenQuestion",
                              "QuitChild.AQuitFromASignalAsksNothing",
                              "QuitChild.TheAnsweredQuestionCarriesTheProgramsName" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (runTestInChildProcess (name), 0);
    }
}
