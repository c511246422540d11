#pragma once

// The process-wide table of repository instances by root: it makes them
// through their schemes, opens them on request, closes them when nobody but
// the registry holds them, and resolves Uris to repositories, nodes and rows.

#include <stuff/stuff_RepositoryScheme.h>

#include <core/core_Registry.h>

#include <juce_events/juce_events.h>

namespace stuff
{
class Uri;

/** One repository per root. The registry is the owner (core::RefCountedOwner)
    of every repository it makes: when a release leaves only the registry's
    reference, the repository is closed (it stays registered and the next
    request with open reopens the same object). Made on first use (under a
    lock), deleted at shut-down; afterwards every static operation answers
    null and nothing makes it again. Used on the message thread. */
class RepositoryRegistry : public core::RefCountedOwner, public juce::DeletedAtShutdown
{
public:
    using Table = core::Registry<Repository, RepositoryRoot, int64_t>;

    /** closeAll, then lets every repository go, last registered first. */
    ~RepositoryRegistry() override;

    static RepositoryRegistry* getInstance();
    /** Deletes the instance; it is not made again. */
    static void deleteInstance();

    /** The repository of a root, made and opened as asked; null for an
        unknown scheme or when opening fails. */
    static core::Ref<Repository> getRepository (const RepositoryRoot& root, bool open);
    /** The root node of the (opened) repository of the root. */
    static core::Ref<Node> getRootNode (const RepositoryRoot& root);
    /** findChild for each name in turn from the root node. */
    static core::Ref<Node> getNodeAt (const RepositoryRoot& root, const juce::StringArray& names);
    static core::Ref<Node> getNodeAt (const RepositoryRoot& root, const juce::String& name);
    /** The node that a resolvable Uri with an absolute or home path names. */
    static core::Ref<Node> getNode (const Uri& uri);
    static core::Ref<Rows> getRows (const Uri& uri);
    /** The rows of the Uri's node; with applyQuery and a query in the Uri, a
        filtered view narrowed by the query. */
    static core::Ref<Rows> getQueriedRows (const Uri& uri, bool applyQuery);

    /** The find-or-create steps of getRepository. */
    core::Ref<Repository> resolve (const juce::String& scheme, const juce::String& authority, bool open);

    /** Every registered root, in key order. */
    void getRoots (std::vector<RepositoryRoot>& roots) const { table.getKeys (roots); }
    const Table& getTable() const noexcept { return table; }

    /** Closes every listed repository (last registered first) and stops
        being their owner; they stay listed. For shut-down: a repository
        held elsewhere is no longer closed when let go. */
    void closeAll();

    /** Only the registry holds the repository now: it is closed (flushed,
        its listeners told) and stays listed, to be opened again by the next
        request that asks for it open. */
    virtual void repositoryReleased (Repository& repository);

    /** Passes a listed repository to repositoryReleased. */
    bool onlyOwnerLeft (core::RefCounted* object) override;

private:
    RepositoryRegistry();

    Table table;

    JUCE_DECLARE_NON_COPYABLE (RepositoryRegistry)
};
}
