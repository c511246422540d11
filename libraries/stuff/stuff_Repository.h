#pragma once

// A source of items organised as a tree of nodes under one scheme and
// authority, with its open / close protocol.

#include <stuff/stuff_Node.h>
#include <stuff/stuff_RepositoryRoot.h>

#include <core/core_Clonable.h>

namespace stuff
{
class Repository;

/** Hears when a repository closes. */
class RepositoryListener
{
public:
    virtual ~RepositoryListener() = default;
    virtual void repositoryClosed (Repository* repository) = 0;
};

/** Base of every repository. Made closed by its scheme; the repository
    registry opens it under a key, and closes it when only the registry still
    holds it. No lock: one thread at a time, normally the message thread. */
class Repository : public core::Clonable<Repository>, public lube::Object
{
public:
    Repository();
    /** Takes the open flag, the key and the root node; its own count and an
        empty listener list. */
    Repository (const Repository& other);
    /** Releases the root node; neither flushes nor closes. */
    ~Repository() override;

    Repository* clone() const override = 0;

    virtual core::Ref<Node> getRootNode() const { return rootNode; }
    /** Absolute paths from the root node, home paths from the default node;
        relative and invalid paths give null. */
    virtual core::Ref<Node> getNode (const Path& path) const;
    /** Writes pending changes; true on success. */
    virtual bool flush() { return true; }
    /** The path "~" stands for; the root path "/" by default. */
    virtual Path getDefaultPath() const { return Path (Path::absolute); }

    /** True at once when already open under the key; under another key it
        closes first. Then doOpen; on success the key is stored. */
    bool open (const RepositoryRoot& key);
    /** Flush, doClose, forget the key, tell the listeners; answers the flush
        result (true when it was not open). */
    bool close();
    bool isOpen() const noexcept { return opened; }
    RepositoryRoot getKey() const { return key; }
    const juce::String& getAuthority() const noexcept { return key.getAuthority(); }

    /** The root node resolved along the default path, or null. */
    core::Ref<Node> getDefaultNode() const;
    Node* getRootNodePointer() const noexcept { return rootNode.get(); }

    /** The path made absolute against the base (home parts through the
        default path) and normalised; an absolute path comes back as it is. */
    Path resolvePath (const Path& path, const Path& base) const;
    Path resolvePath (const Path& path) const { return resolvePath (path, Path (Path::absolute)); }

    void addListener (RepositoryListener* listener) { listeners.addListener (listener); }
    void removeListener (RepositoryListener* listener) { listeners.removeListener (listener); }

protected:
    /** Opens the concrete store for the key's authority. */
    virtual bool doOpen (const juce::String& authority) = 0;
    virtual void doClose() = 0;

    void setRootNode (Node* node) { rootNode = node; }

private:
    bool opened = false;
    RepositoryRoot key;
    core::Ref<Node> rootNode;
    core::Notifier<Repository, RepositoryListener> listeners;
};
}
