#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_ColourPort.h>
#include <pipes/pipes_Delayed.h>
#include <pipes/pipes_DoublePort.h>
#include <pipes/pipes_EnumPort.h>
#include <pipes/pipes_FloatPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPairPort.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_RectanglePort.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <pipes/pipes_SelectionPort.h>
#include <pipes/pipes_StringArrayPort.h>
#include <pipes/pipes_StringPort.h>
#include <pipes/pipes_TimePort.h>
#include <pipes/pipes_TriggerPort.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct PortCounter : pipes::ConnectionPortBaseListener
{
    int changes = 0;
    int deletions = 0;
    void portChanged (pipes::ConnectionPortBase*) override { ++changes; }
    void portDeleted (pipes::ConnectionPortBase*) override { ++deletions; }
};

struct Thing : core::RefCounted
{
    explicit Thing (bool* d) : deleted (d) {}
    ~Thing() override { *deleted = true; }
    bool* deleted;
};

struct PassThrough : pipes::Filter
{
    pipes::Input<pipes::IntPort> in { *this };
    pipes::Output<pipes::IntPort> out { *this };
    juce::String getFilterName() const override { return "PassThrough"; }
    void process() override { out.setValue (in.getValue()); }
};
}

TEST (Ports, TwoSetsBeforeAReadTellOnceAndReadTheLast)
{
    pipes::IntPort source;
    pipes::Input<pipes::IntPort> input;
    PortCounter counter;
    ASSERT_TRUE (input.connect (&source, false));
    input.addListener (&counter);

    source.setValue (1);
    EXPECT_TRUE (input.isDirty());
    source.setValue (2);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (input.getValue(), 2);
    EXPECT_FALSE (input.isDirty());
    EXPECT_EQ (counter.changes, 1); // the pull tells nobody

    source.setValue (3);
    EXPECT_EQ (counter.changes, 2);
    input.removeListener (&counter);
}

TEST (Ports, ConnectingWithAndWithoutTrigger)
{
    pipes::IntPort source (7);
    PortCounter counter;

    pipes::Input<pipes::IntPort> quiet;
    quiet.addListener (&counter);
    ASSERT_TRUE (quiet.connect (&source, false));
    EXPECT_FALSE (quiet.isDirty());
    EXPECT_EQ (counter.changes, 0);

    pipes::Input<pipes::IntPort> loud;
    loud.addListener (&counter);
    ASSERT_TRUE (loud.connect (&source, true));
    EXPECT_TRUE (loud.isDirty());
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (loud.getValue(), 7);

    pipes::TriggerPort triggerSource;
    pipes::Input<pipes::TriggerPort> triggerInput;
    triggerInput.addListener (&counter);
    ASSERT_TRUE (triggerInput.connect (&triggerSource, true));
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (triggerInput.isDirty());

    quiet.removeListener (&counter);
    loud.removeListener (&counter);
    triggerInput.removeListener (&counter);
}

TEST (Ports, ConnectingToAnotherKindFails)
{
    pipes::IntPort a;
    pipes::DoublePort other;
    pipes::Input<pipes::IntPort> input;
    ASSERT_TRUE (input.connect (&a, false));
    EXPECT_FALSE (input.connect (&other, false));
    EXPECT_TRUE (input.isConnectedTo (&a));

    PortCounter counter;
    input.addListener (&counter);
    EXPECT_TRUE (input.connect (&a, true)); // the current source: nothing else
    EXPECT_EQ (counter.changes, 0);
    input.removeListener (&counter);
}

TEST (Ports, DisconnectingReferenceReleasesAndIntegerKeeps)
{
    bool deleted = false;
    {
        pipes::RefConnectionPort<Thing> source;
        source.setReference (new Thing (&deleted));
        pipes::Input<pipes::RefConnectionPort<Thing>> input;
        input.connect (&source, true);
        EXPECT_NE (input.getPointer(), nullptr);
        PortCounter counter;
        input.addListener (&counter);
        source.clear();
        EXPECT_FALSE (deleted); // the input still holds it
        input.update();
        EXPECT_EQ (input.getPointer(), nullptr);
        EXPECT_TRUE (deleted);

        deleted = false;
        source.setReference (new Thing (&deleted));
        EXPECT_NE (input.getPointer(), nullptr);
        source.clear();
        const int before = counter.changes;
        input.disconnect();
        EXPECT_TRUE (deleted);
        EXPECT_GT (counter.changes, before); // the release is announced
        input.removeListener (&counter);
    }

    pipes::IntPort ints (5);
    pipes::Input<pipes::IntPort> intInput;
    intInput.connect (&ints, true);
    EXPECT_EQ (intInput.getValue(), 5);
    intInput.disconnect();
    EXPECT_FALSE (intInput.isConnected());
    EXPECT_EQ (intInput.getValue(), 5);
}

TEST (Ports, DestroyingASourceDisconnectsItsInputs)
{
    pipes::Input<pipes::IntPort> a, b;
    PortCounter watcher;
    {
        pipes::IntPort source;
        source.addListener (&watcher);
        a.connect (&source, false);
        b.connect (&source, false);
        EXPECT_TRUE (a.isConnected());
    }
    EXPECT_FALSE (a.isConnected());
    EXPECT_FALSE (b.isConnected());
    EXPECT_EQ (watcher.deletions, 1);
}

TEST (Ports, OutputsHaveNoTextAndDoNotConnect)
{
    PassThrough filter;
    filter.in.setValue (4);
    juce::String text ("unchanged");
    EXPECT_FALSE (filter.out.toString (text));
    EXPECT_EQ (text, "unchanged");
    EXPECT_FALSE (filter.out.fromString ("9", true));
    EXPECT_EQ (filter.out.getValue(), 4);

    pipes::IntPort other;
    EXPECT_FALSE (filter.out.connect (&other, true));
    EXPECT_FALSE (filter.out.connect (&filter.out, true));
}

TEST (Ports, TextForms)
{
    struct Case
    {
        std::function<std::unique_ptr<pipes::ConnectionPortBase>()> make;
        const char* text;
        bool parses;
        const char* written; // what toString gives after fromString, when it parses
    };

    const Case cases[] = {
        { [] { return std::make_unique<pipes::IntPort>(); }, "42", true, "42" },
        { [] { return std::make_unique<pipes::IntPort>(); }, "12abc", true, "12" },
        { [] { return std::make_unique<pipes::BoolPort>(); }, "on", true, "on" },
        { [] { return std::make_unique<pipes::BoolPort>(); }, "On", true, "off" },
        { [] { return std::make_unique<pipes::IntPairPort>(); }, "3, 4", true, "3, 4" },
        { [] { return std::make_unique<pipes::IntPairPort>(); }, "3, ", false, "" },
        { [] { return std::make_unique<pipes::IntPairPort>(); }, "3 4", false, "" },
        { [] { return std::make_unique<pipes::StringPort>(); }, "a b", true, "a b" },
        { [] { return std::make_unique<pipes::StringArrayPort>(); }, "[a, b]", true, "[a, b]" },
        { [] { return std::make_unique<pipes::StringArrayPort>(); }, "[]", true, "[]" },
        { [] { return std::make_unique<pipes::StringArrayPort>(); }, "a, b", false, "" },
        { [] { return std::make_unique<pipes::StringArrayPort>(); }, "[a, b", false, "" },
        { [] { return std::make_unique<pipes::TimePort>(); }, "1600000000123", true, "1600000000123" },
        { [] { return std::make_unique<pipes::RectanglePort>(); }, "1 2 30 40", true, "1 2 30 40" },
        { [] { return std::make_unique<pipes::ColourPort>(); }, "ff102030", true, "ff102030" },
        { [] { return std::make_unique<pipes::DoublePort>(); }, "2.5", true, "2.5" },
        { [] { return std::make_unique<pipes::FloatPort>(); }, "0.25", true, "0.25" },
        { [] { return std::make_unique<pipes::SelectionPort>(); }, "1", false, "" },
        { [] { return std::make_unique<pipes::TriggerPort>(); }, "anything", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto port = c.make();
        PortCounter counter;
        port->addListener (&counter);
        EXPECT_EQ (port->fromString (c.text, true), c.parses);
        if (c.parses)
        {
            EXPECT_EQ (counter.changes, 1);
            juce::String written;
            EXPECT_TRUE (port->toString (written));
            EXPECT_EQ (written, c.written);
        }
        port->removeListener (&counter);
    }
}

TEST (Ports, StringArrayBadTextKeepsTheContent)
{
    pipes::StringArrayPort port;
    ASSERT_TRUE (port.fromString ("[x, y]", false));
    PortCounter counter;
    port.addListener (&counter);
    EXPECT_FALSE (port.fromString ("x, y, z", true));
    EXPECT_FALSE (port.fromString ("[", true));
    juce::String text;
    EXPECT_TRUE (port.toString (text));
    EXPECT_EQ (text, "[x, y]");
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (port.getValue().size(), 2u);
    port.removeListener (&counter);
}

TEST (Ports, EnumNames)
{
    pipes::EnumPort port;
    port.addItem ("zero", 0);
    port.addItem ("one", 1);
    port.setValue (1);
    juce::String text;
    EXPECT_TRUE (port.toString (text));
    EXPECT_EQ (text, "one");
    port.setValue (2);
    EXPECT_FALSE (port.toString (text));
    EXPECT_TRUE (port.fromString ("zero", false));
    EXPECT_EQ (port.getValue(), 0);
    EXPECT_FALSE (port.fromString ("two", true));
    EXPECT_EQ (port.getValue(), 0);
}

TEST (Ports, TriggerFireDoesNotMarkDirty)
{
    pipes::TriggerPort port;
    PortCounter counter;
    port.addListener (&counter);
    port.fire();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (port.isDirty());
    port.removeListener (&counter);
}

TEST (Ports, DisabledNotificationsTellNobody)
{
    pipes::IntPort port;
    PortCounter counter;
    port.addListener (&counter);
    port.disableNotifications();
    port.setValue (3);
    port.trigger();
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (port.isDirty());
    port.enableNotifications();
    port.notifyListeners();
    EXPECT_EQ (counter.changes, 1);
    port.removeListener (&counter);
}

namespace delayedtest
{
juce::uint32 now = 0;
juce::uint32 fakeClock() { return now; }

/** A delayed input whose timer the test fires by hand, on a clock it sets. */
struct HandDelayed : pipes::Delayed<pipes::Input<pipes::IntPort>>
{
    explicit HandDelayed (int delayMsToUse) : Delayed (delayMsToUse) { setClock (&fakeClock); }
    void fire() { timerCallback(); }
};
}

TEST (Ports, DelayedInputTriggersOnceAfterTheLastChange)
{
    pipes::IntPort source;
    delayedtest::now = 1000;
    delayedtest::HandDelayed delayed (300);
    PortCounter counter;
    delayed.connect (&source, false);
    delayed.addListener (&counter);

    // Changes 100 ms apart: each restarts the delay, and a timer that fires
    // early (before 300 ms since the last change) waits for the rest.
    for (int i = 1; i <= 4; ++i)
    {
        source.setValue (i);
        delayedtest::now += 100;
        delayed.fire();
        EXPECT_TRUE (delayed.isWaiting());
    }
    EXPECT_EQ (counter.changes, 0);

    delayedtest::now += 199; // 299 ms after the last change
    delayed.fire();
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (delayed.isWaiting());

    delayedtest::now += 1;
    delayed.fire();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (delayed.isWaiting());
    EXPECT_EQ (delayed.getValue(), 4);
    delayed.removeListener (&counter);
}

TEST (Ports, DelayedInputTriggersThroughItsRealTimer)
{
    pipes::IntPort source;
    pipes::Delayed<pipes::Input<pipes::IntPort>> delayed (20);
    PortCounter counter;
    delayed.connect (&source, false);
    delayed.addListener (&counter);
    source.setValue (7);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counter.changes > 0; }));
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (delayed.getValue(), 7);
    delayed.removeListener (&counter);
}

TEST (Ports, DoubleTextReadsBackAtDoublePrecision)
{
    // Each of these is written exactly by the text form; reading it as a float
    // would give another double (0.7 would read 0.699999988).
    for (double x : { 0.1, 0.7, -0.5, 123.456, -2.5e-7, 1e300, 44100.0 })
    {
        pipes::DoublePort written;
        written.setValue (x);
        juce::String text;
        ASSERT_TRUE (written.toString (text));
        pipes::DoublePort read;
        ASSERT_TRUE (read.fromString (text, false));
        EXPECT_EQ (read.getValue(), x) << text;
    }
}

TEST (Ports, RefusedPairTextKeepsTheValueAndTellsNobody)
{
    pipes::IntPairPort port;
    port.setValue ({ 5, 6 });
    PortCounter counter;
    port.addListener (&counter);
    for (const char* text : { "3, ", ", 4", "3 4", "" })
        EXPECT_FALSE (port.fromString (text, true)) << text;
    juce::String written;
    ASSERT_TRUE (port.toString (written));
    EXPECT_EQ (written, "5, 6");
    EXPECT_EQ (counter.changes, 0);
    port.removeListener (&counter);
}
