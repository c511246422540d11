#pragma once

// Navigation over one repository: which repository is browsed, which node is
// current, and who hears when that changes. With the browser commands "cd"
// and "refresh".

#include <stuff/stuff_Command.h>
#include <stuff/stuff_Repository.h>
#include <stuff/stuff_Uri.h>

namespace stuff
{
class Browser;

class BrowserListener
{
public:
    virtual ~BrowserListener() = default;
    /** The new current node; null when the browser lost its repository. */
    virtual void currentNodeChanged (Browser* browser, const core::Ref<Node>& node) = 0;
};

using BrowserNotifier = core::Notifier<Browser, BrowserListener>;

/** While it holds them, the browser listens to its repository and to its
    current node, and to nothing else. A failed cd or cdPath leaves it as it
    was. Message thread only. */
class Browser : public core::RefCounted, private NodeListener, private RepositoryListener
{
public:
    Browser();
    ~Browser() override;

    /** To the node of a resolvable Uri (absolute or home path) in its
        repository, opened through the registry. */
    bool cd (const Uri& uri);
    /** To the node of a path (see resolve). */
    bool cdPath (const Path& path, bool nearest);
    /** Absolute paths from the root node, home paths from the default node,
        relative ones from the current node; with nearest a missing child
        gives the deepest node reached. */
    core::Ref<Node> resolve (const Path& path, bool nearest) const;

    /** Tells the listeners unless the node is current already. */
    void setCurrentNode (const core::Ref<Node>& node);
    core::Ref<Node> getCurrentNode() const { return current; }
    core::Ref<Repository> getRepository() const { return repository; }

    core::Ref<Node> getRootNode() const;
    core::Ref<Node> getDefaultNode() const;
    /** The key of the browser's Uri; empty without a repository. */
    RepositoryRoot getRepositoryKey() const;
    /** The current node's path; the empty relative path without one. */
    Path getCurrentPath() const;
    /** The path made absolute with the current path as base. */
    Path resolvePath (const Path& path) const;
    Path getCurrentAbsolutePath() const { return resolvePath (getCurrentPath()); }
    const Uri& getUri() const noexcept { return uri; }

    void addListener (BrowserListener* listener) { listeners.addListener (listener); }
    void removeListener (BrowserListener* listener) { listeners.removeListener (listener); }

private:
    void nodeDeleted (Node* node) override;
    void repositoryClosed (Repository* repository) override;

    core::Ref<Repository> repository;
    core::Ref<Node> current;
    Uri uri;
    BrowserNotifier listeners;

    JUCE_DECLARE_NON_COPYABLE (Browser)
};

/** A command on a browser. */
class BrowserCommand : public Command
{
public:
    explicit BrowserCommand (Browser* b) : browser (b) {}
    Browser* getBrowser() const noexcept { return browser.get(); }

protected:
    core::Ref<Browser> browser;
};

/** "cd": cdPath; code 0 when found, 3 when no node has the path. */
class CdBrowserCommand : public BrowserCommand
{
public:
    CdBrowserCommand (Browser* b, const Path& p, bool nearestNode) : BrowserCommand (b), path (p), nearest (nearestNode) {}
    juce::String getName() const override { return "cd"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    Path path;
    bool nearest;
};

/** "refresh": lets waiting messages land, closes the repository, opens it
    again, goes home and back to the node it was on (or stays home when that
    node is gone), and tells the node's listeners it was refreshed. Always
    answers a status: 0 when done or when ignored because a refresh already
    runs, 10 when the repository does not open again. */
class RefreshBrowserCommand : public BrowserCommand
{
public:
    using BrowserCommand::BrowserCommand;
    juce::String getName() const override { return "refresh"; }
    std::unique_ptr<lube::CommandResult> execute() override;

    enum Code
    {
        notReopened = 10
    };
};
}
