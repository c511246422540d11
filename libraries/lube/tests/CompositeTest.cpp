#include <lube/objects/lube_Composite.h>
#include <lube/objects/lube_Configurable.h>
#include <lube/objects/lube_ObjectFactory.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Value.h>

#include <gtest/gtest.h>

namespace
{
using lube::Value;

/** A growable list of string items. */
class Strings : public lube::Composite, public lube::ClonableObject
{
public:
    Strings() = default;
    Strings (std::initializer_list<const char*> items)
    {
        for (auto* s : items)
            list.add (s);
    }

    Strings* clone() const override { return new Strings (*this); }

    int32_t getNumItems() const override { return list.size(); }

    bool getItem (int32_t index, Value& out) const override
    {
        if (! isValidIndex (index))
            return false;
        out = Value (list[index]);
        return true;
    }

    bool setItem (int32_t index, const Value& item) override
    {
        if (! isValidIndex (index) || ! item.is<lube::StringType>())
            return false;
        list.set (index, item.get<lube::StringType>());
        return true;
    }

    bool addItem (const Value& item) override
    {
        if (! item.is<lube::StringType>())
            return false;
        list.add (item.get<lube::StringType>());
        return true;
    }

    bool clear() override
    {
        list.clear();
        return true;
    }

    juce::StringArray list;
};

/** Four integer items that refuse strings and additions. */
class FourNumbers : public lube::Composite
{
public:
    int32_t getNumItems() const override { return 4; }
    bool getItem (int32_t index, Value& out) const override
    {
        if (! isValidIndex (index))
            return false;
        out = Value (items[index]);
        return true;
    }
    bool addItem (const Value&) override { return false; }
    int items[4] { 1, 2, 3, 4 };
};

TEST (CompositeTest, DefaultsRefuseEverything)
{
    lube::Composite plain;
    Value v (juce::String ("x"));
    EXPECT_EQ (plain.getNumItems(), 0);
    EXPECT_FALSE (plain.getItem (0, v));
    EXPECT_FALSE (plain.setItem (0, v));
    EXPECT_FALSE (plain.resetItem (0));
    EXPECT_FALSE (plain.addItem (v));
    EXPECT_FALSE (plain.clear());
    EXPECT_FALSE (plain.isValidIndex (0));
    EXPECT_FALSE (plain.isValidIndex (-1));
}

TEST (CompositeTest, Compose)
{
    Strings empty, target { "keep" };
    EXPECT_TRUE (empty.compose (target));
    EXPECT_EQ (target.list, juce::StringArray ("keep"));

    Strings three { "foo", "bar", "baz" };
    EXPECT_TRUE (three.compose (target));
    EXPECT_EQ (target.list, juce::StringArray ({ "keep", "foo", "bar", "baz" }));

    FourNumbers palette;
    EXPECT_FALSE (three.compose (palette));
    EXPECT_EQ (palette.items[0], 1);

    // A target that refuses part way keeps what it took.
    FourNumbers numbers;
    Strings strings { "a" };
    EXPECT_FALSE (numbers.compose (strings));
    EXPECT_EQ (strings.list, juce::StringArray ("a"));

    Strings twice { "x", "y" };
    EXPECT_TRUE (twice.compose (twice)) << "composing into itself copies the items once";
    EXPECT_EQ (twice.list, juce::StringArray ({ "x", "y", "x", "y" }));

    EXPECT_TRUE (three.isValidIndex (2));
    EXPECT_FALSE (three.isValidIndex (3));
    EXPECT_FALSE (three.setItem (3, Value (juce::String ("x"))));
    EXPECT_FALSE (three.setItem (0, Value (3)));
}

/** Properties "a", "b", "c"; can refuse writes of one name. */
class Settings : public lube::Configurable
{
public:
    void getPropertyNames (juce::StringArray& names) const override
    {
        ++namesAsked;
        names = currentNames;
    }

    bool getProperty (const juce::String& name, Value& out) const override
    {
        if (! values.contains (name))
            return false;
        out = Value (values[name].toString());
        return true;
    }

    bool writeProperty (const juce::String& name, const Value& value) override
    {
        if (name == refused)
            return false;
        values.set (name, value.serialize());
        written.add (name);
        return true;
    }

    juce::StringArray currentNames { "a", "b", "c" };
    juce::NamedValueSet values;
    juce::StringArray written;
    juce::String refused;
    mutable int namesAsked = 0;
};

struct ChangeCounter : lube::ObjectListener
{
    void objectChanged (lube::Object*) override { ++count; }
    int count = 0;
};

TEST (ConfigurableTest, PropertyNamesAreCached)
{
    Settings settings;
    juce::String name;
    EXPECT_FALSE (settings.getPropertyName (-1, name));
    EXPECT_FALSE (settings.getPropertyName (3, name));
    EXPECT_TRUE (settings.getPropertyName (2, name));
    EXPECT_EQ (name, "c");
    EXPECT_EQ (settings.namesAsked, 1);

    settings.currentNames = { "x" };
    EXPECT_TRUE (settings.getPropertyName (0, name));
    EXPECT_EQ (name, "a") << "the first list is kept";
    EXPECT_EQ (settings.namesAsked, 1);

    Settings copy (settings);
    EXPECT_TRUE (copy.getPropertyName (0, name));
    EXPECT_EQ (name, "x") << "a copy starts without the cache";

    lube::Configurable plain;
    juce::StringArray names { "junk" };
    plain.getPropertyNames (names);
    EXPECT_TRUE (names.isEmpty());
    Value v;
    EXPECT_FALSE (plain.getPropertyAt (0, v));
    EXPECT_FALSE (plain.getProperty ("a", v));
    EXPECT_FALSE (plain.writeProperty ("a", v));
}

TEST (ConfigurableTest, SetPropertyNotifiesOnlyOnSuccess)
{
    Settings settings;
    ChangeCounter counter;
    settings.addListener (&counter);

    settings.refused = "b";
    EXPECT_TRUE (settings.setProperty ("a", Value (juce::String ("1"))));
    EXPECT_FALSE (settings.setProperty ("b", Value (juce::String ("2"))));
    EXPECT_EQ (counter.count, 1);

    settings.removeListener (&counter);
}

TEST (ConfigurableTest, Configure)
{
    Settings source;
    source.values.set ("a", "1");
    source.values.set ("b", "2");
    source.values.set ("c", "3");

    Settings target;
    ChangeCounter counter;
    target.addListener (&counter);
    ASSERT_TRUE (source.configure (target));
    EXPECT_EQ (target.written, juce::StringArray ({ "a", "b", "c" }));
    EXPECT_EQ (target.values["b"].toString(), "2");
    EXPECT_EQ (counter.count, 3);

    Settings refusing;
    refusing.refused = "b";
    ChangeCounter refusingCounter;
    refusing.addListener (&refusingCounter);
    EXPECT_FALSE (source.configure (refusing));
    EXPECT_EQ (refusing.written, juce::StringArray ("a"));
    EXPECT_EQ (refusingCounter.count, 1) << "the first property was written and announced";

    Settings missing; // has names but no values
    EXPECT_FALSE (missing.configure (target));

    target.removeListener (&counter);
    refusing.removeListener (&refusingCounter);
}

TEST (ObjectFactoryTest, PrototypesByKey)
{
    core::PrototypeFactory<lube::ClonableObject, std::string> factory;
    auto* first = new Strings { "first" };
    EXPECT_TRUE (factory.addPrototype ("StringArray", first));
    EXPECT_FALSE (factory.addPrototype ("StringArray", new Strings { "second" }));
    EXPECT_TRUE (factory.addPrototype ("ExampleStringList", new Strings { "foo", "bar", "baz" }));
    EXPECT_TRUE (factory.addPrototype ("Colour", new Strings()));

    EXPECT_EQ (factory.create ("Missing"), nullptr);

    std::unique_ptr<lube::ClonableObject> made (factory.create ("StringArray"));
    ASSERT_NE (made, nullptr);
    EXPECT_NE (made.get(), first);
    auto* strings = dynamic_cast<Strings*> (made.get());
    ASSERT_NE (strings, nullptr);
    EXPECT_EQ (strings->list, juce::StringArray ("first")) << "the first prototype stays";

    std::vector<std::string> keys { "junk" };
    factory.getKeys (keys);
    EXPECT_EQ (keys, (std::vector<std::string> { "Colour", "ExampleStringList", "StringArray" }));
}

TEST (ObjectFactoryTest, ProcessWideInstance)
{
    auto* factory = lube::ObjectFactory::getInstance();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (lube::ObjectFactory::getInstance(), factory);
}
}

namespace
{
TEST (ObjectFactoryDeathTest, NotCreatedAgainOnceDeleted)
{
    // In a child process, so that the rest of the program keeps its factory.
    EXPECT_EXIT (
        {
            lube::ObjectFactory::getInstance();
            lube::ObjectFactory::deleteInstance();
            std::exit (lube::ObjectFactory::getInstance() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
}
