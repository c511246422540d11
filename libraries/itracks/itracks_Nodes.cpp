#include <itracks/itracks_Nodes.h>

#include <itracks/itracks_Drawings.h>
#include <itracks/itracks_Repository.h>

#include <stuff/stuff_RepositoryRegistry.h>

#include <lube/objects/lube_Command.h>

namespace itracks
{
//==============================================================================
ITunesRootNode::ITunesRootNode (stuff::Repository* repositoryToUse, const juce::String& nameToUse)
    : stuff::Node (repositoryToUse), name (nameToUse), proxy (getProxyOf (*this))
{
    setIcon (0, wrapDrawing (createITunesDrawing()));
}

ITunesRootNode::~ITunesRootNode() = default;

void ITunesRootNode::loadChildren()
{
    auto* music = addChild (new ITunesCollectionContentNode (getRepository()), false);
    if (proxy != nullptr)
    {
        proxy->setCollectionNode (music);
        proxy->loadPlaylists();
    }
    addChild (new ITunesPlaylistsRootNode (getRepository()), false);
}


std::unique_ptr<juce::Component> ITunesRootNode::createContentEditor()
{
    return std::make_unique<ITunesRootNodeEditor> (*this);
}

bool ITunesRootNode::suitsEditor (juce::Component* editor) const
{
    return dynamic_cast<ITunesRootNodeEditor*> (editor) != nullptr;
}

//==============================================================================
ITunesCollectionContentNode::ITunesCollectionContentNode (stuff::Repository* repositoryToUse) : tracks::TracksNode (repositoryToUse)
{
    setFolder (false);
    setIcon (0, wrapDrawing (createITunesDrawing()));
}

core::Ref<stuff::Rows> ITunesCollectionContentNode::createRows()
{
    auto* proxy = getProxyOf (*this);
    if (proxy == nullptr || proxy->getCollectionTracks() == nullptr)
        return stuff::Node::createRows();
    core::Ref<stuff::Rows> made (proxy->getCollectionTracks());
    proxy->load (nullptr, true);
    return made;
}

//==============================================================================
ITunesPlaylistsRootNode::ITunesPlaylistsRootNode (stuff::Repository* repositoryToUse)
    : stuff::Node (repositoryToUse), proxy (getProxyOf (*this))
{
    setIcon (0, wrapDrawing (createPlaylistsDrawing()));
}

ITunesPlaylistsRootNode::~ITunesPlaylistsRootNode()
{
    stopTimer();
}

void ITunesPlaylistsRootNode::loadChildren()
{
    if (proxy == nullptr)
        return;
    addPlaylistNodes (*this, proxy->getTopLevelPlaylists (false));
    // Missing, broken off, or read: the file is looked at every second.
    startTimer (1000);
}

core::Ref<stuff::Rows> ITunesPlaylistsRootNode::createRows()
{
    if (isTimerRunning())
        startTimer (1);
    return stuff::Node::createRows();
}

void ITunesPlaylistsRootNode::fill()
{
    addPlaylistNodes (*this, proxy->getTopLevelPlaylists (false));
    notifyChildrenChanged();
}

bool ITunesPlaylistsRootNode::takeLibraryThatAppeared()
{
    // Not while the track pass reads into the library, nor for a node the
    // tree has let go.
    if (proxy == nullptr || proxy->isReading() || getParentPointer() == nullptr || ! areChildrenLoaded())
        return false;
    if (proxy->hasReadFile())
    {
        // Read whole: a tree shown is its own; else the track pass may
        // have read the playlists with the tracks.
        if (getNumChildren() > 0)
            return false;
    }
    else
    {
        if (! proxy->fileAppearedSinceRead())
            return false;
        // What a file broken off gave goes first: its nodes point into the
        // library read again.
        const core::Ref<stuff::Node> keep (this);
        const bool hadNodes = getNumChildren() > 0;
        for (int i = getNumChildren(); --i >= 0;)
            if (auto child = getChild (i))
                removeChild (child.get(), false);
        proxy->readFileThatAppeared();
        // Whole or broken off again: what read whole shows.
        if (hadNodes || ! proxy->getTopLevelPlaylists (false).empty())
        {
            fill();
            return true;
        }
        return false;
    }
    // A library of no playlists has nothing to bring.
    if (proxy->getTopLevelPlaylists (false).empty())
        return false;
    fill();
    return true;
}

void ITunesPlaylistsRootNode::timerCallback()
{
    if (getTimerInterval() != 1000)
        startTimer (1000);
    if (proxy == nullptr || getParentPointer() == nullptr)
    {
        stopTimer();
        return;
    }
    if (! takeLibraryThatAppeared())
        takeChangedFile();
}

bool ITunesPlaylistsRootNode::isWaitingForLibrary() const
{
    return isTimerRunning() && proxy != nullptr && ! proxy->hasReadFile();
}

bool ITunesPlaylistsRootNode::takeChangedFile()
{
    if (proxy == nullptr || getParentPointer() == nullptr || ! proxy->changedFileReadsWhole())
        return false;
    // The playlist nodes point into the library read again: they go first
    // (a browser on one of them goes up here), then the new tree comes in,
    // in place, as for a file that appeared.
    const core::Ref<stuff::Node> keep (this);
    for (int i = getNumChildren(); --i >= 0;)
        if (auto child = getChild (i))
            removeChild (child.get(), false);
    proxy->readFileAgain();
    fill();
    return true;
}

//==============================================================================
ITunesPlaylistBaseNode::ITunesPlaylistBaseNode (stuff::Repository* repositoryToUse, ITunesPlaylistModel* modelToUse)
    : tracks::TracksNode (repositoryToUse), model (modelToUse)
{
}

ITunesPlaylistNode::ITunesPlaylistNode (stuff::Repository* repositoryToUse, ITunesPlaylistModel* modelToUse)
    : ITunesPlaylistBaseNode (repositoryToUse, modelToUse)
{
    setFolder (false);
    if (auto* drawings = IconPlaylistItem::getInstance())
        setIcon (0, wrapDrawing (model->smart ? drawings->createSmartPlaylistIcon() : drawings->createPlaylistIcon()));
}

core::Ref<stuff::Rows> ITunesPlaylistNode::createRows()
{
    core::Ref<ITunesPlaylistTracks> made (new ITunesPlaylistTracks (this, model));
    if (auto* proxy = getProxyOf (*this))
        proxy->load (new PlaylistTracksUpdater (made.get()), true);
    return made;
}

ITunesPlaylistFolderNode::ITunesPlaylistFolderNode (stuff::Repository* repositoryToUse, ITunesPlaylistModel* modelToUse)
    : ITunesPlaylistBaseNode (repositoryToUse, modelToUse)
{
    setFolder (true);
    if (auto* drawings = IconPlaylistItem::getInstance())
        setIcon (0, wrapDrawing (drawings->createFolderIcon()));
}

void ITunesPlaylistFolderNode::loadChildren()
{
    addPlaylistNodes (*this, model->getChildren (false));
}

//==============================================================================
void addPlaylistNodes (stuff::Node& parent, const std::vector<ITunesPlaylistModel*>& playlists)
{
    const auto add = [&parent] (ITunesPlaylistModel* model)
    {
        auto* repository = parent.getRepository();
        if (model->folder)
            parent.addChild (new ITunesPlaylistFolderNode (repository, model), false);
        else
            parent.addChild (new ITunesPlaylistNode (repository, model), false);
    };
    std::vector<ITunesPlaylistModel*> taken;
    for (auto* model : playlists)
    {
        if (parent.hasChildNamed (model->name))
            taken.push_back (model);
        else
            add (model);
    }
    for (auto* model : taken)
    {
        model->name = parent.makeUniqueChildName (model->name);
        add (model);
    }
}

//==============================================================================
ITunesRootNodeEditor::TitleBar::TitleBar()
{
    if (auto* skins = stuff::SkinManager::getInstance())
        reload = skins->createRefreshButton();
    if (reload == nullptr)
        reload = std::make_unique<juce::TextButton> (TRANS ("Reload"));
    reload->addListener (this);
    reload->setTooltip (TRANS ("Reload"));
    addAndMakeVisible (*reload);
}

ITunesRootNodeEditor::TitleBar::~TitleBar()
{
    reload->removeListener (this);
}

void ITunesRootNodeEditor::TitleBar::resized()
{
    stuff::DefaultNodeTitleBar::resized();
    reload->setBounds (getTitle().getX() + getTitleWidth() + 20, 4, 31, 20);
}

void ITunesRootNodeEditor::TitleBar::buttonClicked (juce::Button*)
{
    // The root of the repository this editor shows is the one read again.
    ReloadCommand (nodeInput.getReference().get()).execute();
}

ITunesRootNodeEditor::ITunesRootNodeEditor (ITunesRootNode& nodeToShow) : node (&nodeToShow)
{
    addAndMakeVisible (titleBar);
    titleBar.nodeInput.setReference (&nodeToShow);
}

void ITunesRootNodeEditor::resized()
{
    titleBar.setBounds (0, 0, getWidth(), stuff::DefaultNodeTitleBar::barHeight);
}

//==============================================================================
std::unique_ptr<lube::CommandResult> ReloadCommand::execute()
{
    auto root = target != nullptr ? target->getRootNode() : stuff::RepositoryRegistry::getRootNode (stuff::RepositoryRoot (itunesTracksScheme, {}));
    if (root != nullptr)
    {
        root->refresh();
        root->ensureChildrenLoaded();
    }
    return lube::Status::ok();
}
} // namespace itracks
