#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_DataSource.h>
#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_InternalSettings.h>
#include <maquillage/maquillage_StylableComponents.h>
#include <maquillage/maquillage_StylableImageButtonComponent.h>

#include <settings/settings_PropertyValue.h>
#include <settings/settings_Setting.h>
#include <settings/settings_SettingsManager.h>

#include <GuiTestSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace maquillage;

namespace
{
constexpr int internalId = (int) 0xff020071;
constexpr int sourcesId = (int) 0xff020072;
constexpr int neighbourId = (int) 0xff020070;

/** A settings manager holding the engine's two stores and a neighbour. */
struct StoreSettings
{
    StoreSettings()
    {
        const std::pair<int, const char*> records[] = {
            { internalId, "Maquillage Internal Settings" },
            { sourcesId, "Maquillage DataSources Settings" },
            { neighbourId, "PreferencesWindowLastBounds" },
        };
        for (const auto& [id, key] : records)
        {
            settings::Setting record (id);
            record.define (key, settings::PropertyValue (juce::String()));
            manager.watchSetting (record);
        }
        manager.setValue (neighbourId, settings::PropertyValue ("10 10 300 200"));
    }

    juce::String text (int id) const { return manager.getValue (id).getString(); }
    void set (int id, const juce::String& value) { manager.setValue (id, settings::PropertyValue (value)); }

    settings::SettingsManager manager;
};

/** Every notification a listener hears, in order, named by the listener. */
struct EventLog
{
    juce::StringArray events;
};

struct LoggingListener : DataSourceListener
{
    LoggingListener() = default;
    LoggingListener (EventLog& l, const juce::String& n) : log (&l), name (n) {}

    void dataSourceChanged (DataSource* s) override { record ("items", s); }
    void dataSourceSelectionChanged (DataSource* s) override { record ("selection", s); }

    void record (const juce::String& what, DataSource* s)
    {
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        log->events.add (name + ":" + what + ":" + (s != nullptr ? juce::String (s->getFirstSelected()) : "-"));
        if (whenTold)
            whenTold (s);
    }

    EventLog* log = nullptr;
    juce::String name;
    bool onMessageThread = true;
    std::function<void (DataSource*)> whenTold;
};

std::unique_ptr<DataSource> makeSource (const juce::String& name, int behaviour, const juce::StringArray& texts)
{
    auto source = std::make_unique<DataSource> (name, behaviour);
    for (const auto& t : texts)
    {
        juce::PropertySet item;
        item.setValue ("default", t);
        source->addItem (item);
    }
    return source;
}

juce::Array<int> selectionOf (const DataSource& source)
{
    juce::Array<int> out;
    for (int i : source.getSelection())
        out.add (i);
    return out;
}

bool deliverPosted()
{
    return tandro::test::runPendingMessages();
}

// The registry is process-wide: it goes at the end of the test program, as at shut-down.
struct RegistryShutdown : ::testing::Environment
{
    void TearDown() override { DataSourceRegistry::deleteInstance(); }
};
const auto* const registryShutdown = ::testing::AddGlobalTestEnvironment (new RegistryShutdown());
}

//==============================================================================
TEST (DataSource, ASingleSelectionReplacesAndTellsOncePerChange)
{
    EventLog log;
    LoggingListener listener (log, "l");
    auto source = makeSource ("test://single", 0, { "a", "b", "c" });
    source->addListener (&listener);
    EXPECT_EQ (listener.listenedSource, source.get());

    source->select (2, 1);
    source->select (0, 1);
    EXPECT_EQ (selectionOf (*source), juce::Array<int> ({ 0 }));
    EXPECT_TRUE (source->isSelected (0));
    EXPECT_FALSE (source->isSelected (2));
    EXPECT_TRUE (log.events.isEmpty()) << "listeners hear of a selection later, on the message loop";
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (log.events, juce::StringArray ({ "l:selection:0", "l:selection:0" }));

    source->select (0, 1);
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (log.events.size(), 2) << "selecting a selected index tells nobody";
    source->select (2, 1);
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (log.events.size(), 3) << "2 was no longer selected";
    EXPECT_TRUE (listener.onMessageThread);

    source->removeListener (&listener);
    EXPECT_EQ (listener.listenedSource, nullptr);
}

TEST (DataSource, IndicesOutsideTheItemsAreIgnored)
{
    auto source = makeSource ("test://range", 1, { "a", "b" });
    for (int index : { 2, -1, 100 })
    {
        source->select (index, 1);
        EXPECT_TRUE (source->getSelection().isEmpty()) << index;
    }
    EXPECT_EQ (source->getFirstSelected(), 0) << "nothing selected reads as 0";
    source->select (0, 1);
    EXPECT_EQ (source->getFirstSelected(), 0);
    source->select (1, 1);
    EXPECT_EQ (selectionOf (*source), juce::Array<int> ({ 0, 1 })) << "selections add up";
}

TEST (DataSource, ItemsAreCopiesAndTheDefaultKeyIsTheMainText)
{
    auto source = makeSource ("test://items", 0, { "first" });
    juce::PropertySet extra;
    extra.setValue ("default", "second");
    extra.setValue ("colour", "FF00FF00");
    source->addItem (extra);
    extra.setValue ("colour", "changed");

    EXPECT_EQ (source->getItemValue (0, {}), "first");
    EXPECT_EQ (source->getItemValue (1, "default"), "second");
    EXPECT_EQ (source->getItemValue (1, "colour"), "FF00FF00");
    EXPECT_EQ (source->getItemValue (1, "absent"), "");
    EXPECT_EQ (source->getItemValue (5, {}), "");
    EXPECT_EQ (source->getItem (1).getValue ("colour"), "FF00FF00");
    EXPECT_TRUE (source->getItem (-1).getAllProperties().getAllKeys().isEmpty());

    source->select (1, 1);
    source->clearItems();
    EXPECT_EQ (source->getNumItems(), 0);
    EXPECT_TRUE (source->isSelected (1)) << "clearing the items keeps the selection";
}

TEST (DataSource, TheStateTextIsExact)
{
    auto source = makeSource ("data://x", 1, { "a", "b" });
    source->select (1, 1);
    juce::PropertySet item;
    item.setValue ("default", "b");
    const auto document = item.createXml ("propertySet")->toString (detail::storedDocumentFormat());
    EXPECT_TRUE (document.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (source->getState(),
               "<dataSource uri=\"data://x\">    <selection selectionBehaviour=\"1\">    <item index=\"1\">" + document
                   + "      </item>    </selection></dataSource>");

    auto empty = makeSource ("data://y", 0, {});
    EXPECT_EQ (empty->getState(), "<dataSource uri=\"data://y\">    <selection selectionBehaviour=\"0\">    </selection></dataSource>");
}

TEST (DataSource, RestoringTakesTheIndicesThatFit)
{
    auto saved = makeSource ("data://multi", 1, { "a", "b", "c", "d" });
    saved->select (1, 1);
    saved->select (3, 1);
    const auto state = saved->getState();

    auto four = makeSource ("data://multi", 0, { "a", "b", "c", "d" });
    four->restoreState (state);
    EXPECT_EQ (four->getSelectionBehaviour(), 1) << "the saved behaviour comes back";
    EXPECT_EQ (selectionOf (*four), juce::Array<int> ({ 1, 3 }));

    auto two = makeSource ("data://multi", 1, { "a", "b" });
    two->restoreState (state);
    EXPECT_EQ (selectionOf (*two), juce::Array<int> ({ 1 }));

    auto single = makeSource ("data://single", 0, { "a", "b", "c", "d" });
    single->restoreState ("<dataSource uri=\"data://single\"><selection selectionBehaviour=\"0\">"
                          "<item index=\"3\"/><item index=\"1\"/></selection></dataSource>");
    EXPECT_EQ (selectionOf (*single), juce::Array<int> ({ 1 })) << "a single selection keeps the last saved index";
}

TEST (DataSource, TextThatIsNoStateRestoresNothing)
{
    const char* const texts[] = {
        "",
        "not xml at all",
        "<dataSource uri=\"a\">    <selection selectionBehaviour=\"1\">    <item index=\"1\">",
        "<other><selection selectionBehaviour=\"1\"><item index=\"1\"/></selection></other>",
        "<dataSource uri=\"a\"><item index=\"1\"/></dataSource>",
        "<!DOCTYPE d [<!ENTITY e \"1\">]><dataSource><selection><item index=\"&e;\"/></selection></dataSource>",
        "<dataSource><selection selectionBehaviour=\"1\"><item index=\"99\"/><item index=\"-4\"/></selection></dataSource>",
    };
    for (const auto* text : texts)
    {
        auto source = makeSource ("data://s", 0, { "a", "b", "c" });
        source->restoreState (text);
        EXPECT_TRUE (source->getSelection().isEmpty()) << text;
    }
}

TEST (DataSource, ListenersChangedDuringANotificationWaitForItsEnd)
{
    EventLog log;
    // Listeners are told in address order: the array fixes that order.
    LoggingListener listeners[3];
    for (int i = 0; i < 3; ++i)
        listeners[i] = LoggingListener (log, juce::String::charToString ((juce::juce_wchar) ('a' + i)));

    auto source = makeSource ("test://listeners", 0, { "x", "y" });
    source->addListener (&listeners[0]);
    source->addListener (&listeners[1]);
    listeners[0].whenTold = [&] (DataSource*)
    {
        source->removeListener (&listeners[1]);
        source->addListener (&listeners[2]);
    };

    source->select (1, 1);
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (log.events, juce::StringArray ({ "a:selection:1" })) << "b was removed, c not added yet";
    EXPECT_EQ (listeners[1].listenedSource, nullptr);
    EXPECT_EQ (listeners[2].listenedSource, source.get());
    EXPECT_EQ (source->getNumListeners(), 2);

    listeners[0].whenTold = nullptr;
    source->postItemsChanged();
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (log.events, juce::StringArray ({ "a:selection:1", "a:items:1", "c:items:1" }));
}

TEST (DataSource, ASourceAndItsListenersLeaveEachOtherWhenDeleted)
{
    auto source = makeSource ("test://lifetime", 0, { "x" });
    LoggingListener kept;
    source->addListener (&kept);
    {
        EventLog log;
        LoggingListener gone (log, "gone");
        source->addListener (&gone);
    }
    EXPECT_EQ (source->getNumListeners(), 1);

    source->select (0, 1);
    source.reset();
    EXPECT_EQ (kept.listenedSource, nullptr);
    EXPECT_TRUE (deliverPosted()) << "a message of a deleted source is dropped";
}

//==============================================================================
TEST (DataSourceRegistry, ANameIsTakenOnce)
{
    DataSourceRegistry registry;
    auto first = makeSource ("data://same", 0, { "a" });
    auto second = makeSource ("data://same", 0, { "b" });
    EXPECT_TRUE (registry.registerDataSource (first.get()));
    EXPECT_FALSE (registry.registerDataSource (second.get()));
    EXPECT_EQ (registry.findDataSource ("data://same"), first.get());

    registry.unregisterDataSource (second.get());
    EXPECT_EQ (registry.findDataSource ("data://same"), first.get()) << "the refused source frees nothing";
    registry.unregisterDataSource (first.get());
    EXPECT_EQ (registry.findDataSource ("data://same"), nullptr);
    EXPECT_TRUE (registry.registerDataSource (second.get()));
}

TEST (DataSourceRegistry, PersistentSelectionsComeBackAtTheNextStart)
{
    StoreSettings store;
    {
        DataSourceRegistry registry;
        registry.setSettings (&store.manager, sourcesId);
        auto kept = makeSource ("data://kept", 1, { "a", "b", "c", "d" });
        kept->setPersistent (true);
        auto passing = makeSource ("data://passing", 0, { "a", "b" });
        registry.registerDataSource (kept.get());
        registry.registerDataSource (passing.get());
        kept->select (1, 1);
        kept->select (3, 1);
        passing->select (1, 1);
        registry.storePersistentStates();
        registry.save();
        registry.unregisterDataSource (kept.get());
        registry.unregisterDataSource (passing.get());
    }

    const auto text = store.text (sourcesId);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE (text.contains ("<maquillageDatasourceSettings>")) << text;
    EXPECT_TRUE (text.contains ("<VALUE name=\"data://kept\" val=\"&lt;dataSource uri=")) << text;
    EXPECT_FALSE (text.contains ("data://passing")) << "a source that is not persistent is not saved";

    for (const auto& [count, expected] : { std::pair { 4, juce::Array<int> ({ 1, 3 }) },
                                           std::pair { 2, juce::Array<int> ({ 1 }) } })
    {
        DataSourceRegistry registry;
        registry.setSettings (&store.manager, sourcesId);
        auto again = makeSource ("data://kept", 1, {});
        for (int i = 0; i < count; ++i)
        {
            juce::PropertySet item;
            item.setValue ("default", juce::String (i));
            again->addItem (item);
        }
        again->setPersistent (true);
        ASSERT_TRUE (registry.registerDataSource (again.get()));
        EXPECT_EQ (selectionOf (*again), expected) << count << " items";
        registry.unregisterDataSource (again.get());
    }
}

TEST (DataSourceRegistry, ASourceRegisteredBeforeTheLoadIsRestoredByIt)
{
    StoreSettings store;
    auto saved = makeSource ("data://early", 0, { "a", "b", "c" });
    saved->select (2, 1);
    juce::PropertySet states;
    states.setValue ("data://early", saved->getState());
    detail::saveStoredPropertySet (&store.manager, sourcesId, DataSourceRegistry::rootElementName, states);

    DataSourceRegistry registry;
    auto early = makeSource ("data://early", 0, { "a", "b", "c" });
    early->setPersistent (true);
    registry.registerDataSource (early.get());
    EXPECT_TRUE (early->getSelection().isEmpty());
    registry.setSettings (&store.manager, sourcesId);
    EXPECT_EQ (selectionOf (*early), juce::Array<int> ({ 2 }));
    registry.unregisterDataSource (early.get());
}

//==============================================================================
namespace
{
struct BrokenStore
{
    const char* what;
    juce::String text;
};

const BrokenStore brokenStores[] = {
    { "not XML", "garbage <<<" },
    { "cut short", "<?xml version=\"1.0\"?><maquillageInternalSettings><VALUE name=\"probe\" val=\"kept\"" },
    { "another document", "<maquillageDatasourceSettings><VALUE name=\"probe\" val=\"kept\"/></maquillageDatasourceSettings>" },
    { "an entity", "<!DOCTYPE m [<!ENTITY e \"kept\">]><maquillageInternalSettings><VALUE name=\"probe\" val=\"&e;\"/>"
                   "</maquillageInternalSettings>" },
    { "too deep", juce::String ("<maquillageInternalSettings>") + juce::String::repeatedString ("<a>", 5000) },
};
}

TEST (InternalSettings, AStoreThatIsNoPropertySetLeavesItEmptyAndTheSettingAsItWas)
{
    for (const auto& broken : brokenStores)
    {
        StoreSettings store;
        store.set (internalId, broken.text);

        InternalSettings internal;
        internal.setSettings (&store.manager, internalId);
        EXPECT_EQ (internal.getValue ("probe"), "") << broken.what;
        EXPECT_EQ (internal.getProperties().createXml ("store")->getNumChildElements(), 0) << broken.what;
        EXPECT_EQ (store.text (internalId), broken.text) << broken.what << ": rewritten only by a save";
        EXPECT_EQ (store.text (neighbourId), "10 10 300 200") << broken.what;

        internal.setValue ("probe", "new");
        internal.save ({});
        EXPECT_TRUE (store.text (internalId).contains ("<VALUE name=\"probe\" val=\"new\"/>")) << broken.what;
        EXPECT_EQ (store.text (neighbourId), "10 10 300 200") << broken.what;
    }
}

TEST (InternalSettings, EntriesWithoutANameOrValueAreLeftOut)
{
    StoreSettings store;
    store.set (internalId, "<maquillageInternalSettings><VALUE name=\"\" val=\"nameless\"/><VALUE val=\"no name\"/>"
                           "<VALUE name=\"noValue\"/><VALUE name=\"probe\" val=\"kept\"/><other name=\"x\" val=\"y\"/>"
                           "</maquillageInternalSettings>");
    InternalSettings internal;
    internal.setSettings (&store.manager, internalId);
    EXPECT_EQ (internal.getValue ("probe"), "kept");
    EXPECT_EQ (internal.getProperties().createXml ("store")->getNumChildElements(), 1);
    internal.setValue ({}, "nothing");
    EXPECT_EQ (internal.getProperties().createXml ("store")->getNumChildElements(), 1);
}

TEST (InternalSettings, ValuesReachTheSettingOnlyWhenSaved)
{
    StoreSettings store;
    InternalSettings internal;
    internal.setValue ("runOnly", "1");
    internal.save ({});
    EXPECT_EQ (store.text (internalId), "") << "without a setting nothing is written";

    internal.setSettings (&store.manager, internalId);
    EXPECT_EQ (internal.getValue ("runOnly"), "") << "loading replaces what the run held";
    internal.setValue ("probe", "kept");
    EXPECT_EQ (internal.getValue ("probe"), "kept");
    EXPECT_EQ (store.text (internalId), "");
    internal.save ({});

    const auto text = store.text (internalId);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE (text.contains ("<maquillageInternalSettings>")) << text;
    EXPECT_TRUE (text.contains ("<VALUE name=\"probe\" val=\"kept\"/>")) << text;
    EXPECT_FALSE (text.contains ("DOCTYPE"));

    InternalSettings next;
    next.setSettings (&store.manager, internalId);
    EXPECT_EQ (next.getValue ("probe"), "kept");
    EXPECT_EQ (next.getXmlValue ("probe"), nullptr) << "not XML";
    EXPECT_EQ (next.getXmlValue ("absent"), nullptr);
    next.setValue ("panel", "<panel a=\"1\"/>");
    ASSERT_NE (next.getXmlValue ("panel"), nullptr);
    EXPECT_EQ (next.getXmlValue ("panel")->getIntAttribute ("a"), 1);
}

//==============================================================================
TEST (SkinStores, AScriptValueOutlivesARestartOnlyWhenTheStateWasSaved)
{
    StoreSettings store;
    const juce::String skin ("<application><body><block id='a'/></body></application>");
    {
        test::ManagerFixture first;
        first.manager.initialise (&first.window, &store.manager, internalId, sourcesId, false, true);
        ASSERT_EQ (first.load (skin), 0);
        EXPECT_EQ (first.manager.evaluateScript ("setSettingValue('probe', 'kept'); getSettingValue('probe')"), "kept");
        EXPECT_EQ (first.manager.evaluateScript ("getSettingValue('absent')"), "");
    }
    {
        test::ManagerFixture unsaved;
        unsaved.manager.initialise (&unsaved.window, &store.manager, internalId, sourcesId, false, true);
        ASSERT_EQ (unsaved.load (skin), 0);
        EXPECT_EQ (unsaved.manager.evaluateScript ("getSettingValue('probe')"), "") << "no saveState at the last quit";
        unsaved.manager.evaluateScript ("setSettingValue('probe', 'kept')");
        unsaved.manager.saveState();
    }
    test::ManagerFixture restarted;
    restarted.manager.initialise (&restarted.window, &store.manager, internalId, sourcesId, false, true);
    ASSERT_EQ (restarted.load (skin), 0);
    EXPECT_EQ (restarted.manager.evaluateScript ("getSettingValue('probe')"), "kept");
}

TEST (SkinStores, APersistentComponentKeepsItsWindowState)
{
    StoreSettings store;
    const juce::String skin ("<application><head><style><kept persistantState='true' width='120' height='40'/>"
                             "<small width='50' height='20'/></style></head>"
                             "<body><block id='panel' class='kept'/><block id='plain' class='small'/></body></application>");
    {
        test::ManagerFixture first;
        first.manager.initialise (&first.window, &store.manager, internalId, sourcesId, false, true);
        ASSERT_EQ (first.load (skin), 0);
        ASSERT_EQ (first.manager.getPersistentComponents().size(), 1);
        first.manager.saveState();
    }
    InternalSettings saved;
    saved.setSettings (&store.manager, internalId);
    auto state = saved.getXmlValue ("panel");
    ASSERT_NE (state, nullptr) << store.text (internalId);
    EXPECT_TRUE (state->hasTagName ("panel"));
    EXPECT_EQ (state->getIntAttribute ("displayedStyle.width"), 120);
    EXPECT_EQ (state->getIntAttribute ("displayedStyle.height"), 40);
    EXPECT_EQ (saved.getValue ("plain"), "") << "only persistent components are kept";

    test::ManagerFixture restarted;
    restarted.manager.initialise (&restarted.window, &store.manager, internalId, sourcesId, false, true);
    ASSERT_EQ (restarted.load (skin), 0);
    auto* panel = restarted.find ("panel");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getDescribedStyle().width.get(), StyleLength::pixels (120));
}

//==============================================================================
namespace
{
/** A registered persistent source of three items for the button tests. */
struct ChoiceSource
{
    ChoiceSource()
    {
        source = makeSource ("test://choices", 0, { "One", "---", "Three" });
        DataSourceRegistry::getInstance()->registerDataSource (source.get());
    }
    ~ChoiceSource() { DataSourceRegistry::getInstance()->unregisterDataSource (source.get()); }

    std::unique_ptr<DataSource> source;
};

juce::StringArray optionTexts (const StylableImageButtonComponent& button)
{
    juce::StringArray out;
    for (const auto& o : button.getOptions())
        out.add (o->isSeparator() ? juce::String ("---") : o->text + ":" + juce::String (o->id));
    return out;
}
}

TEST (SkinStores, AnImageButtonShowsAndFollowsItsSource)
{
    ChoiceSource choices;
    choices.source->select (2, 1);
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load ("<application><head><style><choice width='80' height='20'/></style></head>"
                             "<body><button id='choice' class='choice' dataSource='test://choices'>"
                             "<option id='9'>from the document</option></button></body></application>"),
               0);
    auto* component = fixture.find ("choice");
    ASSERT_NE (component, nullptr);
    auto* button = dynamic_cast<StylableImageButtonComponent*> (component->getContentComponent());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->listenedSource, choices.source.get());
    EXPECT_EQ (optionTexts (*button), juce::StringArray ({ "One:1", "---", "Three:3" }));
    EXPECT_EQ (button->getSelectedId(), 3);

    choices.source->select (0, 1);
    EXPECT_EQ (button->getSelectedId(), 3) << "the button hears of it on the message loop";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return button->getSelectedId() == 1; }));

    button->setSelectedId (3, false);
    EXPECT_EQ (selectionOf (*choices.source), juce::Array<int> ({ 2 })) << "a choice in the button selects in the source";
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (button->getSelectedId(), 3);
}

TEST (SkinStores, TheCanvasOffersItsSampleDrawing)
{
    test::ManagerFixture fixture (400, 400);
    ASSERT_EQ (fixture.load ("<application><head><style><big width='400' height='400'/><small width='100' height='100'/>"
                             "</style></head><body><canvas id='drawn' class='big' dataSource='data://drawingSample'/>"
                             "<canvas id='plain' class='small'/></body></application>"),
               0);
    auto* registry = DataSourceRegistry::getInstance();
    auto* sample = registry->findDataSource ("data://drawingSample");
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->getNumItems(), 3);
    EXPECT_EQ (sample->getItemValue (1, {}), "fillEllipse");
    EXPECT_EQ (sample->getItemValue (1, "bounds"), "200 200 120 80");
    EXPECT_EQ (sample->getItemValue (0, "colour"), "FFADFF2F");

    auto* drawn = fixture.find ("drawn")->getContentComponent();
    auto* plain = fixture.find ("plain")->getContentComponent();
    const auto image = tandro::test::paintToImage (*drawn);
    EXPECT_EQ (image.getPixelAt (110, 180), juce::Colour (0xFFADFF2F));
    EXPECT_GT (image.getPixelAt (150, 150).getRed(), 0xF0) << "the line is drawn over the square";
    EXPECT_EQ (image.getPixelAt (260, 240), juce::Colour (0xFF0000FF));
    EXPECT_EQ (image.getPixelAt (390, 10), juce::Colours::black);
    EXPECT_EQ (tandro::test::paintToImage (*plain).getPixelAt (45, 5), juce::Colours::white) << "a checkerboard";

    fixture.manager.clearLayout (true, true, true);
    fixture.load ("<application><body/></application>");
    EXPECT_EQ (registry->findDataSource ("data://drawingSample"), nullptr) << "the canvas takes its source with it";
}
