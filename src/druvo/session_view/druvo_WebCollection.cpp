#include <druvo/session_view/druvo_WebCollection.h>

#include <druvo/base/druvo_RemoteServerStatus.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>

#include <stuff/stuff_RepositoryRegistry.h>

#include <cstdio>

namespace druvo
{
//==============================================================================
NolvaActionPerformer::NolvaActionPerformer (WebCollection& owner) : webCollection (owner)
{
    startTimer (500);
}

NolvaActionPerformer::~NolvaActionPerformer() { stopTimer(); }

void NolvaActionPerformer::timerCallback()
{
    for (const auto& action : webCollection.takePendingActions())
        perform (action);
}

void NolvaActionPerformer::perform (const DruvoHttpServer::PendingAction& action)
{
    if (action.kind == 0 || action.kind == 1)
    {
        // The browser's own load route: the deck refuses what it cannot take.
        if (auto command = LoadInPlayerCommandFactory::getInstance().create (action.uri, action.kind, false, true, true))
            command->execute();
        return;
    }
    if (action.kind == 2)
    {
        core::Ref<stuff::Rows> rows;
        if (! action.uri.isNull())
            rows = stuff::RepositoryRegistry::getQueriedRows (action.uri, true);
        webCollection.previewPort.setReference (rows);
    }
}

//==============================================================================
WebCollection::WebCollection (nolva::Module* m) : module (m != nullptr ? m : nolva::Module::getInstance())
{
    if (module != nullptr)
        module->addListener (this);
    addPort (&collectionInput);
    collectionInput.connect (&getCollectionPort(), false);
    actionPerformer = std::make_unique<NolvaActionPerformer> (*this);
}

WebCollection::~WebCollection()
{
    actionPerformer.reset();
    if (module != nullptr && nolva::Module::getInstance() == module)
        module->removeListener (this);
    removePort (&collectionInput);
    collectionInput.disconnect();
    stopServer();
    followCollection (nullptr);
    cancelPendingUpdate();
}

juce::String WebCollection::portInUseMessage (int portInUse)
{
    return "Port " + juce::String (portInUse) + " is in use: the remote device cannot reach the collection.";
}

void WebCollection::remoteConnected()
{
    stopServer();
    server = std::make_unique<DruvoHttpServer>();
    server->setPort (serverPort);
    listening = server->start();
    if (listening)
        RemoteServerStatus::setProblem ({});
    else
    {
        RemoteServerStatus::setProblem (portInUseMessage (serverPort));
        juce::Logger::writeToLog (portInUseMessage (serverPort));
    }
    server->setWebCollection (this);
    followCollection (getCollectionPort().getPointer());
    server->openDatabase();
}

void WebCollection::remoteDisconnected() { stopServer(); }

void WebCollection::stopServer()
{
    if (server == nullptr)
        return;
    server->dropWorkingTables();
    server->stop();
    server.reset();
    RemoteServerStatus::setProblem ({});
}

void WebCollection::collectionWillBeClosed()
{
    std::fputs ("\n CollectionWillBeClosed\n", stdout);
    std::fflush (stdout);
    // Before the connection closes: the server lets go of it (and drops its tables first).
    if (server != nullptr)
    {
        server->dropWorkingTables();
        server->setCollectionAvailable (false);
    }
}

void WebCollection::collectionClosed()
{
    std::fputs ("\n CollectionClosed\n", stdout);
    std::fflush (stdout);
}

void WebCollection::followCollection (tracks_db::Collection* next)
{
    if (listenedCollection.get() == next)
        return;
    if (listenedCollection != nullptr)
        listenedCollection->removeListener (this);
    listenedCollection = next;
    if (listenedCollection != nullptr)
        listenedCollection->addListener (this);
}

void WebCollection::portsChanged()
{
    if (! hasChanged (&collectionInput) || server == nullptr)
        return;
    auto* current = collectionInput.getPointer();
    if (server->getCollection().get() == current && server->isCollectionAvailable())
        return;
    followCollection (current);
    if (current == nullptr)
    {
        server->setCollectionAvailable (false);
        return;
    }
    server->openDatabase();
}

std::vector<DruvoHttpServer::PendingAction> WebCollection::takePendingActions()
{
    return server != nullptr ? server->takePendingAction() : std::vector<DruvoHttpServer::PendingAction>();
}
} // namespace druvo
