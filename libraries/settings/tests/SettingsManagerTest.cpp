#include "TestProviders.h"

#include <settings/settings_PropertyPage.h>
#include <babylon/babylon_Localisation.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace settings;
using settings::test::entry;
using settings::test::ListProvider;
using settings::test::RecordingListener;

namespace
{
struct CountingManager : SettingsManager
{
    void onSettingChanged() override { ++changes; }
    int changes = 0;
};

ListProvider standardProvider()
{
    return ListProvider ({
        entry (1, "Name", PropertyValue ("dj"), "General", "The DJ's name"),
        entry (3, "Brightness", PropertyValue (0.5), "Display"),
        entry (5, "Autoplay", PropertyValue (true), "General"),
        entry (7, "Secret", PropertyValue ((int32_t) 4), "Display", "", true),
    });
}

TEST (SettingsManager, ProviderRegistersItsSettings)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    EXPECT_EQ (provider.registrations, 1);
    EXPECT_EQ (provider.getManager(), &manager);
    EXPECT_TRUE (manager.hasSetting (1));
    EXPECT_FALSE (manager.hasSetting (2));
    EXPECT_EQ (manager.getValue (1).getString(), "dj");
    EXPECT_EQ (manager.getDefaultValue (3).getDouble(), 0.5);

    manager.removeProvider (provider);
    EXPECT_FALSE (manager.hasSetting (1));
    EXPECT_FALSE (manager.getValue (1).hasValue());
}

TEST (SettingsManager, AnIdAlreadyRegisteredKeepsItsRecord)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    ListProvider other ({ entry (1, "Other", PropertyValue ("x"), "Video") });
    manager.addProvider (other);
    EXPECT_EQ (manager.findSetting (1)->key, "Name");
    EXPECT_EQ (manager.getValue (1).getString(), "dj");
}

TEST (SettingsManager, DirectWritesNotifyListenersOnceWithTheId)
{
    CountingManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    RecordingListener listener;
    manager.addListener (&listener);

    manager.setValue (3, PropertyValue (0.75));
    EXPECT_EQ (manager.getValue (3).getDouble(), 0.75);
    ASSERT_EQ (listener.ids.size(), 1u);
    EXPECT_EQ (listener.ids[0], 3);
    EXPECT_EQ (manager.changes, 1);

    // An equal value changes nothing and tells nobody.
    manager.setValue (3, PropertyValue (0.75));
    EXPECT_EQ (listener.ids.size(), 1u);
    EXPECT_EQ (manager.changes, 1);

    manager.resetToDefault (3);
    EXPECT_EQ (manager.getValue (3).getDouble(), 0.5);
    EXPECT_EQ (listener.ids.size(), 2u);

    // Unknown ids are ignored.
    manager.setValue (99, PropertyValue (true));
    EXPECT_FALSE (manager.hasSetting (99));
    manager.removeListener (&listener);
}

TEST (SettingsManager, WritesFromAWorkerAreAppliedOnTheMessageThread)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    RecordingListener listener;
    manager.addListener (&listener);

    std::thread worker ([&] { manager.setValue (1, PropertyValue ("from worker")); });
    worker.join();

    EXPECT_EQ (manager.getValue (1).getString(), "dj");
    EXPECT_EQ (manager.getNumPendingWrites(), 1);
    EXPECT_TRUE (listener.ids.empty());

    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! listener.ids.empty(); }));
    EXPECT_EQ (manager.getValue (1).getString(), "from worker");
    EXPECT_EQ (manager.getNumPendingWrites(), 0);
    manager.removeListener (&listener);
}

TEST (SettingsManager, QueuedWritesApplyOldestFirstAndBeforeADirectWrite)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    RecordingListener listener;
    manager.addListener (&listener);

    std::thread worker ([&]
    {
        manager.setValue (1, PropertyValue ("first"));
        manager.setValue (1, PropertyValue ("second"));
        manager.setValue (3, PropertyValue (0.1));
    });
    worker.join();

    manager.applyPendingWrites();
    EXPECT_EQ (manager.getValue (1).getString(), "second");
    EXPECT_EQ (listener.ids, (std::vector<int32_t> { 1, 1, 3 }));

    std::thread again ([&] { manager.setValue (3, PropertyValue (0.2)); });
    again.join();
    manager.setValue (3, PropertyValue (0.3)); // direct: the queued one is applied first
    EXPECT_EQ (manager.getValue (3).getDouble(), 0.3);
    EXPECT_EQ (manager.getNumPendingWrites(), 0);

    // A deferred write from the message thread waits for the loop.
    manager.setValue (5, PropertyValue (false), true);
    EXPECT_TRUE (manager.getValue (5).getBool());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! manager.getValue (5).getBool(); }));
    manager.removeListener (&listener);
}

TEST (SettingsManager, WorkerWritesWhileTheMessageThreadReads)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);

    constexpr int writes = 2000;
    std::atomic<bool> done { false };
    std::atomic<int> badReads { 0 };

    std::thread worker ([&]
    {
        for (int i = 1; i <= writes; ++i)
        {
            manager.setValue (1, PropertyValue ("name " + juce::String (i)));
            manager.setValue (3, PropertyValue ((double) i));
            // A reader on this side too, racing the message thread's writes.
            auto s = manager.getValue (1).getString();
            if (s != "dj" && ! s.startsWith ("name "))
                ++badReads;
        }
        done = true;
    });

    double last = 0;
    while (! done.load() || manager.getNumPendingWrites() > 0)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto now = manager.getValue (3).getDouble();
        EXPECT_GE (now, last); // oldest first: values only grow
        last = now;
        auto s = manager.getValue (1).getString();
        if (s != "dj" && ! s.startsWith ("name "))
            ++badReads;
    }
    worker.join();
    manager.applyPendingWrites();

    EXPECT_EQ (badReads.load(), 0);
    EXPECT_EQ (manager.getValue (1).getString(), "name " + juce::String (writes));
    EXPECT_EQ (manager.getValue (3).getDouble(), (double) writes);
}

TEST (SettingsManager, SendAndNotifyAllGoInIdOrder)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    RecordingListener one, all;
    manager.sendAllSettings (one);
    EXPECT_EQ (one.ids, (std::vector<int32_t> { 1, 3, 5, 7 }));
    manager.addListener (&all);
    manager.notifyAllSettings();
    EXPECT_EQ (all.ids, (std::vector<int32_t> { 1, 3, 5, 7 }));
    manager.removeListener (&all);
}

TEST (SettingsManager, GroupNamesComeInTheOrderOfTheirLowestId)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);
    juce::StringArray names;
    manager.collectGroupNames (names);
    EXPECT_EQ (names, juce::StringArray ("General", "Display"));
}

TEST (SettingsManager, PagesTakeTheirRows)
{
    SettingsManager manager;
    auto provider = standardProvider();
    manager.addProvider (provider);

    std::unique_ptr<PropertyPage> display (manager.createGroupPage ("Display"));
    ASSERT_EQ (display->getNumRows(), 1);
    EXPECT_EQ (display->getRowLabel (0)->getName(), "Brightness");

    std::unique_ptr<PropertyPage> none (manager.createGroupPage ("display"));
    EXPECT_EQ (none->getNumRows(), 0);

    std::unique_ptr<PropertyPage> hidden (manager.createHiddenPage());
    ASSERT_EQ (hidden->getNumRows(), 1);
    EXPECT_EQ (hidden->getRowLabel (0)->getName(), "Secret");

    std::unique_ptr<SearchablePropertyPage> all (manager.createSearchablePage());
    EXPECT_EQ (all->getNumRows(), 3);
    EXPECT_EQ (all->getRowLabel (0)->getTooltip(), "The DJ's name");
}

TEST (SettingsManager, StoredOnlySettingsAreAdvancedWithTheDefaultEditor)
{
    Setting record (4);
    record.define ("Window", PropertyValue ("0 0 100 100"));
    EXPECT_TRUE (record.isAdvanced());
    EXPECT_TRUE (record.isPersistent());
    ASSERT_NE (record.editor, nullptr);
    EXPECT_NE (dynamic_cast<DefaultPropertyEditor*> (record.editor.get()), nullptr);

    Setting copy (record);
    EXPECT_NE (copy.editor.get(), record.editor.get());
    EXPECT_FALSE (copy.ownsValue (&record.value));
    EXPECT_TRUE (copy.ownsValue (&copy.value));
    record.setPersistent (false);
    EXPECT_EQ (record.flags, Setting::Transient | Setting::Advanced);
}

TEST (SettingsManager, LanguageChangesReachTheLanguageSetting)
{
    SettingsManager manager;
    ListProvider provider ({ entry (10, "Language", PropertyValue ((int32_t) 0), "General") });
    manager.addProvider (provider);
    auto& localisation = *babylon::Localisation::getInstance();

    localisation.setLanguage (3); // no id named yet: nothing
    EXPECT_EQ (manager.getValue (10).getInt(), 0);

    manager.setLanguageSettingId (10);
    localisation.setLanguage (2);
    EXPECT_EQ (manager.getValue (10).getInt(), 2);
    localisation.setLanguage (0);
    EXPECT_EQ (manager.getValue (10).getInt(), 0);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
} // namespace
