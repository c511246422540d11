#include <core/core_Cache.h>
#include <core/core_IndexedMap.h>
#include <core/core_SortedArray.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Item : core::RefCounted
{
    explicit Item (int* d = nullptr) : deletions (d) {}
    ~Item() override
    {
        if (deletions)
            ++*deletions;
    }
    int* deletions;
};
} // namespace

TEST (Cache, EvictsOldestInsertedInBatches)
{
    core::Cache<int, std::string> cache (3, 2);
    cache.put (1, "a");
    cache.put (2, "b");
    cache.put (3, "c");
    EXPECT_EQ (*cache.get (1), "a"); // reading does not reorder
    cache.put (4, "d");              // 4 > 3: the two oldest (1, 2) go
    EXPECT_EQ (cache.size(), 2);
    EXPECT_FALSE (cache.contains (1));
    EXPECT_FALSE (cache.contains (2));
    EXPECT_TRUE (cache.contains (3));

    std::string out;
    EXPECT_TRUE (cache.find (4, out));
    EXPECT_EQ (out, "d");
    EXPECT_FALSE (cache.find (9, out));
    EXPECT_EQ (cache.get (9), nullptr);
}

TEST (Cache, PutReplacesAndRenews)
{
    core::Cache<int, int> cache (2, 1);
    cache.put (1, 10);
    cache.put (2, 20);
    cache.put (1, 11); // 1 is now the newest
    EXPECT_EQ (cache.size(), 2);
    cache.put (3, 30); // evicts 2, the oldest
    EXPECT_TRUE (cache.contains (1));
    EXPECT_FALSE (cache.contains (2));
    EXPECT_EQ (*cache.get (1), 11);

    core::Cache<int, int> noBatch (1, 0); // evicts at least the excess
    noBatch.put (1, 1);
    noBatch.put (2, 2);
    EXPECT_EQ (noBatch.size(), 1);
    EXPECT_TRUE (noBatch.contains (2));
}

TEST (IndexedMap, InsertFindGetRemove)
{
    int deletions = 0;
    core::IndexedMap<std::string, Item> map (64);
    auto* a = new Item (&deletions);
    auto* b = new Item (&deletions);
    auto* c = new Item (&deletions);
    EXPECT_TRUE (map.insert ("a", a));
    EXPECT_TRUE (map.insert ("b", b));
    EXPECT_TRUE (map.insert ("c", c));
    EXPECT_FALSE (map.insert ("a", b));
    EXPECT_EQ (map.size(), 3);
    EXPECT_EQ (map.find ("b").get(), b);
    EXPECT_TRUE (map.find ("z").isNull());
    EXPECT_EQ (map.get (2).get(), c);
    EXPECT_TRUE (map.get (3).isNull());

    EXPECT_TRUE (map.removeKey ("a"));
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (map.get (0).get(), b); // the gap is closed
    EXPECT_TRUE (map.removeObject (c));
    EXPECT_EQ (map.size(), 1);
    EXPECT_FALSE (map.removeKey ("a"));
    std::string key;
    EXPECT_TRUE (map.getKey (0, key));
    EXPECT_EQ (key, "b");
    map.clear();
    EXPECT_EQ (deletions, 3);
}

TEST (SortedArray, AddInsertsBeforeEqualOnes)
{
    core::SortedArray<int> ints;
    EXPECT_EQ (ints.add (5), 0);
    EXPECT_EQ (ints.add (1), 0);
    EXPECT_EQ (ints.add (9), 2);
    EXPECT_EQ (ints.add (5), 1);
    EXPECT_EQ (ints.indexOf (9), 3);
    EXPECT_EQ (ints.indexOf (4), -1);
    EXPECT_TRUE (ints.remove (5));
    EXPECT_EQ (ints.size(), 3);
    EXPECT_FALSE (ints.remove (7));

    core::SortedArray<std::pair<int, std::string>, core::CompareFirst> pairs;
    pairs.add ({ 3, "c" });
    pairs.add ({ 1, "a" });
    EXPECT_EQ (pairs.add ({ 2, "b" }), 1);
    EXPECT_EQ (pairs.indexOf (3), 2);
    EXPECT_TRUE (pairs.remove (1));
    EXPECT_EQ (pairs[0].second, "b");
}
