#include <stuff/stuff_RowsCommandProvider.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_SortedRows.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RowsRemover.h>

#include <core/core_AtShutdown.h>
#include <core/core_ProgramSlots.h>
#include <lube/selections/lube_IndexFilter.h>
#include <lube/types/lube_ObjectType.h>

namespace stuff
{
namespace
{
juce::CriticalSection providersLock;
core::Ref<RowsCommandProvider> rowsProvider;
core::Ref<NodeCommandProvider> nodeProvider;
const core::ProgramSlot rowsProviderSlot ("stuff::RowsCommandProvider", [] { return RowsCommandProvider::getInstance() != nullptr; });
const core::ProgramSlot nodeProviderSlot ("stuff::NodeCommandProvider", [] { return NodeCommandProvider::getInstance() != nullptr; });

std::unique_ptr<lube::CommandResult> resolveRows (const Uri& uri, core::Ref<Node>& node, core::Ref<Rows>& rows)
{
    auto status = Command::resolveTarget (uri, node);
    if (status != nullptr && status->getCode() != 0)
        return status;
    rows = node != nullptr ? node->getRows() : nullptr;
    if (rows == nullptr)
        return lube::Status::failure (11, "the node has no rows");
    return nullptr;
}
}

//==============================================================================
std::unique_ptr<lube::CommandResult> RemoveRowsCommand::execute()
{
    core::Ref<Node> node;
    core::Ref<Rows> rows;
    if (auto failed = resolveRows (uri, node, rows))
        return failed;

    int count = 0;
    auto* list = dynamic_cast<NodeRows*> (rows.get());
    if (list != nullptr && list->canRemoveRows() && uri.getQuery() != nullptr)
    {
        lube::IndexFilter filter;
        filter.setSize (rows->getSize());
        uri.getQuery()->select (rows.get(), filter);
        const lube::IndexSelection chosen (filter);

        dispatchPendingMessages();
        const TaskPoolHold hold ("rows removed");
        RowsRemover remover (*list, chosen);
        remover.removeAll();
        count = remover.getNumRemoved();
    }
    return std::make_unique<lube::Status> (0, juce::String (count) + " row(s) removed");
}

namespace
{
/** Resolves the Uri's rows and gives the rows that arrange() lists, in that
    list's order, the order values 1 .. n. A list without an order column is
    left as it is. */
template <typename Arrange>
std::unique_ptr<lube::CommandResult> numberRows (const Uri& uri, Arrange&& arrange)
{
    core::Ref<Node> node;
    core::Ref<Rows> rows;
    if (auto failed = resolveRows (uri, node, rows))
        return failed;

    const auto orderColumn = rows->getOrderColumn();
    if (orderColumn.isNull())
        return lube::Status::ok();

    const std::vector<core::Ref<Row>> inOrder = arrange (*rows);
    rows->beginUpdate();
    for (size_t i = 0; i < inOrder.size(); ++i)
        if (inOrder[i] != nullptr)
            inOrder[i]->setValue (orderColumn, lube::Value ((int) (i + 1)));
    rows->endUpdate();

    if (auto* list = dynamic_cast<NodeRows*> (rows.get()))
        list->notifyChanged();
    return lube::Status::ok();
}
}

std::unique_ptr<lube::CommandResult> RenumberRowsCommand::execute()
{
    return numberRows (uri, [this] (Rows& rows)
    {
        core::Ref<SortedRows> sorted (new SortedRows (&rows, column, ascending));
        std::vector<core::Ref<Row>> inOrder;
        for (int64_t i = 0; i < sorted->getSize().get(); ++i)
            inOrder.push_back (sorted->getRow (i));
        return inOrder;
    });
}

std::unique_ptr<lube::CommandResult> ArrangeRowsCommand::execute()
{
    std::vector<core::Ref<Row>> arranged;
    auto status = numberRows (uri, [this, &arranged] (Rows& rows) { return arranged = arrange (rows); });
    // The list's own order follows, so that a view that sorts by no column
    // shows the new order too.
    core::Ref<Node> node;
    core::Ref<Rows> rows;
    if (resolveRows (uri, node, rows) == nullptr)
        if (auto* list = dynamic_cast<NodeRows*> (rows.get()); list != nullptr && (int64_t) arranged.size() == list->getSize().get())
        {
            list->clearIndex();
            for (auto& row : arranged)
                if (row != nullptr)
                    list->indexRow (row.get());
            list->notifyChanged();
        }
    return status;
}

std::unique_ptr<lube::CommandResult> ShuffleRowsCommand::execute()
{
    return numberRows (uri, [] (Rows& rows)
    {
        // Draws the numbers 0 .. n-1 one by one without putting them back.
        const auto n = (size_t) rows.getSize().get();
        std::vector<size_t> left (n);
        for (size_t i = 0; i < n; ++i)
            left[i] = i;
        juce::Random random (juce::Time::currentTimeMillis());
        std::vector<core::Ref<Row>> inOrder (n);
        for (size_t i = 0; i < n; ++i)
        {
            const auto at = (size_t) random.nextInt ((int) left.size());
            inOrder[left[at]] = rows.getRow ((int64_t) i);
            left.erase (left.begin() + (std::ptrdiff_t) at);
        }
        return inOrder;
    });
}

//==============================================================================
RowsCommandProvider::~RowsCommandProvider() = default;

core::Ref<RowsCommandProvider> RowsCommandProvider::getInstance()
{
    const juce::ScopedLock sl (providersLock);
    return rowsProvider;
}

void RowsCommandProvider::setInstance (RowsCommandProvider* provider)
{
    core::Ref<RowsCommandProvider> keep (provider);
    const juce::ScopedLock sl (providersLock);
    std::swap (rowsProvider, keep);
}

void RowsCommandProvider::addMenuCommands (lube::CommandPopupMenu& menu, const Uri& rows)
{
    const auto canonical = Uri::canonical (rows);
    for (auto& p : providers)
        if (p->addMenuCommands (menu, canonical))
            return;
}

std::unique_ptr<lube::Command> RowsCommandProvider::createRemoveCommand (const Uri& rows, const juce::ModifierKeys& mods)
{
    const auto canonical = Uri::canonical (rows);
    for (auto& p : providers)
        if (auto command = p->createRemoveCommand (canonical, mods))
            return command;
    return std::make_unique<RemoveRowsCommand> (rows);
}

NodeCommandProvider::~NodeCommandProvider() = default;

core::Ref<NodeCommandProvider> NodeCommandProvider::getInstance()
{
    const juce::ScopedLock sl (providersLock);
    return nodeProvider;
}

void NodeCommandProvider::setInstance (NodeCommandProvider* provider)
{
    core::Ref<NodeCommandProvider> keep (provider);
    const juce::ScopedLock sl (providersLock);
    std::swap (nodeProvider, keep);
}

std::unique_ptr<lube::Command> NodeCommandProvider::getDropCommand (Node*, const juce::String&, int, int)
{
    return nullptr;
}

std::unique_ptr<lube::Command> NodeCommandProvider::getFilesDropCommand (const Uri&, const juce::StringArray&)
{
    return nullptr;
}

std::unique_ptr<lube::Command> NodeCommandProvider::getDeleteCommand (Node* node)
{
    return node != nullptr ? getDefaultCommand (*node) : nullptr;
}

bool NodeCommandProvider::canProvide (Node* target, const juce::String& dropped, int actionFlags)
{
    return getDropCommand (target, dropped, actionFlags, -1) != nullptr;
}

bool NodeCommandProvider::canDrop (const Uri& target, const juce::StringArray& files)
{
    return getFilesDropCommand (target, files) != nullptr;
}

bool NodeCommandProvider::addMenuItems (Node& node, lube::CommandPopupMenu& menu)
{
    for (auto& p : providers)
        if (p->addMenuItems (node, menu))
            return true;
    return false;
}

std::unique_ptr<lube::Command> NodeCommandProvider::getDefaultCommand (Node& node)
{
    for (auto& p : providers)
        if (auto command = p->getDefaultCommand (node))
            return command;
    return nullptr;
}

void releaseCommandProviders()
{
    RowsCommandProvider::setInstance (nullptr);
    NodeCommandProvider::setInstance (nullptr);
}

void initialiseModule()
{
    registerColumnKinds();
    RowsCommandProvider::setInstance (new RowsCommandProvider());
    NodeCommandProvider::setInstance (new NodeCommandProvider());
}

//==============================================================================
DragAndDropDataPool& DragAndDropDataPool::instance()
{
    static DragAndDropDataPool pool;
    // The stored values go with the framework's shut-down objects: at the
    // process's exit the value types they point to may be gone before the pool.
    static const bool emptiedAtShutdown = [] {
        core::callAtShutdown ([] {
            auto& p = instance();
            p.entries.clear();
            p.age.clear();
        });
        return true;
    }();
    juce::ignoreUnused (emptiedAtShutdown);
    return pool;
}

juce::String DragAndDropDataPool::add (const lube::Value& value)
{
    if (age.size() >= capacity)
    {
        entries.erase (age.front());
        age.pop_front();
    }

    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        juce::String key;
        const auto length = 10 + random.nextInt (20);
        for (int i = 0; i < length; ++i)
            key << (juce::juce_wchar) ('a' + random.nextInt (25));
        if (entries.emplace (key, value).second)
        {
            age.push_back (key);
            return key;
        }
    }
}

const lube::Value& DragAndDropDataPool::get (const juce::String& key) const
{
    static const lube::Value empty;
    auto found = entries.find (key);
    return found == entries.end() ? empty : found->second;
}

void DragAndDropDataPool::rename (const juce::String& oldKey, const juce::String& newKey)
{
    auto found = entries.find (oldKey);
    auto inAge = std::find (age.begin(), age.end(), oldKey);
    if (found == entries.end() || inAge == age.end())
        return;
    *inAge = newKey;
    lube::Value value (found->second);
    entries.erase (found);
    entries[newKey] = value;
}

Uri uriOfValue (const lube::Value& value)
{
    if (value.is<lube::ObjectRefType<Uri>>())
        if (auto uri = value.get<lube::ObjectRefType<Uri>>(); uri != nullptr)
            return *uri;
    return {};
}

lube::Value valueOfUri (const Uri& uri)
{
    return lube::Value::of<lube::ObjectRefType<Uri>> (core::Ref<Uri> (new Uri (uri)));
}
}
