#pragma once

// The repository browser editor: a header band, the node tree with a resizer
// bar and the content of the current node, each chosen per node by a factory
// of ready-made components asked in registration order.

#include <stuff/stuff_NodeTree.h>
#include <stuff/stuff_Rows.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace settings { class SettingsManager; }

namespace stuff
{
class AtomicRepositoryEditor;

/** Shows the rows of the nodes it accepts. */
class RepositoryNodeContentEditor : public juce::Component
{
public:
    pipes::Input<pipes::RefConnectionPort<Rows>> rowsInput;
    pipes::Input<UriPort> nodeUriInput;
    /** The Uri of the selected rows shown; the null Uri when none is selected. */
    pipes::Input<UriPort> selectionUriInput;

    /** False, changing nothing, for a node of another kind. */
    virtual bool setNode (Node* node) = 0;
    virtual void detachNode() = 0;
};

class RepositoryNodeHeaderComponent : public juce::Component
{
public:
    virtual int getPreferredHeight() { return 25; }
    virtual bool setNode (AtomicRepositoryEditor& editor, Node* node) = 0;
    virtual void detachNode() = 0;
    void setEditor (AtomicRepositoryEditor* e) noexcept { editor = e; }

protected:
    AtomicRepositoryEditor* editor = nullptr;
};

class RepositoryNodeTreeViewHeaderComponent : public juce::Component
{
public:
    virtual int getPreferredHeight() { return 25; }
    virtual bool setBrowser (AtomicRepositoryEditor& editor, const core::Ref<Browser>& browser) = 0;
    virtual void detachBrowser() = 0;
};

/** The catch-all content editor: every node, none included. */
class DefaultRepositoryNodeContentEditor : public RepositoryNodeContentEditor
{
public:
    bool setNode (Node*) override { return true; }
    void detachNode() override {}
    void paint (juce::Graphics& g) override;
};

/** The registry of ready-made components; owns them. */
class NodeEditorFactory
{
public:
    ~NodeEditorFactory();
    void addContentEditor (RepositoryNodeContentEditor* editor) { contentEditors.emplace_back (editor); }
    void addHeader (RepositoryNodeHeaderComponent* header) { headers.emplace_back (header); }
    void addTreeViewHeader (RepositoryNodeTreeViewHeaderComponent* header) { treeViewHeaders.emplace_back (header); }

    RepositoryNodeContentEditor* findContentEditor (Node* node);
    RepositoryNodeHeaderComponent* findHeader (AtomicRepositoryEditor& editor, Node* node);
    RepositoryNodeTreeViewHeaderComponent* findTreeViewHeader (AtomicRepositoryEditor& editor, const core::Ref<Browser>& browser);

private:
    std::vector<std::unique_ptr<RepositoryNodeContentEditor>> contentEditors;
    std::vector<std::unique_ptr<RepositoryNodeHeaderComponent>> headers;
    std::vector<std::unique_ptr<RepositoryNodeTreeViewHeaderComponent>> treeViewHeaders;
};

/** Holds one borrowed child, laid over its whole size. */
class ComponentWrapper : public juce::Component
{
public:
    ~ComponentWrapper() override { setChild (nullptr); }
    void setChild (juce::Component* newChild);
    juce::Component* getChild() const noexcept { return child; }
    void resized() override;

private:
    juce::Component* child = nullptr;
};

class AtomicRepositoryEditor : public juce::Component, public pipes::ComponentPortHolder, public juce::ChangeBroadcaster
{
public:
    /** The setting holding the tree's width. */
    static constexpr int32_t treeViewSizeSetting = (int32_t) 0xEEEEDDDAu;

    explicit AtomicRepositoryEditor (NodeEditorFactory& factory, settings::SettingsManager* settings = nullptr);
    ~AtomicRepositoryEditor() override;

    pipes::Input<pipes::RefConnectionPort<Browser>> browserInput;
    pipes::Input<PathPort> rootPathInput;
    pipes::Input<pipes::RefConnectionPort<Node>> currentNodeInput;
    pipes::Input<pipes::RefConnectionPort<Rows>> rowsInput;
    pipes::Input<UriPort> nodeUriInput;
    /** Reconnected, like the rows, to the selection Uri of each content editor shown. */
    pipes::Input<UriPort> selectionUriInput;

    bool setModel (const core::Ref<Browser>& browser);
    void clearModel() { setModel (nullptr); }
    virtual void currentNodeChanged (Node*) {}

    NodeTreeComponent& getTree() noexcept { return tree; }
    NodeTreeComponentWrapper& getTreeWrapper() noexcept { return treeWrapper; }
    bool isTreeShown() const { return treeWrapper.isVisible(); }
    RepositoryNodeContentEditor* getContentEditor() const noexcept { return contentEditor; }
    RepositoryNodeHeaderComponent* getHeader() const noexcept { return header; }
    juce::Component& getContentWrapper() noexcept { return contentWrapper; }
    juce::StretchableLayoutManager& getLayout() noexcept { return layout; }
    RepositoryResizerBar& getResizerBar() noexcept { return resizerBar; }

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "AtomicRepositoryEditor"; }
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void showNode (Node* node);
    void detachComponents();

    NodeEditorFactory& factory;
    settings::SettingsManager* settingsManager;
    NodeTreeComponent tree;
    NodeTreeComponentWrapper treeWrapper { tree };
    juce::StretchableLayoutManager layout;
    /** Not collapsible here: the tree's width is the user's. */
    RepositoryResizerBar resizerBar { &layout, 1, false };
    ComponentWrapper contentWrapper, headerWrapper, footerWrapper;
    BrowserCurrentNodeProvider currentNodeProvider;
    RepositoryNodeContentEditor* contentEditor = nullptr;
    RepositoryNodeHeaderComponent* header = nullptr;
    RepositoryNodeTreeViewHeaderComponent* treeViewHeader = nullptr;
    bool firstLayout = true;
};
} // namespace stuff
