#include <core/core_Clonable.h>
#include <core/core_Dictionary.h>
#include <core/core_Editor.h>
#include <core/core_Factory.h>
#include <core/core_Registry.h>
#include <core/core_Source.h>

#include <gtest/gtest.h>

#include <memory>

#include <string>

namespace
{
struct Entry : core::RefCounted
{
    explicit Entry (int* d = nullptr) : deletions (d) {}
    ~Entry() override
    {
        if (deletions)
            ++*deletions;
    }
    int* deletions;
};

struct Product : core::Clonable<Product>
{
    explicit Product (int v, int* d = nullptr) : value (v), deletions (d) {}
    ~Product() override
    {
        if (deletions)
            ++*deletions;
    }
    Product* clone() const override { return new Product (value); }
    int value;
    int* deletions;
};
} // namespace

TEST (Dictionary, AddFindAndPositions)
{
    core::Dictionary<Entry, int> dict;
    Entry* e[3] = { new Entry, new Entry, new Entry };
    EXPECT_EQ (dict.add (10, e[0]), 0);
    EXPECT_EQ (dict.add (20, e[1]), 1);
    EXPECT_EQ (dict.add (5, e[2]), 2);
    EXPECT_EQ (dict.size(), 3);

    EXPECT_EQ (dict.getAt (1).get(), e[1]);
    EXPECT_TRUE (dict.getAt (3).isNull());
    EXPECT_TRUE (dict.getAt (-1).isNull());
    EXPECT_EQ (dict.getKeyAt (2), 5);
    EXPECT_EQ (dict.getKeyAt (3), -1);
    EXPECT_EQ (dict.find (20).get(), e[1]);
    EXPECT_TRUE (dict.find (99).isNull());
    EXPECT_EQ (dict.indexOf (e[2]), 2);

    std::vector<int> keys;
    dict.getKeys (keys);
    EXPECT_EQ (keys, (std::vector<int> { 5, 10, 20 }));
}

TEST (Dictionary, SameKeyTwice)
{
    core::Dictionary<Entry, std::string> dict;
    EXPECT_EQ (dict.getKeyAt (0), "");
    auto* first = new Entry;
    auto* second = new Entry;
    dict.add ("k", first);
    dict.add ("k", second);
    EXPECT_EQ (dict.size(), 2);
    EXPECT_EQ (dict.find ("k").get(), second);
    EXPECT_EQ (dict.getKeyAt (0), "k");
    EXPECT_EQ (dict.getKeyAt (1), "k");
    EXPECT_EQ (dict.getAt (0).get(), first);
}

TEST (Dictionary, DestructionReleasesEntries)
{
    int deletions = 0;
    core::Ref<Entry> kept (new Entry (&deletions));
    {
        core::Dictionary<Entry, int> dict (64, -7);
        EXPECT_EQ (dict.getKeyAt (0), -7);
        dict.add (1, new Entry (&deletions));
        dict.add (2, kept);
        EXPECT_EQ (kept->getReferenceCount(), 2);
    }
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (kept->getReferenceCount(), 1);
}

TEST (Registry, IdsKeysAndRemoval)
{
    int deletions = 0;
    core::Registry<Entry, std::string> registry (64);
    auto* a = new Entry (&deletions);
    auto* b = new Entry (&deletions);
    EXPECT_EQ (registry.add (b, "beta"), 1u);
    EXPECT_EQ (registry.add (a, "alpha"), 2u);
    EXPECT_EQ (registry.add (a, "again"), 0u);      // already registered
    std::unique_ptr<Entry> refused (new Entry (&deletions));
    EXPECT_EQ (registry.add (refused.get(), "beta"), 0u); // key taken
    EXPECT_EQ (deletions, 0);                        // the refused entry is the caller's
    EXPECT_EQ (registry.size(), 2);
    EXPECT_EQ (registry.getAt (0).get(), b);
    EXPECT_EQ (registry.find ("alpha").get(), a);
    EXPECT_TRUE (registry.find ("gamma").isNull());
    EXPECT_EQ (registry.findById (1).get(), b);
    EXPECT_EQ (registry.getId (a), 2u);

    std::vector<std::string> keys;
    registry.getKeys (keys);
    EXPECT_EQ (keys, (std::vector<std::string> { "alpha", "beta" }));

    std::string key;
    EXPECT_TRUE (registry.getKey (a, key));
    EXPECT_EQ (key, "alpha");

    EXPECT_TRUE (registry.remove (b));
    EXPECT_EQ (deletions, 1);
    EXPECT_FALSE (registry.remove (b));
    EXPECT_EQ (registry.size(), 1);
    EXPECT_TRUE (registry.find ("beta").isNull());

    auto* c = new Entry (&deletions);
    EXPECT_EQ (registry.add (c, "beta"), 3u); // ids are never reused

    a->addRef();
    registry.releaseItem (a); // drops the extra reference only
    EXPECT_EQ (a->getReferenceCount(), 1);
}

TEST (PrototypeFactory, CreateAndKeys)
{
    int deletions = 0;
    {
        core::PrototypeFactory<Product, std::string> factory;
        EXPECT_TRUE (factory.addPrototype ("b", new Product (2, &deletions)));
        EXPECT_TRUE (factory.registerPrototype (new Product (1, &deletions), "a"));
        EXPECT_FALSE (factory.addPrototype ("a", new Product (9, &deletions)));
        EXPECT_EQ (deletions, 1); // the second prototype for "a"

        EXPECT_EQ (factory.create ("x"), nullptr);
        std::unique_ptr<Product> made (factory.create ("a"));
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->value, 1);
        EXPECT_NE (made.get(), factory.getPrototype ("a"));

        std::vector<std::string> keys { "stale" };
        factory.getKeys (keys);
        EXPECT_EQ (keys, (std::vector<std::string> { "a", "b" }));
    }
    EXPECT_EQ (deletions, 3);
}

namespace
{
struct Model : core::RefCounted {};
struct ModelListener { virtual ~ModelListener() = default; virtual void modelChanged (Model*) {} };

struct ModelEditor : core::Editor<Model, ModelListener, core::Empty>
{
    bool setModel (core::Ref<Model> m) override
    {
        model = m;
        return true;
    }
    core::Ref<Model> model;
};

struct NoListenerEditor : core::Editor<Model, core::Empty, core::Empty>
{
    bool setModel (core::Ref<Model>) override { return false; }
};

struct VectorSource : core::Source<unsigned int>
{
    explicit VectorSource (std::vector<unsigned int> s) : symbols (std::move (s)) {}
    unsigned int next() override { return symbols[pos++]; }
    bool hasMore() const override { return pos < symbols.size(); }
    std::vector<unsigned int> symbols;
    size_t pos = 0;
};
} // namespace

TEST (Editor, SetAndClearModel)
{
    ModelEditor editor;
    core::Ref<Model> m (new Model);
    EXPECT_TRUE (editor.setEdited (m));
    EXPECT_EQ (editor.model, m);
    editor.clearModel();
    EXPECT_TRUE (editor.model.isNull());
    ModelListener* asListener = &editor;
    asListener->modelChanged (m);

    NoListenerEditor plain;
    EXPECT_FALSE (plain.setModel (m));
}

TEST (Source, ReadPrefersPushedBack)
{
    VectorSource s ({ 1, 2 });
    EXPECT_EQ (s.read(), 1u);
    s.unread (7);
    s.unread (8);
    EXPECT_EQ (s.read(), 8u);
    EXPECT_EQ (s.read(), 7u);
    EXPECT_EQ (s.read(), 2u);
    EXPECT_FALSE (s.remains());
    s.unread (3);
    EXPECT_TRUE (s.remains());
}
