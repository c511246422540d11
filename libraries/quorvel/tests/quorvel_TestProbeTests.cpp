#include <quorvel/quorvel_TestProbe.h>

#include <maquillage/maquillage_LayoutManager.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace
{
/** A skin of one main document held in memory. */
struct ProbeSkin : maquillage::SkinSource
{
    explicit ProbeSkin (juce::String body)
        : text ("<application><head><style><w100 width='100' height='50' xPositionning='left'/>"
                "<w20 width='20' height='50' xPositionning='left'/><w30 width='30' height='50' xPositionning='left'/>"
                "</style></head><body>" + body + "</body></application>") {}
    juce::String getMainDocumentText() override { return text; }
    juce::String loadText (const juce::String&) override { return {}; }
    juce::Image loadImage (const juce::String&) override { return {}; }
    juce::String text;
};

/** A visible window at a known place with a manager laying out in it. */
struct ProbeFixture
{
    ProbeFixture()
    {
        window.setBounds (40, 30, 300, 200);
        window.addToDesktop (0);
        window.setVisible (true);
        manager.initialise (&window, nullptr, 0, 0, false, false);
    }
    ~ProbeFixture() { window.removeFromDesktop(); }

    juce::Component window;
    maquillage::LayoutManager manager;
};

/** The probe line of an id, empty when the text has none. */
juce::String probeLineOf (const juce::String& text, const juce::String& id)
{
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.upToFirstOccurrenceOf (" ", false, false) == id)
            return line;
    return {};
}
}

TEST (TestProbe, DescribesEveryComponentWithAnIdInScreenPixels)
{
    ProbeFixture fixture;
    ASSERT_EQ (fixture.manager.loadApplication (new ProbeSkin ("<block id='left' class='w100'/>"
                                                               "<block class='w20'/>"
                                                               "<block id='hidden' class='w30'/>"),
                                                true, true, true),
               0);
    auto* hidden = fixture.manager.findComponentById ("hidden");
    ASSERT_NE (hidden, nullptr);
    hidden->setVisible (false);

    const auto text = quorvel::TestProbe::describe (fixture.manager);
    const auto left = fixture.manager.findComponentById ("left")->getScreenBounds();
    EXPECT_EQ (left.getWidth(), 100);
    EXPECT_EQ (left.getHeight(), 50);
    EXPECT_EQ (probeLineOf (text, "left"), "left " + juce::String (left.getX()) + " " + juce::String (left.getY()) + " 100 50 1 1");
    EXPECT_TRUE (probeLineOf (text, "hidden").endsWith (" 30 50 0 1")) << text;
    EXPECT_TRUE (probeLineOf (text, "body").startsWith ("body 40 30 300 200 ")) << text;
    // The block without an id has no line: every line names its component.
    for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
        EXPECT_EQ (juce::StringArray::fromTokens (line, " ", {}).size(), 7) << line;
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 3) << text;
}

TEST (TestProbe, RewritesTheFileOnlyWhenTheLayoutChanged)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getFile().getChildFile ("probe.txt");
    ProbeFixture fixture;
    maquillage::LayoutManager* current = nullptr;
    quorvel::TestProbe probe (file, [&] { return current; });

    // Without a layout the file is written empty, once.
    EXPECT_TRUE (probe.update());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), "");
    EXPECT_FALSE (probe.update());

    current = &fixture.manager;
    ASSERT_EQ (fixture.manager.loadApplication (new ProbeSkin ("<block id='a' class='w20'/>"), true, true, true), 0);
    EXPECT_TRUE (probe.update());
    EXPECT_NE (probeLineOf (file.loadFileAsString(), "a"), "");
    EXPECT_FALSE (probe.update());

    // A moved window moves every component on the screen.
    fixture.window.setTopLeftPosition (60, 30);
    EXPECT_TRUE (probe.update());
    EXPECT_TRUE (probeLineOf (file.loadFileAsString(), "body").startsWith ("body 60 30 ")) << file.loadFileAsString();
    // No temporary file is left beside it.
    EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (TestProbe, ListsTheOtherWindowsAndTheirNamedParts)
{
    ProbeFixture fixture;
    ASSERT_EQ (fixture.manager.loadApplication (new ProbeSkin ("<block id='a' class='w20'/>"), true, true, true), 0);
    juce::Component question ("Quit Tandro?"), holder, answer ("No"), hiddenWindow ("hidden");
    holder.addAndMakeVisible (answer);
    question.addAndMakeVisible (holder);
    question.setBounds (400, 300, 200, 100);
    holder.setBounds (10, 10, 100, 50);
    answer.setBounds (5, 5, 40, 20);
    question.addToDesktop (0);
    question.setVisible (true);
    hiddenWindow.addToDesktop (0);

    const auto text = quorvel::TestProbe::describeOtherWindows (fixture.manager.getMainComponent());
    EXPECT_EQ (probeLineOf (text, "window:Quit_Tandro?"), "window:Quit_Tandro? 400 300 200 100 1 1") << text;
    // Named parts at any depth; the unnamed holder has no line.
    EXPECT_EQ (probeLineOf (text, "part:No"), "part:No 415 315 40 20 1 1") << text;
    // Neither the main window nor a hidden one.
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 2) << text;
    EXPECT_EQ (quorvel::TestProbe::describeOtherWindows (nullptr), "");
    question.removeFromDesktop();
    hiddenWindow.removeFromDesktop();
}

TEST (TestProbe, AnUnwritableFileIsTriedAgain)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getFile().getChildFile ("missing folder").getChildFile ("probe.txt");
    quorvel::TestProbe probe (file, [] { return nullptr; });
    EXPECT_FALSE (probe.update());
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    EXPECT_TRUE (probe.update());
    EXPECT_TRUE (file.existsAsFile());
}

TEST (TestProbe, ListsTheEntriesOfAnOpenMenuInOrder)
{
    EXPECT_EQ (quorvel::TestProbe::describeOpenMenus(), "");
    // A command with its key, and a sub-menu.
    juce::ApplicationCommandManager commands;
    juce::ApplicationCommandInfo tenth (10);
    tenth.setInfo ("Tenth", "Tenth", "Probe", 0);
    commands.registerCommand (tenth);
    commands.getKeyMappings()->addKeyPress (10, juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0));
    juce::PopupMenu sub;
    sub.addItem (5, "Inside");

    juce::PopupMenu menu;
    menu.addItem (1, "First");
    menu.addSeparator();
    menu.addItem (2, "Second item", true, true);
    menu.addItem (3, "Third", false);
    menu.addSubMenu ("More", sub);
    menu.addCommandItem (&commands, 10);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 10, 10 }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([] { return quorvel::TestProbe::describeOpenMenus().isNotEmpty(); }));

    juce::StringArray entries;
    for (const auto& line : juce::StringArray::fromLines (quorvel::TestProbe::describeOpenMenus().trimEnd()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        ASSERT_EQ (fields.size(), 10) << line;
        EXPECT_GT (fields[3].getIntValue(), 0) << line;
        EXPECT_EQ (fields[5], "1") << line;
        entries.add (fields[0] + " " + fields[6] + " " + fields[7] + " " + fields[8] + " " + fields[9]);
    }
    // The disabled entries are there, not enabled (no target takes the
    // command), the command with the key it shows, the sub-menu and the ticked entry marked.
    EXPECT_EQ (entries.joinIntoString (", "),
               "menu:First 1 - 0 0, menu:Second_item 1 - 0 1, menu:Third 0 - 0 0, menu:More 1 - 1 0, menu:Tenth 0 alt_+_F4 0 0");

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([] { return quorvel::TestProbe::describeOpenMenus().isEmpty(); }));
}

namespace
{
/** An asynchronous update that runs a function. */
struct AsyncStep final : juce::AsyncUpdater
{
    explicit AsyncStep (std::function<void()> f) : function (std::move (f)) {}
    ~AsyncStep() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override { function(); }
    std::function<void()> function;
};
}

TEST (TestProbe, SettlesOnceTheQueuedAsynchronousUpdatesHaveRun)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getFile().getChildFile ("probe.txt");
    const auto answerFile = quorvel::TestProbe::getAnswerFile (file);
    ProbeFixture fixture;
    ASSERT_EQ (fixture.manager.loadApplication (new ProbeSkin ("<block id='a' class='w20'/>"), true, true, true), 0);
    quorvel::TestProbe probe (file, [&] { return &fixture.manager; });
    ASSERT_TRUE (probe.update());
    EXPECT_TRUE (probeLineOf (file.loadFileAsString(), "a").endsWith (" 1 1")) << file.loadFileAsString();

    // An update queued before the question, which queues a second one that
    // hides the component: the answer comes after both.
    bool answeredBeforeTheSecond = true;
    AsyncStep second ([&] {
        answeredBeforeTheSecond = probe.getSettleCount() > 0 || answerFile.exists();
        fixture.manager.findComponentById ("a")->setVisible (false);
    });
    AsyncStep first ([&] { second.triggerAsyncUpdate(); });
    first.triggerAsyncUpdate();
    probe.askToSettle();
    EXPECT_EQ (probe.getSettleCount(), 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return probe.getSettleCount() == 1; }));
    EXPECT_FALSE (answeredBeforeTheSecond);
    EXPECT_EQ (answerFile.loadFileAsString(), "1\n");
    // The probe file shows what the updates did.
    EXPECT_TRUE (probeLineOf (file.loadFileAsString(), "a").endsWith (" 0 1")) << file.loadFileAsString();

    // Nothing pending: the next question is answered too, with the next count.
    probe.askToSettle();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return probe.getSettleCount() == 2; }));
    EXPECT_EQ (answerFile.loadFileAsString(), "2\n");
}

TEST (TestProbe, TakesTheQuestionFileAndAnswersInTheAnswerFile)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getFile().getChildFile ("probe.txt");
    const auto question = quorvel::TestProbe::getQuestionFile (file);
    const auto answerFile = quorvel::TestProbe::getAnswerFile (file);
    EXPECT_EQ (question.getFileName(), "probe.txt.settle");
    EXPECT_EQ (answerFile.getFileName(), "probe.txt.settled");
    quorvel::TestProbe probe (file, [] { return nullptr; });
    probe.start();
    ASSERT_TRUE (question.create());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return answerFile.loadFileAsString() == "1\n"; }));
    EXPECT_FALSE (question.exists());
    EXPECT_EQ (probe.getSettleCount(), 1);
}

TEST (TestProbe, AQuestionWhileSettlingIsAnsweredAfterWhatItFoundQueued)
{
    tandro::test::TempFolder temp;
    quorvel::TestProbe probe (temp.getFile().getChildFile ("probe.txt"), [] { return nullptr; });
    // The first question's turns are under way (two have run) when an
    // update is queued and the second question comes: the one answer comes
    // after that update.
    int countWhenRun = -1;
    AsyncStep late ([&] { countWhenRun = probe.getSettleCount(); });
    AsyncStep asks ([&] {
        late.triggerAsyncUpdate();
        probe.askToSettle();
    });
    AsyncStep first ([&] { asks.triggerAsyncUpdate(); });
    probe.askToSettle();
    first.triggerAsyncUpdate();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return probe.getSettleCount() >= 1; }));
    EXPECT_EQ (countWhenRun, 0);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (probe.getSettleCount(), 1);
}

TEST (TestProbe, CountsTheClicksAModalWindowTookFromAnotherWindow)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getFile().getChildFile ("probe.txt");
    quorvel::TestProbe probe (file, [] { return nullptr; });
    probe.start();
    juce::Component main ("main"), work ("Importing Library");
    main.setBounds (40, 30, 300, 200);
    main.addToDesktop (0);
    main.setVisible (true);
    work.setBounds (400, 300, 200, 100);
    work.addToDesktop (0);
    work.setVisible (true);
    auto* peer = main.getPeer();
    ASSERT_NE (peer, nullptr);
    int64_t at = juce::Time::currentTimeMillis();
    const auto press = [&] (juce::ComponentPeer& onto)
    {
        onto.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, ++at);
        onto.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, 20.0f }, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, ++at);
    };

    // Nothing modal: a press is its window's, and the probe has no line for it.
    press (*peer);
    EXPECT_EQ (probe.describeBlockedClicks(), "");

    // While the work's window is modal, presses on the main window are
    // counted with the window that took them; one on the modal window is its own.
    work.enterModalState (false);
    press (*peer);
    press (*peer);
    press (*work.getPeer());
    EXPECT_EQ (probeLineOf (file.loadFileAsString(), "blockedClick:2:Importing_Library"), "blockedClick:2:Importing_Library 400 300 200 100 0 1")
        << file.loadFileAsString();

    // The window gone, its line stays: a reader that clicked as it went
    // still sees where the click went. A press then is the main window's.
    work.exitModalState (0);
    work.removeFromDesktop();
    press (*peer);
    probe.update();
    EXPECT_NE (probeLineOf (file.loadFileAsString(), "blockedClick:2:Importing_Library"), "") << file.loadFileAsString();
    main.removeFromDesktop();
}
