#include <mapped/mapped_KeyboardControllerMapping.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_KeyboardPresets.h>
#include <mapped/mapped_Plugin.h>

#include <control/control_ControllerFactory.h>
#include <control/control_ControllerList.h>
#include <control/control_Controlled.h>
#include <services/services_Services.h>

#include "CaseTable.h"
#include "KeyboardPresetsForTests.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace control;

namespace
{
// The keys the test holds down: a key press reads as down when its key code
// is heldKeys with exactly its modifiers.
std::map<int, int> heldKeys; // key code to modifier flags

bool keyPressHeld (const juce::KeyPress& k)
{
    const auto it = heldKeys.find (k.getKeyCode());
    return it != heldKeys.end() && it->second == k.getModifiers().getRawFlags();
}
bool keyCodeHeld (int code) { return heldKeys.count (code) != 0; }

struct KeyLogic : LogicValueControl
{
    void setLogic (bool b) override
    {
        value = b;
        ++writes;
        if (onSet)
            onSet (b);
    }
    std::function<void (bool)> onSet;
    bool getLogic() override { return value; }
    bool value = false;
    int writes = 0;
};

struct KeyDeck : Controlled
{
    KeyDeck()
    {
        setIdentity (PlayerFamily, 1, "Player");
        play = new KeyLogic;
        cue = new KeyLogic;
        addControl (1, play, "PlayPause", "Play / Pause", ControlInfo::InputOutput, false);
        addControl (2, cue, "Cue", "Cue", ControlInfo::InputOutput, false);
        shown = new KeyLogic;
        addControl (3, shown, "Shown", "Shown", ControlInfo::Output, false);
    }
    core::Ref<KeyLogic> play, cue, shown;
};

struct KeyAliases : AliasTranslator
{
    bool translate (const juce::String& alias, ControlAddress& out) override
    {
        const auto it = table.find (alias);
        if (it == table.end())
            return false;
        out = it->second;
        return true;
    }
    juce::String translate (const ControlAddress& a) override
    {
        for (const auto& [text, address] : table)
            if (address == a)
                return text;
        return {};
    }
    void registerControls (Controllable&) override {}
    void addAlias (const juce::String& alias, const ControlAddress& a) override { table[alias] = a; }
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override { table.clear(); }
    std::map<juce::String, ControlAddress> table;
};

juce::String keyMappingXml (const char* keys, const char* control, const char* preset, const char* parameters)
{
    return juce::String ("<mapping control=\"") + control + "\"><keyboard keys=\"" + keys + "\"/><preset name=\"" + preset + "\">"
           + parameters + "</preset></mapping>";
}

const char* const keyInvertOff = R"(<parameters><parameter object="invert" key="on" value="off"/></parameters>)";

std::unique_ptr<juce::XmlElement> keyInputMappings (const juce::String& children)
{
    return juce::parseXML ("<input-mappings>" + children + "</input-mappings>");
}

juce::File keyboardLayoutsFolder()
{
    // <repository>/libraries/mapped/tests/data -> <repository>/resources/controllers
    return tandro::test::testDataFolder().getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory()
        .getChildFile ("resources/controllers");
}

class KeyboardMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        heldKeys.clear();
        KeyState::setQueries (&keyPressHeld, &keyCodeHeld);
        mapped::setPlugin (plugin.get());
        program::setControlCenter (&centre);
        centre.setRootTarget (&deck);
        centre.registerGlobalControls (deck);
        tandro::test::registerKeyboardPresets();
        aliases.addAlias ("fam(Player)[0x1].PlayPause", ControlAddress (PlayerFamily, 1, 1));
        aliases.addAlias ("fam(Player)[0x1].Cue", ControlAddress (PlayerFamily, 1, 2));
        aliases.addAlias ("fam(Player)[0x1].Shown", ControlAddress (PlayerFamily, 1, 3));
    }
    void TearDown() override
    {
        mapping = nullptr;
        KeyState::setQueries (nullptr, nullptr);
        centre.setRootTarget (nullptr);
        program::setControlCenter (nullptr);
        mapped::setPlugin (nullptr);
    }

    KeyboardEventMappingSet& set() { return mapping->getKeyboardSet(); }

    // A key goes down, then up, through the pool.
    void tap (const juce::KeyPress& key)
    {
        heldKeys[key.getKeyCode()] = key.getModifiers().getRawFlags();
        mapping->getEventPool()->keyPressed (key, nullptr);
        heldKeys.erase (key.getKeyCode());
        mapping->getEventPool()->keyStateChanged (false, nullptr);
    }

    core::Ref<mapped::Plugin> plugin { new mapped::Plugin };
    ControlCenter centre;
    KeyDeck deck;
    KeyAliases aliases;
    core::Ref<KeyboardControllerMapping> mapping { new KeyboardControllerMapping (centre, &aliases) };
};
} // namespace

TEST_F (KeyboardMappingTest, ReturnTogglesAndTheHolderFollowsTheKey)
{
    auto doc = keyInputMappings (keyMappingXml ("return", "fam(Player)[0x1].PlayPause", "Toggler Button", keyInvertOff)
                              + keyMappingXml ("C", "fam(Player)[0x1].Cue", "Holder Button", keyInvertOff));
    ASSERT_TRUE (set().load (*doc, aliases));
    EXPECT_EQ (set().getCircuit().getNumMappings(), 2);

    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    tap (returnKey);
    EXPECT_TRUE (deck.play->value);
    EXPECT_EQ (deck.play->writes, 1); // the key going up does nothing
    tap (returnKey);
    EXPECT_FALSE (deck.play->value);

    // The holder follows the key; lower case comes while no shift is heldKeys.
    const juce::KeyPress c ('c');
    heldKeys['c'] = 0;
    mapping->getEventPool()->keyPressed (c, nullptr);
    EXPECT_TRUE (deck.cue->value);
    mapping->getEventPool()->keyPressed (c, nullptr); // the framework's repeat
    EXPECT_EQ (deck.cue->writes, 1);
    heldKeys.clear();
    mapping->getEventPool()->keyStateChanged (false, nullptr);
    EXPECT_FALSE (deck.cue->value);
    EXPECT_EQ (deck.cue->writes, 2);
}

TEST_F (KeyboardMappingTest, ReleasesEveryKeyFoundUpAndAllOnFocusLoss)
{
    auto doc = keyInputMappings (keyMappingXml ("C", "fam(Player)[0x1].Cue", "Holder Button", keyInvertOff)
                              + keyMappingXml ("return", "fam(Player)[0x1].PlayPause", "Holder Button", keyInvertOff));
    set().load (*doc, aliases);
    auto* pool = mapping->getEventPool();
    heldKeys['C'] = 0;
    heldKeys[juce::KeyPress::returnKey] = 0;
    pool->keyPressed (juce::KeyPress ('C'), nullptr);
    pool->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr);
    EXPECT_TRUE (deck.cue->value && deck.play->value);
    EXPECT_FALSE (pool->keyStateChanged (false, nullptr)); // both still down

    // Both go up before the framework's next call: both are released now.
    heldKeys.clear();
    EXPECT_TRUE (pool->keyStateChanged (false, nullptr));
    EXPECT_FALSE (deck.cue->value);
    EXPECT_FALSE (deck.play->value);
    EXPECT_EQ (pool->getNumKeysDown(), 0);

    // The window loses the focus while a key is down: the framework still
    // believes it down, yet its release is sent.
    heldKeys['C'] = 0;
    pool->keyPressed (juce::KeyPress ('C'), nullptr);
    EXPECT_TRUE (deck.cue->value);
    pool->releaseAll();
    EXPECT_FALSE (deck.cue->value);
    EXPECT_EQ (pool->getNumKeysDown(), 0);
}

namespace
{
// A window that takes the keys, as the main window does, with a focusable
// part inside.
struct KeyWindow : juce::Component
{
    KeyWindow (const char* name, int x)
    {
        setName (name);
        inside.setWantsKeyboardFocus (true);
        addAndMakeVisible (inside);
        setBounds (x, 40, 200, 150);
        inside.setBounds (getLocalBounds());
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }
    bool takeFocus()
    {
        toFront (true);
        inside.grabKeyboardFocus();
        return tandro::test::runMessageLoopUntil ([this] { inside.grabKeyboardFocus(); return inside.hasKeyboardFocus (false); });
    }
    juce::Component inside;
};
} // namespace

TEST_F (KeyboardMappingTest, APressAfterABoxThatTookTheKeysReleaseActsAgain)
{
    set().load (*keyInputMappings (keyMappingXml ("ctrl + shift + S", "fam(Player)[0x1].Cue", "Holder Button", keyInvertOff)), aliases);
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const juce::KeyPress save ('S', ctrlShift, 0);
    KeyWindow main ("main", 40);
    main.addKeyListener (mapping->getEventPool());
    ASSERT_TRUE (main.takeFocus());

    // The box as a chooser or "File already exists" question runs it: modal,
    // with the keys; the key goes up in it, and the main window has the keys
    // back when it closes.
    bool boxDone = false;
    auto runBox = [&]
    {
        KeyWindow box ("box", 300);
        box.enterModalState (false);
        EXPECT_TRUE (box.takeFocus());
        tandro::test::runPendingMessages();
        heldKeys.erase ('S');
        box.getPeer()->handleKeyUpOrDown (false);
        tandro::test::runPendingMessages();
        box.exitModalState (0);
        EXPECT_TRUE (main.takeFocus());
        boxDone = true;
    };
    auto pressInMain = [&]
    {
        heldKeys['S'] = ctrlShift.getRawFlags();
        main.getPeer()->handleKeyUpOrDown (true);
        main.getPeer()->handleKeyPress (save);
    };

    struct Case { const char* name; bool insideThePress; };
    for (const auto& c : { Case { "the box runs inside the press", true }, Case { "the box runs after the press", false } })
    {
        SCOPED_TRACE (c.name);
        deck.cue->value = false;
        deck.cue->writes = 0;
        boxDone = false;
        bool first = true;
        deck.cue->onSet = [&] (bool down)
        {
            if (! down || ! std::exchange (first, false))
                return;
            if (c.insideThePress)
                runBox();
            else
                juce::MessageManager::callAsync (runBox);
        };
        pressInMain();
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return boxDone; }));
        tandro::test::runPendingMessages();
        EXPECT_FALSE (deck.cue->value) << "the release the box took is sent";
        EXPECT_EQ (mapping->getEventPool()->getNumKeysDown(), 0);

        // The next press acts once, and its release through the main window
        // ends it.
        pressInMain();
        EXPECT_TRUE (deck.cue->value) << "the next press is lost";
        EXPECT_EQ (deck.cue->writes, 3);
        heldKeys.clear();
        main.getPeer()->handleKeyUpOrDown (false);
        EXPECT_FALSE (deck.cue->value);
        EXPECT_EQ (deck.cue->writes, 4);
    }
    deck.cue->onSet = nullptr;
    main.removeKeyListener (mapping->getEventPool());
}

TEST_F (KeyboardMappingTest, BadMappingsAreDroppedAndUnknownControlsWaitOnce)
{
    const char* trigger = R"(<parameters><parameter object="metronom" key="Start Time" value="0"/></parameters>)";
    auto doc = keyInputMappings (keyMappingXml ("", "fam(Player)[0x1].Cue", "Holder Button", keyInvertOff)            // empty keys
                              + keyMappingXml ("D", "fam(Player)[0x1].Cue", "No Such Preset", keyInvertOff)      // unknown preset
                              + keyMappingXml ("E", "fam(Player)[0x1].Cue", "Holder Button", "")              // no parameters
                              + keyMappingXml ("F", "fam(Player)[0x1].Shown", "Holder Button", keyInvertOff)     // output only
                              + keyMappingXml ("G", "fam(Player)[0x1].Later", "Trigger Button", trigger)     // unknown yet
                              + keyMappingXml ("return", "fam(Player)[0x1].PlayPause", "Toggler Button", keyInvertOff));
    set().load (*doc, aliases);
    const auto& circuit = set().getCircuit();
    EXPECT_EQ (circuit.getNumMappings(), 1);
    EXPECT_EQ (circuit.getNumPending (true), 1);

    // Saving keeps the waiting mapping as it was read.
    auto saved = set().save (aliases);
    ASSERT_EQ (saved->getNumChildElements(), 2);
    EXPECT_EQ (saved->getChildElement (1)->getStringAttribute ("control"), "fam(Player)[0x1].Later");

    // Its control comes: it is added once, however often the aliases are
    // translated again.
    aliases.addAlias ("fam(Player)[0x1].Later", ControlAddress (PlayerFamily, 1, 2));
    set().retranslateAliases (7, aliases);
    set().retranslateAliases (8, aliases);
    EXPECT_EQ (circuit.getNumMappings(), 2);
    EXPECT_EQ (circuit.getNumPending (true), 0);
    EXPECT_EQ (set().save (aliases)->getNumChildElements(), 2);

    // Another document's load drops what waited for the first one.
    aliases.table.erase ("fam(Player)[0x1].Later");
    set().load (*doc, aliases);
    EXPECT_EQ (circuit.getNumPending (false), 1);
    set().load (*keyInputMappings (keyMappingXml ("return", "fam(Player)[0x1].PlayPause", "Toggler Button", keyInvertOff)), aliases);
    EXPECT_EQ (circuit.getNumPending (false), 0);
}

TEST_F (KeyboardMappingTest, AMappedKeyIsReplacedAndSavedInKeyOrder)
{
    const char* keys[] = { "ctrl + alt + cursor left", "F11", "shift + return", "tab", "cursor up", "ctrl + ,", "A", "shift + alt + F1",
                           "ctrl + shift + S", "spacebar", "alt + cursor right", "1" };
    juce::String children;
    for (auto* k : keys)
        children += keyMappingXml (k, "fam(Player)[0x1].Cue", "Holder Button", keyInvertOff);
    set().load (*keyInputMappings (children), aliases);
    ASSERT_EQ (set().getCircuit().getNumMappings(), 12);
    EXPECT_EQ (set().countMappings (ControlAddress (PlayerFamily, 1, 2)), 12);

    auto saved = set().save (aliases);
    juce::StringArray order;
    for (auto* m : saved->getChildWithTagNameIterator ("mapping"))
        order.add (m->getChildByName ("keyboard")->getStringAttribute ("keys"));
    EXPECT_EQ (order.joinIntoString ("|"), "tab|spacebar|1|A|cursor up|F11|shift + return|ctrl + ,|ctrl + shift + S|alt + cursor right|"
                                           "shift + alt + F1|ctrl + alt + cursor left");

    // Mapping a mapped key again replaces its mapping.
    EventMapping m;
    m.addEvent (KeyboardEvent (juce::KeyPress ('A')));
    m.addCommand (ControlAddress (PlayerFamily, 1, 1), ControlAction());
    mapping::MappingPresetRef ref;
    ref.preset = KeyboardPresetRegistry::getInstance()->findByName ("Toggler Button");
    set().addMapping (m, ref, -1);
    EXPECT_EQ (set().getCircuit().getNumMappings(), 12);
    EXPECT_EQ (set().countMappings (ControlAddress (PlayerFamily, 1, 2)), 11);
    tap (juce::KeyPress ('a'));
    EXPECT_TRUE (deck.play->value);
    EXPECT_FALSE (deck.cue->value);
}

TEST_F (KeyboardMappingTest, ControllersLoadOnceAndEditsAreWrittenBackOncePerTurn)
{
    auto text = ("<main><version major=\"1\" minor=\"0\"/><controller kind=\"keyboard\"><id ID=\"5\"/><properties/><icon/><mappings>"
                 + keyInputMappings (keyMappingXml ("return", "fam(Player)[0x1].PlayPause", "Toggler Button", keyInvertOff))->toString (
                     juce::XmlElement::TextFormat().withoutHeader())
                 + "<output-mappings/></mappings></controller></main>").toStdString();
    const auto temp = juce::File::createTempFile ("mappings");
    temp.replaceWithText (text);
    core::Ref<Controller> controller (new CustomController (temp, 0));
    struct Heard : ControllerMappingListener
    {
        void controllerChanged (ControllerMapping*, core::Ref<Controller> c) override { controllers.push_back (c.get()); }
        std::vector<Controller*> controllers;
    } heard;
    mapping->addListener (&heard);

    mapping->setController (controller);
    mapping->setController (controller);
    ASSERT_EQ (heard.controllers.size(), 1u);
    EXPECT_EQ (set().getCircuit().getNumMappings(), 1);
    tandro::test::runPendingMessages();
    EXPECT_FALSE (controller->getDocument()->hasChangedSinceSaved()); // loading wrote nothing

    set().setMappingName (KeyboardEvent (juce::KeyPress (juce::KeyPress::returnKey)), "play");
    set().setMappingName (KeyboardEvent (juce::KeyPress (juce::KeyPress::returnKey)), "Play");
    EXPECT_EQ (controller->getDocument()->getInputMappings()->getChildElement (0)->getStringAttribute ("name"), "");
    tandro::test::runPendingMessages();
    EXPECT_EQ (controller->getDocument()->getInputMappings()->getChildElement (0)->getStringAttribute ("name"), "Play");
    EXPECT_TRUE (controller->getDocument()->hasChangedSinceSaved());

    mapping->setController (nullptr);
    EXPECT_EQ (set().getCircuit().getNumMappings(), 0);
    ASSERT_EQ (heard.controllers.size(), 2u);
    EXPECT_EQ (heard.controllers.back(), nullptr);
    mapping->removeListener (&heard);
    controller = nullptr; // saves the edit
    EXPECT_TRUE (temp.loadFileAsString().contains ("name=\"Play\""));
    temp.deleteFile();
}

TEST_F (KeyboardMappingTest, TheBuiltInLayoutsCarryTheSameMappingsButOneAndAreNeverWritten)
{
    std::vector<core::Ref<Controller>> layouts;
    for (auto* name : { "PC Desktop Keyboard.mappings", "PC Laptop Keyboard.mappings" })
    {
        const auto text = keyboardLayoutsFolder().getChildFile (name).loadFileAsString().toStdString();
        ASSERT_FALSE (text.empty()) << name;
        layouts.emplace_back (new BuiltinController (text.c_str(), (int) text.size()));
    }
    const char* models[] = { "PC Desktop Keyboard", "PC Laptop Keyboard" };
    const int ids[] = { 1773964988, -1693761525 };
    std::vector<juce::StringArray> lines (2);
    for (size_t i = 0; i < 2; ++i)
    {
        auto* document = layouts[i]->getDocument();
        EXPECT_EQ (document->getKind(), 0);
        EXPECT_EQ (document->getId(), ids[i]);
        EXPECT_EQ (layouts[i]->getProperty (ControllerInfo::model), models[i]);
        EXPECT_EQ (layouts[i]->getProperty (ControllerInfo::version), "2.30");
        EXPECT_EQ (document->getControllerInfo()->getIcon().getWidth(), 64);
        int count = 0;
        juce::int64 previous = -1;
        for (auto* m : document->getInputMappings()->getChildWithTagNameIterator ("mapping"))
        {
            KeyboardEvent e;
            ASSERT_TRUE (e.fromXml (m->getChildByName ("keyboard")));
            const auto key = (juce::int64) (juce::uint32) e.getKey();
            EXPECT_GT (key, previous) << e.getDescription (false); // ascending key order
            previous = key;
            EXPECT_NE (KeyboardPresetRegistry::getInstance()->findByName (m->getChildByName ("preset")->getStringAttribute ("name")), nullptr);
            lines[i].add (m->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
            ++count;
        }
        EXPECT_EQ (count, 67);
        // Edits change the read-only document in memory only.
        document->setInputMappings (*document->getInputMappings(), true);
        EXPECT_FALSE (document->hasChangedSinceSaved());
        EXPECT_EQ (document->getFile(), juce::File());
    }
    juce::StringArray differing;
    for (int k = 0; k < 67; ++k)
        if (lines[0][k] != lines[1][k])
            differing.add (lines[0][k]);
    ASSERT_EQ (differing.size(), 1);
    EXPECT_TRUE (differing[0].contains ("keys=\"shift + 1\""));
    EXPECT_TRUE (differing[0].contains ("key=\"Start Time\" value=\"1\""));
}
