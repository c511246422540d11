#include <stuff/stuff_Browser.h>

#include <core/core_MessageThread.h>
#include <stuff/stuff_RepositoryRegistry.h>

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its dispatch loop (defined by juce_events on
// every platform): dispatches one waiting message, or with the flag set
// answers false at once when none is waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace stuff
{
namespace
{
using CurrentNodeChanged = core::UnaryNotification<Browser, BrowserListener, &BrowserListener::currentNodeChanged, core::Ref<Node>>;

/** Delivers the messages already waiting, at most limit of them. */
void deliverWaitingMessages (int limit)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! core::isMessageThread())
        return;

    for (int i = 0; i < limit; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
}

Browser::Browser() = default;

Browser::~Browser()
{
    if (current != nullptr)
        current->removeListener (this);
    if (repository != nullptr)
        repository->removeListener (this);
}

bool Browser::cd (const Uri& target)
{
    if (! target.isResolvable())
        return false;

    auto newRepository = RepositoryRegistry::getRepository (target.getRoot(), true);
    if (newRepository == nullptr)
        return false;

    auto node = newRepository->getNode (target.getPath());
    if (node == nullptr)
        return false;

    if (newRepository != repository)
    {
        if (repository != nullptr)
            repository->removeListener (this);
        newRepository->addListener (this);
        repository = newRepository;
    }

    uri = Uri (target.getRoot(), target.getPath());
    setCurrentNode (node);
    return true;
}

bool Browser::cdPath (const Path& path, bool nearest)
{
    auto node = resolve (path, nearest);
    if (node == nullptr)
        return false;

    setCurrentNode (node);
    return true;
}

core::Ref<Node> Browser::resolve (const Path& path, bool nearest) const
{
    if (! path.isValid())
        return {};

    switch (path.getKind())
    {
        case Path::absolute:
            if (auto root = getRootNode())
                return root->resolve (path, nearest);
            return {};

        case Path::home:
            if (auto start = getDefaultNode())
                return start->resolve (path, nearest);
            return {};

        case Path::relative:
            return current != nullptr ? current->resolve (path, nearest) : core::Ref<Node>();

        case Path::invalid:
        default:
            return {};
    }
}

void Browser::setCurrentNode (const core::Ref<Node>& node)
{
    if (node == current)
        return;

    if (current != nullptr)
        current->removeListener (this);
    current = node;
    if (current != nullptr)
        current->addListener (this);

    listeners.notify (this, CurrentNodeChanged (current));
}

core::Ref<Node> Browser::getRootNode() const
{
    return repository != nullptr ? repository->getRootNode() : core::Ref<Node>();
}

core::Ref<Node> Browser::getDefaultNode() const
{
    return repository != nullptr ? repository->getDefaultNode() : core::Ref<Node>();
}

RepositoryRoot Browser::getRepositoryKey() const
{
    return repository != nullptr ? uri.getRoot() : RepositoryRoot();
}

Path Browser::getCurrentPath() const
{
    return current != nullptr ? current->getPath() : Path (Path::relative);
}

Path Browser::resolvePath (const Path& path) const
{
    if (repository == nullptr)
        return path;
    return repository->resolvePath (path, getCurrentPath());
}

void Browser::nodeDeleted (Node* node)
{
    if (node != current.get())
        return;

    setCurrentNode (node->getParent());
}

void Browser::repositoryClosed (Repository* closed)
{
    if (closed != repository.get())
        return;

    // Both go before anyone hears: a listener may cd elsewhere at once.
    auto keepRepository = repository;
    if (current != nullptr)
        current->removeListener (this);
    repository->removeListener (this);
    current = nullptr;
    repository = nullptr;

    listeners.notify (this, CurrentNodeChanged (core::Ref<Node>()));
}

//==============================================================================
std::unique_ptr<lube::CommandResult> CdBrowserCommand::execute()
{
    if (browser != nullptr && browser->cdPath (path, nearest))
        return lube::Status::ok();

    return lube::Status::failure (3, "No node at the path \"" + path.toString() + "\"");
}

std::unique_ptr<lube::CommandResult> RefreshBrowserCommand::execute()
{
    // Not re-entrant: a refresh asked for while one runs (from a listener, or
    // from a message delivered below) is ignored. Message thread only.
    static bool running = false;
    if (running || browser == nullptr)
        return lube::Status::ok();

    struct Running
    {
        Running() { running = true; }
        ~Running() { running = false; }
    } scope;

    deliverWaitingMessages (1000);

    const auto path = browser->getCurrentPath();
    auto repository = browser->getRepository();
    if (repository == nullptr)
        return lube::Status::failure (notReopened, "Nothing is browsed");

    // The key it is open under: a default authority filled in by the
    // registry is part of it.
    const auto key = repository->getKey();

    repository->close();
    if (! repository->open (key))
        return lube::Status::failure (notReopened, "The repository did not open again");

    if (! browser->cd (Uri (key, Path (Path::home))))
        return lube::Status::failure (notReopened, "The repository's home is gone");

    browser->cdPath (path, false);

    if (auto node = browser->getCurrentNode())
        node->notifyRefreshed();

    return lube::Status::ok();
}

//==============================================================================
std::unique_ptr<lube::Status> Command::resolveTarget (const Uri& uri, core::Ref<Node>& node)
{
    node = nullptr;

    if (uri.isNull())
        return lube::Status::failure (nullTarget, "No target was given");

    core::Ref<Browser> browser (new Browser());
    if (! browser->cd (uri))
        return lube::Status::failure (noTargetRepository, "The target " + uri.toString() + " cannot be reached");

    node = browser->resolve (uri.getPath(), false);
    if (node == nullptr)
        return lube::Status::failure (noTargetNode, "No node at the target " + uri.toString());

    return lube::Status::ok();
}

bool Command::sameTarget (const Uri& a, const Uri& b)
{
    core::Ref<Node> first, second;
    return lube::succeeded (resolveTarget (a, first).get()) && lube::succeeded (resolveTarget (b, second).get())
           && first != nullptr && first == second;
}
}
