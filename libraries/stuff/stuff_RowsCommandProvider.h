#pragma once

// The row commands that the table view runs (remove, renumber), the
// providers that make commands for rows and nodes, and the pool that carries
// structured drag data behind a text key.

#include <stuff/stuff_Command.h>
#include <stuff/stuff_Uri.h>

#include <lube/table/lube_CommandPopupMenu.h>
#include <lube/types/lube_Value.h>

#include <deque>
#include <functional>
#include <map>

namespace stuff
{
class Node;

/** "remove": removes the rows that the Uri's query selects, when the list
    allows removal. */
class RemoveRowsCommand : public Command
{
public:
    explicit RemoveRowsCommand (const Uri& rowsUri) : uri (rowsUri) {}
    juce::String getName() const override { return "remove"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getUri() const noexcept { return uri; }

private:
    Uri uri;
};

/** "renumber": rewrites the order column of a list, 1 .. n, in the order of
    the rows sorted by a column. */
class RenumberRowsCommand : public Command
{
public:
    RenumberRowsCommand (const Uri& rowsUri, lube::Id sortColumn, bool sortAscending)
        : uri (rowsUri), column (sortColumn), ascending (sortAscending)
    {
    }
    juce::String getName() const override { return "renumber"; }
    std::unique_ptr<lube::CommandResult> execute() override;

    const Uri& getUri() const noexcept { return uri; }
    lube::Id getColumn() const noexcept { return column; }
    bool isAscending() const noexcept { return ascending; }

private:
    Uri uri;
    lube::Id column;
    bool ascending;
};

/** "shuffle": gives the list's rows the order values 1 .. n in a random
    order. */
class ShuffleRowsCommand : public Command
{
public:
    explicit ShuffleRowsCommand (const Uri& rowsUri) : uri (rowsUri) {}
    juce::String getName() const override { return "shuffle"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getUri() const noexcept { return uri; }

private:
    Uri uri;
};

/** "arrange": gives the list's rows the order values 1 .. n in the order the
    function returns them in (every row once), and puts them in that order. */
class ArrangeRowsCommand : public Command
{
public:
    using Arrange = std::function<std::vector<core::Ref<Row>> (Rows& rows)>;
    ArrangeRowsCommand (const Uri& rowsUri, Arrange arrangeToUse) : uri (rowsUri), arrange (std::move (arrangeToUse)) {}
    juce::String getName() const override { return "arrange"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    Uri uri;
    Arrange arrange;
};

/** Offers the commands of one kind of rows. */
class SingleRowsCommandProvider
{
public:
    virtual ~SingleRowsCommandProvider() = default;
    virtual bool addMenuCommands (lube::CommandPopupMenu&, const Uri&) { return false; }
    virtual std::unique_ptr<lube::Command> createRemoveCommand (const Uri&, const juce::ModifierKeys&) { return nullptr; }
};

/** The global provider of row commands that the table view asks. */
class RowsCommandProvider : public core::RefCounted
{
public:
    ~RowsCommandProvider() override;

    static core::Ref<RowsCommandProvider> getInstance();
    static void setInstance (RowsCommandProvider* provider);

    void addProvider (std::unique_ptr<SingleRowsCommandProvider> provider) { providers.push_back (std::move (provider)); }
    /** The first sub-provider that handles the Uri ends the search. */
    void addMenuCommands (lube::CommandPopupMenu& menu, const Uri& rows);
    /** The first command a sub-provider offers, else "remove" for the Uri. */
    virtual std::unique_ptr<lube::Command> createRemoveCommand (const Uri& rows, const juce::ModifierKeys& mods);

private:
    std::vector<std::unique_ptr<SingleRowsCommandProvider>> providers;
};

/** Offers the menu and the default (Delete key) command of one kind of
    node. */
class SingleNodeCommandProvider
{
public:
    virtual ~SingleNodeCommandProvider() = default;
    virtual bool addMenuItems (Node&, lube::CommandPopupMenu&) { return false; }
    virtual std::unique_ptr<lube::Command> getDefaultCommand (Node&) { return nullptr; }
};

/** The global provider of node commands: menus, the Delete key, drops onto
    nodes, the order of children and the settings profile of a node. The
    base offers no drop; the browser's providers add their commands. */
class NodeCommandProvider : public core::RefCounted
{
public:
    ~NodeCommandProvider() override;

    static core::Ref<NodeCommandProvider> getInstance();
    static void setInstance (NodeCommandProvider* provider);

    using ChildComparator = std::function<bool (Node* first, Node* second)>;

    /** The profile under which browsers keep the node's view settings. */
    virtual juce::String getSettingsProfile (const Uri&) { return {}; }
    /** How the tree orders the node's children; none keeps their order. */
    virtual ChildComparator getChildComparator (Node*) { return {}; }
    /** The command that dropping the text on the node would run, or none. */
    virtual std::unique_ptr<lube::Command> getDropCommand (Node* target, const juce::String& dropped, int actionFlags, int insertPosition);
    /** The command that dropping files on the node would run, or none. */
    virtual std::unique_ptr<lube::Command> getFilesDropCommand (const Uri& target, const juce::StringArray& files);

    bool canProvide (Node* target, const juce::String& dropped, int actionFlags);

    /** The command that deletes the node (it asks its own question), or none:
        the Delete key's, which is the first sub-provider's default command. */
    virtual std::unique_ptr<lube::Command> getDeleteCommand (Node* node);
    bool canDrop (const Uri& target, const juce::StringArray& files);

    void addProvider (std::unique_ptr<SingleNodeCommandProvider> provider) { providers.push_back (std::move (provider)); }
    int getNumProviders() const noexcept { return (int) providers.size(); }
    /** The first sub-provider that handles the node ends the search. */
    bool addMenuItems (Node& node, lube::CommandPopupMenu& menu);
    /** The first command a sub-provider offers. */
    std::unique_ptr<lube::Command> getDefaultCommand (Node& node);

private:
    std::vector<std::unique_ptr<SingleNodeCommandProvider>> providers;
};

/** Empties both global provider slots (rows first). */
void releaseCommandProviders();

/** Registers the column kinds and sets the default providers. */
void initialiseModule();

/** Values behind drag descriptions: a source stores a value and drags the
    key; a target reads the value back. Holds the latest 100 entries. */
class DragAndDropDataPool
{
public:
    static DragAndDropDataPool& instance();

    juce::String add (const lube::Value& value);
    /** The stored value, or the shared empty value. */
    const lube::Value& get (const juce::String& key) const;
    void rename (const juce::String& oldKey, const juce::String& newKey);

    static constexpr size_t capacity = 100;

private:
    DragAndDropDataPool() = default;
    std::map<juce::String, lube::Value> entries;
    std::deque<juce::String> age;
};

/** The Uri held by a value of the drag pool, or a null Uri. */
Uri uriOfValue (const lube::Value& value);
lube::Value valueOfUri (const Uri& uri);
}
