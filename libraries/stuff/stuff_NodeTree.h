#pragma once

// The node tree of a repository browser: items for the nodes below a root,
// following the browser's current node, renaming in place, deleting and
// dragging through the node command provider.

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_UriPort.h>

#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <skarn/skarn_Browsable.h>
#include <skarn/skarn_SkarnTreeView.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace stuff
{
class NodeTreeComponent;

/** One node of the tree. A change of the node's children (or of a child's
    name) marks the item, and its children are built again with their
    openness and selection once, on the next turn of the message loop: an
    import that adds a thousand lists one by one rebuilds the folder once. */
class NodeTreeItem : public skarn::SkarnTreeViewItem, private NodeListener, private juce::AsyncUpdater
{
public:
    NodeTreeItem (const core::Ref<Node>& node, bool numbered = false, int number = 0);
    ~NodeTreeItem() override;

    core::Ref<Node> getNode() const { return node; }
    /** The display name; numbered items read "07 - Ibiza". */
    juce::String getLabel() const;
    NodeTreeItem* findSubItem (const juce::String& name) const;
    /** Opens the items along the path (".." goes up) and selects the last
        one reached; stops at the first component naming no child. */
    bool openPath (const Path& path);
    /** True while a change of the node waits for the rebuild of the children. */
    bool isRebuildPending() const noexcept { return isUpdatePending(); }
    /** Runs a waiting rebuild now, for a caller about to read the children. */
    void rebuildIfPending();

    /** The node (or that of an item above) was deleted: until the parent's
        rebuild the item shows nothing and reads nothing of its node, whose
        names may point into what its repository has let go. */
    bool isDeleted() const noexcept;

    bool mightContainSubItems() override { return node->isFolder(); }
    juce::String getUniqueName() const override;
    bool canBeSelected() const override { return ! isDeleted(); }
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override { return 22; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& event, bool wasSelected) override;
    void itemDoubleClicked (const juce::MouseEvent& event) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    /** Onto this node, or before or after it into its parent node, as the
        node command provider allows the drop there. */
    bool isInterestedInDragSource (int dropMode, const juce::var& description, juce::Component* source) override;
    bool isInterestedInFileDrag (int dropMode, const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int dropMode, int insertIndex) override;
    void itemDropped (const juce::var& description, juce::Component* source, int dropMode, int insertIndex) override;

    /** A click that renames: the item was selected, and the time since the
        last click lies between the double-click time and three times it. */
    static bool isRenamingClick (bool wasSelected, juce::int64 now, juce::int64 lastClick);
    /** A left click at the time (ms) on a renamable item: opens the rename
        editor when it renames, then becomes the last click. */
    void clicked (bool wasSelected, juce::int64 now);
    /** The drop action the node commands know: onto a node. */
    static constexpr int dropOnto = 16;

private:
    void buildSubItems();
    void rebuildKeepingOpenness();
    void markForRebuild();
    void handleAsyncUpdate() override;
    NodeTreeComponent* getTree() const;
    void nodeDeleted (Node*) override;
    void childrenChanged (Node*) override;
    void nameChanged (Node*, const juce::String&) override;
    void nodeRefreshed (Node*) override;

    core::Ref<Node> node;
    bool numbered;
    int number;
    bool deleted = false;
};

/** The tree view itself. */
class NodeTreeComponent : public skarn::SkarnTreeView,
                          public pipes::ComponentPortHolder,
                          private BrowserListener,
                          private juce::FocusChangeListener
{
public:
    NodeTreeComponent();
    ~NodeTreeComponent() override;

    /** The browser whose repository is shown; the only watched port. */
    pipes::Input<pipes::RefConnectionPort<Browser>> browserInput;
    /** The path of the root node, read each time a node is shown. */
    pipes::Input<PathPort> rootPathInput;
    /** The node last shown. */
    pipes::Input<pipes::RefConnectionPort<Node>> currentNodePort;

    Browser* getBrowser() const noexcept { return browser.get(); }
    void showCurrentNode (const core::Ref<Node>& node);
    core::Ref<Node> getSelectedNode() const;
    NodeTreeItem* getRootNodeItem() const noexcept { return rootItem.get(); }
    /** Runs the waiting rebuilds of the open items, parents first. */
    void rebuildPendingItems();

    /** Opens the name editor over the item: Return or a move of the
        keyboard focus to another part of this window renames, Escape keeps
        the name; while another window holds the keyboard it stays open. */
    void showRenameEditor (NodeTreeItem& item);
    juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }
    void commitRename (const juce::String& text);
    void cancelRename();

    bool keyPressed (const juce::KeyPress& key) override;

    // Browsing by a controller.
    void browse (int delta);
    void toggleSelectedItem();
    bool performActionC();

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "NodeTreeComponent"; }
    /** For the wrapper: showing it shows the tree without telling the tree. */
    void recheckShowing() { checkShowing(); }

private:
    void currentNodeChanged (Browser*, const core::Ref<Node>& node) override;
    void renameEditorLostFocus();
    void globalFocusChanged (juce::Component* focused) override;
    Path relativePathToCurrent (const Node& root) const;
    void clearTree();

    core::Ref<Browser> browser;
    std::unique_ptr<NodeTreeItem> rootItem;
    std::unique_ptr<juce::TextEditor> renameEditor;
    core::Ref<Node> renamedNode;
    /** The editor lost the keyboard to another window and takes it back
        when the focus comes back to this one. */
    bool renameWaits = false;
};

/** Stacks an optional tree view header above the tree; the tree's browsable. */
class NodeTreeComponentWrapper : public juce::Component, public juce::DragAndDropContainer, public skarn::BrowsableComponent
{
public:
    explicit NodeTreeComponentWrapper (NodeTreeComponent& tree);
    ~NodeTreeComponentWrapper() override;

    void setHeader (juce::Component* header);
    juce::Component* getHeader() const noexcept { return header; }
    void resized() override;
    void visibilityChanged() override { tree.recheckShowing(); }

    bool canBeActivated() override { return isShowing(); }
    void browse (int delta) override { tree.browse (delta); }
    void performPrimaryAction() override { tree.toggleSelectedItem(); }
    bool performActionC (int) override { return tree.performActionC(); }
    juce::String getTitle() override { return "Tree"; }

private:
    NodeTreeComponent& tree;
    juce::Component* header = nullptr;
};

/** The bar between the browser's tree and its content, drawn by the
    repository look-and-feel as a vertical bar with its hover, pressed and
    collapsed states. A collapsible bar folds the tree away on a double click
    and brings it back to where it was on the next. */
class RepositoryResizerBar : public juce::StretchableLayoutResizerBar
{
public:
    RepositoryResizerBar (juce::StretchableLayoutManager* layout, int itemIndex, bool collapsible);

    /** The bar's item sits at position 0 of its layout. */
    bool isCollapsed() const;
    int getRememberedPosition() const noexcept { return remembered; }

    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    juce::StretchableLayoutManager* layout;
    int itemIndex;
    int remembered = 400;
    bool collapsible;
};

/** Publishes a browser's current node. */
class BrowserCurrentNodeProvider : private BrowserListener
{
public:
    BrowserCurrentNodeProvider() = default;
    ~BrowserCurrentNodeProvider() override;
    void setBrowser (Browser* browser);
    pipes::RefConnectionPort<Node> currentNodePort;

private:
    void currentNodeChanged (Browser*, const core::Ref<Node>& node) override;
    core::Ref<Browser> browser;
};
} // namespace stuff
