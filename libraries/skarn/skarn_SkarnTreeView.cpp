#include <skarn/skarn_SkarnTreeView.h>

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

#include <atomic>
#include <functional>
#include <unordered_map>

namespace skarn
{
namespace
{
std::atomic<juce::uint32> nextTreeItemUid { 0 };
}

//==============================================================================
/** Paints the rows and takes the mouse: selection, clicks, the open/close
    boxes and drags of items out of the tree. */
class SkarnTreeViewContentComponent : public juce::Component, public juce::TooltipClient
{
public:
    explicit SkarnTreeViewContentComponent (SkarnTreeView& t) : tree (t) {}

    void paint (juce::Graphics& g) override
    {
        tree.recalculateIfNeeded();
        if (auto* root = tree.rootItem)
            root->paintRecursively (g, getWidth(), hoveredButton);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        pressedItem = 0;
        selectOnMouseUp = 0;
        dragging = false;
        auto* item = itemAt (e.y);
        if (item == nullptr)
            return;
        const int left = item->getItemPosition (false).getX();
        if (e.x < left)
        {
            // Left of the item: its open/close box, within one indent.
            if (tree.openCloseButtonsVisible && e.x >= left - tree.indentSize && item->mightContainSubItems())
                item->setOpen (! item->isOpen());
            return;
        }
        pressedItem = item->getUid();
        const bool wasSelected = item->isSelected();
        selectBasedOnModifiers (*item, e.mods);
        // A new selection can rebuild the tree (the browser follows it).
        item = findUid (pressedItem);
        if (item == nullptr)
            return;
        const auto pos = item->getItemPosition (false);
        item->itemClicked (e.withNewPosition (e.position - pos.getPosition().toFloat()), wasSelected);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (selectOnMouseUp != 0 && ! dragging && e.mouseWasClicked())
            if (auto* item = findUid (selectOnMouseUp))
                item->setSelected (true, true);
        selectOnMouseUp = 0;
        dragging = false;
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (e.getNumberOfClicks() == 3)
            return; // the third click of a triple click
        auto* item = itemAt (e.y);
        if (item == nullptr)
            return;
        const auto pos = item->getItemPosition (false);
        if (e.x >= pos.getX())
            item->itemDoubleClicked (e.withNewPosition (e.position - pos.getPosition().toFloat()));
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! isEnabled() || dragging || e.mouseWasClicked() || e.getDistanceFromDragStart() < 5 || e.mods.isPopupMenu())
            return;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
        if (container == nullptr || container->isDragAndDropActive())
            return;
        auto* item = itemAt (e.getMouseDownY());
        if (item == nullptr || e.getMouseDownX() < item->getItemPosition (false).getX())
            return;
        const auto description = item->getDragSourceDescription();
        if (description.isVoid() || description.toString().isEmpty())
            return;
        dragging = true;
        selectOnMouseUp = 0;
        auto image = tree.createDragImage();
        if (image.isNull())
        {
            auto row = item->getItemPosition (false).withHeight (item->itemHeight);
            row = row.withLeft (0).withWidth (getWidth()).getIntersection (getLocalBounds());
            if (! row.isEmpty())
            {
                image = createComponentSnapshot (row, true).convertedToFormat (juce::Image::ARGB);
                image.multiplyAllAlphas (0.6f);
            }
        }
        container->startDragging (description, &tree, juce::ScaledImage (image), true);
    }

    void mouseMove (const juce::MouseEvent& e) override { updateHover (e.getPosition()); }
    void mouseExit (const juce::MouseEvent&) override { setHover (0); }

    juce::String getTooltip() override
    {
        const auto pos = getMouseXYRelative();
        if (auto* item = itemAt (pos.y))
        {
            const auto text = item->getTooltip();
            if (text.isNotEmpty())
                return text;
        }
        return tree.getTooltip();
    }

    /** The item components of the rows in view: made for rows that came
        into view, placed over their rows, deleted once out of view, except
        one a mouse drag runs in, which stays (with no size) until the drag
        ends. */
    void updateComponents()
    {
        tree.recalculateIfNeeded();
        const int top = tree.viewport->getViewPositionY();
        const int bottom = top + tree.viewport->getMaximumVisibleHeight();
        for (auto& row : rowComponents)
            row.inView = false;
        if (tree.rootItem != nullptr)
            collectRowsInView (*tree.rootItem, top, bottom);
        for (size_t i = rowComponents.size(); i-- > 0;)
        {
            auto& row = rowComponents[i];
            auto* item = row.inView ? findUid (row.uid) : nullptr;
            if (item != nullptr)
                row.component->setBounds (item->getItemPosition (false).withHeight (item->itemHeight));
            else if (isMouseDraggingIn (*row.component))
                row.component->setSize (0, 0);
            else
                rowComponents.erase (rowComponents.begin() + (std::ptrdiff_t) i);
        }
    }

    juce::Component* getComponentForItem (juce::uint32 id) const
    {
        for (auto& row : rowComponents)
            if (row.uid == id)
                return row.component.get();
        return nullptr;
    }
    int getNumItemComponents() const noexcept { return (int) rowComponents.size(); }

    void dropItemComponent (juce::uint32 id)
    {
        for (auto row = rowComponents.begin(); row != rowComponents.end(); ++row)
            if (row->uid == id)
            {
                if (isMouseDraggingIn (*row->component))
                {
                    // The drag keeps it; the next update after the drag lets it go.
                    row->component->setSize (0, 0);
                    row->inView = false;
                    row->uid = 0;
                }
                else
                    rowComponents.erase (row);
                return;
            }
    }

    SkarnTreeViewItem* itemAt (int y) const
    {
        tree.recalculateIfNeeded();
        return tree.rootItem != nullptr ? tree.rootItem->findItemAtY (y) : nullptr;
    }

private:
    SkarnTreeViewItem* findUid (juce::uint32 id) const
    {
        return tree.rootItem != nullptr ? tree.rootItem->findItemWithUid (id) : nullptr;
    }

    struct RowComponent
    {
        juce::uint32 uid;
        std::unique_ptr<juce::Component> component;
        bool inView = true;
    };

    void collectRowsInView (SkarnTreeViewItem& item, int top, int bottom)
    {
        // Whole branches above or below the view are passed over.
        if (item.y >= bottom || item.y + item.totalHeight <= top)
            return;
        if (item.itemHeight > 0 && item.y + item.itemHeight > top)
        {
            auto found = std::find_if (rowComponents.begin(), rowComponents.end(), [&] (const RowComponent& r) { return r.uid == item.getUid(); });
            if (found != rowComponents.end())
                found->inView = true;
            else if (auto component = item.createItemComponent())
            {
                addAndMakeVisible (*component);
                rowComponents.push_back ({ item.getUid(), std::move (component), true });
            }
        }
        if (item.isOpen())
            for (auto& sub : item.subItems)
                collectRowsInView (*sub, top, bottom);
    }

    static bool isMouseDraggingIn (juce::Component& component)
    {
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                if (auto* under = source.getComponentUnderMouse(); under == &component || component.isParentOf (under))
                    return true;
        return false;
    }

    std::vector<RowComponent> rowComponents;

    void selectBasedOnModifiers (SkarnTreeViewItem& item, const juce::ModifierKeys& mods)
    {
        if (tree.multiSelectEnabled && mods.isShiftDown() && tree.getNumSelectedItems() > 0)
        {
            // From the clicked row to the far end of the selection.
            const int clicked = item.getRowNumberInTree();
            const int first = tree.getSelectedItem (0)->getRowNumberInTree();
            const int last = tree.getSelectedItem (tree.getNumSelectedItems() - 1)->getRowNumberInTree();
            const int far = std::abs (clicked - first) > std::abs (clicked - last) ? first : last;
            tree.clearSelectedItems();
            if (tree.rootItem != nullptr)
                tree.rootItem->selectRowRange (juce::jmin (clicked, far), juce::jmax (clicked, far));
            return;
        }
        if (tree.multiSelectEnabled && mods.isCommandDown())
        {
            item.setSelected (! item.isSelected(), false);
            return;
        }
        if (item.isSelected())
        {
            if (! mods.isPopupMenu())
                selectOnMouseUp = item.getUid();
            return;
        }
        item.setSelected (true, true);
    }

    void updateHover (juce::Point<int> pos)
    {
        juce::uint32 over = 0;
        if (tree.openCloseButtonsVisible)
            if (auto* item = itemAt (pos.y); item != nullptr && item->mightContainSubItems())
            {
                const int left = item->getItemPosition (false).getX();
                if (pos.x < left && pos.x >= left - tree.indentSize)
                    over = item->getUid();
            }
        setHover (over);
    }

    void setHover (juce::uint32 over)
    {
        if (over != hoveredButton)
        {
            hoveredButton = over;
            repaint();
        }
    }

    SkarnTreeView& tree;
    juce::uint32 pressedItem = 0, selectOnMouseUp = 0, hoveredButton = 0;
    bool dragging = false;
};

//==============================================================================
SkarnTreeViewItem::SkarnTreeViewItem() : uid (++nextTreeItemUid)
{
}

SkarnTreeViewItem::~SkarnTreeViewItem()
{
    // The sub-items go without telling a tree they may no longer be in.
    for (auto& sub : subItems)
        sub->setOwnerView (nullptr);
    subItems.clear();
}

void SkarnTreeViewItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour background,
                                              bool isMouseOver)
{
    juce::LookAndFeel& lf = ownerView != nullptr ? ownerView->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    lf.drawTreeviewPlusMinusBox (g, area, background, isOpen(), isMouseOver);
}

void SkarnTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (mightContainSubItems())
        setOpen (! isOpen());
}

bool SkarnTreeViewItem::isInterestedInDragSource (int, const juce::var&, juce::Component*) { return false; }
bool SkarnTreeViewItem::isInterestedInFileDrag (int, const juce::StringArray&) { return false; }
void SkarnTreeViewItem::filesDropped (const juce::StringArray&, int, int) {}
void SkarnTreeViewItem::itemDropped (const juce::var&, juce::Component*, int, int) {}

bool SkarnTreeViewItem::isOpen() const noexcept
{
    if (openness == Openness::opennessDefault)
        return ownerView != nullptr && ownerView->defaultOpenness;
    return openness == Openness::opennessOpen;
}

void SkarnTreeViewItem::setOpen (bool shouldBeOpen)
{
    if (isOpen() != shouldBeOpen)
        setOpenness (shouldBeOpen ? Openness::opennessOpen : Openness::opennessClosed);
}

void SkarnTreeViewItem::setOpenness (Openness newOpenness)
{
    const bool wasOpen = isOpen();
    openness = newOpenness;
    const bool nowOpen = isOpen();
    if (wasOpen != nowOpen)
    {
        treeHasChanged();
        itemOpennessChanged (nowOpen);
    }
}

void SkarnTreeViewItem::setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst)
{
    if (shouldBeSelected && ! canBeSelected())
        return;
    if (deselectOtherItemsFirst)
    {
        auto* top = this;
        while (top->parentItem != nullptr)
            top = top->parentItem;
        top->deselectAllRecursively (this);
    }
    if (shouldBeSelected != selected)
    {
        selected = shouldBeSelected;
        repaintItem();
        itemSelectionChanged (shouldBeSelected);
    }
}

void SkarnTreeViewItem::deselectAllRecursively (const SkarnTreeViewItem* except)
{
    if (this != except)
        setSelected (false, false);
    for (size_t i = 0; i < subItems.size(); ++i)
        subItems[i]->deselectAllRecursively (except);
}

void SkarnTreeViewItem::addSubItem (SkarnTreeViewItem* item, int insertPosition)
{
    if (item == nullptr)
        return;
    item->parentItem = this;
    item->setOwnerView (ownerView);
    item->y = 0;
    item->itemHeight = item->getItemHeight();
    item->totalHeight = 0;
    item->itemWidth = item->getItemWidth();
    item->totalWidth = 0;
    const auto position = insertPosition < 0 || insertPosition > (int) subItems.size() ? subItems.size() : (size_t) insertPosition;
    if (ownerView == nullptr)
    {
        subItems.insert (subItems.begin() + (std::ptrdiff_t) position, std::unique_ptr<SkarnTreeViewItem> (item));
        return;
    }
    {
        const juce::ScopedLock sl (ownerView->nodeAlterationLock);
        subItems.insert (subItems.begin() + (std::ptrdiff_t) position, std::unique_ptr<SkarnTreeViewItem> (item));
    }
    treeHasChanged();
    // An item joining a tree that opens items by default builds its children.
    if (item->isOpen())
        item->itemOpennessChanged (true);
}

void SkarnTreeViewItem::removeSubItem (int index, bool deleteItem)
{
    if (index < 0 || index >= (int) subItems.size())
        return;
    std::unique_ptr<SkarnTreeViewItem> removed;
    {
        juce::CriticalSection unshared;
        const juce::ScopedLock sl (ownerView != nullptr ? ownerView->nodeAlterationLock : unshared);
        removed = std::move (subItems[(size_t) index]);
        subItems.erase (subItems.begin() + index);
    }
    removed->parentItem = nullptr;
    removed->setOwnerView (nullptr);
    if (! deleteItem)
        (void) removed.release();
    treeHasChanged();
}

void SkarnTreeViewItem::clearSubItems()
{
    if (subItems.empty())
        return;
    std::vector<std::unique_ptr<SkarnTreeViewItem>> old;
    if (ownerView != nullptr)
    {
        const juce::ScopedLock sl (ownerView->nodeAlterationLock);
        old.swap (subItems);
    }
    else
        old.swap (subItems);
    for (auto& sub : old)
        sub->setOwnerView (nullptr);
    old.clear();
    treeHasChanged();
}

SkarnTreeViewItem* SkarnTreeViewItem::getSubItem (int index) const noexcept
{
    return index >= 0 && index < (int) subItems.size() ? subItems[(size_t) index].get() : nullptr;
}

int SkarnTreeViewItem::getIndexInParent() const noexcept
{
    if (parentItem == nullptr)
        return 0;
    for (int i = 0; i < parentItem->getNumSubItems(); ++i)
        if (parentItem->subItems[(size_t) i].get() == this)
            return i;
    return -1;
}

bool SkarnTreeViewItem::isLastOfSiblings() const noexcept
{
    return parentItem == nullptr || parentItem->subItems.empty() || parentItem->subItems.back().get() == this;
}

int SkarnTreeViewItem::getNumRows() const noexcept
{
    int n = 1;
    if (isOpen())
        for (auto& sub : subItems)
            n += sub->getNumRows();
    return n;
}

int SkarnTreeViewItem::getRowNumberInTree() const noexcept
{
    if (parentItem != nullptr && ownerView != nullptr)
    {
        if (! parentItem->isOpen())
            return parentItem->getRowNumberInTree();
        int n = parentItem->getRowNumberInTree() + 1;
        for (auto& sub : parentItem->subItems)
        {
            if (sub.get() == this)
                break;
            n += sub->getNumRows();
        }
        return n;
    }
    return ownerView != nullptr && ! ownerView->rootItemVisible ? -1 : 0;
}

SkarnTreeViewItem* SkarnTreeViewItem::getItemOnRow (int index) noexcept
{
    if (index == 0)
        return this;
    if (index > 0 && isOpen())
    {
        --index;
        for (auto& sub : subItems)
        {
            if (index == 0)
                return sub.get();
            const int rows = sub->getNumRows();
            if (rows > index)
                return sub->getItemOnRow (index);
            index -= rows;
        }
    }
    return nullptr;
}

int SkarnTreeViewItem::getIndentX() const noexcept
{
    if (ownerView == nullptr)
        return 0;
    int x = ownerView->rootItemVisible ? 1 : 0;
    if (! ownerView->openCloseButtonsVisible)
        --x;
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++x;
    return x * ownerView->indentSize;
}

int SkarnTreeViewItem::getDepth() const noexcept
{
    int depth = 0;
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++depth;
    return ownerView != nullptr && ! ownerView->rootItemVisible ? depth - 1 : depth;
}

int SkarnTreeViewItem::getRowWidth() const noexcept
{
    return ownerView != nullptr ? ownerView->viewport->getViewWidth() : 0;
}

juce::Rectangle<int> SkarnTreeViewItem::getItemPosition (bool relativeToTreeViewTopLeft) const noexcept
{
    if (ownerView != nullptr)
        ownerView->recalculateIfNeeded();
    const int indentX = getIndentX();
    int width = itemWidth;
    if (ownerView != nullptr && width < 0)
        width = getRowWidth() - indentX;
    juce::Rectangle<int> r (indentX, y, juce::jmax (0, width), totalHeight);
    if (relativeToTreeViewTopLeft && ownerView != nullptr)
        r -= ownerView->viewport->getViewPosition();
    return r;
}

void SkarnTreeViewItem::treeHasChanged() const noexcept
{
    if (ownerView != nullptr)
        ownerView->itemsChanged();
}

void SkarnTreeViewItem::repaintItem() const
{
    if (ownerView == nullptr || ownerView->content == nullptr)
        return;
    ownerView->content->repaint (0, y, ownerView->content->getWidth(), itemHeight);
}

void SkarnTreeViewItem::setOwnerView (SkarnTreeView* view) noexcept
{
    // An item leaving its tree takes its component along, so that nothing
    // shows an item that may be gone.
    if (ownerView != nullptr && ownerView != view)
        ownerView->content->dropItemComponent (uid);
    ownerView = view;
    for (auto& sub : subItems)
        sub->setOwnerView (view);
}

void SkarnTreeViewItem::updatePositions (int newY)
{
    y = newY;
    // A hidden root takes no height: its children start at the top.
    const bool hiddenRoot = parentItem == nullptr && ownerView != nullptr && ! ownerView->rootItemVisible;
    itemHeight = hiddenRoot ? 0 : getItemHeight();
    totalHeight = itemHeight;
    itemWidth = getItemWidth();
    totalWidth = juce::jmax (itemWidth, 0) + getIndentX();
    if (isOpen())
    {
        newY += totalHeight;
        for (auto& sub : subItems)
        {
            sub->updatePositions (newY);
            newY += sub->totalHeight;
            totalHeight += sub->totalHeight;
            totalWidth = juce::jmax (totalWidth, sub->totalWidth);
        }
    }
}

void SkarnTreeViewItem::paintRecursively (juce::Graphics& g, int rowWidth, juce::uint32 hoveredButton)
{
    const bool hiddenRoot = parentItem == nullptr && ownerView != nullptr && ! ownerView->rootItemVisible;
    if (! hiddenRoot && ownerView != nullptr)
    {
        const int indent = ownerView->indentSize;
        const int depth = getDepth();
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, y);
            g.setColour (ownerView->findColour (juce::TreeView::linesColourId));
            paintRowBackground (g, rowWidth, itemHeight);
            g.setColour (ownerView->findColour (juce::TreeView::linesColourId));
            if (ownerView->openCloseButtonsVisible && depth >= 0)
            {
                const float x = ((float) depth + 0.5f) * (float) indent;
                const float h = (float) itemHeight;
                if (parentItem != nullptr && parentItem->drawLinesInside)
                {
                    g.drawLine (x, 0.0f, x, isLastOfSiblings() ? h * 0.5f : h);
                    g.drawLine (x, h * 0.5f, x + (float) indent * 0.5f, h * 0.5f);
                }
                float ax = x - (float) indent;
                for (auto* p = parentItem; p != nullptr && p->parentItem != nullptr && ax >= 0.0f; p = p->parentItem)
                {
                    if (! p->isLastOfSiblings() && p->parentItem->drawLinesInside)
                        g.drawLine (ax, 0.0f, ax, h);
                    ax -= (float) indent;
                }
                if (mightContainSubItems())
                    paintOpenCloseButton (g, juce::Rectangle<float> ((float) (depth * indent), 0.0f, (float) indent, h),
                                          ownerView->findColour (juce::TreeView::backgroundColourId), hoveredButton == uid);
            }
        }
        {
            juce::Graphics::ScopedSaveState state (g);
            const int indentX = getIndentX();
            const int width = itemWidth < 0 ? rowWidth - indentX : itemWidth;
            g.setOrigin (indentX, y);
            if (g.reduceClipRegion (drawsInLeftMargin ? -indentX : 0, 0, drawsInLeftMargin ? width + indentX : width, itemHeight))
                paintItem (g, width, itemHeight);
        }
    }
    if (! isOpen())
        return;
    const auto clip = g.getClipBounds();
    for (auto& sub : subItems)
    {
        if (sub->y >= clip.getBottom())
            break;
        if (sub->y + sub->totalHeight > clip.getY())
            sub->paintRecursively (g, rowWidth, hoveredButton);
    }
}

SkarnTreeViewItem* SkarnTreeViewItem::findItemAtY (int targetY) noexcept
{
    // Down through the open items whose extent holds y.
    if (targetY < y || targetY >= y + totalHeight)
        return nullptr;
    if (targetY < y + itemHeight)
        return this;
    if (! isOpen())
        return nullptr;
    // The sub-items are stacked: a binary search keeps large folders quick.
    auto it = std::upper_bound (subItems.begin(), subItems.end(), targetY,
                                [] (int value, const std::unique_ptr<SkarnTreeViewItem>& s) { return value < s->y; });
    if (it == subItems.begin())
        return nullptr;
    return (*(it - 1))->findItemAtY (targetY);
}

SkarnTreeViewItem* SkarnTreeViewItem::findItemWithUid (juce::uint32 id) noexcept
{
    if (uid == id)
        return this;
    for (auto& sub : subItems)
        if (auto* found = sub->findItemWithUid (id))
            return found;
    return nullptr;
}

SkarnTreeViewItem* SkarnTreeViewItem::getSelectedItemWithIndex (int& index) noexcept
{
    if (selected)
    {
        if (index == 0)
            return this;
        --index;
    }
    if (index >= 0)
        for (auto& sub : subItems)
            if (auto* found = sub->getSelectedItemWithIndex (index))
                return found;
    return nullptr;
}

int SkarnTreeViewItem::countSelectedItemsRecursively() const noexcept
{
    int n = selected ? 1 : 0;
    for (auto& sub : subItems)
        n += sub->countSelectedItemsRecursively();
    return n;
}

void SkarnTreeViewItem::selectRowRange (int from, int to)
{
    if (ownerView == nullptr)
        return;
    for (int row = from; row <= to; ++row)
        if (auto* item = ownerView->getItemOnRow (row))
            item->setSelected (true, false);
}

std::unique_ptr<juce::XmlElement> SkarnTreeViewItem::getOpennessState() const
{
    const auto name = getUniqueName();
    if (name.isEmpty())
        return nullptr;
    std::unique_ptr<juce::XmlElement> e;
    if (isOpen())
    {
        e = std::make_unique<juce::XmlElement> ("OPEN");
        // Prepended from the last: appending walks the element's whole list
        // of children each time.
        for (auto sub = subItems.rbegin(); sub != subItems.rend(); ++sub)
            if (auto child = (*sub)->getOpennessState())
                e->prependChildElement (child.release());
    }
    else
        e = std::make_unique<juce::XmlElement> ("CLOSED");
    e->setAttribute ("id", name);
    e->setAttribute ("selected", selected ? 1 : 0);
    return e;
}

void SkarnTreeViewItem::restoreOpennessState (const juce::XmlElement& state)
{
    if (state.hasTagName ("CLOSED"))
        setOpen (false);
    else if (state.hasTagName ("OPEN"))
    {
        setOpen (true);
        // Each stored child goes to the first sub-item of its name, looked
        // up by name once for all of them: a folder of thousands of lists is
        // restored in one pass.
        std::unordered_map<juce::String, SkarnTreeViewItem*> byName;
        if (state.getNumChildElements() > 0)
        {
            byName.reserve (subItems.size());
            for (auto& sub : subItems)
                byName.try_emplace (sub->getUniqueName(), sub.get());
        }
        for (auto* child : state.getChildIterator())
            if (auto found = byName.find (child->getStringAttribute ("id")); found != byName.end())
                found->second->restoreOpennessState (*child);
    }
    if (state.getIntAttribute ("selected") == 1 && canBeSelected())
        setSelected (true, true);
}

//==============================================================================
void SkarnTreeView::SkarnTreeViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    tree.content->updateComponents();
    tree.repaint();
}

void SkarnTreeView::updateVisibleItems()
{
    recalculateIfNeeded();
    content->updateComponents();
}

juce::Component* SkarnTreeView::getItemComponent (const SkarnTreeViewItem& item) const
{
    return content->getComponentForItem (item.getUid());
}

int SkarnTreeView::getNumItemComponents() const noexcept
{
    return content->getNumItemComponents();
}

SkarnTreeView::SkarnTreeView (const juce::String& name) : juce::Component (name)
{
    viewport = std::make_unique<SkarnTreeViewport> (*this);
    content = std::make_unique<SkarnTreeViewContentComponent> (*this);
    viewport->setViewedComponent (content.get(), false);
    viewport->setWantsKeyboardFocus (false);
    addAndMakeVisible (*viewport);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::focusContainer);
}

SkarnTreeView::~SkarnTreeView()
{
    updater.cancelPendingUpdate();
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);
    rootItem = nullptr;
    viewport->setViewedComponent (nullptr, false);
}

juce::Component* SkarnTreeView::getContentComponent() const noexcept
{
    return content.get();
}

void SkarnTreeView::setRootItem (SkarnTreeViewItem* newRootItem)
{
    if (rootItem == newRootItem)
        return;
    if (newRootItem != nullptr && newRootItem->ownerView != nullptr)
        newRootItem->ownerView->setRootItem (nullptr);
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);
    rootItem = newRootItem;
    drop = {};
    if (rootItem != nullptr)
        rootItem->setOwnerView (this);
    needsRecalculating = true;
    recalculateIfNeeded();
    reopenRoot();
    repaint();
    updater.triggerAsyncUpdate();
}

void SkarnTreeView::deleteRootItem()
{
    std::unique_ptr<SkarnTreeViewItem> old (rootItem);
    setRootItem (nullptr);
}

void SkarnTreeView::reopenRoot()
{
    // Closed and opened again so that the children are built.
    if (rootItem != nullptr && (defaultOpenness || ! rootItemVisible))
    {
        rootItem->setOpen (false);
        rootItem->setOpen (true);
    }
}

void SkarnTreeView::setRootItemVisible (bool shouldBeVisible)
{
    rootItemVisible = shouldBeVisible;
    reopenRoot();
    itemsChanged();
}

void SkarnTreeView::setIndentSize (int pixels)
{
    if (pixels == indentSize)
        return;
    indentSize = pixels;
    itemsChanged();
}

void SkarnTreeView::setDefaultOpenness (bool isOpenByDefault)
{
    if (isOpenByDefault == defaultOpenness)
        return;
    defaultOpenness = isOpenByDefault;
    itemsChanged();
}

void SkarnTreeView::setOpenCloseButtonsVisible (bool shouldBeVisible)
{
    if (shouldBeVisible == openCloseButtonsVisible)
        return;
    openCloseButtonsVisible = shouldBeVisible;
    itemsChanged();
}

int SkarnTreeView::getNumRowsInTree() const
{
    if (rootItem == nullptr)
        return 0;
    return rootItem->getNumRows() - (rootItemVisible ? 0 : 1);
}

SkarnTreeViewItem* SkarnTreeView::getItemOnRow (int index) const
{
    if (! rootItemVisible)
        ++index;
    return rootItem != nullptr && index >= 0 ? rootItem->getItemOnRow (index) : nullptr;
}

SkarnTreeViewItem* SkarnTreeView::getSelectedItem (int index) const noexcept
{
    return rootItem != nullptr && index >= 0 ? rootItem->getSelectedItemWithIndex (index) : nullptr;
}

int SkarnTreeView::getNumSelectedItems() const noexcept
{
    return rootItem != nullptr ? rootItem->countSelectedItemsRecursively() : 0;
}

void SkarnTreeView::clearSelectedItems()
{
    if (rootItem != nullptr)
        rootItem->deselectAllRecursively (nullptr);
}

void SkarnTreeView::scrollToKeepItemVisible (SkarnTreeViewItem* item)
{
    if (item == nullptr || item->ownerView != this)
        return;
    recalculateIfNeeded();
    // The nearest shown ancestor-or-self.
    for (auto* p = item->parentItem; p != nullptr; p = p->parentItem)
        if (! p->isOpen())
            item = p;
    if (item == rootItem && ! rootItemVisible)
        return;
    const int top = item->y, bottom = item->y + item->itemHeight;
    const int viewTop = viewport->getViewPositionY(), viewHeight = viewport->getViewHeight();
    if (top < viewTop)
        viewport->setViewPosition (viewport->getViewPositionX(), top);
    else if (bottom > viewTop + viewHeight)
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, bottom - viewHeight));
}

SkarnTreeViewItem* SkarnTreeView::getItemAtHeight (int yInTree) const
{
    auto* self = const_cast<SkarnTreeView*> (this);
    self->recalculateIfNeeded();
    if (rootItem == nullptr)
        return nullptr;
    auto* item = rootItem->findItemAtY (yInTree + viewport->getViewPositionY());
    return item == rootItem && ! rootItemVisible ? nullptr : item;
}

SkarnTreeView::DropTarget SkarnTreeView::findDropTarget (int yInTree, const juce::var& description, juce::Component* source,
                                                         const juce::StringArray* files)
{
    DropTarget result;
    auto* item = getItemAtHeight (yInTree);
    if (item == nullptr)
        return result;
    const auto asks = [&] (int mode) {
        return files != nullptr ? item->isInterestedInFileDrag (mode, *files)
                                : item->isInterestedInDragSource (mode, description, source);
    };
    const auto row = item->getItemPosition (true).withHeight (item->itemHeight);
    const int h = row.getHeight();
    int candidate = dropNone;
    if (yInTree < row.getY() + h / 4)
        candidate = dropBefore;
    else if (yInTree > row.getY() + 3 * h / 4)
        candidate = dropAfter;
    if (candidate != dropNone && asks (candidate))
        result.mode = candidate;
    if (result.mode == dropNone)
    {
        if (asks (dropOnto))
        {
            result.mode = dropOnto;
            result.item = item;
            result.insertIndex = -1;
            result.indication = row;
        }
        return result;
    }
    auto* parent = item->getParentItem();
    if (parent == nullptr)
        return {};
    result.item = parent;
    result.insertIndex = item->getIndexInParent() + (result.mode == dropAfter ? 1 : 0);
    result.indication = { row.getX(), result.mode == dropBefore ? row.getY() : row.getBottom(), row.getWidth(), 0 };
    return result;
}

void SkarnTreeView::showDrop (const DropTarget& target)
{
    if (target.item != drop.item || target.mode != drop.mode || target.indication != drop.indication)
    {
        drop = target;
        repaint();
    }
}

void SkarnTreeView::clearDrop()
{
    showDrop ({});
}

void SkarnTreeView::itemDragMove (const SourceDetails& details)
{
    showDrop (findDropTarget (details.localPosition.y, details.description, details.sourceComponent.get(), nullptr));
}

void SkarnTreeView::itemDropped (const SourceDetails& details)
{
    const auto target = findDropTarget (details.localPosition.y, details.description, details.sourceComponent.get(), nullptr);
    clearDrop();
    if (target.item != nullptr && target.mode != dropNone)
        target.item->itemDropped (details.description, details.sourceComponent.get(), target.mode, target.insertIndex);
}

void SkarnTreeView::fileDragMove (const juce::StringArray& files, int, int yInTree)
{
    showDrop (findDropTarget (yInTree, {}, nullptr, &files));
}

void SkarnTreeView::filesDropped (const juce::StringArray& files, int, int yInTree)
{
    const auto target = findDropTarget (yInTree, {}, nullptr, &files);
    clearDrop();
    if (target.item != nullptr && target.mode != dropNone)
        target.item->filesDropped (files, target.mode, target.insertIndex);
}

void SkarnTreeView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TreeView::backgroundColourId));
}

void SkarnTreeView::paintOverChildren (juce::Graphics& g)
{
    if (drop.mode == dropNone || drop.item == nullptr)
        return;
    // The indication reaches the tree's right edge.
    auto area = drop.indication.withRight (getWidth());
    if (auto* lf = dynamic_cast<SkarnBaseLookAndFeel*> (&getLookAndFeel()))
        lf->drawDropIndication (g, area, drop.mode);
    else
        SkarnBaseLookAndFeel().drawDropIndication (g, area, drop.mode);
}

void SkarnTreeView::resized()
{
    viewport->setBounds (getLocalBounds());
    itemsChanged();
    recalculateIfNeeded();
}

void SkarnTreeView::itemsChanged() noexcept
{
    needsRecalculating = true;
    repaint();
    updater.triggerAsyncUpdate();
}

void SkarnTreeView::recalculateIfNeeded()
{
    if (! needsRecalculating)
        return;
    needsRecalculating = false;
    int width = 0, height = 0;
    {
        const juce::ScopedLock sl (nodeAlterationLock);
        if (rootItem != nullptr)
        {
            rootItem->updatePositions (0);
            width = rootItem->totalWidth;
            height = rootItem->totalHeight;
        }
    }
    content->setSize (juce::jmax (width, viewport->getMaximumVisibleWidth()), height);
    content->repaint();
}

void SkarnTreeView::moveSelection (int delta, bool wrap)
{
    const int rows = getNumRowsInTree();
    if (rows <= 0)
        return;
    auto* first = getSelectedItem (0);
    int row = (first != nullptr ? first->getRowNumberInTree() : 0) + delta;
    row = wrap ? ((row % rows) + rows) % rows : juce::jlimit (0, rows - 1, row);
    const int direction = delta < 0 ? -1 : 1;
    auto* item = getItemOnRow (row);
    while (item != nullptr && ! item->canBeSelected())
    {
        const int next = juce::jlimit (0, rows - 1, row + direction);
        if (next == row)
            break;
        row = next;
        item = getItemOnRow (row);
    }
    if (item == nullptr || ! item->canBeSelected())
        return;
    item->setSelected (true, true);
    scrollToKeepItemVisible (item);
}

std::unique_ptr<juce::XmlElement> SkarnTreeView::getOpennessState (bool alsoIncludeScrollPosition) const
{
    if (rootItem == nullptr)
        return nullptr;
    auto state = rootItem->getOpennessState();
    if (state != nullptr && alsoIncludeScrollPosition)
        state->setAttribute ("scrollPos", viewport->getViewPositionY());
    return state;
}

void SkarnTreeView::restoreOpennessState (const juce::XmlElement& state, bool restoreStoredSelection)
{
    if (rootItem == nullptr)
        return;
    if (restoreStoredSelection)
        rootItem->restoreOpennessState (state);
    else
    {
        // Today's selection stays: the stored marks are left out.
        auto copy = state;
        std::function<void (juce::XmlElement&)> strip = [&] (juce::XmlElement& e) {
            e.removeAttribute ("selected");
            for (auto* child : e.getChildIterator())
                strip (*child);
        };
        strip (copy);
        rootItem->restoreOpennessState (copy);
    }
    if (state.hasAttribute ("scrollPos"))
    {
        recalculateIfNeeded();
        viewport->setViewPosition (viewport->getViewPositionX(), state.getIntAttribute ("scrollPos"));
    }
}

bool SkarnTreeView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (rootItem == nullptr)
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        moveSelection (code == juce::KeyPress::upKey ? -1 : 1, true);
        return true;
    }
    if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        const int rowsOnScreen = getHeight() / juce::jmax (1, rootItem->getItemHeight());
        moveSelection (code == juce::KeyPress::pageUpKey ? -rowsOnScreen : rowsOnScreen, false);
        return true;
    }
    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        moveSelection (code == juce::KeyPress::homeKey ? -1073741823 : 1073741823, false);
        return true;
    }
    auto* item = getSelectedItem (0);
    if (code == juce::KeyPress::leftKey)
    {
        if (item == nullptr)
            return true;
        if (item->isOpen())
            item->setOpen (false);
        else if (auto* parent = item->getParentItem(); parent != nullptr && (rootItemVisible || parent != rootItem))
        {
            parent->setSelected (true, true);
            scrollToKeepItemVisible (parent);
        }
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        if (item != nullptr && ! item->isOpen() && item->mightContainSubItems())
            item->setOpen (true);
        else
            moveSelection (1, true);
        return true;
    }
    return false;
}
}
