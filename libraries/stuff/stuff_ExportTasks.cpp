#include <stuff/stuff_ExportTasks.h>

#include <core/core_MessageThread.h>
#include <stuff/stuff_ComposedQuery.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeExportTraits.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_SortedRows.h>

#include <services/services_Services.h>
#include <task/task_SequenceNumber.h>
#include <task/task_SerialTask.h>
#include <task/task_TaskManager.h>
#include <task/task_TaskProgressWindow.h>

#include <lube/selections/lube_IndexFilter.h>
#include <lube/types/lube_Int32Type.h>

#include <juce_events/juce_events.h>

namespace stuff
{
namespace
{
lube::Value int32Value (int value) { return lube::Value::of<lube::Int32Type> (value); }

int int32Of (task::Task& t, task::PropertyId id)
{
    task::PropertyValue value;
    return t.getProperty (id, value) ? (int) value.getNumeric() : 0;
}

/** The rows of the source that the query selects (all without one), in the
    order of its order column when it has one. */
std::vector<core::Ref<Row>> rowsToCopy (Rows& rows, const Query* query)
{
    std::vector<core::Ref<Row>> chosen;
    if (query != nullptr)
    {
        lube::IndexFilter filter;
        filter.setSize (rows.getSize());
        query->select (&rows, filter);
        forEachSelected (lube::IndexSelection (filter), [&] (lube::Index i) {
            if (auto row = rows.getRow (i))
                chosen.push_back (row);
        });
    }
    else
    {
        for (int64_t i = 0; i < rows.getSize().get(); ++i)
            if (auto row = rows.getRow (lube::Index (i)))
                chosen.push_back (row);
    }

    const auto order = rows.getOrderColumn();
    if (! order.isNull())
        std::stable_sort (chosen.begin(), chosen.end(), [&] (const core::Ref<Row>& a, const core::Ref<Row>& b) {
            return a->getValue (order).getNumeric() < b->getValue (order).getNumeric();
        });
    return chosen;
}

/** The task manager when it exists; a null manager is allowed everywhere. */
task::TaskManager* manager() { return program::getTaskManager(); }
}

task::PropertyId getRowTotalProperty()
{
    static const task::PropertyId id ((uint64_t) task::nextSequenceNumber());
    return id;
}

task::PropertyId getCurrentRowProperty()
{
    static const task::PropertyId id ((uint64_t) task::nextSequenceNumber());
    return id;
}

juce::String shortRowLabel (const juce::String& label)
{
    return label.length() > 50 ? label.substring (0, 47) + "..." : label;
}

bool isContainerOnly (const Node& node)
{
    const auto* traits = dynamic_cast<const NodeExportTraits*> (&node);
    return traits != nullptr && traits->isContainerOnly();
}

int64_t getMaxRows (const Node& node)
{
    const auto* traits = dynamic_cast<const NodeExportTraits*> (&node);
    return traits != nullptr ? traits->getMaxRows() : -1;
}

//==============================================================================
ExportRowsTask::ExportRowsTask (Node* sourceNode, const Uri& destinationUri, const Query* selection)
    : task::Task ("ExportRows"),
      source (sourceNode),
      query (selection != nullptr ? selection->clone() : nullptr),
      destination (destinationUri),
      sourceRows (sourceNode != nullptr ? sourceNode->getRows() : core::Ref<Rows>()),
      destinationRows (RepositoryRegistry::getRows (destinationUri))
{
}

ExportRowsTask::~ExportRowsTask() = default;

bool ExportRowsTask::run()
{
    auto* list = dynamic_cast<NodeRows*> (destinationRows.get());
    if (list == nullptr || ! list->canInsertRows())
        return true;
    return copyRows (*list);
}

bool ExportRowsTask::copyRows (NodeRows& list)
{
    presentIds.clear();
    insertedIds.clear();
    const auto chosen = sourceRows != nullptr ? rowsToCopy (*sourceRows, query.get()) : std::vector<core::Ref<Row>>();

    list.beginInsert();
    total = (int) chosen.size();
    current = 0;
    setProperty (getRowTotalProperty(), int32Value (total));
    for (auto& row : chosen)
    {
        if (! shouldContinue())
        {
            list.endInsert();
            return false;
        }
        setName (TRANS ("Transferring") + " " + juce::String (current + 1) + "/" + juce::String (total));
        setStatus (shortRowLabel (row->getLabel()));
        setProperty (getCurrentRowProperty(), int32Value (current));
        setProgress (current, total);

        if (list.canInsert (row.get()))
        {
            const auto result = list.insertRow (RowsNotification (row.get()), false);
            if (result.accepted)
                presentIds.add (result.rowId);
            if (result.added)
                insertedIds.add (result.rowId);
        }
        ++current;
        // A write the storage refused ends the copy: the rest would be refused too.
        if (list.getWriteFailure().isNotEmpty())
            break;
    }
    list.endInsert();
    if (list.getWriteFailure().isNotEmpty())
        keepOnlyPresent (list);
    return true;
}

void ExportRowsTask::keepOnlyPresent (NodeRows& list)
{
    // What the storage took back with the refused write is no longer there.
    const auto presentOf = [&list] (const lube::IdSelection& ids)
    {
        lube::IdSelection present;
        for (const auto& id : ids.getIds())
            if (list.getRowById (id) != nullptr)
                present.add (id);
        return present;
    };
    presentIds = presentOf (presentIds);
    insertedIds = presentOf (insertedIds);
}

//==============================================================================
RoutedExportRowsTask::RoutedExportRowsTask (Node* sourceNode, const Uri& intermediate, const Uri& finalUri, const Query* selection)
    : ExportRowsTask (sourceNode, intermediate, selection),
      finalDestination (finalUri),
      finalRows (RepositoryRegistry::getRows (finalUri))
{
}

bool RoutedExportRowsTask::run()
{
    routedIds.clear();
    if (! ExportRowsTask::run())
        return false;
    routedIds = presentIds;

    auto* list = dynamic_cast<NodeRows*> (finalRows.get());
    if (list == nullptr || ! list->canInsertRows() || destinationRows == nullptr)
        return true;

    list->beginInsert();
    for (const auto& id : routedIds.getIds())
    {
        auto row = destinationRows->findRow (id);
        if (row == nullptr || ! list->canInsert (row.get()))
        {
            list->endInsert();
            return false;
        }
        list->insertRow (RowsNotification (row.get()), false);
    }
    list->endInsert();
    return true;
}

//==============================================================================
namespace
{
/** A node description with the source's name and folder flag, for
    "create-node" under another repository's node. */
core::Ref<Node> makeTemplate (const Node& like)
{
    core::Ref<Node> description (new EmptyReferenceNode());
    description->setRenamable (true);
    description->rename (like.getName());
    description->setFolder (like.isFolder());
    return description;
}

juce::String sideOf (bool importing, const char* importText, const char* exportText)
{
    return TRANS (importing ? importText : exportText);
}
}

ExportNodeTask::ExportNodeTask() : task::TaskSequence ("ExportNode") {}
ExportNodeTask::~ExportNodeTask() = default;

bool ExportNodeTask::prepare (Node& sourceNode, const Uri& destinationUri, int64_t position, int flags)
{
    core::Ref<Node> target;
    if (Command::resolveTarget (destinationUri, target)->getCode() != 0 || target == nullptr)
        return false;
    if (! target->canCreateChild (makeTemplate (sourceNode).get()))
        return false;
    clashAnswer = resolveNameClash (sourceNode, *target, flags);
    if (clashAnswer == 0)
        return false;
    const auto limit = getMaxRows (*target);
    if (limit != -1 && ! confirmPlaylistLimit (sourceNode, limit))
        return false;
    buildTasks (sourceNode, destinationUri, position);
    return true;
}

int ExportNodeTask::resolveNameClash (Node& sourceNode, Node& target, int flags)
{
    const bool importing = (flags & 0xff) != 0;
    target.ensureChildrenLoaded();
    juce::String text;
    bool merge = true;

    if (isContainerOnly (sourceNode))
    {
        if (! sourceNode.isFolder())
            return 1;
        sourceNode.ensureChildrenLoaded();
        bool clash = false;
        for (int i = 0; i < sourceNode.getNumChildren() && ! clash; ++i)
            if (auto child = sourceNode.getChild (i))
                clash = target.findChild (child->getName()) != nullptr;
        if (! clash)
            return 1;
        text = TRANS ("One or several lists with the same name already exist.") + "\r\n"
               + sideOf (importing, "Do you want to replace or merge them with the one you're importing?",
                         "Do you want to replace or merge them with the one you're exporting?");
    }
    else
    {
        auto existing = target.findChild (sourceNode.getName());
        if (existing == nullptr)
            return 1;
        const bool sourceFolder = sourceNode.isFolder(), existingFolder = existing->isFolder();
        juce::String question;
        if (sourceFolder && existingFolder)
            question = sideOf (importing, "Do you want to replace or merge this folder with the one you're importing?",
                               "Do you want to replace or merge this folder with the one you're exporting?");
        else if (! sourceFolder && ! existingFolder)
            question = sideOf (importing, "Do you want to replace or merge this list with the one you're importing?",
                               "Do you want to replace or merge this list with the one you're exporting?");
        else if (! sourceFolder)
            question = sideOf (importing, "Do you want to replace this folder with the list you're importing or rename the list?",
                               "Do you want to replace this folder with the list you're exporting or rename the list?");
        else
            question = sideOf (importing, "Do you want to replace this list with the folder you're importing or rename the folder?",
                               "Do you want to replace this list with the folder you're exporting or rename the folder?");
        merge = sourceFolder == existingFolder;
        text = TRANS (existingFolder ? "A folder named" : "A list named") + " " + sourceNode.getName() + " " + TRANS ("already exists.")
               + "\r\n" + question;
    }

    const int chosen = askQuestion (TRANS (importing ? "Import" : "Export"), text,
                                    { TRANS ("Replace"), TRANS (merge ? "Merge" : "Rename"), TRANS ("Cancel") });
    if (chosen == 0)
        return 1;
    if (chosen == 1)
        return merge ? 2 : 3;
    return 0;
}

bool ExportNodeTask::confirmPlaylistLimit (Node& sourceNode, int64_t limit)
{
    bool asked = false;
    std::function<bool (Node&)> check = [&] (Node& node) {
        if (! isContainerOnly (node))
            if (auto rows = node.getRows(); rows != nullptr && rows->getSize().get() > limit)
            {
                asked = true;
                const auto text = TRANS ("Up to 1000 tracks can be saved in one playlist") + "\r\n" + TRANS ("Do you want to continue exporting?");
                if (askQuestion (TRANS ("Export"), text, { TRANS ("OK"), TRANS ("Cancel") }) != 0)
                    return false;
            }
        if (! node.isFolder())
            return true;
        node.ensureChildrenLoaded();
        for (int i = 0; i < node.getNumChildren(); ++i)
            if (auto child = node.getChild (i))
            {
                const bool passed = check (*child);
                if (asked)
                    return passed;
            }
        return true;
    };
    return check (sourceNode);
}

void ExportNodeTask::buildTasks (Node& node, const Uri& destinationUri, int64_t position)
{
    core::Ref<Node> target;
    if (Command::resolveTarget (destinationUri, target)->getCode() != 0 || target == nullptr)
        return;

    const bool containerOnly = isContainerOnly (node);
    Uri childDestination = destinationUri;
    if (! containerOnly)
    {
        target->ensureChildrenLoaded();
        auto existing = target->findChild (node.getName());
        core::Ref<Node> made;
        if (existing != nullptr && clashAnswer == 2)
        {
            made = existing;
        }
        else
        {
            if (existing != nullptr && clashAnswer == 1)
                if (! lube::succeeded (DeleteNodeCommand (existing->getUri(), false, {}).execute().get()))
                    return;
            CreateNodeCommand create (makeTemplate (node), destinationUri);
            if (! lube::succeeded (create.execute().get()))
                return;
            made = create.getCreatedNode();
            if (position >= 0 && ! lube::succeeded (MoveNodeCommand (destinationUri, made->getUri(), position).execute().get()))
                return;
        }

        childDestination = made->getUri();
        auto madeRows = made->getRows();
        auto* list = dynamic_cast<NodeRows*> (madeRows.get());
        if (list != nullptr && list->canInsertRows())
        {
            auto sourceRows = node.getRows();
            int64_t n = sourceRows != nullptr ? sourceRows->getSize().get() : 0;
            std::unique_ptr<Query> limited;
            const auto limit = getMaxRows (*made);
            if (limit != -1 && limit < n)
            {
                lube::IndexSelection first { lube::Index (n) };
                first.addRange (lube::Index (0), lube::Index (limit - 1));
                limited = std::make_unique<IndexSelectionQuery> (first);
                n = limit;
            }
            addRowsTask (&node, childDestination, limited.get());
            plannedRows += (int) n;
        }
    }

    if (node.isFolder())
    {
        node.ensureChildrenLoaded();
        for (int i = 0; i < node.getNumChildren(); ++i)
            if (auto child = node.getChild (i))
                buildTasks (*child, childDestination, containerOnly && position >= 0 ? position + i : -1);
    }
}

void ExportNodeTask::addRowsTask (Node* sourceNode, const Uri& destinationUri, const Query* selection)
{
    core::Ref<ExportRowsTask> rows (new ExportRowsTask (sourceNode, destinationUri, selection));
    rowTasks.push_back (rows);
    addTask (new task::SerialTask (rows.get()));
}

lube::IdSelection ExportNodeTask::getInsertedIds() const
{
    lube::IdSelection inserted;
    for (auto& t : rowTasks)
        inserted.addAll (t->getInsertedIds());
    return inserted;
}

void ExportNodeTask::taskFinished (task::Task* sub)
{
    if (sub != nullptr && sub == getCurrentTask())
        doneRows += int32Of (*sub, getRowTotalProperty());
    task::TaskSequence::taskFinished (sub);
}

void ExportNodeTask::taskPropertyChanged (task::Task* sub, task::PropertyId id)
{
    task::TaskSequence::taskPropertyChanged (sub, id);
    if (sub != nullptr && id == getCurrentRowProperty())
        setName (TRANS ("Transferring") + " " + juce::String (doneRows + int32Of (*sub, id) + 1) + "/" + juce::String (plannedRows));
}

void RoutedExportNodeTask::addRowsTask (Node* sourceNode, const Uri& destinationUri, const Query* selection)
{
    core::Ref<ExportRowsTask> rows (new RoutedExportRowsTask (sourceNode, intermediate, destinationUri, selection));
    rowTasks.push_back (rows);
    addTask (new task::SerialTask (rows.get()));
}

void RoutedExportNodeTask::taskFinished (task::Task* sub)
{
    if (auto* wrapper = dynamic_cast<task::DecoratedTask*> (sub))
        if (auto* routed = dynamic_cast<RoutedExportRowsTask*> (wrapper->getDecoratedTask()))
            routedIds.addAll (routed->getRoutedIds());
    ExportNodeTask::taskFinished (sub);
}

//==============================================================================
void dispatchPendingMessages()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        if (core::isMessageThread())
            for (int i = 0; i < 1000; ++i)
                if (! mm->runDispatchLoopUntil (0))
                    break;
}

TaskPoolHold::TaskPoolHold (const juce::String& reason) : manager (program::getTaskManager())
{
    if (manager != nullptr)
    {
        manager->suspendBounded (reason);
        manager->deferNewJobs();
    }
}

TaskPoolHold::~TaskPoolHold()
{
    if (manager != nullptr)
    {
        manager->releaseDeferredJobs();
        manager->resume();
    }
}

bool runTaskHere (task::Task* work)
{
    return task::Task::runSynchronously (new task::SerialTask (work), manager());
}

bool runTaskInWindow (task::Task* work)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! core::isMessageThread())
        return runTaskHere (work);
    task::TaskProgressWindow window (new task::SerialTask (work), manager());
    const bool ended = window.runThread (juce::Thread::Priority::normal);
    return ended && window.taskCompleted();
}
}
