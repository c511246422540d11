#pragma once

// Small concrete rows, lists, nodes and repositories for the tests.

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_Repository.h>
#include <stuff/stuff_RepositoryScheme.h>

#include <functional>
#include <map>

namespace stuff::test
{
inline constexpr uint64_t titleColumn = 1;
inline constexpr uint64_t countColumn = 2;
/** A column every row refuses to store. */
inline constexpr uint64_t lockedColumn = 3;

class TestRow : public Row
{
public:
    TestRow (Rows* ownerToUse, uint64_t rowId, const juce::String& title = {}) : Row (ownerToUse), id (rowId)
    {
        values[titleColumn] = lube::Value (title);
    }

    lube::Id getId() const override { return id; }
    juce::String getLabel() const override { return values.at (titleColumn).serialize(); }
    bool isColumnEditable (lube::Id column) const override { return column != lube::Id (lockedColumn); }

    const lube::Value& getValue (lube::Id column) const override
    {
        auto it = values.find (column.get());
        return it != values.end() ? it->second : getEmptyValue();
    }

    bool storeValue (lube::Id column, const lube::Value& value) override
    {
        if (column == lube::Id (lockedColumn))
            return false;
        values[column.get()] = value;
        return true;
    }

private:
    uint64_t id;
    std::map<uint64_t, lube::Value> values;
};

/** A list that takes any row and keeps it in its row store. */
class TestRows : public NodeRows
{
public:
    explicit TestRows (Node* nodeToUse = nullptr) : NodeRows (nodeToUse) {}

    void getTypeNames (juce::String& plural, juce::String& singular) const override
    {
        plural = "Items";
        singular = "Item";
    }

    void fillColumns (lube::Columns& columnsToUse) const override
    {
        ++fills;
        columnsToUse.add (titleColumn, lube::Value (juce::String()));
        columnsToUse.add (countColumn, lube::Value (0));
    }

    bool canInsertRows() const override { return acceptsRows; }
    bool canRemoveRows() const override { return true; }

    RowsInsertResult insertAnyRow (const RowsNotification& notification) override
    {
        auto* row = notification.row;
        insertionTimes.push_back (notification.time);
        if (getRowById (row->getId()) != nullptr)
            return RowsInsertResult::alreadyPresent (row->getId());
        indexRow (row);
        return RowsInsertResult::wasAdded (row->getId());
    }

    bool removeAnyRow (Row* row) override
    {
        if (indexOfId (row->getId()).isInvalid())
            return false;
        unindexRow (row);
        return true;
    }

    /** Appends a new row with the id. */
    TestRow* addRow (uint64_t id, const juce::String& title = {})
    {
        auto* row = new TestRow (this, id, title);
        indexRow (row);
        return row;
    }

    bool acceptsRows = true;
    mutable int fills = 0;
    /** The moment each insertion was stamped with, in order. */
    std::vector<juce::Time> insertionTimes;
};

class TestNode : public Node
{
public:
    TestNode (Repository* repositoryToUse, const juce::String& nodeName, uint64_t nodeId = 0)
        : Node (repositoryToUse), name (nodeName), id (nodeId == 0 ? nextId() : nodeId)
    {
        setRenamable (true);
    }

    juce::String getName() const override { return name; }
    lube::Id getId() const override { return id; }

    core::Ref<Node> createChild (const Node* description) override
    {
        return core::Ref<Node> (new TestNode (getRepository(), description != nullptr ? description->getName() : "New"));
    }

    void loadChildren() override
    {
        ++loads;
        for (const auto& childName : childrenToLoad)
            addChild (new TestNode (getRepository(), childName), false);
    }

    bool storeName (const juce::String& newName) override
    {
        if (! acceptsNames)
            return false;
        name = newName;
        return true;
    }

    bool storeMoveChild (Node*, int position) override
    {
        if (refusal.isNotEmpty())
            return false;
        storedMoves.add (position);
        return true;
    }

    bool storeDeleteChild (Node* child) override
    {
        if (refusal.isNotEmpty())
            return false;
        storedDeletes.add (child->getName());
        return true;
    }

    juce::String describeStoreFailure() const override { return refusal; }

    /** Adds a child named so and answers it. */
    TestNode* add (const juce::String& childName)
    {
        auto* child = new TestNode (getRepository(), childName);
        addChild (child, false);
        return child;
    }

    static uint64_t nextId()
    {
        static uint64_t last = 1000;
        return ++last;
    }

    juce::StringArray childrenToLoad;
    juce::Array<int> storedMoves;
    juce::StringArray storedDeletes;
    bool acceptsNames = true;
    /** Set: the storage refuses moves and deletions with these words. */
    juce::String refusal;
    int loads = 0;

private:
    juce::String name;
    uint64_t id;
};

/** Counts its opens and closes; an authority "fail" does not open. */
class TestRepository : public Repository
{
public:
    TestRepository()
    {
        setRootNode (root = new TestNode (this, "root"));
        ++instances;
    }

    TestRepository (const TestRepository& other) : Repository (other), root (other.root) { ++instances; }
    ~TestRepository() override { --instances; }

    TestRepository* clone() const override { return new TestRepository (*this); }
    Path getDefaultPath() const override { return defaultPath; }
    bool flush() override
    {
        ++flushes;
        return flushResult;
    }

    TestNode* root = nullptr;
    Path defaultPath { Path::absolute };
    bool flushResult = true;
    /** Refuses every later open. */
    bool refuseOpen = false;
    /** Called inside doClose. */
    std::function<void (TestRepository&)> onClose;
    int opens = 0, closes = 0, flushes = 0;
    inline static int instances = 0;

protected:
    bool doOpen (const juce::String& authority) override
    {
        if (authority == "fail" || refuseOpen)
            return false;
        ++opens;
        return true;
    }

    void doClose() override
    {
        ++closes;
        if (onClose)
            onClose (*this);
    }
};

class TestScheme : public RepositoryScheme
{
public:
    explicit TestScheme (const juce::String& schemeName, const juce::String& defaultAuthority = {})
        : name (schemeName), authority (defaultAuthority)
    {
    }

    bool usesDefaultAuthority() const override { return authority.isNotEmpty(); }
    juce::String getDefaultAuthority() const override { return authority; }
    bool showsNodeTree() const override { return true; }
    bool showsRootInTree() const override { return false; }
    juce::String getDisplayName() const override { return "Test"; }
    juce::String getName() const override { return name; }

    core::Ref<Repository> createRepository() override
    {
        ++created;
        auto* repository = new TestRepository();
        if (onCreate)
            onCreate (*repository);
        return core::Ref<Repository> (repository);
    }

    std::function<void (TestRepository&)> onCreate;
    int created = 0;

private:
    juce::String name, authority;
};

/** A scheme whose repository holds /Playlists/{Ibiza, Party}, /History and a
    leaf /Music; whether it shows a node tree is the test's. */
class PlaylistsTestScheme final : public TestScheme
{
public:
    explicit PlaylistsTestScheme (const juce::String& n, bool tree = true) : TestScheme (n), withTree (tree)
    {
        onCreate = [] (TestRepository& r)
        {
            auto* playlists = r.root->add ("Playlists");
            playlists->add ("Ibiza")->setFolder (false);
            playlists->add ("Party")->setFolder (false);
            r.root->add ("History");
            r.root->add ("Music")->setFolder (false);
        };
    }
    bool showsNodeTree() const override { return withTree; }
    bool withTree;
};
}
