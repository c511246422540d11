#include <stuff/stuff_Repository.h>

namespace stuff
{
namespace
{
using Closed = core::NullaryNotification<Repository, RepositoryListener, &RepositoryListener::repositoryClosed>;
}

Repository::Repository() = default;

Repository::Repository (const Repository& other)
    : core::Clonable<Repository> (other), lube::Object (other), opened (other.opened), key (other.key), rootNode (other.rootNode)
{
}

Repository::~Repository() = default;

core::Ref<Node> Repository::getNode (const Path& path) const
{
    if (! path.isValid())
        return {};

    if (path.getKind() == Path::absolute)
        return rootNode != nullptr ? rootNode->resolve (path, false) : core::Ref<Node>();

    if (path.getKind() == Path::home)
        if (auto start = getDefaultNode())
            return start->resolve (path, false);

    return {};
}

bool Repository::open (const RepositoryRoot& newKey)
{
    if (opened && key == newKey)
        return true;

    if (opened)
        close();

    if (! doOpen (newKey.getAuthority()))
        return false;

    key = newKey;
    opened = true;
    return true;
}

bool Repository::close()
{
    if (! opened)
        return true;

    const bool flushed = flush();
    doClose();
    opened = false;
    key.clear();
    listeners.notify (this, Closed());
    return flushed;
}

core::Ref<Node> Repository::getDefaultNode() const
{
    if (rootNode == nullptr)
        return {};
    return rootNode->resolve (getDefaultPath(), false);
}

Path Repository::resolvePath (const Path& path, const Path& base) const
{
    if (path.getKind() == Path::absolute)
        return path;

    const auto defaultPath = getDefaultPath();
    Path absoluteBase (base);
    absoluteBase.makeAbsolute (defaultPath, Path (Path::absolute));

    Path result (path);
    result.makeAbsolute (defaultPath, absoluteBase);
    return result;
}
}
