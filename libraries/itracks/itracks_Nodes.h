#pragma once

// The tree of the iTunes repository: a root bearing the repository's name,
// "Music" with every track, and "Playlists" with the folders and playlists
// as iTunes nests them (hidden ones left out). Plus the root's editor with
// its "Reload" button and the "reload" command behind it.

#include <itracks/itracks_Library.h>

#include <tracks/tracks_TrackListModel.h>

#include <stuff/stuff_Command.h>
#include <stuff/stuff_TitleBars.h>

namespace itracks
{
class ITunesLibraryProxy;

class ITunesRootNode : public stuff::Node
{
public:
    ITunesRootNode (stuff::Repository* repository, const juce::String& name);
    ~ITunesRootNode() override;

    juce::String getName() const override { return name; }
    lube::Id getId() const override { return lube::Id (1); }
    uint32_t getTypeFlags() const override { return 128; }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    /** "Music" and "Playlists"; reads the playlist tree again. */
    void loadChildren() override;
    std::unique_ptr<juce::Component> createContentEditor() override;
    bool suitsEditor (juce::Component* editor) const override;

private:
    const juce::String name;
    core::Ref<ITunesLibraryProxy> proxy;
};

class ITunesCollectionContentNode : public tracks::TracksNode
{
public:
    explicit ITunesCollectionContentNode (stuff::Repository* repository);

    juce::String getName() const override { return "Music"; }
    lube::Id getId() const override { return lube::Id (2); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override {}
    /** The proxy's rows of every track; asks for the track pass. */
    core::Ref<stuff::Rows> createRows() override;
};

/** "Playlists": the playlist tree of the library. It looks at the library
    file every second (one file-status call), and at once when it is shown:
    while the file was not there (or not whole) when the tree was read, its
    playlists come in once it is; a file that changes after a reading is
    read again, tree and tracks, once it reads whole. */
class ITunesPlaylistsRootNode : public stuff::Node, private juce::Timer
{
public:
    explicit ITunesPlaylistsRootNode (stuff::Repository* repository);
    ~ITunesPlaylistsRootNode() override;

    juce::String getName() const override { return "Playlists"; }
    lube::Id getId() const override { return lube::Id (3); }
    bool isOpenByDefault() const override { return true; }
    bool transfersChildren() const override { return true; }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;
    /** Shown by the browser: looks for a file that came meanwhile. */
    core::Ref<stuff::Rows> createRows() override;

    /** Takes the playlists of a file that came since the tree was read;
        true when it did. */
    bool takeLibraryThatAppeared();
    /** Still looking for the file. */
    bool isWaitingForLibrary() const;
    /** Reads the library again when its file changed since it was read and
        now reads whole; true when it did. */
    bool takeChangedFile();

private:
    void timerCallback() override;
    void fill();

    // Held by the node itself: a timer may outlive the repository's use of it.
    core::Ref<ITunesLibraryProxy> proxy;
};

class ITunesPlaylistBaseNode : public tracks::TracksNode
{
public:
    ITunesPlaylistBaseNode (stuff::Repository* repository, ITunesPlaylistModel* model);

    ITunesPlaylistModel* getModel() const noexcept { return model; }

    juce::String getName() const override { return model->name; }
    lube::Id getId() const override { return lube::Id ((uint64_t) model->playlistId); }
    juce::String getDisplayName() const override { return model->name; }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }

protected:
    // The library keeps the model alive while the tree exists.
    ITunesPlaylistModel* const model;
};

class ITunesPlaylistNode : public ITunesPlaylistBaseNode
{
public:
    ITunesPlaylistNode (stuff::Repository* repository, ITunesPlaylistModel* model);
    void loadChildren() override {}
    /** The playlist's items; filled after the track pass when it has not run yet. */
    core::Ref<stuff::Rows> createRows() override;
};

class ITunesPlaylistFolderNode : public ITunesPlaylistBaseNode
{
public:
    ITunesPlaylistFolderNode (stuff::Repository* repository, ITunesPlaylistModel* model);
    void loadChildren() override;
    core::Ref<stuff::Rows> createRows() override { return stuff::Node::createRows(); }
};

/** One node per model; names a sibling has already get " (1)", " (2)" ...
    after every free name is placed, and the model keeps the new name. */
void addPlaylistNodes (stuff::Node& parent, const std::vector<ITunesPlaylistModel*>& playlists);

/** The root's editor: an empty editor whose title bar has "Reload". */
class ITunesRootNodeEditor : public juce::Component
{
public:
    class TitleBar : public stuff::DefaultNodeTitleBar, private juce::Button::Listener
    {
    public:
        TitleBar();
        ~TitleBar() override;
        void resized() override;
        juce::Button& getReloadButton() noexcept { return *reload; }

    private:
        void buttonClicked (juce::Button*) override;
        std::unique_ptr<juce::Button> reload;
    };

    explicit ITunesRootNodeEditor (ITunesRootNode& node);
    void resized() override;
    TitleBar& getTitleBar() noexcept { return titleBar; }

private:
    TitleBar titleBar;
    core::Ref<stuff::Node> node;
};

/** "reload": reads the library of a repository again. */
class ReloadCommand : public stuff::Command
{
public:
    /** Null: the repository of the default library file. */
    explicit ReloadCommand (stuff::Node* root = nullptr) : target (root) {}
    juce::String getName() const override { return "reload"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    core::Ref<stuff::Node> target;
};
} // namespace itracks
