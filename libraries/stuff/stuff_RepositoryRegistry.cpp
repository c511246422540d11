#include <stuff/stuff_RepositoryRegistry.h>

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_Uri.h>

#include <core/core_Singleton.h>

namespace stuff
{
namespace
{
core::Singleton<RepositoryRegistry>& repositoryRegistryHolder()
{
    static core::Singleton<RepositoryRegistry> h (core::Singleton<RepositoryRegistry>::AfterDeletion::refuse);
    return h;
}
}

RepositoryRegistry::RepositoryRegistry() : table (64) {}

RepositoryRegistry::~RepositoryRegistry()
{
    (void) repositoryRegistryHolder().release();

    // Closed and detached before the references go: a repository that
    // someone else still holds must not call back into a deleted registry.
    closeAll();
    for (int i = table.size(); --i >= 0;)
        table.remove (table.getAt (i).get());
}

void RepositoryRegistry::closeAll()
{
    for (int i = table.size(); --i >= 0;)
    {
        auto repository = table.getAt (i);
        repository->setOwner (nullptr);
        repository->close();
    }
}

void RepositoryRegistry::repositoryReleased (Repository& repository)
{
    repository.close();
}

RepositoryRegistry* RepositoryRegistry::getInstance()
{
    return repositoryRegistryHolder().get ([] { return new RepositoryRegistry(); });
}

void RepositoryRegistry::deleteInstance()
{
    delete repositoryRegistryHolder().release();
}

bool RepositoryRegistry::onlyOwnerLeft (core::RefCounted* object)
{
    auto* repository = dynamic_cast<Repository*> (object);
    if (repository == nullptr || table.getId (repository) == 0)
        return false;

    repositoryReleased (*repository);
    return true;
}

core::Ref<Repository> RepositoryRegistry::resolve (const juce::String& schemeName, const juce::String& authority, bool open)
{
    auto* schemes = RepositorySchemeRegistry::getInstance();
    if (schemes == nullptr)
        return {};

    auto scheme = schemes->find (schemeName);
    if (scheme == nullptr)
        return {};

    RepositoryRoot root (schemeName, authority);
    if (scheme->usesDefaultAuthority() && ! root.hasAuthority())
        root.setAuthority (scheme->getDefaultAuthority());

    auto repository = table.find (root);
    if (repository == nullptr)
    {
        repository = scheme->createRepository();
        if (repository == nullptr || table.add (repository.get(), root) == 0)
            return {};
        repository->setOwner (this);
    }

    if (open && ! repository->isOpen() && ! repository->open (root))
    {
        // The next request makes a fresh one.
        repository->setOwner (nullptr);
        table.remove (repository.get());
        return {};
    }

    return repository;
}

core::Ref<Repository> RepositoryRegistry::getRepository (const RepositoryRoot& root, bool open)
{
    auto* registry = getInstance();
    return registry != nullptr ? registry->resolve (root.getScheme(), root.getAuthority(), open) : core::Ref<Repository>();
}

core::Ref<Node> RepositoryRegistry::getRootNode (const RepositoryRoot& root)
{
    auto repository = getRepository (root, true);
    return repository != nullptr ? repository->getRootNode() : core::Ref<Node>();
}

core::Ref<Node> RepositoryRegistry::getNodeAt (const RepositoryRoot& root, const juce::StringArray& names)
{
    auto node = getRootNode (root);
    for (const auto& name : names)
    {
        if (node == nullptr)
            break;
        node = node->findChild (name);
    }
    return node;
}

core::Ref<Node> RepositoryRegistry::getNodeAt (const RepositoryRoot& root, const juce::String& name)
{
    return getNodeAt (root, juce::StringArray (name));
}

core::Ref<Node> RepositoryRegistry::getNode (const Uri& uri)
{
    if (! uri.isResolvable())
        return {};

    auto repository = getRepository (uri.getRoot(), true);
    if (repository == nullptr)
        return {};

    const auto& path = uri.getPath();
    if (path.getKind() == Path::absolute)
        if (auto root = repository->getRootNode())
            return root->resolve (path, false);

    if (path.getKind() == Path::home)
        if (auto start = repository->getDefaultNode())
            return start->resolve (path, false);

    return {};
}

core::Ref<Rows> RepositoryRegistry::getRows (const Uri& uri)
{
    auto node = getNode (uri);
    return node != nullptr ? node->getRows() : core::Ref<Rows>();
}

core::Ref<Rows> RepositoryRegistry::getQueriedRows (const Uri& uri, bool applyQuery)
{
    auto rows = getRows (uri);
    if (rows == nullptr || ! applyQuery || uri.getQuery() == nullptr)
        return rows;

    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    uri.getQuery()->select (view->getSource(), view->getFilter());
    return core::Ref<Rows> (view.get());
}
}
