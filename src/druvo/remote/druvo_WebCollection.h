#pragma once

// The bridge between the remote-control module and the rest of the program.
// While an accepted remote device is connected, the web collection runs the
// remote server (port 1077 of the loop-back address) over the open
// collection, follows the collection port so that the server serves the
// collection that is open, and owns the action performer that carries the
// device's load and preview requests out on the message thread: loads go
// through the browser's load-in-player hook, previews into the preview port
// that the tool dock's preview panel reads. Message thread.

#include <druvo/remote/druvo_DruvoHttpServer.h>
#include <druvo/remote/druvo_ITunesParser.h>

#include <nolva/nolva_Module.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <stuff/stuff_Rows.h>
#include <tracks_db/tracks_db_Collection.h>

#include <juce_events/juce_events.h>

#include <memory>

namespace druvo
{
class WebCollection;

/** Every 500 ms takes the server's pending actions and carries them out. */
class NolvaActionPerformer : public juce::Timer
{
public:
    explicit NolvaActionPerformer (WebCollection& owner);
    ~NolvaActionPerformer() override;

    void timerCallback() override;
    void perform (const DruvoHttpServer::PendingAction& action);

private:
    WebCollection& webCollection;
};

class WebCollection : public nolva::ModuleListener,
                      public tracks_db::CollectionListener,
                      public pipes::PortHolder
{
public:
    /** The port the remote server listens on. */
    static constexpr int port = 1077;

    /** Listens to the given module (none: the process-wide one). */
    explicit WebCollection (nolva::Module* module = nullptr);
    ~WebCollection() override;

    /** Rows of the track the device wants previewed. */
    pipes::RefConnectionPort<stuff::Rows> previewPort;
    /** Follows the program's collection port. */
    pipes::Input<pipes::RefConnectionPort<tracks_db::Collection>> collectionInput;

    void remoteConnected() override;
    void remoteDisconnected() override;
    void collectionWillBeClosed() override;
    void collectionClosed() override;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "NOLVA"; }

    /** Drops the working tables and stops and deletes the server. */
    void stopServer();

    /** The server's pending actions; none without a server. */
    std::vector<DruvoHttpServer::PendingAction> takePendingActions();

    DruvoHttpServer* getServer() const noexcept { return server.get(); }
    NolvaActionPerformer& getActionPerformer() noexcept { return *actionPerformer; }
    /** Another port than 1077 for the servers made from now on (checks on a shared machine). */
    void setServerPort (int portToUse) noexcept { serverPort = portToUse; }
    int getServerPort() const noexcept { return serverPort; }
    /** False when the last server could not listen (the port is in use). */
    bool isListening() const noexcept { return listening; }

    /** The message of a server that could not listen on the port. */
    static juce::String portInUseMessage (int portInUse = port);

    // The iTunes mirror (made once per run; the server asks for it).
    /** Hands the mirror made earlier in this run to the server, or starts
        the thread that makes it from the library file. */
    void provideITunesMirror (const juce::String& libraryPath);
    /** The covers of a mirror whose cover pass did not end. */
    void startITunesArtworkPass();
    void setMirrorBuilt (bool built) noexcept { mirrorBuilt = built; }
    void setMirrorTrackCount (int count) noexcept
    {
        if (count != -1)
            mirrorTrackCount = count;
    }
    void setArtworkPassDone (bool done) noexcept { artworkPassDone = done; }
    bool isArtworkPassDone() const noexcept { return artworkPassDone; }
    bool isMirrorBuilt() const noexcept { return mirrorBuilt; }
    int getMirrorTrackCount() const noexcept { return mirrorTrackCount; }

private:
    void followCollection (tracks_db::Collection* next);

    nolva::Module* module;
    std::unique_ptr<DruvoHttpServer> server;
    // The mirror's database outlives the servers; the parsers go with a server.
    std::unique_ptr<sqlite_wrapper::Database> mirrorDatabase;
    std::unique_ptr<ITunesParser> mirrorParser, artworkParser;
    juce::String mirrorLibraryPath;
    std::atomic<bool> mirrorBuilt { false }, artworkPassDone { false };
    std::atomic<int> mirrorTrackCount { 0 };
    std::unique_ptr<NolvaActionPerformer> actionPerformer;
    core::Ref<tracks_db::Collection> listenedCollection;
    bool listening = true;
    int serverPort = port;

    JUCE_DECLARE_NON_COPYABLE (WebCollection)
};
} // namespace druvo
