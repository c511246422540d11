#include <stuff/stuff_NodeTree.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_Repository.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>
#include <stuff/stuff_RowsCommandProvider.h>

#include <lube/table/lube_CommandPopupMenu.h>

namespace stuff
{
namespace
{
// The time of the last click on a renamable item (ms, the clicks' own
// clock); 0 after a double click.
juce::int64 lastClickTime = 0;
}

//==============================================================================
NodeTreeItem::NodeTreeItem (const core::Ref<Node>& n, bool isNumbered, int position)
    : node (n), numbered (isNumbered), number (position)
{
    node->addListener (this);
}

NodeTreeItem::~NodeTreeItem()
{
    cancelPendingUpdate();
    node->removeListener (this);
}

bool NodeTreeItem::isDeleted() const noexcept
{
    for (const skarn::SkarnTreeViewItem* item = this; item != nullptr; item = item->getParentItem())
        if (auto* nodeItem = dynamic_cast<const NodeTreeItem*> (item); nodeItem != nullptr && nodeItem->deleted)
            return true;
    return false;
}

juce::String NodeTreeItem::getUniqueName() const
{
    // A deleted node's item is left out of the openness state.
    return isDeleted() ? juce::String() : node->getName();
}

juce::String NodeTreeItem::getLabel() const
{
    if (isDeleted())
        return {};
    if (! numbered)
        return node->getDisplayName();
    return juce::String (number).paddedLeft ('0', 2) + " - " + node->getDisplayName();
}

NodeTreeItem* NodeTreeItem::findSubItem (const juce::String& name) const
{
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<NodeTreeItem*> (getSubItem (i)); item != nullptr && item->getUniqueName() == name)
            return item;
    return nullptr;
}

bool NodeTreeItem::openPath (const Path& path)
{
    setOpen (true);
    NodeTreeItem* reached = this;
    for (const auto& component : path.getComponents())
    {
        if (component == "..")
        {
            auto* parent = dynamic_cast<NodeTreeItem*> (reached->getParentItem());
            if (parent == nullptr)
                break;
            reached = parent;
            reached->setOpen (false);
            continue;
        }
        if (! reached->isOpen())
            reached->setOpen (true);
        reached->rebuildIfPending();
        auto* child = reached->findSubItem (component);
        if (child == nullptr)
            break;
        reached = child;
        reached->setOpen (true);
    }
    reached->setOpen (true);
    reached->setSelected (true, true);
    if (auto* tree = reached->getOwnerView())
    {
        tree->scrollToKeepItemVisible (reached);
        // The tree places items that were just opened on its next update:
        // the selection is scrolled into view once more after it.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<skarn::SkarnTreeView> (tree)]
        {
            if (safe == nullptr)
                return;
            if (auto* shown = safe->getSelectedItem (0); shown != nullptr && safe->getViewport() != nullptr)
            {
                // Placed a third down, so that what it opens shows below it.
                auto* view = safe->getViewport();
                const auto area = shown->getItemPosition (false);
                const int visibleTop = view->getViewPositionY(), visibleHeight = view->getViewHeight();
                if (area.getY() < visibleTop || area.getBottom() > visibleTop + visibleHeight)
                    view->setViewPosition (view->getViewPositionX(), juce::jmax (0, area.getY() - visibleHeight / 3));
            }
        });
    }
    return true;
}

void NodeTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // Built or cleared now: a waiting rebuild has nothing left to do.
    cancelPendingUpdate();
    if (isNowOpen)
        buildSubItems();
    else
        clearSubItems();
}

void NodeTreeItem::buildSubItems()
{
    clearSubItems();
    node->ensureChildrenLoaded();
    const bool numbers = node->numbersChildren();
    for (int i = 0, n = 0; i < node->getNumChildren(); ++i)
    {
        auto child = node->getChild (i);
        ++n;
        if (child == nullptr || child->isHidden())
            continue;
        auto* item = new NodeTreeItem (child, numbers, n);
        // Closed before it joins the tree, whose default would open it.
        if (child->isClosedByDefault())
            item->setOpenness (Openness::opennessClosed);
        addSubItem (item);
        if (child->isOpenByDefault())
            item->setOpen (true);
    }
    treeHasChanged();
}

void NodeTreeItem::rebuildKeepingOpenness()
{
    cancelPendingUpdate();
    if (! isOpen())
        return;
    auto state = getOpennessState();
    buildSubItems();
    if (state != nullptr)
        restoreOpennessState (*state);
}

void NodeTreeItem::markForRebuild()
{
    if (isOpen())
        triggerAsyncUpdate();
}

void NodeTreeItem::rebuildIfPending()
{
    if (isUpdatePending())
        rebuildKeepingOpenness();
}

void NodeTreeItem::handleAsyncUpdate()
{
    // An ancestor waiting too builds this item anew: its rebuild, already
    // on its way, deletes this one.
    for (auto* up = getParentItem(); up != nullptr; up = up->getParentItem())
        if (auto* ancestor = dynamic_cast<NodeTreeItem*> (up); ancestor != nullptr && ancestor->isRebuildPending())
            return;
    rebuildKeepingOpenness();
}

NodeTreeComponent* NodeTreeItem::getTree() const
{
    return dynamic_cast<NodeTreeComponent*> (getOwnerView());
}

void NodeTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isDeleted())
        return;
    auto* tree = getOwnerView();
    if (auto* lf = tree != nullptr ? dynamic_cast<RepositoryLookAndFeel*> (&tree->getLookAndFeel()) : nullptr)
    {
        // The browser's drawing: the selection while the tree has the keyboard
        // focus (or not), then the node's icon (its second one while selected) and label.
        lf->drawTreeItemSelection (g, width, height, isSelected(), tree->hasKeyboardFocus (true));
        auto* icon = isSelected() && node->getIcon (1) != nullptr ? node->getIcon (1) : node->getIcon (0);
        lf->drawTreeItem (g, width, height, getLabel(), icon != nullptr ? icon->getDrawable() : nullptr, isSelected(),
                          tree->isEnabled());
        return;
    }
    if (isSelected())
        g.fillAll (juce::Colour (0xFF3A6EA5));
    g.setColour (juce::Colours::white);
    g.setFont ((float) height - 8.0f);
    g.drawText (getLabel(), 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}

bool NodeTreeItem::isRenamingClick (bool wasSelected, juce::int64 now, juce::int64 lastClick)
{
    const auto timeout = (juce::int64) juce::MouseEvent::getDoubleClickTimeout();
    const auto since = now - lastClick;
    return wasSelected && lastClick != 0 && since > timeout && since < 3 * timeout;
}

void NodeTreeItem::itemClicked (const juce::MouseEvent& event, bool wasSelected)
{
    if (isDeleted())
        return;
    if (event.mods.isPopupMenu())
    {
        // The node's menu, as its kind's provider fills it; the chosen entry runs.
        lube::CommandPopupMenu menu;
        if (auto provider = NodeCommandProvider::getInstance())
            provider->addMenuItems (*node, menu);
        if (menu.getNumCommands() > 0)
            menu.showAndExecute();
        return;
    }
    if (! node->isRenamable())
        return;
    // The click's own time is the framework's double-click clock too.
    clicked (wasSelected, event.eventTime.toMilliseconds());
}

void NodeTreeItem::clicked (bool wasSelected, juce::int64 now)
{
    if (isRenamingClick (wasSelected, now, lastClickTime))
        if (auto* tree = getTree())
            tree->showRenameEditor (*this);
    lastClickTime = now;
}

void NodeTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    lastClickTime = 0;
    if (isDeleted())
        return;
    if (node->isFolder())
        setOpen (! isOpen());
    else if (node->isRenamable())
        if (auto* tree = getTree())
            tree->showRenameEditor (*this);
}

void NodeTreeItem::itemSelectionChanged (bool isNowSelected)
{
    auto* tree = getTree();
    if (! isNowSelected || tree == nullptr || tree->getBrowser() == nullptr || isDeleted())
        return;
    if (tree->getBrowser()->getCurrentNode().get() == node.get())
        return;
    CdBrowserCommand (tree->getBrowser(), node->getPath(), false).execute();
}

juce::var NodeTreeItem::getDragSourceDescription()
{
    if (isDeleted())
        return {};
    return DragAndDropDataPool::instance().add (valueOfUri (node->getUri()));
}

namespace
{
// Before or after a node lands in its parent: the parent is asked.
Node* dropNodeFor (NodeTreeItem& item, int dropMode)
{
    if (dropMode == NodeTreeItem::dropOnto)
        return item.getNode().get();
    auto* parent = dynamic_cast<NodeTreeItem*> (item.getParentItem());
    return parent != nullptr ? parent->getNode().get() : nullptr;
}
}

bool NodeTreeItem::isInterestedInDragSource (int dropMode, const juce::var& description, juce::Component*)
{
    if (isDeleted())
        return false;
    auto provider = NodeCommandProvider::getInstance();
    auto* target = dropNodeFor (*this, dropMode);
    return provider != nullptr && target != nullptr && provider->canProvide (target, description.toString(), dropOnto);
}

bool NodeTreeItem::isInterestedInFileDrag (int dropMode, const juce::StringArray& files)
{
    if (isDeleted())
        return false;
    // Files go onto a node only: their place among its children is the node's.
    auto provider = NodeCommandProvider::getInstance();
    return dropMode == dropOnto && provider != nullptr && provider->getFilesDropCommand (node->getUri(), files) != nullptr;
}

void NodeTreeItem::filesDropped (const juce::StringArray& files, int, int)
{
    if (auto provider = NodeCommandProvider::getInstance())
        if (auto command = provider->getFilesDropCommand (node->getUri(), files))
        {
            command->execute();
            reportRefusedFiles (*command);
        }
}

void NodeTreeItem::itemDropped (const juce::var& description, juce::Component*, int, int insertIndex)
{
    // The tree hands a before or after drop to the parent item: this node.
    auto provider = NodeCommandProvider::getInstance();
    if (provider == nullptr)
        return;
    if (auto command = provider->getDropCommand (node.get(), description.toString(), dropOnto, insertIndex))
    {
        auto* tree = getOwnerView();
        auto state = tree != nullptr ? tree->getOpennessState (true) : nullptr;
        command->execute();
        if (auto* nodeTree = getTree())
            nodeTree->rebuildPendingItems();
        if (tree != nullptr && state != nullptr)
            tree->restoreOpennessState (*state, true);
    }
}

void NodeTreeItem::nodeDeleted (Node*)
{
    deleted = true;
    repaintItem();
    if (auto* parent = dynamic_cast<NodeTreeItem*> (getParentItem()))
        parent->markForRebuild();
}

void NodeTreeItem::childrenChanged (Node*) { markForRebuild(); }

void NodeTreeItem::nameChanged (Node*, const juce::String&)
{
    if (auto* parent = dynamic_cast<NodeTreeItem*> (getParentItem()))
        parent->markForRebuild();
}

void NodeTreeItem::nodeRefreshed (Node*)
{
    setOpen (node->areChildrenLoaded());
}

//==============================================================================
NodeTreeComponent::NodeTreeComponent() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    setIndentSize (16);
    setRootItemVisible (false);
    setDefaultOpenness (true);
    rootPathInput.setValue (Path());
    addPort (&browserInput);
}

NodeTreeComponent::~NodeTreeComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    renameEditor.reset();
    removePort (&browserInput);
    if (browser != nullptr)
        browser->removeListener (this);
    clearTree();
}

void NodeTreeComponent::portsChanged()
{
    if (! hasChanged (&browserInput))
        return;
    if (browser != nullptr)
        browser->removeListener (this);
    browser = browserInput.getReference();
    if (browser != nullptr)
        browser->addListener (this);
    showCurrentNode (browser != nullptr ? browser->getCurrentNode() : core::Ref<Node>());
}

void NodeTreeComponent::currentNodeChanged (Browser*, const core::Ref<Node>& node)
{
    showCurrentNode (node);
}

void NodeTreeComponent::clearTree()
{
    setRootItem (nullptr);
    rootItem.reset();
}

Path NodeTreeComponent::relativePathToCurrent (const Node& root) const
{
    auto rootPath = browser->resolvePath (root.getPath());
    rootPath.normalise();
    auto current = browser->getCurrentAbsolutePath();
    Path relative;
    for (int i = rootPath.getNumComponents(); i < current.getNumComponents(); ++i)
        relative.addComponent (current.getComponent (i));
    return relative;
}

void NodeTreeComponent::showCurrentNode (const core::Ref<Node>& node)
{
    currentNodePort.setReference (node);
    if (node == nullptr || browser == nullptr)
    {
        clearTree();
        return;
    }
    auto root = browser->resolve (rootPathInput.getValue(), false);
    if (root == nullptr)
    {
        clearTree();
        return;
    }
    if (rootItem == nullptr || rootItem->getNode().get() != root.get())
    {
        clearTree();
        rootItem = std::make_unique<NodeTreeItem> (root);
        setRootItem (rootItem.get());
        rootItem->setOpen (true);
        const auto relative = relativePathToCurrent (*root);
        if (! isRootItemVisible() && relative.getNumComponents() == 0 && rootItem->getNumSubItems() > 0)
        {
            rootItem->getSubItem (0)->setSelected (true, true);
            return;
        }
        rootItem->openPath (relative);
        return;
    }
    if (getSelectedNode().get() == node.get())
        return;
    rootItem->openPath (relativePathToCurrent (*root));
}

namespace
{
void rebuildPendingBelow (NodeTreeItem& item)
{
    item.rebuildIfPending();
    if (! item.isOpen())
        return;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* sub = dynamic_cast<NodeTreeItem*> (item.getSubItem (i)))
            rebuildPendingBelow (*sub);
}
}

void NodeTreeComponent::rebuildPendingItems()
{
    if (rootItem != nullptr)
        rebuildPendingBelow (*rootItem);
}

core::Ref<Node> NodeTreeComponent::getSelectedNode() const
{
    auto* item = dynamic_cast<NodeTreeItem*> (getSelectedItem (0));
    return item != nullptr ? item->getNode() : core::Ref<Node>();
}

void NodeTreeComponent::showRenameEditor (NodeTreeItem& item)
{
    renamedNode = item.getNode();
    const int h = item.getItemHeight();
    auto bounds = item.getItemPosition (true);
    bounds = bounds.withTrimmedLeft (h + 15).withHeight (h);
    renameEditor = std::make_unique<juce::TextEditor>();
    renameEditor->setMultiLine (false, false);
    renameEditor->setPopupMenuEnabled (false);
    renameEditor->setSelectAllWhenFocused (true);
    renameEditor->setText (renamedNode->getName(), false);
    renameEditor->onReturnKey = [this] { commitRename (renameEditor->getText()); };
    renameEditor->onFocusLost = [this] { renameEditorLostFocus(); };
    renameEditor->onEscapeKey = [this] { cancelRename(); };
    addAndMakeVisible (*renameEditor);
    renameEditor->setBounds (bounds);
    renameWaits = false;
    juce::Desktop::getInstance().addFocusChangeListener (this);
    renameEditor->grabKeyboardFocus();
}

void NodeTreeComponent::renameEditorLostFocus()
{
    // Told a message after the loss. Another window took the keyboard (a box
    // that opened, another program): the name waits with what was typed, and
    // takes the keyboard back when the focus returns to this window. Only a
    // move to another part of this window ends the rename.
    if (renameEditor == nullptr)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == renameEditor.get())
        return;
    if (focused == nullptr || focused->getTopLevelComponent() != getTopLevelComponent())
    {
        renameWaits = true;
        return;
    }
    commitRename (renameEditor->getText());
}

void NodeTreeComponent::globalFocusChanged (juce::Component* focused)
{
    if (renameEditor == nullptr || ! renameWaits || focused == nullptr || focused->getTopLevelComponent() != getTopLevelComponent())
        return;
    renameWaits = false;
    if (focused == renameEditor.get())
        return;
    // The window hands its focus to where it was, or to its first part; a
    // click that brought it back went where the DJ clicked.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        commitRename (renameEditor->getText());
    else
        renameEditor->grabKeyboardFocus();
}

void NodeTreeComponent::cancelRename()
{
    if (renameEditor == nullptr)
        return;
    // Deleting an editor from inside its own callback is not safe: it goes
    // on the next turn of the message loop.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    renameWaits = false;
    auto* editor = renameEditor.release();
    editor->onReturnKey = nullptr;
    editor->onFocusLost = nullptr;
    editor->onEscapeKey = nullptr;
    removeChildComponent (editor);
    juce::MessageManager::callAsync ([editor] { delete editor; });
}

void NodeTreeComponent::commitRename (const juce::String& text)
{
    cancelRename();
    if (renamedNode == nullptr || browser == nullptr || text == renamedNode->getName())
        return;
    // The new name goes through the repository as a command, which checks
    // that the node may be renamed and stores the name.
    const Uri uri (browser->getRepositoryKey(), renamedNode->getPath());
    SetNodeNameCommand (uri, text).execute();
}

bool NodeTreeComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        auto node = getSelectedNode();
        auto provider = NodeCommandProvider::getInstance();
        if (node != nullptr && provider != nullptr)
            if (auto command = provider->getDeleteCommand (node.get()))
                command->execute();
        return true;
    }
    return skarn::SkarnTreeView::keyPressed (key);
}

void NodeTreeComponent::browse (int delta)
{
    if (juce::Component::getCurrentlyModalComponent() != nullptr || delta == 0)
        return;
    const int rows = getNumRowsInTree();
    if (rows <= 0)
        return;
    auto* selected = getSelectedItem (0);
    int row = selected != nullptr ? selected->getRowNumberInTree() : (delta > 0 ? -1 : rows);
    const int direction = delta > 0 ? 1 : -1;
    for (int moves = std::abs (delta); moves > 0; --moves)
        for (int tried = 0; tried < rows; ++tried)
        {
            row = (row + direction + rows) % rows;
            if (auto* item = getItemOnRow (row); item != nullptr && item->canBeSelected())
                break;
        }
    if (auto* item = getItemOnRow (row))
    {
        item->setSelected (true, true);
        scrollToKeepItemVisible (item);
    }
}

void NodeTreeComponent::toggleSelectedItem()
{
    if (auto* item = getSelectedItem (0))
        item->setOpen (! item->isOpen());
}

bool NodeTreeComponent::performActionC()
{
    auto node = getSelectedNode();
    if (node == nullptr)
        return false;
    toggleSelectedItem();
    if (node->isFolder() && node->getNumChildren() > 0)
        return true;
    auto rows = node->getRows();
    return rows == nullptr || rows->getSize().get() == 0;
}

//==============================================================================
NodeTreeComponentWrapper::NodeTreeComponentWrapper (NodeTreeComponent& t)
    : skarn::BrowsableComponent (static_cast<juce::Component&> (*this)), tree (t)
{
    addAndMakeVisible (tree);
}

NodeTreeComponentWrapper::~NodeTreeComponentWrapper()
{
    setHeader (nullptr);
    removeChildComponent (&tree);
}

void NodeTreeComponentWrapper::setHeader (juce::Component* newHeader)
{
    if (header != nullptr)
        removeChildComponent (header);
    header = newHeader;
    if (header != nullptr)
        addAndMakeVisible (header);
    resized();
}

void NodeTreeComponentWrapper::resized()
{
    const int headerHeight = header != nullptr ? 25 : 0;
    if (header != nullptr)
        header->setBounds (0, 0, getWidth(), headerHeight);
    tree.setBounds (0, headerHeight, getWidth(), getHeight() - headerHeight);
}

//==============================================================================
RepositoryResizerBar::RepositoryResizerBar (juce::StretchableLayoutManager* l, int index, bool canCollapse)
    : juce::StretchableLayoutResizerBar (l, index, true), layout (l), itemIndex (index), collapsible (canCollapse)
{
}

bool RepositoryResizerBar::isCollapsed() const
{
    return layout != nullptr && layout->getItemCurrentPosition (itemIndex) <= 0;
}

void RepositoryResizerBar::paint (juce::Graphics& g)
{
    if (auto* lf = findRepositoryLookAndFeel (*this))
        lf->drawRepositoryResizerBar (g, getWidth(), getHeight(), true, isMouseOver(), isMouseButtonDown(), isCollapsed());
    else
        juce::StretchableLayoutResizerBar::paint (g);
}

void RepositoryResizerBar::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! collapsible || layout == nullptr)
        return;
    const int position = layout->getItemCurrentPosition (itemIndex);
    if (position <= 0)
    {
        // The framework's layout hands space to the item before the bar by
        // its preferred size, which the collapse made 0.
        double minimum = 0, maximum = 0, preferred = 0;
        if (layout->getItemLayout (itemIndex - 1, minimum, maximum, preferred) && preferred == 0)
            layout->setItemLayout (itemIndex - 1, minimum, maximum, remembered);
        layout->setItemPosition (itemIndex, remembered);
    }
    else
    {
        remembered = position;
        layout->setItemPosition (itemIndex, 0);
    }
    hasBeenMoved();
}

//==============================================================================
BrowserCurrentNodeProvider::~BrowserCurrentNodeProvider()
{
    if (browser != nullptr)
        browser->removeListener (this);
}

void BrowserCurrentNodeProvider::setBrowser (Browser* newBrowser)
{
    if (browser.get() == newBrowser)
        return;
    if (browser != nullptr)
        browser->removeListener (this);
    browser = newBrowser;
    if (browser != nullptr)
        browser->addListener (this);
}

void BrowserCurrentNodeProvider::currentNodeChanged (Browser*, const core::Ref<Node>& node)
{
    currentNodePort.setReference (node);
}
} // namespace stuff
