#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_StylableComponents.h>

#include <control/control_AliasTranslator.h>

#include <gtest/gtest.h>

using namespace maquillage;

namespace
{
/** Translates "deck<N>.play" to the control (Player, N, 1). */
struct DeckAliases : control::AliasTranslator
{
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        if (! alias.startsWith ("deck"))
            return false;
        out = control::ControlAddress (2, (juce::uint8) alias.fromFirstOccurrenceOf ("deck", false, false).getIntValue(), 1);
        return true;
    }
    juce::String translate (const control::ControlAddress&) override { return {}; }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String&, const control::ControlAddress&) override {}
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}
};

struct CountingListener : LayoutManagerListener
{
    explicit CountingListener (LayoutManager& m) : LayoutManagerListener (m) {}
    void layoutLoaded (LayoutManager*) override { ++loadedCount; }
    void layoutAboutToLoad (LayoutManager*) override { ++aboutCount; }
    void layoutBoxChanged (LayoutManager*, LayoutComponent* box) override
    {
        ++boxCount;
        lastBox = box;
    }
    int loadedCount = 0, aboutCount = 0, boxCount = 0;
    LayoutComponent* lastBox = nullptr;
};

juce::String childIds (LayoutComponent* c)
{
    juce::StringArray ids;
    for (auto* child : c->getChildLayoutComponents())
        ids.add (child->getIdentifier());
    return ids.joinIntoString (",");
}
}

TEST (LayoutManager, OpenLayoutAnswersForEachKindOfPath)
{
    tandro::test::TempFolder temp;
    test::writeFiles (temp.getFile(), { { "good/application.xml", test::application ({}, "<block id='a'/>") },
                                        { "skin.txt", "text" },
                                        { "broken/application.xml", "<application>\n<body>\n</application>" },
                                        { "single.xml", test::application ({}, "<block id='single'/>") } });
    test::TestWindow window;
    LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, true);

    const struct
    {
        const char* path;
        int result;
    } cases[] = {
        { "good", 0 }, { "missing", 1 }, { "skin.txt", 2 }, { "broken", 3 }, { "single.xml", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        manager.clearLayout (true, true, true);
        const auto path = temp.getChildFile (c.path).getFullPathName();
        EXPECT_EQ (manager.openLayout (path, true, true, true), c.result);
        EXPECT_EQ (manager.getSkinPath(), path);
        EXPECT_EQ (manager.getState(), 0);
    }
    EXPECT_NE (manager.findComponentById ("single"), nullptr);

    manager.clearLayout (true, true, true);
    EXPECT_EQ (manager.openLayout (temp.getChildFile ("broken").getFullPathName(), true, true, true), 3);
    EXPECT_EQ (manager.getLastError(), "application.xml:3: unmatched tags");
}

TEST (LayoutManager, BuildsTheBodyFromModulesAndParameters)
{
    test::ManagerFixture fixture;
    CountingListener listener (fixture.manager);
    const auto pad = "<application><head><style><pad%padNo% width='5'/></style></head>"
                     "<body><block id='pad%samplerNo%_%padNo%' class='pad%padNo%'/><block id='second%padNo%'/></body></application>";
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='outer'><block id='first'/>"
                                                    "<block source='modules/module.pad.xml?%samplerNo%=1&amp;%padNo%=3'/>"
                                                    "<block id='missing' source='modules/none.xml'/><param name='a' value='b'/>"
                                                    "<option id='o'/></block><param/><Block id='capital'/><unknown id='u'><block id='inner'/></unknown>"),
                             { { "modules/module.pad.xml", pad } }),
               0);

    EXPECT_EQ (listener.aboutCount, 1);
    EXPECT_EQ (listener.loadedCount, 1);
    EXPECT_EQ (childIds (fixture.find ("outer")), "first,pad1_3,second3,missing");
    EXPECT_EQ (fixture.find ("pad1_3")->getWidth(), 5);
    EXPECT_EQ (childIds (fixture.manager.getMainComponent()), "outer");
    EXPECT_EQ (fixture.find ("capital"), nullptr);
    EXPECT_EQ (fixture.find ("inner"), nullptr);
    EXPECT_EQ (fixture.manager.getLoadedDocuments(), juce::StringArray ({ "", "modules/module.pad.xml" }));
    EXPECT_EQ (fixture.find ("body"), fixture.manager.getMainComponent());
}

TEST (LayoutManager, ModulesThatIncludeThemselvesBuildAnOrdinaryBlock)
{
    test::ManagerFixture fixture;
    const auto loop = "<application><body><block id='in%n%' source='loop.xml?%n%=x'/></body></application>";
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='top' source='loop.xml?%n%=1'/>"), { { "loop.xml", loop } }), 0);
    EXPECT_NE (fixture.find ("in1"), nullptr);
    EXPECT_EQ (fixture.find ("top"), nullptr);
    EXPECT_TRUE (fixture.manager.getLastError().contains ("loop.xml: the source chain comes back"));
}

TEST (LayoutManager, BehaviourAttributesAreReadInOrder)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application (
                   {}, "<block id='a' controlAddress='fam(Player)[0x1].PlayPause' onClickControlAddressOut='fam(Player)[0x1].Cue' "
                       "onMouseUpControlAddressOut='up' onRightMouseUpControlAddressOut='rightUp' onMouseDown='' "
                       "onLeftMouseDown='down();' onClick='' commandId='c1' dataSource='data://x'>Cue<param name='p' value='1'/></block>"
                       "<block id='b'><param name='p' value='1'/>Cue</block>")),
               0);
    auto* a = fixture.find ("a");
    EXPECT_EQ (a->getAddress (LayoutComponent::inputAddress), "fam(Player)[0x1].PlayPause");
    EXPECT_EQ (a->getAddress (LayoutComponent::clickAddress), "fam(Player)[0x1].Cue");
    EXPECT_EQ (a->getAddress (LayoutComponent::leftMouseUpAddress), "up");
    EXPECT_EQ (a->getAddress (LayoutComponent::rightMouseUpAddress), "rightUp");
    EXPECT_EQ (a->getScript (LayoutComponent::onLeftMouseDown), "down();");
    EXPECT_EQ (a->getScript (LayoutComponent::onRightMouseDown), "");
    EXPECT_EQ (a->getCommandId(), "c1");
    EXPECT_EQ (a->getDataSourceName(), "data://x");
    EXPECT_EQ (a->getText(), "Cue");
    EXPECT_EQ (fixture.find ("b")->getText(), "");

    fixture.manager.removeComponentAttributes ("a", "<x controlAddressIn='' onLeftMouseDown='' commandId='' dataSource=''/>");
    EXPECT_EQ (a->getAddress (LayoutComponent::inputAddress), "");
    EXPECT_EQ (a->getScript (LayoutComponent::onLeftMouseDown), "down();");
    EXPECT_EQ (a->getCommandId(), "");
    EXPECT_EQ (a->getDataSourceName(), "data://x");
    fixture.manager.setComponentAttributes ("a", "<x onLeftMouseDown='other();'/>");
    EXPECT_EQ (a->getScript (LayoutComponent::onLeftMouseDown), "other();");
    fixture.manager.setComponentAttributes ("a", "<x broken");
}

TEST (LayoutManager, SwitchesShowTheirFirstOrDefaultCaseAndMoveNativeComponents)
{
    test::ManagerFixture fixture;
    juce::Component recordTime, other;
    fixture.manager.registerNativeComponent (&recordTime, "recordTime");
    fixture.manager.registerNativeComponent (&other, "recordTime");
    ASSERT_EQ (fixture.load (test::application ("<full width='100%' height='100%'/>",
                                                "<block id='one' class='full' switchId='s' switchCaseId='1'><block id='same' class='full'/>"
                                                "<block id='recordTime' class='full'/></block>"
                                                "<block id='two' class='full' switchId='s' switchCaseId='2' defaultCase='true'>"
                                                "<block id='same' class='full'/><block id='recordTime' class='full'/></block>")),
               0);

    auto* one = fixture.find ("one");
    auto* two = fixture.find ("two");
    EXPECT_EQ (fixture.manager.getCurrentCase ("s"), "2");
    EXPECT_FALSE (one->isVisible());
    EXPECT_TRUE (two->isVisible());
    EXPECT_EQ (fixture.find ("recordTime")->getContentComponent(), &recordTime);
    EXPECT_EQ (fixture.find ("recordTime")->getParentLayoutComponent(), two);
    EXPECT_EQ (fixture.find ("same")->getParentLayoutComponent(), two);
    EXPECT_EQ (other.getParentComponent(), nullptr);

    // The case that takes a native component shows it, and says so.
    CountingListener heard (fixture.manager);
    recordTime.setVisible (false);
    fixture.manager.switchCase ("s", "1");
    EXPECT_EQ (heard.boxCount, 1);
    EXPECT_EQ (heard.lastBox, one);
    EXPECT_TRUE (recordTime.isVisible());
    EXPECT_EQ (fixture.manager.getCurrentCase ("s"), "1");
    EXPECT_EQ (fixture.find ("same")->getParentLayoutComponent(), one);
    EXPECT_EQ (fixture.find ("recordTime")->getParentLayoutComponent(), one);
    EXPECT_EQ (recordTime.getParentComponent(), fixture.find ("recordTime"));
    EXPECT_TRUE (one->isVisible());
    EXPECT_FALSE (two->isVisible());

    fixture.manager.switchCase ("s", "unknown");
    EXPECT_EQ (fixture.manager.getCurrentCase ("s"), "1");
    EXPECT_EQ (heard.boxCount, 1);

    // A reload places the same native component again.
    fixture.manager.clearLayout (true, true, true);
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='recordTime'/><block id='recordTime'/>")), 0);
    auto children = fixture.manager.getMainComponent()->getChildLayoutComponents();
    ASSERT_EQ (children.size(), 2);
    EXPECT_EQ (children[0]->getContentComponent(), &recordTime);
    EXPECT_EQ (children[1]->getContentComponent(), nullptr);

    fixture.manager.clearLayout (true, true, true);
    fixture.load (test::application ({}, "<block id='x'/>"));
    EXPECT_EQ (recordTime.getParentComponent(), nullptr);
}

TEST (LayoutManager, ANativeIdFindsTheSlotThatShowsItsComponentInEveryCase)
{
    // The first case met shows the widget; the later case has an empty slot
    // of the same id until the switch moves the widget there.
    juce::Component fader; // outlives the layout that shows it
    test::ManagerFixture fixture;
    fixture.manager.registerNativeComponent (&fader, "fader");
    EXPECT_EQ (fixture.manager.getFactory().getNativeComponentIds(), juce::StringArray ("fader"));
    ASSERT_EQ (fixture.load (test::application ("<full width='100%' height='100%'/>",
                                                "<block id='one' class='full' switchId='s' switchCaseId='1' defaultCase='true'>"
                                                "<block id='fader' class='full'/><block id='plain' class='full'/></block>"
                                                "<block id='two' class='full' switchId='s' switchCaseId='2'>"
                                                "<block id='fader' class='full'/><block id='plain' class='full'/></block>")),
               0);
    auto* one = fixture.find ("one");
    auto* two = fixture.find ("two");
    ASSERT_EQ (fixture.manager.getCurrentCase ("s"), "1");
    ASSERT_NE (fixture.find ("fader"), nullptr);
    EXPECT_EQ (fixture.find ("fader")->getContentComponent(), &fader);
    EXPECT_EQ (fixture.find ("fader")->getParentLayoutComponent(), one);
    // A plain block's id still names its last element.
    EXPECT_EQ (fixture.find ("plain")->getParentLayoutComponent(), two);

    fixture.manager.switchCase ("s", "2");
    EXPECT_EQ (fixture.find ("fader")->getParentLayoutComponent(), two);
    EXPECT_EQ (fixture.find ("fader")->getContentComponent(), &fader);
    fixture.manager.switchCase ("s", "1");
    EXPECT_EQ (fixture.find ("fader")->getParentLayoutComponent(), one);
    EXPECT_EQ (fixture.find ("fader")->getContentComponent(), &fader);
}

TEST (LayoutManager, AnOuterSwitchLeavesANativeComponentInTheInnerCaseThatShows)
{
    // Two decks' areas, each with an outer switch (own cover or external)
    // and an inner one (which overlay): the widget has a slot in deck A's
    // inner case 'r' and in deck B's inner case 'g'. Showing deck B's
    // external area must not pull the widget into its hidden case 'g', and
    // a switch of the inner cases to the one shown brings it where it shows.
    juce::Component overlay;
    test::ManagerFixture fixture;
    fixture.manager.registerNativeComponent (&overlay, "overlay");
    const auto deck = [] (const char* letter, const char* innerShown, const char* innerHidden)
    {
        return juce::String ("<block id='own") + letter + "' class='full' switchId='outer" + letter + "' switchCaseId='own' defaultCase='true'/>"
               + "<block id='ext" + letter + "' class='full' switchId='outer" + letter + "' switchCaseId='ext'>"
               + "<block id='" + innerShown + letter + "' class='full' switchId='inner" + letter + "' switchCaseId='" + innerShown + "' defaultCase='true'>"
               + (juce::String (innerShown) == "r" && juce::String (letter) == "A" ? "<block id='overlay' class='full'/>" : "")
               + "</block><block id='" + innerHidden + letter + "' class='full' switchId='inner" + letter + "' switchCaseId='" + innerHidden + "'>"
               + (juce::String (letter) == "B" ? "<block id='overlay' class='full'/>" : "") + "</block></block>";
    };
    ASSERT_EQ (fixture.load (test::application ("<full width='100%' height='100%'/>",
                                                "<block id='deckA' class='full'>" + deck ("A", "r", "g") + "</block>"
                                                "<block id='deckB' class='full'>" + deck ("B", "r", "g") + "</block>")),
               0);
    fixture.manager.switchCase ("outerA", "ext");
    fixture.manager.switchCase ("outerB", "ext");
    auto* holder = dynamic_cast<LayoutComponent*> (overlay.getParentComponent());
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getParentLayoutComponent(), fixture.find ("rA")) << "the widget went into deck B's hidden case";

    // Shown cases switched to themselves: the widget stays where it shows.
    fixture.manager.switchCase ("innerA", "r");
    fixture.manager.switchCase ("innerB", "r");
    holder = dynamic_cast<LayoutComponent*> (overlay.getParentComponent());
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getParentLayoutComponent(), fixture.find ("rA"));
    EXPECT_TRUE (overlay.isShowing() || ! fixture.manager.getMainComponent()->isShowing());

    // Deck B's inner case 'g' shown: the widget moves there, out of deck A's slot.
    fixture.manager.switchCase ("innerB", "g");
    holder = dynamic_cast<LayoutComponent*> (overlay.getParentComponent());
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getParentLayoutComponent(), fixture.find ("gB"));
    fixture.manager.switchCase ("innerB", "r");
    fixture.manager.switchCase ("innerA", "g");
    fixture.manager.switchCase ("innerA", "r");
    holder = dynamic_cast<LayoutComponent*> (overlay.getParentComponent());
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getParentLayoutComponent(), fixture.find ("rA"));
    fixture.manager.clearLayout (true, true, true);
}

TEST (LayoutManager, ANativeComponentShowsInTheShownSlotOfItsIdWhateverCaseWasBuiltFirst)
{
    // Each deck's area: its own cover (an inner switch chooses which widget)
    // or its external case (another inner switch). The widget 'view' has a
    // slot in four places; the first one built is in a hidden case. Whatever
    // switches run, in whatever order, it ends in the one slot that shows.
    juce::Component view, otherView;
    test::ManagerFixture fixture;
    fixture.manager.registerNativeComponent (&view, "view");
    fixture.manager.registerNativeComponent (&otherView, "otherView");
    const auto deck = [] (const juce::String& d, const char* regular, const char* goofy)
    {
        const auto inner = [&] (const juce::String& switchId, const juce::String& prefix)
        {
            return "<block id='" + prefix + "R' class='full' switchId='" + switchId + "' switchCaseId='regular' defaultCase='true'>"
                   + "<block id='" + regular + "' class='full'/></block>"
                   + "<block id='" + prefix + "G' class='full' switchId='" + switchId + "' switchCaseId='goofy'>"
                   + "<block id='" + goofy + "' class='full'/></block>";
        };
        return "<block id='ext" + d + "' class='full' switchId='outer" + d + "' switchCaseId='ext'>" + inner ("extSwitch" + d, "ext" + d)
               + "</block><block id='own" + d + "' class='full' switchId='outer" + d + "' switchCaseId='own' defaultCase='true'>"
               + inner ("ownSwitch" + d, "own" + d) + "</block>";
    };
    ASSERT_EQ (fixture.load (test::application ("<full width='100%' height='100%'/>",
                                                "<block id='deckA' class='full'>" + deck ("A", "view", "otherView") + "</block>"
                                                "<block id='deckB' class='full'>" + deck ("B", "otherView", "view") + "</block>")),
               0);
    const auto placeOf = [] (juce::Component& widget) -> juce::String
    {
        auto* slot = dynamic_cast<LayoutComponent*> (widget.getParentComponent());
        return slot != nullptr && slot->getParentLayoutComponent() != nullptr ? slot->getParentLayoutComponent()->getIdentifier() : "";
    };
    EXPECT_EQ (placeOf (view), "ownAR");
    EXPECT_EQ (placeOf (otherView), "ownBR");

    struct Step
    {
        std::vector<std::pair<const char*, const char*>> switches;
        const char *viewPlace, *otherPlace;
    };
    const Step steps[] = {
        { { { "outerA", "ext" } }, "extAR", "ownBR" },
        { { { "outerA", "own" } }, "ownAR", "ownBR" },
        // Swapped: each deck shows the other widget; the arrangement first, then the areas.
        { { { "extSwitchA", "goofy" }, { "extSwitchB", "goofy" }, { "ownSwitchA", "goofy" }, { "ownSwitchB", "goofy" } }, "ownBG", "ownAG" },
        { { { "outerB", "ext" } }, "extBG", "ownAG" },
        { { { "outerA", "ext" }, { "outerB", "own" } }, "ownBG", "extAG" },
        // The areas first, then the arrangement.
        { { { "outerA", "own" }, { "outerB", "ext" }, { "ownSwitchB", "regular" }, { "extSwitchB", "regular" },
            { "ownSwitchA", "regular" }, { "extSwitchA", "regular" } }, "ownAR", "extBR" },
    };
    for (const auto& step : steps)
    {
        juce::String said;
        for (const auto& [switchId, caseId] : step.switches)
        {
            fixture.manager.switchCase (switchId, caseId);
            said << switchId << "=" << caseId << " ";
        }
        EXPECT_EQ (placeOf (view), step.viewPlace) << said;
        EXPECT_EQ (placeOf (otherView), step.otherPlace) << said;
        EXPECT_EQ (fixture.find ("view"), view.getParentComponent()) << said;
    }
    fixture.manager.clearLayout (true, true, true);
}

TEST (LayoutManager, AWithdrawnNativeComponentLeavesItsSlot)
{
    test::ManagerFixture fixture;
    auto widget = std::make_unique<juce::Component>();
    fixture.manager.registerNativeComponent (widget.get(), "meter");
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='meter'/>")), 0);
    auto* slot = fixture.find ("meter");
    ASSERT_NE (slot, nullptr);
    ASSERT_EQ (slot->getContentComponent(), widget.get());

    fixture.manager.getFactory().unregisterNativeComponent (widget.get());
    EXPECT_EQ (slot->getContentComponent(), nullptr);
    EXPECT_EQ (widget->getParentComponent(), nullptr);
    widget.reset();

    // Cleared and rebuilt without reaching the deleted widget (the block is a plain one now).
    fixture.manager.clearLayout (true, true, true);
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='meter'/>")), 0);
    EXPECT_NE (fixture.find ("meter"), nullptr);
    EXPECT_EQ (fixture.manager.getFactory().findNativeComponent ("meter"), nullptr);
}

TEST (LayoutManager, WithoutScriptingTheFirstCaseStays)
{
    test::TestWindow window;
    LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, false);
    manager.loadApplication (new test::MemorySkinSource ({ { "application.xml",
                                                             test::application ({}, "<block id='a' switchId='s' switchCaseId='1'/>"
                                                                                    "<block id='b' switchId='s' switchCaseId='2' defaultCase='true'/>") } }),
                             true, true, true);
    EXPECT_EQ (manager.getCurrentCase ("s"), "1");
}

TEST (LayoutManager, FactoryTagsDebugVariantsAndTheBody)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<dbg debug='true'/>",
                                                "<block id='plain'/><block id='debugBlock' class='dbg'/><empty id='debugEmpty' class='dbg'/>"
                                                "<empty id='empty'/>")),
               0);
    EXPECT_NE (dynamic_cast<StylableGenericComponent*> (fixture.find ("plain")->getContentComponent()), nullptr);
    EXPECT_NE (dynamic_cast<StylableDebugComponent*> (fixture.find ("debugBlock")->getContentComponent()), nullptr);
    EXPECT_EQ (fixture.find ("debugEmpty"), nullptr);
    EXPECT_NE (dynamic_cast<StylableEmptyComponent*> (fixture.find ("empty")->getContentComponent()), nullptr);
    EXPECT_NE (dynamic_cast<LayoutComponentThatIsDragAndDropContainer*> (fixture.manager.getMainComponent()), nullptr);
    EXPECT_EQ (fixture.manager.getMainComponent()->getName(), "[body]");
}

TEST (LayoutManager, BoundComponentsJoinTheAddressTable)
{
    test::ManagerFixture fixture;
    DeckAliases aliases;
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='a' controlAddressIn='deck1'/><block id='b' onClickControlAddressOut='deck2'/>"
                                                    "<block id='c' controlAddressIn='deck1'/><block id='d' onValueChangedControlAddressOut='deck3'/>")),
               0);
    fixture.manager.setAliasRegistry (&aliases);

    const auto deck1 = control::ControlAddress (2, 1, 1).toString();
    const auto deck3 = control::ControlAddress (2, 3, 1).toString();
    EXPECT_EQ (fixture.manager.findComponentByControlAddress (deck1), fixture.find ("c"));
    EXPECT_EQ (fixture.find ("c")->getAddress (LayoutComponent::inputAddress), deck1);
    EXPECT_EQ (fixture.find ("a")->getAddress (LayoutComponent::inputAddress), "deck1");
    EXPECT_EQ (fixture.manager.findComponentByControlAddress (control::ControlAddress (2, 2, 1).toString()), fixture.find ("b"));
    EXPECT_EQ (fixture.manager.findComponentByControlAddress (deck3), nullptr);
    EXPECT_EQ (fixture.find ("d")->getAddress (LayoutComponent::valueChangedAddress), deck3);
    EXPECT_EQ (fixture.manager.findComponentByControlAddress (""), nullptr);

    fixture.manager.removeComponent ("c", 0);
    EXPECT_EQ (fixture.manager.findComponentByControlAddress (deck1), nullptr);
    EXPECT_EQ (fixture.find ("c"), nullptr);
}

TEST (LayoutManager, FragmentsGoWhereTheyAreInserted)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<w width='10' height='10'/>", "<block id='list'><block id='m'/></block>")), 0);

    fixture.manager.appendXml ("list", "<block id='last' class='w'/><block id='last2'/>");
    fixture.manager.prependXml ("list", "<block id='first'/>");
    fixture.manager.insertXmlBefore ("m", "<block id='beforeM'/>");
    fixture.manager.insertXmlAfter ("m", "<block id='afterM'/>");
    fixture.manager.insertXmlBefore ("body", "<block id='never'/>");
    fixture.manager.appendXml ("missing", "<block id='never2'/>");
    fixture.manager.appendXml ("list", "<block id='broken'");
    EXPECT_EQ (childIds (fixture.find ("list")), "first,beforeM,m,afterM,last,last2");
    EXPECT_EQ (fixture.find ("never"), nullptr);
    EXPECT_EQ (fixture.find ("last")->getWidth(), 10);

    fixture.manager.addComponentClasses ("m", "w", false);
    EXPECT_EQ (fixture.find ("m")->getWidth(), 10);
    EXPECT_TRUE (fixture.manager.componentHasClass ("m", "w"));
    fixture.manager.removeComponentClasses ("m", "w", false);
    EXPECT_FALSE (fixture.manager.componentHasClass ("m", "w"));
    EXPECT_EQ (fixture.find ("m")->getWidth(), 0);

    fixture.manager.removeComponent ("list", 0);
    EXPECT_EQ (fixture.find ("list"), nullptr);
    EXPECT_EQ (fixture.find ("m"), nullptr);
    EXPECT_EQ (childIds (fixture.manager.getMainComponent()), "");
}

TEST (LayoutManager, ScriptsAndRelayoutsWhileLoading)
{
    {
        LayoutManager withoutScripting;
        withoutScripting.initialise (nullptr, nullptr, 0, 0, false, false);
        EXPECT_EQ (withoutScripting.evaluateScript ("1+1"), "");
        EXPECT_FALSE (withoutScripting.evaluateCondition ("true"));
    }
    test::ManagerFixture fixture;
    EXPECT_EQ (fixture.manager.evaluateScript ("1+1"), "2");
    EXPECT_TRUE (fixture.manager.evaluateCondition ("true"));
    EXPECT_EQ (fixture.manager.getSkinSourceText ({}), "");

    ASSERT_EQ (fixture.load (test::application ("<w width='50'/>", "<block id='a' class='w'/>")), 0);
    EXPECT_TRUE (fixture.manager.getSkinSourceText ({}).contains ("<block id='a'"));
    fixture.find ("a")->getDescribedStyle().width.assign (StyleLength::pixels (70));
    fixture.manager.setState (1);
    fixture.manager.relayout (false);
    EXPECT_EQ (fixture.find ("a")->getWidth(), 50);
    fixture.manager.setState (0);
    fixture.manager.relayout (false);
    EXPECT_EQ (fixture.find ("a")->getWidth(), 70);
}

TEST (LayoutManager, TheBodySizesTheWindow)
{
    test::ManagerFixture fixture (0, 0);
    ASSERT_EQ (fixture.load (test::application ({}, {})), 0);
    EXPECT_EQ (fixture.manager.getMainComponent()->getBounds(), juce::Rectangle<int> (0, 0, 1280, 768));
    EXPECT_EQ (fixture.window.getWidth(), 1280);

    fixture.manager.clearLayout (true, true, true);
    ASSERT_EQ (fixture.load (test::application ("<b width='400' height='300'/>", {}, "b")), 0);
    EXPECT_EQ (fixture.window.getBounds().getWidth(), 400);
    EXPECT_EQ (fixture.manager.getMainComponent()->getHeight(), 300);

    fixture.window.setSize (500, 320);
    EXPECT_EQ (fixture.manager.getMainComponent()->getDisplayedStyle().width.get(), 400);
}

TEST (LayoutManager, ReloadingASkinLoadedFromASourceReloadsThatSource)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ({}, "<block id='a'/>")), 0);
    EXPECT_EQ (fixture.manager.reloadLayoutAndStyle(), 0);
    EXPECT_NE (fixture.find ("a"), nullptr);

    juce::ApplicationCommandTarget::InvocationInfo info (LayoutManager::reloadStyleCommand);
    EXPECT_TRUE (fixture.manager.perform (info));
    EXPECT_NE (fixture.find ("a"), nullptr);
}

TEST (LayoutManager, AMalformedOpenedSkinShowsTheErrorAndTheBuiltInSkin)
{
    tandro::test::TempFolder temp;
    test::writeFiles (temp.getFile(), { { "skin/application.xml", "<application>\n<head><style source='styles/style.main.xml'/></head><body/></application>" },
                                        { "skin/styles/style.main.xml", "<application>\n<head>\n<style>\n<a>\n</b>\n</style></head></application>" },
                                        { "bad/application.xml", "<application>\n\n<body>\n<block>\n</application>" } });
    test::ManagerFixture fixture;
    fixture.manager.setBuiltInSkin ([]
                                    { return new test::MemorySkinSource ({ { "application.xml",
                                                                             test::application ({}, "<block id='builtIn'/>") } }); });

    // A broken style document is named in the log; the skin loads without it.
    EXPECT_EQ (fixture.manager.openUserLayout (temp.getChildFile ("skin").getFullPathName()), 0);
    EXPECT_EQ (fixture.manager.getLastError(), "styles/style.main.xml:5: unmatched tags");

    // A broken main document shows an alert and the built-in skin.
    fixture.manager.clearLayout (true, true, true);
    EXPECT_EQ (fixture.manager.openUserLayout (temp.getChildFile ("bad").getFullPathName()), 3);
    EXPECT_NE (fixture.find ("builtIn"), nullptr);

    const auto findAlert = []() -> juce::AlertWindow*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                return alert;
        return nullptr;
    };
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return findAlert() != nullptr; }));
    EXPECT_EQ (findAlert()->getName(), "Skin error");
    EXPECT_EQ (fixture.manager.getLastError(), "application.xml:5: unmatched tags");
    findAlert()->exitModalState (0);
    tandro::test::runMessageLoopUntil ([&] { return findAlert() == nullptr; });

    std::vector<juce::String> reported;
    fixture.manager.setErrorReporter ([&] (const juce::String& e) { reported.push_back (e); });
    fixture.manager.clearLayout (true, true, true);
    EXPECT_EQ (fixture.manager.openUserLayout (temp.getChildFile ("nothing").getFullPathName()), 1);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_TRUE (reported[0].endsWith (": the skin does not exist"));
    EXPECT_NE (fixture.find ("builtIn"), nullptr);

    // F5 tries the user's skin again and falls back again.
    EXPECT_EQ (fixture.manager.reloadLayoutAndStyle(), 1);
    EXPECT_NE (fixture.find ("builtIn"), nullptr);
}

TEST (LayoutManager, CommandsAndTheProcessWideInstance)
{
    LayoutManager manager;
    manager.initialise (nullptr, nullptr, 0, 0, false, true);
    ASSERT_NE (manager.getMainWindow(), nullptr);
    ASSERT_NE (manager.getCommandManager(), nullptr);

    juce::Array<juce::CommandID> ids;
    manager.getAllCommands (ids);
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 8193, 8194, 8195, 8196, 8197, 8198 }));

    juce::ApplicationCommandInfo reload (8193), open (8196);
    manager.getCommandInfo (8193, reload);
    manager.getCommandInfo (8196, open);
    EXPECT_EQ (reload.shortName, "Reload layout and style");
    EXPECT_EQ (reload.categoryName, "Layout");
    ASSERT_EQ (reload.defaultKeypresses.size(), 1);
    EXPECT_EQ (reload.defaultKeypresses[0], juce::KeyPress (juce::KeyPress::F5Key));
    ASSERT_EQ (open.defaultKeypresses.size(), 1);
    EXPECT_EQ (open.defaultKeypresses[0], juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier, 0));

    auto* instance = LayoutManager::getInstance();
    EXPECT_EQ (LayoutManager::getInstance(), instance);
    LayoutManager::deleteInstance();
    EXPECT_EQ (LayoutManager::getInstance(), nullptr);
}
