#include <skarn/skarn_SkarnTreeView.h>

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

namespace skarn
{
bool SkarnTreeViewItem::isInterestedInDragSource (int, const juce::var&, juce::Component*) { return false; }
bool SkarnTreeViewItem::isInterestedInFileDrag (int, const juce::StringArray&) { return false; }
void SkarnTreeViewItem::filesDropped (const juce::StringArray&, int, int) {}
void SkarnTreeViewItem::itemDropped (const juce::var&, juce::Component*, int, int) {}

SkarnTreeView::SkarnTreeView (const juce::String& name) : juce::TreeView (name)
{
}

SkarnTreeView::~SkarnTreeView() = default;

SkarnTreeView::DropTarget SkarnTreeView::findDropTarget (int y, const juce::var& description, juce::Component* source,
                                                         const juce::StringArray* files)
{
    DropTarget result;
    auto* item = dynamic_cast<SkarnTreeViewItem*> (getItemAtHeight (y));
    if (item == nullptr)
        return result;
    const auto asks = [&] (int mode) {
        return files != nullptr ? item->isInterestedInFileDrag (mode, *files)
                                : item->isInterestedInDragSource (mode, description, source);
    };
    const auto row = item->getItemPosition (true).withHeight (item->getItemHeight());
    const int h = row.getHeight();
    int candidate = dropNone;
    if (y < row.getY() + h / 4)
        candidate = dropBefore;
    else if (y > row.getY() + 3 * h / 4)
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
    auto* parent = dynamic_cast<SkarnTreeViewItem*> (item->getParentItem());
    if (parent == nullptr)
        return {};
    int index = 0;
    while (index < parent->getNumSubItems() && parent->getSubItem (index) != item)
        ++index;
    result.item = parent;
    result.insertIndex = index + (result.mode == dropAfter ? 1 : 0);
    result.indication = { row.getX(), result.mode == dropBefore ? row.getY() : row.getBottom(), row.getWidth(), 0 };
    return result;
}

juce::TreeViewItem* SkarnTreeView::getItemAtHeight (int y) const
{
    // Down through the open items whose extent holds y, by the rows' own
    // positions: the framework's lookup asks at x 0, left of every indented
    // item.
    auto* item = getRootItem();
    while (item != nullptr)
    {
        const auto r = item->getItemPosition (true);
        const bool shown = item != getRootItem() || isRootItemVisible();
        if (shown && y >= r.getY() && y < r.getY() + item->getItemHeight())
            return item;
        if (! item->isOpen())
            return nullptr;
        juce::TreeViewItem* next = nullptr;
        for (int i = 0; i < item->getNumSubItems() && next == nullptr; ++i)
            if (auto* sub = item->getSubItem (i))
                if (const auto s = sub->getItemPosition (true); y >= s.getY() && y < s.getBottom())
                    next = sub;
        item = next;
    }
    return nullptr;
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

void SkarnTreeView::fileDragMove (const juce::StringArray& files, int, int y)
{
    showDrop (findDropTarget (y, {}, nullptr, &files));
}

void SkarnTreeView::filesDropped (const juce::StringArray& files, int, int y)
{
    const auto target = findDropTarget (y, {}, nullptr, &files);
    clearDrop();
    if (target.item != nullptr && target.mode != dropNone)
        target.item->filesDropped (files, target.mode, target.insertIndex);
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
    if (item == nullptr)
        return;
    item->setSelected (true, true);
    scrollToKeepItemVisible (item);
}

void SkarnTreeView::restoreItemOpennessState (juce::TreeViewItem& item, const juce::XmlElement& state, bool restoreSelection)
{
    if (state.hasTagName ("CLOSED"))
        item.setOpen (false);
    else if (state.hasTagName ("OPEN"))
    {
        item.setOpen (true);
        for (auto* child : state.getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            for (int i = 0; i < item.getNumSubItems(); ++i)
                if (auto* sub = item.getSubItem (i); sub->getUniqueName() == id)
                {
                    restoreItemOpennessState (*sub, *child, restoreSelection);
                    break;
                }
        }
    }
    if (restoreSelection && state.getBoolAttribute ("selected") && item.canBeSelected())
        item.setSelected (true, true);
}

void SkarnTreeView::restoreOpennessState (const juce::XmlElement& state, bool restoreStoredSelection)
{
    auto* root = getRootItem();
    if (root == nullptr)
        return;
    restoreItemOpennessState (*root, state, restoreStoredSelection);
    if (state.hasAttribute ("scrollPos"))
        getViewport()->setViewPosition (getViewport()->getViewPositionX(), state.getIntAttribute ("scrollPos"));
}

bool SkarnTreeView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (key == juce::KeyPress::returnKey)
        return false;
    if (key == juce::KeyPress::upKey)
    {
        moveSelection (-1, true);
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        moveSelection (1, true);
        return true;
    }
    return juce::TreeView::keyPressed (key);
}
}
