#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_GuiActionManager.h>

#include <gtest/gtest.h>

using namespace maquillage;

namespace
{
struct EngineFixture : ::testing::Test
{
    GuiActionManager& engine = *GuiActionManager::getInstance();

    juce::String eval (const juce::String& script, int* code = nullptr)
    {
        juce::String result;
        const int c = engine.evaluate (script, result, 0);
        if (code != nullptr)
            *code = c;
        return result;
    }

    void TearDown() override { engine.resetContext(); }
};
}

TEST_F (EngineFixture, EvaluatesInOneContext)
{
    const struct
    {
        const char* script;
        int code;
        const char* result;
    } cases[] = {
        { "1 + 2", 0, "3" },
        { "var deck = { bpm: 120 }; deck.bpm * 1.0625", 0, "127.5" },
        { "deck.bpm", 0, "120" },
        { "undefined", 0, "" },
        { "'é' + '\\u00e8' // ünïcode", 0, "\xc3\xa9\xc3\xa8" },
        { "throw new Error('boom')", -1, "" },
        { "this is not script", -1, "" },
        { "typeof require + typeof process", 0, "undefinedundefined" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        int code = 99;
        EXPECT_EQ (eval (juce::String::fromUTF8 (c.script), &code), juce::String::fromUTF8 (c.result));
        EXPECT_EQ (code, c.code);
    }
    EXPECT_EQ (engine.getLastError(), "contextual_script:1: SyntaxError: Unexpected identifier");
}

TEST_F (EngineFixture, ScriptsOfTheHeadDefineFunctionsUntilAReset)
{
    engine.loadScript ("function twice(x) { return 2 * x; }\nvar loaded = true;", "scripts/script.main.js");
    EXPECT_EQ (eval ("twice(21)"), "42");
    engine.loadScript ("\n\nnotDefined();", "scripts/broken.js");
    EXPECT_EQ (engine.getLastError(), "scripts/broken.js:3: ReferenceError: notDefined is not defined");
    EXPECT_EQ (eval ("loaded"), "true");

    engine.resetContext();
    int code = 0;
    eval ("twice(21)", &code);
    EXPECT_EQ (code, -1);
}

TEST_F (EngineFixture, DelayedScriptsRunOnceWithIdsThatNeverRestart)
{
    EXPECT_EQ (eval ("setTimeout('var ran = 1', 0)"), "0");
    EXPECT_EQ (eval ("ran"), "1");
    EXPECT_EQ (eval ("setTimeout('throw 1', 0)"), "-1");

    const int first = eval ("setTimeout('var count = (typeof count == \"undefined\" ? 0 : count) + 1', 10)").getIntValue();
    const int second = eval ("setTimeout('var never = 1', 10)").getIntValue();
    EXPECT_EQ (second, first + 1);
    eval ("clearTimeout(" + juce::String (second) + "); clearTimeout(99999); clearTimeout()");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return eval ("typeof count") == "number"; }));
    // A later timer as a barrier: once it ran, the cleared one would have too.
    eval ("setTimeout('var barrier = 1', 20)");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return eval ("typeof barrier") == "number"; }));
    EXPECT_EQ (eval ("count"), "1");
    EXPECT_EQ (eval ("typeof never"), "undefined");

    eval ("setTimeout('var late = 1', 30)");
    engine.resetContext();
    EXPECT_EQ (engine.getNumPendingTimers(), 0);
    eval ("setTimeout('var afterReset = 1', 40)");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return eval ("typeof afterReset") == "number"; }));
    EXPECT_EQ (eval ("typeof late"), "undefined");
    EXPECT_GT (eval ("setTimeout('', 5)").getIntValue(), second);
}

TEST_F (EngineFixture, ARunawayScriptIsTerminated)
{
    engine.setScriptTimeLimit (300);
    const auto start = juce::Time::getMillisecondCounter();
    int code = 0;
    eval ("while (true) {}", &code);
    EXPECT_EQ (code, -1);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
    EXPECT_EQ (engine.getLastError(), "contextual_script:0: terminated after running longer than 300 ms");
    EXPECT_EQ (eval ("6 * 7"), "42");
    engine.setScriptTimeLimit (2000);
}

TEST (GuiActionManager, TheLayoutManagerRunsTheSkinScripts)
{
    test::ManagerFixture fixture;
    ASSERT_NE (fixture.manager.getScriptEngine(), nullptr);
    ASSERT_EQ (fixture.load ("<application><head><script source='scripts/a.js'/><script>var inline = 'in';</script></head>"
                             "<body><block id='one' switchId='s' switchCaseId='1'/><block id='two' switchId='s' switchCaseId='2'/></body>"
                             "</application>",
                             { { "scripts/a.js", "function answer() { return 40 + 2; }" } }),
               0);
    EXPECT_EQ (fixture.manager.evaluateScript ("answer()"), "42");
    EXPECT_EQ (fixture.manager.evaluateScript ("inline"), "in");
    EXPECT_TRUE (fixture.manager.evaluateCondition ("answer() == 42"));
    EXPECT_FALSE (fixture.manager.evaluateCondition ("1"));

    fixture.manager.evaluateScript ("switchCase('s', '2')");
    EXPECT_EQ (fixture.manager.getCurrentCase ("s"), "2");

    fixture.manager.clearLayout (false, true, false);
    EXPECT_EQ (fixture.manager.evaluateScript ("typeof answer"), "undefined");
}

namespace
{
// The engine is process-wide: it goes at the end of the test program, as at shut-down.
struct EngineShutdown : ::testing::Environment
{
    void TearDown() override { GuiActionManager::deleteInstance(); }
};
const auto* const engineShutdown = ::testing::AddGlobalTestEnvironment (new EngineShutdown());
}

TEST (GuiActionManager, GlobalsChangeTheLayout)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<w width='20' height='10'/>", "<block id='list'><block id='a'/></block>")), 0);
    auto& m = fixture.manager;

    EXPECT_EQ (m.evaluateScript ("hasClass('a', 'w')"), "false");
    m.evaluateScript ("addClass('a', 'w', false)");
    EXPECT_EQ (m.evaluateScript ("hasClass('a', 'w')"), "true");
    EXPECT_EQ (fixture.find ("a")->getWidth(), 20);
    m.evaluateScript ("removeClass('a', 'w', false)");
    EXPECT_EQ (m.evaluateScript ("hasClass('a', 'w')"), "false");

    m.evaluateScript ("appendChild('list', \"<block id='b' class='w'/>\")");
    ASSERT_NE (fixture.find ("b"), nullptr);
    EXPECT_EQ (fixture.find ("b")->getWidth(), 20);
    m.evaluateScript ("removeChild('b')");
    EXPECT_EQ (fixture.find ("b"), nullptr);

    EXPECT_EQ (m.evaluateScript ("isModalComponentPresent()"), "false");
    EXPECT_EQ (m.evaluateScript ("isMouseOver('unknown')"), "false");
    EXPECT_EQ (m.evaluateScript ("typeof declareDataSource('x')"), "undefined");

    // Without a layout manager the globals do nothing and answer false.
    auto& engine = *GuiActionManager::getInstance();
    engine.setLayoutManager (nullptr, nullptr);
    juce::String result;
    engine.evaluate ("hasClass('list', 'w')", result, 0);
    EXPECT_EQ (result, "false");
    engine.setLayoutManager (&m, nullptr);
}

TEST (GuiActionManager, InsertsNextToAComponentAndSetsItsBehaviour)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<w width='20' height='10'/>", "<block id='list'><block id='a'/><block id='c'/></block>")), 0);
    auto& engine = *GuiActionManager::getInstance();
    engine.setLayoutManager (&fixture.manager, nullptr);

    engine.insertChildBefore ("c", "<block id='b'/>");
    engine.insertChildAfter ("c", "<block id='d'/>");
    engine.insertChildBefore ("unknown", "<block id='x'/>");
    auto* list = fixture.find ("list");
    ASSERT_NE (list, nullptr);
    juce::StringArray order;
    for (auto* child : list->getChildLayoutComponents())
        order.add (child->getId());
    EXPECT_EQ (order, juce::StringArray ({ "a", "b", "c", "d" }));
    EXPECT_EQ (fixture.find ("x"), nullptr);

    engine.setBehaviourAttributes ("a", "<a commandId='131328'/>");
    EXPECT_EQ (fixture.find ("a")->getCommandId(), "131328");
    engine.removeBehaviourAttributes ("a", "<a commandId=''/>");
    EXPECT_EQ (fixture.find ("a")->getCommandId(), "");
    // A fragment that is no XML changes nothing.
    engine.setBehaviourAttributes ("a", "<a commandId='1'");
    EXPECT_EQ (fixture.find ("a")->getCommandId(), "");
}
