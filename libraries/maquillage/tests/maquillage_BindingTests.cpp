#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_StylableImageLinearSliderComponent.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <control/control_Controllable.h>
#include <services/services_Services.h>

#include <GuiTestSupport.h>

#include <gtest/gtest.h>

#include <map>

using namespace maquillage;
using control::ControlAction;
using control::ControlAddress;
using control::ControlValue;

namespace
{
/** A control target that records every command it is given. */
struct RecordingTarget : control::Controllable
{
    void addControl (const ControlAddress& address, int valueType, const juce::String& name)
    {
        control::ControlInfo info;
        info.address = address;
        info.valueType = valueType;
        info.name = name;
        info.direction = control::ControlInfo::InputOutput;
        controls.push_back (info);
    }

    using control::Controllable::perform;
    int getNumControls() override { return (int) controls.size(); }
    bool getControlInfo (int index, control::ControlInfo& info) override
    {
        if (index < 0 || index >= (int) controls.size())
            return false;
        info = controls[(size_t) index];
        return true;
    }
    bool perform (const control::ControlCommand& command, const control::Modifiers& mods) override
    {
        return performHere (command, mods);
    }
    bool performHere (const control::ControlCommand& command, const control::Modifiers&) override
    {
        commands.push_back (command);
        return true;
    }
    Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const ControlAddress& address, control::ControlInfo& info) override
    {
        for (const auto& c : controls)
            if (c.address == address)
            {
                info = c;
                return true;
            }
        return false;
    }
    bool getControlValue (const ControlAddress& address, ControlValue& value) override
    {
        auto it = values.find (address);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    void controllableHook (int) override {}

    /** The recorded commands as "address .= action" texts, then forgotten. */
    juce::StringArray take()
    {
        juce::StringArray texts;
        for (const auto& c : commands)
            texts.add (c.toString());
        commands.clear();
        return texts;
    }

    std::vector<control::ControlInfo> controls;
    std::vector<control::ControlCommand> commands;
    std::map<ControlAddress, ControlValue> values;
};

/** Aliases held in two maps. */
struct TestAliases : control::AliasTranslator
{
    bool translate (const juce::String& alias, ControlAddress& out) override
    {
        auto it = toAddress.find (alias);
        if (it == toAddress.end())
            return false;
        out = it->second;
        return true;
    }
    juce::String translate (const ControlAddress& address) override
    {
        auto it = toAlias.find (address);
        return it != toAlias.end() ? it->second : juce::String();
    }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String& alias, const ControlAddress& address) override
    {
        toAddress[alias] = address;
        toAlias[address] = alias;
    }
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override
    {
        toAddress.clear();
        toAlias.clear();
    }

    std::map<juce::String, ControlAddress> toAddress;
    std::map<ControlAddress, juce::String> toAlias;
};

const ControlAddress playPause { 1, 1, 1 };
const ControlAddress cue { 1, 1, 2 };
const ControlAddress volume { 1, 1, 3 };
const ControlAddress pitch { 1, 1, 4 };
const ControlAddress slot { 1, 1, 5 };
const ControlAddress eject { 1, 1, 6 };
const ControlAddress fullScreen = ControlAddress::application (0x1001);

/** A laid-out skin with the engine bound to a control centre with a recording target. */
struct BindingFixture : ::testing::Test
{
    BindingFixture()
    {
        target.addControl (playPause, ControlValue::logicType, "PlayPause");
        target.addControl (cue, ControlValue::logicType, "Cue");
        target.addControl (volume, ControlValue::normalType, "Volume");
        target.addControl (pitch, ControlValue::normalType, "Pitch");
        target.addControl (slot, ControlValue::integerType, "Slot");
        target.addControl (eject, ControlValue::triggerType, "Eject");
        target.addControl (fullScreen, ControlValue::triggerType, "FullScreen");
        centre.setRootTarget (&target);
        centre.registerGlobalControls (target);
        program::setControlCenter (&centre);
        engine.setControlCenter (&centre);

        aliases.addAlias ("fam(Player)[0x1].PlayPause", playPause);
        aliases.addAlias ("fam(Player)[0x1].Cue", cue);
        aliases.addAlias ("fam(Player)[0x1].Volume", volume);
        aliases.addAlias ("fam(Player)[0x1].Pitch", pitch);
        aliases.addAlias ("fam(Player)[0x1].Slot", slot);
        aliases.addAlias ("fam(Player)[0x1].Eject", eject);
        aliases.addAlias ("app(FullScreen)", fullScreen);
    }

    ~BindingFixture() override
    {
        engine.resetContext();
        engine.setAliasTranslator (nullptr);
        engine.setControlCenter (nullptr);
        program::setControlCenter (nullptr);
    }

    /** Loads a body (and optional head script) and binds the aliases. */
    void load (const juce::String& body, const juce::String& script = {}, const juce::String& classes = {})
    {
        auto head = script.isEmpty() ? juce::String() : "<script><![CDATA[" + script + "]]></script>";
        if (classes.isNotEmpty())
            head = "<style>" + classes + "</style>" + head;
        // As the program does: the registry is known while the skin loads
        // (head scripts register handlers), and binds the built tree.
        fixture.manager.setAliasRegistry (&aliases);
        ASSERT_EQ (fixture.load ("<application><head>" + head + "</head><body>" + body + "</body></application>"), 0);
        fixture.manager.setAliasRegistry (&aliases);
    }

    juce::String eval (const juce::String& script) { return fixture.manager.evaluateScript (script); }

    RecordingTarget target;
    control::ControlCenter centre;
    TestAliases aliases;
    GuiActionManager& engine = *GuiActionManager::getInstance();
    test::ManagerFixture fixture { 400, 300 };
};

juce::String command (const ControlAddress& a, const ControlAction& action)
{
    return control::ControlCommand (a, action).toString();
}

ControlAction setNormal (double v) { return ControlAction (ControlAction::SetNormal, ControlValue::normal (v)); }
ControlAction setLogic (bool v) { return ControlAction (ControlAction::SetLogic, ControlValue::logic (v)); }
}

TEST (ScriptLiteral, AnyTextBecomesOneStringThatEvaluatesToItself)
{
    auto& engine = *GuiActionManager::getInstance();
    const juce::String texts[] = {
        "plain",
        "it's",
        "say \"hi\"",
        "back\\slash\\",
        "line\nbreak\r\n",
        "'); alert('owned'); ('",
        "\"; var injected = 1; \"",
        "</script><script>injected = 1</script>",
        juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x80\xa8 sep \xe2\x80\xa9 end"),
        juce::String::charToString (1) + "\t" + juce::String::charToString (0x7f),
        "",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        juce::String result;
        ASSERT_EQ (engine.evaluate ("var received = " + GuiActionManager::toScriptLiteral (text) + "; received", result, 0), 0);
        EXPECT_EQ (result, text);
        juce::String injected;
        engine.evaluate ("typeof injected", injected, 0);
        EXPECT_EQ (injected, "undefined");
    }
    EXPECT_EQ (GuiActionManager::toScriptNumber (0.25), "0.25");
    EXPECT_EQ (GuiActionManager::toScriptNumber (-0.05), "-0.05");
    EXPECT_EQ (GuiActionManager::toScriptNumber (1.0 / 3.0), "0.333333333");
    engine.resetContext();
}

TEST_F (BindingFixture, TheGlobalsAreRegisteredInTheirOrder)
{
    load ("<block id='a'/>");
    EXPECT_EQ (eval ("Object.getOwnPropertyNames(this).filter(function (n) { return typeof this[n] == 'function' && "
                     "['alert','log','setTimeout','clearTimeout','setSettingValue','getSettingValue','getComponent',"
                     "'declareDataSource','dispatchStringControl','dispatchNormalControl','dispatchIntegerControl',"
                     "'dispatchLogicControl','hasClass','addClass','removeClass','appendChild','removeChild','switchCase',"
                     "'isModalComponentPresent','isMouseOver','registerKeyPressHandler','unregisterKeyPressHandler',"
                     "'registerCommandHandler','unregisterCommandHandler'].indexOf(n) >= 0; }, this).length"),
               "24");
    EXPECT_EQ (eval ("getSettingValue('skin.width') + '|' + typeof setSettingValue('skin.width', '12')"), "|undefined");
}

TEST_F (BindingFixture, DispatchGlobalsSendTheirActions)
{
    load ("<block id='a'/>");
    const struct
    {
        const char* script;
        juce::StringArray sent;
    } cases[] = {
        { "dispatchNormalControl('fam(Player)[0x1].Volume', 0.5)", { command (volume, setNormal (0.5)) } },
        { "dispatchNormalControl('fam(Player)[0x1].Volume', 1.5)", { command (volume, setNormal (1.0)) } },
        { "dispatchNormalControl('fam(Player)[0x1].Volume', NaN)", {} },
        { "dispatchNormalControl('fam(Player)[0x1].Volume', Infinity)", {} },
        { "dispatchNormalControl('fam(Player)[0x1].Volume')", {} },
        { "dispatchIntegerControl('fam(Player)[0x1].Slot', 2.9)",
          { command (slot, ControlAction (ControlAction::SetInteger, ControlValue::integer (2))) } },
        { "dispatchIntegerControl('fam(Player)[0x1].Slot', 1e12)",
          { command (slot, ControlAction (ControlAction::SetInteger, ControlValue::integer (2147483647))) } },
        { "dispatchIntegerControl('fam(Player)[0x1].Slot', 'x')", {} },
        { "dispatchLogicControl('fam(Player)[0x1].PlayPause', 1)", { command (playPause, setLogic (true)) } },
        { "dispatchLogicControl('fam(Player)[0x1].PlayPause', '')", { command (playPause, setLogic (false)) } },
        { "dispatchStringControl('fam(Player)[0x1].Slot', 'caf\\u00e9')",
          { command (slot, ControlAction (ControlAction::SetString, ControlValue::string (juce::String::fromUTF8 ("caf\xc3\xa9")))) } },
        { "dispatchNormalControl('no such alias', 0.5)", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        eval (c.script);
        EXPECT_EQ (target.take(), c.sent);
    }
}

TEST_F (BindingFixture, ComponentObjectsReadAndWriteTheirComponent)
{
    load ("<block id='panel' class='panel'/>", {}, "<panel width='100' height='40' x='10' y='5'/>");
    auto* panel = fixture.find ("panel");
    ASSERT_NE (panel, nullptr);

    EXPECT_EQ (eval ("typeof getComponent('nothing')"), "undefined");
    EXPECT_EQ (eval ("getComponent('nothing').width"), "");
    EXPECT_EQ (eval ("var p = getComponent('panel'); [p.x, p.y, p.width, p.height, p.visible].join(',')"), "10,5,100,40,true");

    eval ("p.width = '50%'");
    EXPECT_TRUE (panel->getDescribedStyle().width.get().relative);
    EXPECT_EQ (panel->getWidth(), 200);
    eval ("p.width = 25");
    EXPECT_EQ (panel->getDescribedStyle().width.get(), StyleLength::percent (25));
    EXPECT_EQ (panel->getWidth(), 100);
    eval ("p.width = '200px'");
    EXPECT_EQ (panel->getDescribedStyle().width.get(), StyleLength::pixels (200));
    EXPECT_EQ (eval ("p.width"), "200");

    eval ("p.minWidth = 300");
    EXPECT_EQ (panel->getWidth(), 200) << "min-width waits for the next relayout";
    eval ("p.minX = 30");
    EXPECT_EQ (panel->getX(), 30);
    EXPECT_EQ (panel->getWidth(), 300);
    eval ("p.maxX = 5; p.maxX = undefined");
    EXPECT_FALSE (panel->getDescribedStyle().maxX.isSet());

    eval ("p.marginLeft = '8px'");
    EXPECT_EQ (panel->getDescribedStyle().marginLeft.get(), 8);
    eval ("p.marginLeft = 'px8'");
    EXPECT_EQ (eval ("p.marginLeft"), "0");

    eval ("p.text = 'caf\\u00e9'");
    EXPECT_EQ (panel->getText(), juce::String::fromUTF8 ("caf\xc3\xa9"));
    eval ("p.backgroundColor = 'ff102030'");
    EXPECT_EQ (eval ("p.backgroundColor"), "FF102030");
    eval ("p.backgroundImage = 'images/none.png'");
    EXPECT_EQ (panel->getDescribedStyle().backgroundImage.get(), "images/none.png");

    eval ("p.visible = false");
    EXPECT_FALSE (panel->isVisible());
    eval ("p.visible = true");
    EXPECT_TRUE (panel->isVisible());

    // The object refers to its component by identity: once it is gone it reads undefined.
    fixture.manager.removeComponent ("panel", 0);
    EXPECT_EQ (eval ("typeof p.width + typeof p.text"), "undefinedundefined");
    EXPECT_EQ (eval ("p.width = 10; 'still running'"), "still running");
}

TEST_F (BindingFixture, MouseEventsSendTheirCommandsAfterTheirScripts)
{
    load ("<block id='cue' class='pad' onMouseDownControlAddressOut='fam(Player)[0x1].Cue'"
          " onMouseUpControlAddressOut='fam(Player)[0x1].Cue' onMouseDown='var order = [\"down\"]'"
          " onMouseUp='order.push(\"up\")' onMouseEnter='var entered = 1' onMouseEnterControlAddressOut='fam(Player)[0x1].PlayPause'"
          " onMouseExitControlAddressOut='fam(Player)[0x1].PlayPause'/>"
          "<block id='broken' class='pad low' onMouseDown='this is not script'"
          " onMouseDownControlAddressOut='fam(Player)[0x1].Cue'/>",
          {}, "<pad width='100' height='40' forceHandleMouseEvents='true'/><low y='50'/>");
    tandro::test::PeerInput input (fixture.window);

    input.move ({ 50, 20 });
    EXPECT_EQ (target.take(), juce::StringArray (command (playPause, setLogic (true))));
    input.press ({ 50, 20 });
    EXPECT_EQ (target.take(), juce::StringArray (command (cue, setLogic (true))));
    input.release ({ 50, 20 });
    EXPECT_EQ (target.take(), juce::StringArray (command (cue, setLogic (false))));
    EXPECT_EQ (eval ("order.join(',') + entered"), "down,up1");

    // A malformed binding is logged and sends nothing; the next event still works.
    {
        tandro::test::ScopedLogCapture log;
        fixture.find ("cue")->setAddress (LayoutComponent::leftMouseDownAddress, "@ctl[1][2");
        input.press ({ 50, 20 });
        EXPECT_TRUE (log.contains ("Skin binding: \"@ctl[1][2\" is neither a control address nor a known alias"));
        input.release ({ 50, 20 });
        EXPECT_EQ (target.take(), juce::StringArray (command (cue, setLogic (false))));
        EXPECT_EQ (eval ("order.join(',')"), "down,up");
    }

    // A broken script is logged and stops alone: the command of its event still goes.
    input.click ({ 50, 70 });
    auto sent = target.take();
    EXPECT_TRUE (sent.contains (command (cue, setLogic (true))));
    EXPECT_TRUE (sent.contains (command (playPause, setLogic (true)))) << "exit of the first block";
    EXPECT_EQ (engine.getLastError(), "contextual_script:1: SyntaxError: Unexpected identifier");
}

TEST_F (BindingFixture, ADragSendsTheRelativePositionToEachAddress)
{
    load ("<block id='pad' class='pad'"
          " onMouseDragControlAddressOut='fam(Player)[0x1].Volume; fam(Player)[0x1].Pitch' onMouseDrag='seen'/>",
          "var last = '';\nfunction seen(x, y) { last = [x, y].join(' '); }\n",
          "<pad width='200' height='100' forceHandleMouseEvents='true'/>");
    tandro::test::PeerInput input (fixture.window);

    input.drag ({ 100, 50 }, { 50, 25 }, 1);
    auto sent = target.take();
    ASSERT_GE (sent.size(), 2);
    EXPECT_EQ (sent[sent.size() - 2], command (volume, setNormal (0.25)));
    EXPECT_EQ (sent[sent.size() - 1], command (pitch, setNormal (0.75)));
    EXPECT_EQ (eval ("last"), "0.25 0.75");

    input.drag ({ 100, 50 }, { -10, 150 }, 1);
    sent = target.take();
    ASSERT_GE (sent.size(), 2);
    EXPECT_EQ (sent[sent.size() - 2], command (volume, setNormal (0.0)));
    EXPECT_EQ (sent[sent.size() - 1], command (pitch, setNormal (0.0)));
    EXPECT_EQ (eval ("last"), "-0.05 -0.5");
}

TEST_F (BindingFixture, DoubleClicksSendByTheControlsValueType)
{
    load ("<block id='logic' width='50' height='50' onDblClickControlAddressOut='fam(Player)[0x1].PlayPause'/>"
          "<block id='integer' x='60' width='50' height='50' onDblClickControlAddressOut='fam(Player)[0x1].Slot'/>"
          "<block id='trigger' x='120' width='50' height='50' onDblClickControlAddressOut='fam(Player)[0x1].Eject'/>");
    const struct
    {
        juce::String id;
        juce::String sent;
    } cases[] = {
        { "logic", command (playPause, setLogic (true)) },
        { "integer", {} },
        { "trigger", command (eject, ControlAction (ControlAction::Trigger)) },
    };
    ASSERT_EQ (centre.getValueType (eject), ControlValue::triggerType);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        target.take();
        engine.mouseDoubleClick (fixture.find (c.id));
        EXPECT_EQ (target.take(), c.sent.isEmpty() ? juce::StringArray() : juce::StringArray (c.sent));
    }
}

TEST_F (BindingFixture, BroadcastsReachTheBoundComponentAndTheCommandHandlers)
{
    load ("<button id='play' controlAddress='fam(Player)[0x1].PlayPause'/>",
          "var heard = [];\n"
          "function onVolume(alias, value) { heard.push(alias + '=' + value); }\n"
          "function onPlay(alias, value) { heard.push('play'); }\n"
          "registerCommandHandler('fam(Player)[0x1].Volume', 'onVolume');\n"
          "registerCommandHandler('fam(Player)[0x1].Volume', 'onVolume');\n"
          "registerCommandHandler('fam(Player)[0x1].PlayPause', 'onPlay');\n");
    EXPECT_EQ (engine.getNumCommandHandlers(), 3);
    auto* play = fixture.find ("play");
    ASSERT_NE (play, nullptr);
    EXPECT_EQ (play->getAddress (LayoutComponent::inputAddress), playPause.toString());

    centre.broadcastState ({ playPause, ControlValue::logic (true) });
    EXPECT_TRUE (play->getControlValue().getLogic());
    centre.broadcastState ({ volume, ControlValue::normal (0.5) });
    EXPECT_EQ (eval ("heard.join(' ')"), "fam(Player)[0x1].Volume=0.5 fam(Player)[0x1].Volume=0.5");
    EXPECT_TRUE (target.take().isEmpty()) << "a broadcast sends nothing back";

    eval ("unregisterCommandHandler('fam(Player)[0x1].Volume', 'onVolume')");
    EXPECT_EQ (engine.getNumCommandHandlers(), 1);
}

TEST_F (BindingFixture, KeyHandlersHearTheirKeyWithAnyModifiers)
{
    load ("<block id='a'/>", "var keys = [];\nfunction onKey(k) { keys.push(k); }\n");
    EXPECT_EQ (eval ("registerKeyPressHandler('a', 'onKey')"), "true");
    EXPECT_EQ (eval ("registerKeyPressHandler('', 'onKey')"), "true");
    EXPECT_EQ (engine.getNumKeyPressHandlers(), 1);

    // Through the window: the engine is its key listener.
    tandro::test::PeerInput input (fixture.window);
    input.key (juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A'));
    engine.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0), nullptr);
    engine.keyPressed (juce::KeyPress ('b'), nullptr);
    EXPECT_EQ (eval ("keys.join('|')"), "shift + A|ctrl + A");

    eval ("unregisterKeyPressHandler('a', 'onKey')");
    EXPECT_EQ (engine.getNumKeyPressHandlers(), 0);
}

TEST_F (BindingFixture, ScriptsNestedTooDeeplyAreDroppedWithALogLine)
{
    load ("<block id='a'/>", "var depth = 0;\nfunction again() { depth++; setTimeout('again()', 0); }\n");
    eval ("again()");
    EXPECT_EQ (eval ("depth"), juce::String (GuiActionManager::maxScriptNesting));
    EXPECT_EQ (engine.getLastError(), "contextual_script:0: dropped: scripts nested deeper than 16");
    EXPECT_EQ (eval ("1 + 1"), "2");
}

TEST_F (BindingFixture, DragAndDropScriptsGetTheDescriptionAsOneString)
{
    load ("<block id='zone' width='50' height='50' isInterestedInDrop='wants' canDrag='allowed' onDropped='drop'/>",
          "var got = [];\n"
          "function wants(d) { got.push(d); return d.indexOf('track') == 0; }\n"
          "function allowed(d) { return d != 'locked'; }\n"
          "function drop(d) { got.push('dropped ' + d); }\n");
    auto* zone = fixture.find ("zone");
    ASSERT_NE (zone, nullptr);
    const juce::String tricky = "track'); var injected = 1; ('\n\"</script>\\";
    EXPECT_TRUE (engine.isInterestedInDrop (*zone, tricky));
    EXPECT_FALSE (engine.isInterestedInDrop (*zone, "folder"));
    EXPECT_FALSE (engine.isDragRefused (*zone, "track"));
    EXPECT_TRUE (engine.isDragRefused (*zone, "locked"));
    zone->filesDropped ({ "/music/a 'b'.mp3", "C:\\music\\c.mp3" }, 1, 1);
    EXPECT_EQ (eval ("typeof injected"), "undefined");
    EXPECT_EQ (eval ("got[0]"), tricky);
    EXPECT_EQ (eval ("got[2]"), "dropped /music/a 'b'.mp3\nC:\\music\\c.mp3");
}

namespace
{
juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}
}

TEST_F (BindingFixture, ABoundButtonTogglesItsControlAndLightsOnlyOnTheBroadcast)
{
    fixture.images["off"] = filled (40, 20, juce::Colours::red);
    fixture.images["on"] = filled (40, 20, juce::Colours::green);
    load ("<button id='play' class='btn' controlAddress='fam(Player)[0x1].PlayPause'/>"
          "<button id='other' class='btn right' commandId='notOpenLayout'"
          " onClick='var clicked = (typeof clicked == \"number\" ? clicked : 0) + 1'/>"
          "<button id='full' class='btn far' onClickControlAddressOut='app(FullScreen)'/>",
          {}, "<btn width='40' height='20' button-normal='off' button-down='on'/><right x='50'/><far x='100'/>");
    auto* play = fixture.find ("play");
    ASSERT_NE (play, nullptr);
    auto& button = *dynamic_cast<StylableImageButtonComponent*> (play->getContentComponent());
    const auto shown = [&] { return tandro::test::paintToImage (button).getPixelAt (20, 10); };
    tandro::test::PeerInput input (fixture.window);

    input.click ({ 20, 10 });
    EXPECT_EQ (target.take(), juce::StringArray (command (playPause, ControlAction (ControlAction::ToggleLogic))));
    EXPECT_EQ (shown(), juce::Colours::red) << "the click alone changes nothing shown";

    centre.broadcastState ({ playPause, ControlValue::logic (true) });
    EXPECT_EQ (shown(), juce::Colours::green);
    input.click ({ 20, 10 });
    EXPECT_EQ (target.take(), juce::StringArray (command (playPause, ControlAction (ControlAction::ToggleLogic))));
    centre.broadcastState ({ playPause, ControlValue::logic (false) });
    EXPECT_EQ (shown(), juce::Colours::red);

    input.click ({ 70, 10 });
    input.click ({ 70, 10 });
    EXPECT_EQ (eval ("clicked"), "2");
    EXPECT_TRUE (target.take().isEmpty());

    // An application command is triggered, not toggled.
    input.click ({ 120, 10 });
    EXPECT_EQ (target.take(), juce::StringArray (command (fullScreen, ControlAction (ControlAction::Trigger))));
}

TEST_F (BindingFixture, SkinButtonsKeepWorkingWhenTheRegistryIsBuiltAgain)
{
    // The registry is emptied and filled again whenever controls come or go.
    // A name it does not know at that moment (a control not registered yet)
    // waits for a later registry; a known or canonical one is bound once.
    const ControlAddress video { 9, 1, 1 };
    fixture.images["off"] = filled (40, 20, juce::Colours::red);
    fixture.images["on"] = filled (40, 20, juce::Colours::green);
    load ("<button id='play' class='btn' controlAddress='fam(Player)[0x1].PlayPause'/>"
          "<button id='full' class='btn right' onClickControlAddressOut='app(FullScreen)'/>"
          "<button id='video' class='btn far' controlAddress='fam(Video)[0x1].Screen'/>"
          "<button id='plain' class='btn farther' controlAddress='" + cue.toString() + "'/>",
          {}, "<btn width='40' height='20' button-normal='off' button-down='on'/><right x='50'/><far x='100'/>"
              "<farther x='150'/>");
    tandro::test::PeerInput input (fixture.window);
    const auto clickAll = [&]
    {
        for (int x : { 20, 70, 120, 170 })
            input.click ({ x, 10 });
        return target.take();
    };
    const auto toggle = ControlAction (ControlAction::ToggleLogic);
    const auto before = juce::StringArray (command (playPause, toggle), command (fullScreen, ControlAction (ControlAction::Trigger)),
                                           command (cue, toggle));
    EXPECT_EQ (clickAll(), before) << "the unknown name sends nothing";

    // Built again, for a moment without the application's commands, as while
    // the program is still being made.
    const auto known = aliases.toAddress;
    aliases.clear();
    aliases.addAlias ("fam(Player)[0x1].PlayPause", playPause);
    fixture.manager.setAliasRegistry (&aliases);
    EXPECT_EQ (clickAll(), before);

    // Built again with a new control: the button naming it reaches it now.
    target.addControl (video, ControlValue::logicType, "Screen");
    centre.registerGlobalControls (target);
    for (const auto& [name, address] : known)
        aliases.addAlias (name, address);
    aliases.addAlias ("fam(Video)[0x1].Screen", video);
    fixture.manager.setAliasRegistry (&aliases);
    EXPECT_EQ (clickAll(), juce::StringArray (command (playPause, toggle), command (fullScreen, ControlAction (ControlAction::Trigger)),
                                              command (video, toggle), command (cue, toggle)));

    // The bound buttons still light on their control's broadcast.
    auto& play = *dynamic_cast<StylableImageButtonComponent*> (fixture.find ("play")->getContentComponent());
    centre.broadcastState ({ playPause, ControlValue::logic (true) });
    EXPECT_EQ (tandro::test::paintToImage (play).getPixelAt (20, 10), juce::Colours::green);
}

TEST_F (BindingFixture, SlidersSendWhenMovedAndOnlyRunTheirScriptOnABroadcast)
{
    load ("<slider-horizontal id='pad1' class='pad' controlAddressIn='fam(Player)[0x1].Volume'"
          " onValueChangedControlAddressOut='fam(Player)[0x1].Volume' onValueChanged='handlePadVolumeChange'/>",
          "var calls = [];\nfunction handlePadVolumeChange(value, id) { calls.push(value + ' ' + id); }\n",
          "<pad width='100' height='20'/>");
    auto* pad = fixture.find ("pad1");
    ASSERT_NE (pad, nullptr);
    auto& slider = *dynamic_cast<StylableImageLinearSliderComponent*> (pad->getContentComponent());

    slider.setValue (slider.proportionOfLengthToValue (0.25), juce::sendNotificationSync);
    EXPECT_EQ (target.take(), juce::StringArray (command (volume, setNormal (0.25))));
    EXPECT_EQ (eval ("calls.join('|')"), "0.25 pad1");

    centre.broadcastState ({ volume, ControlValue::normal (0.5) });
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (slider.getValue()), 0.5);
    EXPECT_EQ (eval ("calls.join('|')"), "0.25 pad1|0.5 pad1");
    EXPECT_TRUE (target.take().isEmpty()) << "a broadcast is not sent back";
}

TEST_F (BindingFixture, EditTextsReachTheirScriptsUnchanged)
{
    juce::TextEditor editor;
    fixture.manager.registerNativeComponent (&editor, "edit");
    load ("<block id='edit' width='100' height='20' onSubmit='submitted' onValueChanged='typed'/>",
          "var got = [];\nfunction submitted(t) { got.push('submit:' + t); }\nfunction typed(t) { got.push('typed:' + t); }\n");
    ASSERT_EQ (fixture.find ("edit")->getContentComponent(), &editor);
    editor.addListener (&engine);
    const auto text = juce::String::fromUTF8 ("it's \"caf\xc3\xa9\" \\ </script>');injected=1;('");
    editor.setText (text, true);
    engine.textEditorReturnKeyPressed (editor);
    tandro::test::runMessageLoopUntil ([&] { return eval ("got.length") == "2"; });
    EXPECT_EQ (eval ("got.slice().sort().join('|')"), "submit:" + text + "|typed:" + text);
    EXPECT_EQ (eval ("typeof injected"), "undefined");
    editor.removeListener (&engine);
    fixture.find ("edit")->takeContentComponent();
}
