#include <lube/objects/lube_DynamicPropertyContainer.h>
#include <lube/types/lube_StringType.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using lube::DynamicPropertyContainer;
using lube::DynamicPropertyListener;
using lube::Value;

struct Recorder : DynamicPropertyListener
{
    void propertyChanged (DynamicPropertyContainer* c, const juce::String& name) override
    {
        events.push_back ("set " + name);
        Value seen;
        if (c->getProperty (name, seen))
            seenValues.push_back (seen.serialize());
        if (onEvent)
            onEvent();
    }

    void propertyRemoved (DynamicPropertyContainer* c, const juce::String& name) override
    {
        events.push_back ("removed " + name);
        Value seen;
        stillThere.push_back (c->getProperty (name, seen));
        if (onEvent)
            onEvent();
    }

    std::vector<juce::String> events;
    std::vector<juce::String> seenValues;
    std::vector<bool> stillThere;
    std::function<void()> onEvent;
};

TEST (DynamicPropertyContainerTest, MissingNames)
{
    DynamicPropertyContainer container;
    Recorder recorder;
    container.getPropertyNotifier().addListener (&recorder);

    Value out (42);
    EXPECT_FALSE (container.getProperty ("playing", out));
    EXPECT_EQ (out.serialize(), "42");

    EXPECT_FALSE (container.removeProperty ("playing"));
    EXPECT_TRUE (recorder.events.empty());

    container.setProperty ("playing", Value (true));
    EXPECT_TRUE (container.removeProperty ("playing"));
    EXPECT_FALSE (container.removeProperty ("playing"));
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "set playing", "removed playing" }));
    EXPECT_EQ (recorder.stillThere, (std::vector<bool> { false }));

    container.getPropertyNotifier().removeListener (&recorder);
}

TEST (DynamicPropertyContainerTest, SettingTwiceKeepsOneEntryAndTellsTwice)
{
    DynamicPropertyContainer container;
    Recorder recorder;
    container.getPropertyNotifier().addListener (&recorder);

    container.setProperty ("history-create-time", Value ((int64_t) 5));
    container.setProperty ("history-create-time", Value ((int64_t) 5));
    container.setProperty ("history-create-time", Value (juce::String ("later")));

    EXPECT_EQ (container.getNumProperties(), 1);
    EXPECT_EQ (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.seenValues, (std::vector<juce::String> { "5", "5", "later" }));

    Value out;
    ASSERT_TRUE (container.getProperty ("history-create-time", out));
    EXPECT_EQ (out.serialize(), "later");

    container.getPropertyNotifier().removeListener (&recorder);
}

TEST (DynamicPropertyContainerTest, NamesAreCaseSensitiveAndValuesAreCopies)
{
    DynamicPropertyContainer container;
    Value title (juce::String ("one"));
    container.setProperty ("Title", title);
    container.setProperty ("title", Value (juce::String ("two")));
    EXPECT_EQ (container.getNumProperties(), 2);

    title.set<lube::StringType> (juce::String ("changed"));

    Value out;
    ASSERT_TRUE (container.getProperty ("Title", out));
    EXPECT_EQ (out.serialize(), "one");
    ASSERT_TRUE (container.getProperty ("title", out));
    EXPECT_EQ (out.serialize(), "two");
    EXPECT_FALSE (container.hasProperty ("TITLE"));
}

TEST (DynamicPropertyContainerTest, ListenerAddedDuringNotificationHearsTheNextOne)
{
    DynamicPropertyContainer container;
    Recorder first, late;
    first.onEvent = [&]
    {
        container.getPropertyNotifier().addListener (&late);
        first.onEvent = nullptr;
    };
    container.getPropertyNotifier().addListener (&first);

    container.setProperty ("a", Value (1));
    EXPECT_TRUE (late.events.empty());
    container.setProperty ("b", Value (2));
    EXPECT_EQ (late.events, (std::vector<juce::String> { "set b" }));

    container.getPropertyNotifier().removeListener (&first);
    container.getPropertyNotifier().removeListener (&late);
}

TEST (DynamicPropertyContainerTest, ListenerMayRemoveThePropertyItHearsAbout)
{
    DynamicPropertyContainer container;
    Recorder recorder;
    recorder.onEvent = [&]
    {
        recorder.onEvent = nullptr;
        container.removeProperty ("x");
    };
    container.getPropertyNotifier().addListener (&recorder);

    container.setProperty ("x", Value (1));
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "set x", "removed x" }));
    EXPECT_FALSE (container.hasProperty ("x"));

    container.getPropertyNotifier().removeListener (&recorder);
}
}
