#pragma once

// The commands that change a repository's tree (create, rename, delete, move
// and export nodes) and the row commands that copy rows between lists, import
// files into them and set a property of selected rows.

#include <stuff/stuff_Command.h>
#include <stuff/stuff_Repository.h>
#include <stuff/stuff_Uri.h>

#include <lube/selections/lube_IdSelection.h>
#include <lube/table/lube_Table.h>
#include <lube/types/lube_Value.h>

#include <core/core_RefCounted.h>

#include <functional>
#include <vector>

namespace stuff
{
/** Asks the user a question: the index of the chosen button, or -1 for a
    closed window. Tests replace it; null restores the modal alert window. */
using QuestionFunction = std::function<int (const juce::String& title, const juce::String& text, const juce::StringArray& buttons)>;
void setQuestionFunction (QuestionFunction function);
int askQuestion (const juce::String& title, const juce::String& text, const juce::StringArray& buttons);

/** Tells the user something went wrong (a warning with an "OK" button).
    Tests replace it with the question function, which then gets the single
    button "OK". */
void warnUser (const juce::String& title, const juce::String& text);

/** The result's code of a command whose change the storage refused (a full
    disk...); its message is the user's words for it. */
constexpr int storeRefusedCode = 16;

/** Tells the user that the storage refused a change of the tree or of a
    list (logged, then a warning titled "Change Not Saved"); a text whose
    box is still up is not told again. */
void tellRefusedChange (const juce::String& text);

/** "The disk is full: the folder was not deleted.": the storage's words
    for its refusal (the node's describeStoreFailure; a general word when
    it has none), then what did not happen. */
juce::String describeRefusedChange (const Node& storage, const juce::String& whatDidNotHappen);

/** The text that tells how many files an import did not add and why: a
    count per reason, then the files by name (the first twenty). Empty for
    an empty list. */
juce::String describeRefusedFiles (const std::vector<lube::RefusedFile>& refused);

/** After a command that imports files ran: when it did not add some of
    them, warns the user under the title "Files Not Added". */
void reportRefusedFiles (const lube::Command& command);

/** A Uri of the node's rows selecting exactly the ids. */
Uri makeIdSelectionUri (const Uri& node, const lube::IdSelection& ids);
/** The Uri of the node with the query that selects every row. */
Uri makeAllRowsUri (const Uri& node);

/** Commands that produce rows at a destination: the ids newly created there
    and the ids of every row placed there or found there. */
class MoveCommand : public Command
{
public:
    const lube::IdSelection& getAddedIds() const noexcept { return addedIds; }
    const lube::IdSelection& getTransferredIds() const noexcept { return transferredIds; }
    /** The files an import of files did not add, with the reasons; empty for
        other commands. */
    const std::vector<lube::RefusedFile>& getRefusedFiles() const noexcept { return refusedFiles; }
    /** Whether rows the destination's storage refused are told to the user
        (tellRefusedChange) as well as answered; they are unless a caller
        that tells in its own words says otherwise. */
    void setTellsRefusal (bool tell) noexcept { tellsRefusal = tell; }

protected:
    lube::IdSelection addedIds, transferredIds;
    std::vector<lube::RefusedFile> refusedFiles;
    bool tellsRefusal = true;
};

/** "transfer": copies the selected rows of the source into the destination. */
class ExportRowsCommand : public MoveCommand
{
public:
    ExportRowsCommand (const Uri& sourceToUse, const Uri& destinationToUse) : source (sourceToUse), destination (destinationToUse) {}
    juce::String getName() const override { return "transfer"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getSource() const noexcept { return source; }
    const Uri& getDestination() const noexcept { return destination; }

private:
    Uri source, destination;
};

/** "routed-transfer": a transfer into the route, then from the rows it placed
    there into the destination. */
class RoutedExportRowsCommand : public MoveCommand
{
public:
    RoutedExportRowsCommand (const Uri& sourceToUse, const Uri& routeToUse, const Uri& destinationToUse)
        : source (sourceToUse), route (routeToUse), destination (destinationToUse) {}
    juce::String getName() const override { return "routed-transfer"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getSource() const noexcept { return source; }
    const Uri& getRoute() const noexcept { return route; }
    const Uri& getDestination() const noexcept { return destination; }

private:
    Uri source, route, destination;
};

/** "copy-rows": copies the selected source rows into the destination list. */
class CopyRowsCommand : public Command
{
public:
    CopyRowsCommand (const Uri& sourceToUse, const Uri& destinationToUse) : source (sourceToUse), destination (destinationToUse) {}
    juce::String getName() const override { return "copy-rows"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getSource() const noexcept { return source; }
    const Uri& getDestination() const noexcept { return destination; }

private:
    Uri source, destination;
};

/** "duplicate": copies the selected rows into their own list. */
class DuplicateRowsCommand : public Command
{
public:
    explicit DuplicateRowsCommand (const Uri& rows) : uri (rows) {}
    juce::String getName() const override { return "duplicate"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getUri() const noexcept { return uri; }

private:
    Uri uri;
};

/** "setProps": sets one named property of the selected rows. */
class SetPropertiesRowsCommand : public Command
{
public:
    SetPropertiesRowsCommand (const Uri& rows, const juce::String& propertyToUse, const lube::Value& valueToUse)
        : uri (rows), property (propertyToUse), value (valueToUse) {}
    juce::String getName() const override { return "setProps"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getUri() const noexcept { return uri; }
    const juce::String& getProperty() const noexcept { return property; }
    const lube::Value& getValue() const noexcept { return value; }

private:
    Uri uri;
    juce::String property;
    lube::Value value;
};

/** "reset-property": sets one property of every row of the list back to
    its column's prototype value (no rows-changed notice: each row tells its
    own change). Code 0, also with no rows. */
class RowsResetPropertyCommand : public Command
{
public:
    RowsResetPropertyCommand (Rows* rowsToUse, lube::Id propertyToUse) : rows (rowsToUse), property (propertyToUse) {}
    juce::String getName() const override { return "reset-property"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    core::Ref<Rows> rows;
    lube::Id property;
};

/** "import": makes a new node in the imports repository ("imports-tracks"),
    named after the local date and time, and lets its rows import the files
    and folders (on this thread for one plain file, else on a worker thread
    under the "File Import" window), the task pool held meanwhile. With a
    destination the imported rows are then transferred there and the import
    node is deleted unless it is to be kept. An import that was given files
    and imported none of them fails (code 7) naming them. */
class ImportFilesRowsCommand : public MoveCommand
{
public:
    ImportFilesRowsCommand (const Uri& destinationToUse, const juce::StringArray& filesToUse, bool keepImportNodeToUse)
        : destination (destinationToUse), files (filesToUse), keepImportNode (keepImportNodeToUse) {}
    /** Without a destination: the import node stays in the imports repository. */
    ImportFilesRowsCommand (const juce::StringArray& filesToUse, bool keepImportNodeToUse)
        : files (filesToUse), keepImportNode (keepImportNodeToUse) {}
    juce::String getName() const override { return "import"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getDestination() const noexcept { return destination; }
    const juce::StringArray& getFiles() const noexcept { return files; }
    bool keepsImportNode() const noexcept { return keepImportNode; }
    /** The node the last execution made; null before. */
    core::Ref<Node> getImportNode() const { return importNode; }

    /** The name of an import node made at the time: "16 Dec 2026 11:27:03pm". */
    static juce::String makeImportNodeName (const juce::Time& time);

    /** Told on the executing thread when an import into a destination
        starts (with the dropped files and folders) and when it has ended,
        however it ended, unless a write the destination refused stopped it
        (a full disk...): then importStopped tells what was not imported. A
        program stopped in between never tells the end. */
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        virtual void importStarting (const Uri& destination, const juce::StringArray& files) = 0;
        virtual void importEnded (const Uri& destination) = 0;
        /** "The disk is full: 188 of 300 files were not imported." */
        virtual void importStopped (const Uri& destination, const juce::String& message) = 0;
    };
    /** The result's code when a refused write stopped the import. */
    static constexpr int writeFailedCode = 12;
    /** The one watcher of every import from now on (not owned); none stops. */
    static void setWatcher (Watcher* watcher) noexcept;

private:
    Uri destination;
    juce::StringArray files;
    bool keepImportNode;
    core::Ref<Node> importNode;
    // The imports repository closes once nothing but the registry holds it,
    // which would take the import node with it.
    core::Ref<Repository> imports;
};

/** "routed-import": an "import" into the route, then a transfer of the rows
    it placed there into the destination. */
class RoutedImportFilesRowsCommand : public MoveCommand
{
public:
    RoutedImportFilesRowsCommand (const Uri& routeToUse, const Uri& destinationToUse, const juce::StringArray& filesToUse, bool keepImportNodeToUse)
        : route (routeToUse), destination (destinationToUse), files (filesToUse), keepImportNode (keepImportNodeToUse) {}
    juce::String getName() const override { return "routed-import"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getRoute() const noexcept { return route; }
    const Uri& getDestination() const noexcept { return destination; }
    const juce::StringArray& getFiles() const noexcept { return files; }

private:
    Uri route, destination;
    juce::StringArray files;
    bool keepImportNode;
};

//==============================================================================
/** "delete-node": deletes one node, asking first (once per command) when
    asked to. A deletion the storage refuses leaves the tree as it is and
    answers the user's words for it (storeRefusedCode); a command that asks,
    the user's own, also tells them (tellRefusedChange). */
class DeleteNodeCommand : public Command
{
public:
    DeleteNodeCommand (const Uri& node, bool askToUse, const juce::String& labelToUse)
        : uri (node), ask (askToUse), tells (askToUse), label (labelToUse)
    {
    }
    juce::String getName() const override { return "delete-node"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getUri() const noexcept { return uri; }
    bool asks() const noexcept { return ask; }
    const juce::String& getLabel() const noexcept { return label; }

private:
    Uri uri;
    bool ask;
    bool tells;
    juce::String label;
};

/** "delete-node" of every child of a node, asking each time when asked to
    (nothing is asked of a node without children). The storage takes them
    all at once or none; a refusal is answered and told as DeleteNodeCommand
    tells it. */
class DeleteChildrenCommand : public Command
{
public:
    DeleteChildrenCommand (const Uri& parent, bool askToUse, const juce::String& labelToUse) : uri (parent), ask (askToUse), label (labelToUse) {}
    juce::String getName() const override { return "delete-node"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getUri() const noexcept { return uri; }
    bool asks() const noexcept { return ask; }
    const juce::String& getLabel() const noexcept { return label; }

private:
    Uri uri;
    bool ask;
    juce::String label;
};

/** "create-node": the parent creates a child after the template node. */
class CreateNodeCommand : public Command
{
public:
    CreateNodeCommand (core::Ref<Node> templateNode, const Uri& parentToUse) : description (std::move (templateNode)), parent (parentToUse) {}
    juce::String getName() const override { return "create-node"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const core::Ref<Node>& getCreatedNode() const noexcept { return created; }
    const Uri& getCreatedUri() const noexcept { return createdUri; }

private:
    core::Ref<Node> description;
    Uri parent;
    core::Ref<Node> created;
    Uri createdUri;
};

/** "set-node-name". */
class SetNodeNameCommand : public Command
{
public:
    SetNodeNameCommand (const Uri& node, const juce::String& nameToUse) : uri (node), name (nameToUse) {}
    juce::String getName() const override { return "set-node-name"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    Uri uri;
    juce::String name;
};

/** "move-node": moves a node under a destination parent at a position (-1
    the end); a clash of names asks to replace, merge or cancel. */
class MoveNodeCommand : public MoveCommand
{
public:
    MoveNodeCommand (const Uri& destinationToUse, const Uri& movedToUse, int64_t positionToUse)
        : destination (destinationToUse), moved (movedToUse), position (positionToUse) {}
    juce::String getName() const override { return "move-node"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getDestination() const noexcept { return destination; }
    const Uri& getMoved() const noexcept { return moved; }
    int64_t getPosition() const noexcept { return position; }

private:
    Uri destination, moved;
    int64_t position;
};

/** "export-node": copies a node with its rows (and a folder with its
    children) under a destination at a position (-1 the end). */
class ExportNodeCommand : public MoveCommand
{
public:
    ExportNodeCommand (const Uri& sourceToUse, const Uri& destinationToUse, int64_t positionToUse, int flagsToUse)
        : source (sourceToUse), destination (destinationToUse), position (positionToUse), flags (flagsToUse) {}
    juce::String getName() const override { return "export-node"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getSource() const noexcept { return source; }
    const Uri& getDestination() const noexcept { return destination; }
    int64_t getPosition() const noexcept { return position; }

private:
    Uri source, destination;
    int64_t position;
    int flags;
};

/** "routed-export-node": as "export-node", the rows passing through the
    intermediate node (imported there first). */
class RoutedExportNodeCommand : public MoveCommand
{
public:
    RoutedExportNodeCommand (const Uri& sourceToUse, const Uri& routeToUse, const Uri& destinationToUse, int64_t positionToUse, int flagsToUse)
        : source (sourceToUse), route (routeToUse), destination (destinationToUse), position (positionToUse), flags (flagsToUse) {}
    juce::String getName() const override { return "routed-export-node"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const Uri& getSource() const noexcept { return source; }
    const Uri& getRoute() const noexcept { return route; }
    const Uri& getDestination() const noexcept { return destination; }
    int64_t getPosition() const noexcept { return position; }

private:
    Uri source, route, destination;
    int64_t position;
    int flags;
};
}
