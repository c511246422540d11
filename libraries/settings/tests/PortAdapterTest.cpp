#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_SettingChangeNotifier.h>
#include <settings/settings_SettingUpdater.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace settings;

namespace
{
/** Counts the changes of one port. */
struct PortCounter : pipes::ConnectionPortBaseListener
{
    void portChanged (pipes::ConnectionPortBase*) override { ++changes; }
    int changes = 0;
};

struct Watcher : PropertyValueListener
{
    void propertyValueChanged (PropertyValue&, int32_t) override { ++calls; }
    int calls = 0;
};

TEST (PropertyValuePort, TextFormAndConnection)
{
    PropertyValue value ((int32_t) 12);
    PropertyValuePort source;
    source.setPropertyValue (&value);
    juce::String text;
    EXPECT_TRUE (source.toString (text));
    EXPECT_EQ (text, "12");

    pipes::Input<PropertyValuePort> input;
    pipes::StringPort wrongKind;
    EXPECT_FALSE (input.connect (&wrongKind, true));
    EXPECT_TRUE (input.connect (&source, true));
    EXPECT_EQ (input.getPropertyValue(), &value);

    // Reading from text points the port at a fresh value of no type.
    EXPECT_TRUE (source.fromString ("99", false));
    ASSERT_NE (source.getPropertyValue(), nullptr);
    EXPECT_FALSE (source.getPropertyValue()->hasValue());
    EXPECT_EQ (value.getInt(), 12);
}

TEST (PropertyValuePort, AValueThatGoesAwayLeavesNoDanglingPointer)
{
    PropertyValuePort port;
    {
        PropertyValue shortLived ("gone soon");
        port.setPropertyValue (&shortLived);
        EXPECT_EQ (port.getPropertyValue(), &shortLived);
    }
    EXPECT_EQ (port.getPropertyValue(), nullptr);
    juce::String text ("x");
    EXPECT_TRUE (port.toString (text));
    EXPECT_EQ (text, "");
}

TEST (PropertyValuePort, AValueMadeByThePortIsSharedWithItsCopies)
{
    auto source = std::make_unique<PropertyValuePort>();
    pipes::Input<PropertyValuePort> input;
    ASSERT_TRUE (input.connect (source.get(), false));
    source->fromString ("", true);
    auto* made = input.getPropertyValue();
    ASSERT_NE (made, nullptr);

    source.reset(); // the input still shares the value it copied
    EXPECT_EQ (input.getPropertyValue(), made);
    EXPECT_FALSE (made->hasValue());
}

TEST (SettingChangeNotifier, PublishesOnThePortOfTheValuesKind)
{
    PropertyValue flag (false), number ((int32_t) 1), real (0.5), text ("a");
    PropertyValue custom (ControllerMappingPropertyValue ("i", "o", 1, true, true));

    PropertyValuePort source;
    SettingChangeNotifier notifier;
    ASSERT_TRUE (notifier.input.connect (&source, false));

    PortCounter triggers;
    notifier.triggerPort.addListener (&triggers);

    source.setPropertyValue (&number);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return notifier.intPort.getValue() == 1; }, 2000));
    number.setInt (5);
    EXPECT_EQ (notifier.intPort.getValue(), 5);

    source.setPropertyValue (&flag);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    flag.setBool (true);
    EXPECT_TRUE (notifier.boolPort.getValue());
    number.setInt (6); // no longer followed
    EXPECT_EQ (notifier.intPort.getValue(), 5);

    source.setPropertyValue (&real);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (notifier.doublePort.getValue(), 0.5);

    source.setPropertyValue (&text);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    text.setString ("b");
    EXPECT_EQ (notifier.stringPort.getValue(), "b");

    source.setPropertyValue (&custom);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    const int before = triggers.changes;
    EXPECT_GE (before, 1);
    custom.setFromString ("in:x out:y useIn:0 useOut:0 controllerId:2");
    custom.setFromString ("in:x out:y useIn:0 useOut:0 controllerId:2");
    EXPECT_EQ (triggers.changes, before + 2);

    notifier.triggerPort.removeListener (&triggers);
}

TEST (SettingChangeNotifier, SurvivesItsValueGoingAway)
{
    PropertyValuePort source;
    SettingChangeNotifier notifier;
    ASSERT_TRUE (notifier.input.connect (&source, false));
    {
        PropertyValue temporary ((int32_t) 3);
        source.setPropertyValue (&temporary);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return notifier.intPort.getValue() == 3; }, 2000));
    }
    PropertyValue next ((int32_t) 4);
    source.setPropertyValue (&next);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return notifier.intPort.getValue() == 4; }, 2000));
}

TEST (SettingUpdater, WritesTextIntoTheTargetOnlyWhenItMeansAnotherValue)
{
    PropertyValue target ((int32_t) 7);
    Watcher watcher;
    target.addListener (&watcher);

    PropertyValuePort targetSource;
    targetSource.setPropertyValue (&target);
    pipes::StringPort textSource;

    SettingUpdater updater;
    ASSERT_TRUE (updater.target.connect (&targetSource, true));
    ASSERT_TRUE (updater.text.connect (&textSource, false));

    textSource.setValue ("7");
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (watcher.calls, 0);

    textSource.setValue ("8");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return target.getInt() == 8; }, 2000));
    EXPECT_EQ (watcher.calls, 1);
    target.removeListener (&watcher);
}

TEST (SettingUpdater, AnUnconnectedTargetIsNotWritten)
{
    pipes::StringPort textSource;
    SettingUpdater updater;
    ASSERT_TRUE (updater.text.connect (&textSource, false));
    textSource.setValue ("anything");
    EXPECT_TRUE (tandro::test::runPendingMessages()); // must not crash
    SUCCEED();
}
} // namespace
