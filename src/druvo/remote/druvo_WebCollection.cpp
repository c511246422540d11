#include <druvo/remote/druvo_WebCollection.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/remote/druvo_RemoteServerStatus.h>

#include <itracks/itracks_Repository.h>
#include <stuff/stuff_Node.h>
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
    // A track of the iTunes library: the library is read first (once), or
    // its tracks are not there to load.
    if (auto collection = getCollectionPort().getReference(); collection != nullptr && action.uri.getRoot().getScheme().isNotEmpty()
                                                                && action.uri.getRoot() == collection->getITunesUri().getRoot())
    {
        if (auto repository = stuff::RepositoryRegistry::getRepository (action.uri.getRoot(), true))
            if (auto* itunes = dynamic_cast<itracks::ITunesRepository*> (repository.get()))
                if (auto* library = itunes->getLibrary(); library != nullptr && ! library->hasLoaded())
                {
                    if (auto root = stuff::RepositoryRegistry::getRootNode (action.uri.getRoot()))
                        root->ensureChildrenLoaded(); // the playlist pass, which the track pass follows
                    library->load (nullptr, false);
                }
    }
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
    // A parser still at work stops first: it tells the server what it made.
    mirrorParser.reset();
    artworkParser.reset();
    if (server == nullptr)
        return;
    server->dropWorkingTables();
    if (mirrorDatabase != nullptr)
    {
        if (mirrorBuilt)
            server->dropCriteriaTables();
        // Requests under way end before the server lets go of the mirror.
        server->setITunesDatabase (nullptr, -1);
        const auto held = mirrorDatabase->lockConnection();
        mirrorDatabase->close();
    }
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

void WebCollection::provideITunesMirror (const juce::String& libraryPath)
{
    if (server == nullptr)
        return;
    if (mirrorDatabase == nullptr)
        mirrorDatabase = std::make_unique<sqlite_wrapper::Database>();
    if (mirrorBuilt)
    {
        {
            const auto held = mirrorDatabase->lockConnection();
            mirrorDatabase->setPath (ITunesParser::getMirrorFile().getFullPathName());
            if (! mirrorDatabase->isOpen())
                mirrorDatabase->open();
        }
        server->setITunesDatabase (mirrorDatabase.get(), -1);
        return;
    }
    mirrorParser.reset();
    mirrorLibraryPath = libraryPath;
    // No library is shown: nothing to mirror (asked again with the next collection).
    if (libraryPath.isEmpty())
    {
        server->setITunesDatabase (nullptr, 0);
        return;
    }
    mirrorParser = std::make_unique<ITunesParser>();
    mirrorParser->setArtworkOnly (false);
    mirrorParser->setLibraryPath (libraryPath);
    mirrorParser->setDatabasePath ({});
    mirrorParser->setServer (server.get());
    mirrorParser->setDatabase (mirrorDatabase.get());
    // Marked before the thread starts: a thread that ends at once clears it.
    server->setITunesParsing (true);
    mirrorParser->startThread (juce::Thread::Priority::low);
}

void WebCollection::startITunesArtworkPass()
{
    if (server == nullptr || mirrorDatabase == nullptr || ! server->isMirrorReady() || server->isITunesParsing() || artworkPassDone)
        return;
    if (artworkParser != nullptr && artworkParser->isThreadRunning())
        return;
    artworkParser = std::make_unique<ITunesParser>();
    artworkParser->setArtworkOnly (true);
    artworkParser->setTrackCount (mirrorTrackCount);
    artworkParser->setServer (server.get());
    artworkParser->setDatabase (mirrorDatabase.get());
    artworkParser->startThread (juce::Thread::Priority::low);
}

std::vector<DruvoHttpServer::PendingAction> WebCollection::takePendingActions()
{
    return server != nullptr ? server->takePendingAction() : std::vector<DruvoHttpServer::PendingAction>();
}
} // namespace druvo
