#include <stuff/stuff_NodeCommands.h>

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_FilesImporter.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositoryRegistry.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/selections/lube_IndexFilter.h>

#include <services/services_Services.h>
#include <task/task_TaskManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace stuff
{
namespace
{
QuestionFunction& questionFunction()
{
    static QuestionFunction function;
    return function;
}

std::atomic<ImportFilesRowsCommand::Watcher*> importWatcher { nullptr };

// Tells the watcher of an import's start, and of its end when it goes.
struct WatchedImport
{
    WatchedImport (const Uri& destinationToUse, const juce::StringArray& files) : destination (destinationToUse)
    {
        if (auto* watcher = importWatcher.load(); watcher != nullptr && destination.getScheme().isNotEmpty())
            watcher->importStarting (destination, files);
    }
    ~WatchedImport()
    {
        if (auto* watcher = importWatcher.load(); watcher != nullptr && destination.getScheme().isNotEmpty())
        {
            if (stopMessage.isNotEmpty())
                watcher->importStopped (destination, stopMessage);
            else
                watcher->importEnded (destination);
        }
    }
    const Uri& destination;
    juce::String stopMessage;
};

/** The rows of the node that the Uri's query selects, in index order. */
std::vector<core::Ref<Row>> selectedRows (Rows& rows, const Uri& uri)
{
    std::vector<core::Ref<Row>> out;
    if (uri.getQuery() == nullptr)
        return out;
    lube::IndexFilter filter;
    filter.setSize (rows.getSize());
    uri.getQuery()->select (&rows, filter);
    forEachSelected (lube::IndexSelection (filter), [&] (lube::Index i) {
        if (auto row = rows.getRow (i))
            out.push_back (row);
    });
    return out;
}

/** Runs a row task from the selected rows of the source node into the
    destination (the pool held meanwhile): on this thread for at most one
    selected row unless a window is wanted, else under a progress window.
    Then tells the destination's listeners what arrived. */
void runRowsTask (Node& from, const Uri& sourceUri, const Uri& destination, NodeRows& list, bool alwaysWindow,
                  lube::IdSelection& added, lube::IdSelection& transferred)
{
    auto fromRows = from.getRows();
    const auto chosen = fromRows != nullptr ? selectedRows (*fromRows, sourceUri).size() : 0;
    const TaskPoolHold hold ("rows transferred");
    core::Ref<ExportRowsTask> copy (new ExportRowsTask (&from, destination, sourceUri.getQuery()));
    if (chosen <= 1 && ! alwaysWindow)
        runTaskHere (copy.get());
    else
        runTaskInWindow (copy.get());
    added = copy->getInsertedIds();
    transferred = copy->getPresentIds();
    list.notifyChanged();
    list.notifyRowsAdded (added);
}

std::unique_ptr<lube::CommandResult> copySelected (const Uri& source, const Uri& destination, bool alwaysWindow,
                                                   lube::IdSelection& added, lube::IdSelection& transferred, bool tell)
{
    core::Ref<Node> from, to;
    auto status = Command::resolveTarget (source, from);
    if (status->getCode() != 0)
        return status;
    if (! source.hasValidQuery())
        return lube::Status::failure (8, "No rows of " + source.toString() + " are selected");
    status = Command::resolveTarget (destination, to);
    if (status->getCode() != 0)
        return status;

    auto fromRows = from->getRows();
    if (fromRows == nullptr)
        return lube::Status::failure (3, source.toString() + " has no rows");

    if (from == to)
    {
        added = {};
        transferred = {};
        for (auto& row : selectedRows (*fromRows, source))
            transferred.add (row->getId());
        return lube::Status::ok();
    }

    auto toRows = to->getRows();
    auto* list = dynamic_cast<NodeRows*> (toRows.get());
    if (list == nullptr)
        return lube::Status::failure (3, destination.toString() + " has no rows");
    runRowsTask (*from, source, to->getUri(), *list, alwaysWindow, added, transferred);
    // The rows the storage refused are not in the list, which says so.
    if (const auto failure = list->getWriteFailure(); failure.isNotEmpty())
    {
        const auto text = failure + ": " + TRANS ("the tracks were not added to the list.");
        if (tell)
            tellRefusedChange (text);
        return lube::Status::failure (storeRefusedCode, text);
    }
    return lube::Status::ok();
}
}

void setQuestionFunction (QuestionFunction function) { questionFunction() = std::move (function); }

int askQuestion (const juce::String& title, const juce::String& text, const juce::StringArray& buttons)
{
    if (questionFunction())
        return questionFunction() (title, text, buttons);
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageBoxOptions options = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle (title).withMessage (text);
    for (auto& b : buttons)
        options = options.withButton (b);
    const int result = juce::AlertWindow::show (options);
    // The window answers 1, 2 ... for the buttons in order and 0 for the last.
    if (buttons.size() <= 1)
        return result == 1 ? 0 : -1;
    return result == 0 ? buttons.size() - 1 : result - 1;
   #else
    juce::ignoreUnused (title, text, buttons);
    return -1;
   #endif
}

void warnUser (const juce::String& title, const juce::String& text)
{
    if (questionFunction())
    {
        questionFunction() (title, text, { TRANS ("OK") });
        return;
    }
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow::show (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle (title).withMessage (text).withButton (TRANS ("OK")));
   #endif
}

namespace
{
// Told once: a refusal met again while its box is up (a command inside
// another, a worker's refusals one after the other) is the same news.
void showRefusedChange (const juce::String& text)
{
    static juce::StringArray shown; // the message thread's
    if (shown.contains (text))
        return;
    shown.add (text);
    warnUser (TRANS ("Change Not Saved"), text);
    shown.removeString (text);
}
} // namespace

void tellRefusedChange (const juce::String& text)
{
    juce::Logger::writeToLog ("A change was not saved: " + text);
    if (juce::MessageManager::existsAndIsCurrentThread())
        showRefusedChange (text);
    else
        juce::MessageManager::callAsync ([text] { showRefusedChange (text); });
}

juce::String describeRefusedChange (const Node& storage, const juce::String& whatDidNotHappen)
{
    auto cause = storage.describeStoreFailure();
    if (cause.isEmpty())
        cause = TRANS ("The change could not be saved");
    return cause + ": " + whatDidNotHappen;
}

namespace
{
juce::String kindWords (const Node& node, const char* folder, const char* list)
{
    return TRANS (node.isFolder() ? folder : list);
}

std::unique_ptr<lube::CommandResult> refused (const Node& storage, const juce::String& whatDidNotHappen, bool tell)
{
    const auto text = describeRefusedChange (storage, whatDidNotHappen);
    if (tell)
        tellRefusedChange (text);
    return lube::Status::failure (storeRefusedCode, text);
}

// A deletion the user's command makes on its own: a refusal is told.
std::unique_ptr<lube::CommandResult> deleteTelling (const Uri& uri)
{
    auto status = DeleteNodeCommand (uri, false, {}).execute();
    if (status->getCode() == storeRefusedCode)
        if (auto* said = dynamic_cast<lube::Status*> (status.get()))
            tellRefusedChange (said->getMessage());
    return status;
}
} // namespace

juce::String describeRefusedFiles (const std::vector<lube::RefusedFile>& refused)
{
    if (refused.empty())
        return {};
    const auto count = [] (size_t n, const char* one, const char* many)
    { return n == 1 ? TRANS (one) : juce::String ((juce::int64) n) + " " + TRANS (many); };

    // The reasons in the order they first came, each with its count.
    juce::StringArray reasons;
    std::vector<size_t> counts;
    for (const auto& r : refused)
    {
        const int at = reasons.indexOf (r.reason);
        if (at < 0)
        {
            reasons.add (r.reason);
            counts.push_back (1);
        }
        else
        {
            ++counts[(size_t) at];
        }
    }
    juce::StringArray perReason;
    for (int i = 0; i < reasons.size(); ++i)
        perReason.add (juce::String ((juce::int64) counts[(size_t) i]) + " " + reasons[i]);

    auto text = count (refused.size(), "One file was not added", "files were not added") + ": " + perReason.joinIntoString (", ") + ".\n";
    constexpr size_t listed = 20;
    for (size_t i = 0; i < refused.size() && i < listed; ++i)
        text << "\n" << refused[i].file.getFileName() << ": " << refused[i].reason;
    if (refused.size() > listed)
        text << "\n" << count (refused.size() - listed, "and one more", "more");
    return text;
}

void reportRefusedFiles (const lube::Command& command)
{
    if (auto* import = dynamic_cast<const MoveCommand*> (&command); import != nullptr && ! import->getRefusedFiles().empty())
        warnUser (TRANS ("Files Not Added"), describeRefusedFiles (import->getRefusedFiles()));
}

Uri makeIdSelectionUri (const Uri& node, const lube::IdSelection& ids)
{
    return Uri (node, new IdSelectionQuery (ids));
}

Uri makeAllRowsUri (const Uri& node)
{
    return Uri (node, new AllQuery());
}

//==============================================================================
std::unique_ptr<lube::CommandResult> ExportRowsCommand::execute()
{
    return copySelected (source, destination, false, addedIds, transferredIds, tellsRefusal);
}

std::unique_ptr<lube::CommandResult> RoutedExportRowsCommand::execute()
{
    ExportRowsCommand first (source, route);
    first.setTellsRefusal (tellsRefusal);
    auto status = first.execute();
    if (! lube::succeeded (status.get()))
        return status;
    const auto routed = makeIdSelectionUri (route, first.getTransferredIds());
    dispatchPendingMessages();
    ExportRowsCommand second (routed, destination);
    second.setTellsRefusal (tellsRefusal);
    status = second.execute();
    addedIds = second.getAddedIds();
    transferredIds = second.getTransferredIds();
    return status;
}

std::unique_ptr<lube::CommandResult> CopyRowsCommand::execute()
{
    lube::IdSelection added, transferred;
    return copySelected (source, destination, true, added, transferred, true);
}

std::unique_ptr<lube::CommandResult> DuplicateRowsCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (uri, node);
    if (status->getCode() != 0)
        return status;
    if (! uri.hasValidQuery())
        return lube::Status::failure (8, "No rows of " + uri.toString() + " are selected");
    auto* list = dynamic_cast<NodeRows*> (node->getRows().get());
    if (list == nullptr)
        return lube::Status::failure (3, uri.toString() + " has no rows");
    lube::IdSelection added, transferred;
    runRowsTask (*node, uri, node->getUri(), *list, true, added, transferred);
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> SetPropertiesRowsCommand::execute()
{
    if (! uri.isValid())
        return lube::Status::failure (11, "The rows " + uri.toString() + " are not a selection");
    auto rows = RepositoryRegistry::getRows (uri);
    if (rows == nullptr)
        return lube::Status::failure (11, uri.toString() + " has no rows");
    const auto& id = lube::getPropertyId (property);
    if (id.isNull())
        return lube::Status::failure (15, "There is no property \"" + property + "\"");

    rows->beginUpdate();
    for (auto& row : selectedRows (*rows, uri))
        row->setValue (id, value);
    rows->endUpdate();
    if (auto* list = dynamic_cast<NodeRows*> (rows.get()))
        list->notifyChanged();
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> RowsResetPropertyCommand::execute()
{
    if (rows == nullptr || ! rows->getColumns().contains (property))
        return lube::Status::ok();
    const auto prototype = rows->getColumns().getPrototype (property);
    const auto size = rows->getSize().get();
    for (int64_t i = 0; i < size; ++i)
        if (auto row = rows->getRow (lube::Index (i)))
            row->setValue (property, prototype);
    return lube::Status::ok();
}

juce::String ImportFilesRowsCommand::makeImportNodeName (const juce::Time& time)
{
    const int hours = time.getHours();
    const int hours12 = hours % 12 == 0 ? 12 : hours % 12;
    return juce::String (time.getDayOfMonth()) + " " + juce::translate (juce::Time::getMonthName (time.getMonth(), true)) + " "
           + juce::String (time.getYear()) + " " + juce::String (hours12) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2)
           + ":" + juce::String (time.getSeconds()).paddedLeft ('0', 2) + (hours < 12 ? "am" : "pm");
}

void ImportFilesRowsCommand::setWatcher (Watcher* watcher) noexcept { importWatcher = watcher; }

std::unique_ptr<lube::CommandResult> ImportFilesRowsCommand::execute()
{
    WatchedImport watched (destination, files);
    addedIds = {};
    transferredIds = {};
    refusedFiles.clear();

    imports = RepositoryRegistry::getRepository (RepositoryRoot ("imports-tracks", {}), true);
    auto root = imports != nullptr ? imports->getRootNode() : core::Ref<Node>();
    if (root == nullptr)
        return lube::Status::failure (10, "The imports repository cannot be opened");

    core::Ref<Node> placeholder (new EmptyReferenceNode (imports.get()));
    placeholder->rename (makeImportNodeName (juce::Time::getCurrentTime()));
    CreateNodeCommand create (placeholder, root->getUri());
    auto status = create.execute();
    if (! lube::succeeded (status.get()))
        return status;
    importNode = create.getCreatedNode();
    const auto dropImportNode = [this] { return DeleteNodeCommand (importNode->getUri(), false, {}).execute(); };

    int imported = 0;
    bool cancelled = false;
    {
        // Background jobs that write rows pause while the files come in; past
        // the bounded wait the import runs beside a job that did not pause.
        const task::TaskManager::ScopedBoundedSuspend suspended (program::getTaskManager(), "files imported");
        auto rows = importNode->getRows();
        if (auto* importer = dynamic_cast<lube::FileImporter*> (rows.get()))
        {
            const juce::File single (files.size() == 1 && juce::File::isAbsolutePath (files[0]) ? juce::File (files[0]) : juce::File());
            if (single.existsAsFile())
            {
                imported = importer->importFiles (files);
            }
            else
            {
                FilesImporter worker (rows, files);
                cancelled = ! worker.runThread (juce::Thread::Priority::normal);
                imported = worker.getNumImported();
            }
            refusedFiles = importer->getRefusedFiles();
        }
    }

    if (imported == 0 && ! cancelled && ! files.isEmpty())
    {
        if (! keepImportNode)
            dropImportNode();
        return lube::Status::failure (7, "No track could be imported from " + files.joinIntoString (", "));
    }

    if (destination.getScheme().isEmpty())
        return status;

    ExportRowsCommand transfer (makeAllRowsUri (importNode->getUri()), destination);
    // A refused write is told as the import's stop, in its words.
    transfer.setTellsRefusal (false);
    status = transfer.execute();
    if (! lube::succeeded (status.get()) && status->getCode() != storeRefusedCode)
    {
        // The files stay where they are: an import node nobody keeps is not left behind.
        if (! keepImportNode)
            dropImportNode();
        return status;
    }
    addedIds = transfer.getAddedIds();
    transferredIds = transfer.getTransferredIds();

    auto destinationRows = RepositoryRegistry::getRows (destination);
    if (auto* list = dynamic_cast<NodeRows*> (destinationRows.get()))
        if (const auto failure = list->getWriteFailure(); failure.isNotEmpty())
        {
            // What came in before the refused write stays; the rest is named.
            const int missing = std::max (0, imported - transferredIds.getNumIds());
            watched.stopMessage = failure + ": " + juce::String (missing) + " " + juce::translate ("of") + " " + juce::String (imported)
                                  + " " + juce::translate ("files were not imported.");
            juce::Logger::writeToLog ("Import into " + destination.toString() + " stopped: " + watched.stopMessage);
            if (! keepImportNode)
                dropImportNode();
            return lube::Status::failure (writeFailedCode, watched.stopMessage);
        }

    if (keepImportNode)
        return status;
    return dropImportNode();
}

std::unique_ptr<lube::CommandResult> RoutedImportFilesRowsCommand::execute()
{
    addedIds = {};
    transferredIds = {};
    ImportFilesRowsCommand first (route, files, keepImportNode);
    auto status = first.execute();
    refusedFiles = first.getRefusedFiles();
    if (! lube::succeeded (status.get()))
        return status;
    dispatchPendingMessages();
    ExportRowsCommand second (makeIdSelectionUri (route, first.getTransferredIds()), destination);
    second.setTellsRefusal (tellsRefusal);
    status = second.execute();
    if (lube::succeeded (status.get()))
    {
        addedIds = second.getAddedIds();
        transferredIds = second.getTransferredIds();
    }
    return status;
}

//==============================================================================
std::unique_ptr<lube::CommandResult> DeleteNodeCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (uri, node);
    if (status->getCode() != 0)
        return status;
    auto parent = node->getParent();
    if (parent == nullptr)
        return lube::Status::failure (noTargetNode, uri.toString() + " has no parent to be deleted from");
    if (ask)
    {
        ask = false;
        if (askQuestion (TRANS ("Delete"), label + "\n\n\t'" + node->getName() + "'", { TRANS ("OK"), TRANS ("Cancel") }) != 0)
            return lube::Status::aborted();
    }
    // A deletion the storage refused leaves the tree as the storage is.
    if (! parent->storeDeleteChild (node.get()))
        return refused (*parent, kindWords (*node, "the folder was not deleted.", "the list was not deleted."), tells);
    parent->removeChild (node.get(), true);
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> DeleteChildrenCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (uri, node);
    if (status->getCode() != 0)
        return status;
    node->ensureChildrenLoaded();
    // Nothing to delete (a second press after the first went): no question.
    if (node->getNumChildren() == 0)
        return lube::Status::ok();
    if (ask && askQuestion (TRANS ("Delete"), label, { TRANS ("OK"), TRANS ("Cancel") }) != 0)
        return lube::Status::aborted();
    // The storage takes the children all at once, or keeps them all; then
    // they leave the tree together, with one notice.
    if (! node->deleteAllChildren())
        return refused (*node, TRANS ("the lists were not deleted."), ask);
    node->removeAllChildren();
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> CreateNodeCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (parent, node);
    if (status->getCode() != 0)
        return status;
    if (! node->canCreateChild (description.get()))
        return lube::Status::failure (5, parent.toString() + " cannot hold such a child");
    node->ensureChildrenLoaded();
    auto child = node->createChild (description.get());
    if (child == nullptr)
    {
        // The storage's words, for the caller to tell.
        if (node->describeStoreFailure().isNotEmpty())
            return refused (*node, kindWords (*description, "the folder was not made.", "the list was not made."), false);
        return lube::Status::failure (5, "The child of " + parent.toString() + " could not be created");
    }
    node->addChild (child.get(), true);
    node->notifyRefreshed();
    created = child;
    createdUri = child->getUri();
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> SetNodeNameCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (uri, node);
    if (status->getCode() != 0)
        return status;
    if (name.isEmpty())
        return lube::Status::failure (12, "The new name is empty");
    if (! node->isRenamable())
        return lube::Status::failure (13, uri.toString() + " cannot be renamed");
    if (! node->rename (name))
    {
        // A name a sibling has was told by the rename; a refused store is
        // told here, and the node keeps its stored name.
        auto owner = node->getParent();
        const bool taken = owner != nullptr && owner->hasChildNamed (name);
        if (! taken && node->describeStoreFailure().isNotEmpty())
            return refused (*node, kindWords (*node, "the folder was not renamed.", "the list was not renamed."), true);
    }
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> MoveNodeCommand::execute()
{
    core::Ref<Node> target, node;
    auto status = resolveTarget (destination, target);
    if (status->getCode() != 0)
        return status;
    status = resolveTarget (moved, node);
    if (status->getCode() != 0)
        return status;
    if (target->isWithin (node.get()))
        return lube::Status::failure (3, "A node cannot be moved into itself");
    if (node->getParentPointer() == target.get() && position == -1)
        return lube::Status::ok();
    if (! target->canMoveChildren() || ! target->canCreateChild (node.get()))
        return lube::Status::ok();

    target->ensureChildrenLoaded();
    auto same = target->findChild (node->getName());
    juce::String tempName;
    if (same != nullptr && node->getParentPointer() != target.get())
    {
        const bool folder = node->isFolder();
        const auto text = TRANS (folder ? "A folder named" : "A list named") + " " + node->getName() + " " + TRANS ("already exists.") + "\r\n"
                          + TRANS (folder ? "Do you want to replace or merge this folder with the one you're moving?"
                                       : "Do you want to replace or merge this list with the one you're moving?");
        const int answer = askQuestion (TRANS ("Move"), text, { TRANS ("Replace"), TRANS ("Merge"), TRANS ("Cancel") });
        if (answer == 1)
        {
            ExportRowsCommand merge (makeAllRowsUri (node->getUri()), same->getUri());
            auto merged = merge.execute();
            if (! lube::succeeded (merged.get()))
                return merged;
            return deleteTelling (node->getUri());
        }
        if (answer != 0)
            return lube::Status::ok();
        tempName = target->makeUniqueChildName ("TempName");
        auto renamed = SetNodeNameCommand (same->getUri(), tempName).execute();
        if (! lube::succeeded (renamed.get()))
            return renamed;
    }

    const int at = position < 0 ? target->getNumChildren() : (int) position;
    if (! target->moveChild (node.get(), at))
    {
        // The list it was to replace keeps its name again.
        if (tempName.isNotEmpty())
            if (auto old = target->findChild (tempName))
                old->rename (node->getName());
        return refused (*target, kindWords (*node, "the folder was not moved.", "the list was not moved."), true);
    }

    if (tempName.isNotEmpty())
        if (auto old = target->findChild (tempName))
        {
            auto deleted = deleteTelling (old->getUri());
            if (! lube::succeeded (deleted.get()))
                return deleted;
        }
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> ExportNodeCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (source, node);
    if (status->getCode() != 0)
        return status;
    if (sameTarget (source, destination))
        return lube::Status::failure (6, "A node cannot be exported onto itself");
    addedIds = {};
    transferredIds = {};
    core::Ref<ExportNodeTask> task (new ExportNodeTask());
    if (! task->prepare (*node, destination, position, flags))
        return lube::Status::failure (7, "The export of " + source.toString() + " to " + destination.toString() + " did not start");
    {
        const TaskPoolHold hold ("node exported");
        runTaskInWindow (task.get());
    }
    addedIds = task->getInsertedIds();
    return lube::Status::ok();
}

std::unique_ptr<lube::CommandResult> RoutedExportNodeCommand::execute()
{
    core::Ref<Node> node;
    auto status = resolveTarget (source, node);
    if (status->getCode() != 0)
        return status;
    if (sameTarget (source, destination))
        return lube::Status::failure (6, "A node cannot be exported onto itself");
    addedIds = {};
    transferredIds = {};
    core::Ref<RoutedExportNodeTask> task (new RoutedExportNodeTask (route));
    if (! task->prepare (*node, destination, position, flags))
        return lube::Status::failure (7, "The export of " + source.toString() + " to " + destination.toString() + " did not start");
    {
        const TaskPoolHold hold ("node exported");
        runTaskInWindow (task.get());
    }
    addedIds = task->getInsertedIds();
    transferredIds = task->getRoutedIds();
    // Views of the route show what passed through it.
    const auto routeRowsRef = RepositoryRegistry::getRows (route);
    if (auto* routeRows = dynamic_cast<NodeRows*> (routeRowsRef.get()))
    {
        routeRows->notifyChanged();
        routeRows->notifyRowsAdded (task->getRoutedIds());
    }
    return lube::Status::ok();
}
}
