#include <skarn/skarn_ScrollBox.h>
#include <skarn/skarn_SkarnBaseLookAndFeel.h>

namespace skarn
{
namespace
{
// One flag for every box of the process: a wheel event on its way from a
// box to its viewport.
bool passingWheelOn = false;
}

ListViewport::ListViewport (ScrollBox& owner) : box (owner)
{
    setViewedComponent (&overlay, false);
}

ListViewport::~ListViewport()
{
    setViewedComponent (nullptr, false);
}

void ListViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // Not while the box is still making it.
    if (attached)
        box.updateColumns();
}

void ListViewport::paint (juce::Graphics& g)
{
    // An opaque component must cover itself.
    if (isOpaque())
        g.fillAll (box.colourOf (SkarnLookAndFeelColourCatalog::scrollBoxBackgroundColourId));
}

int ListViewport::getFirstIndex() const noexcept
{
    return getViewPositionX() / box.itemWidth;
}

int ListViewport::getFirstWholeIndex() const noexcept
{
    return (getViewPositionX() + box.itemWidth - 1) / box.itemWidth;
}

int ListViewport::getLastWholeIndex() const noexcept
{
    return (getViewPositionX() + getViewWidth() - 1) / box.itemWidth;
}

ListViewport::WheelRoute ListViewport::routeWheel (bool horizontalBarShown, bool verticalBarShown, juce::ModifierKeys mods,
                                                   float deltaX, float deltaY)
{
    // Motion moved to the other axis keeps its sign: the framework's scroll
    // bars move forward on a negative motion whichever their axis, so a wheel
    // turned down moves a strip to the right.
    if ((! horizontalBarShown && ! verticalBarShown) || mods.isCtrlDown() || mods.isAltDown())
        return {};
    if (deltaX != 0.0f && deltaY != 0.0f)
        return { WheelTarget::ignored, 0.0f };
    if (deltaX != 0.0f)
        return { horizontalBarShown ? WheelTarget::horizontalBar : WheelTarget::verticalBar, deltaX };
    if (deltaY == 0.0f)
        return { WheelTarget::ignored, 0.0f };
    if (mods.isShiftDown() && horizontalBarShown)
        return { WheelTarget::horizontalBar, deltaY };
    return { verticalBarShown ? WheelTarget::verticalBar : WheelTarget::horizontalBar, deltaY };
}

void ListViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto& horizontal = getHorizontalScrollBar();
    auto& vertical = getVerticalScrollBar();
    const auto route = routeWheel (horizontal.isVisible(), vertical.isVisible(), e.mods, wheel.deltaX, wheel.deltaY);
    auto moved = wheel;
    switch (route.target)
    {
        case WheelTarget::parent:
            juce::Component::mouseWheelMove (e, wheel);
            return;
        case WheelTarget::ignored:
            return;
        case WheelTarget::horizontalBar:
            moved.deltaX = route.amount;
            moved.deltaY = 0.0f;
            horizontal.mouseWheelMove (e.getEventRelativeTo (&horizontal), moved);
            return;
        case WheelTarget::verticalBar:
            moved.deltaY = route.amount;
            moved.deltaX = 0.0f;
            vertical.mouseWheelMove (e.getEventRelativeTo (&vertical), moved);
            return;
    }
}

class ScrollBox::Content : public juce::Component
{
public:
    explicit Content (ScrollBox& b) : box (b) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        box.grabKeyboardFocus();
        selectOnMouseUp = false;
        dragging = false;
        const int row = box.getRowAt (e.getEventRelativeTo (&box).getPosition());
        if (row < 0)
            return;
        // A box whose selection its owner alone sets only reports the press.
        if (box.selectionByProgramOnly)
        {
            if (box.model != nullptr)
                box.model->listBoxItemClicked (row, e.getEventRelativeTo (&box));
            return;
        }
        // A selected item keeps the others until the release: they may be dragged out together.
        if (box.isRowSelected (row) && ! e.mods.isPopupMenu())
        {
            selectOnMouseUp = true;
            return;
        }
        select (row, e, false);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        const bool wanted = selectOnMouseUp && ! dragging;
        selectOnMouseUp = false;
        dragging = false;
        if (! wanted)
            return;
        const int row = box.getRowAt (box.getLocalPoint (this, e.getMouseDownPosition()));
        if (row >= 0)
            select (row, e, true);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (dragging || ! isEnabled() || ! e.mouseWasDraggedSinceMouseDown() || box.model == nullptr || box.selected.isEmpty())
            return;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&box);
        if (container != nullptr && container->isDragAndDropActive())
            return;
        const auto description = box.model->getDragSourceDescription (box.selected);
        if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
            return;
        dragging = true;
        if (container == nullptr)
            return;
        int x = 0, y = 0;
        const auto image = box.createSnapshotOfSelectedRows (x, y);
        auto offset = juce::Point<int> (x, y) - e.getEventRelativeTo (&box).getPosition();
        container->startDragging (description, &box, juce::ScaledImage (image), true, &offset, &e.source);
    }

    void mouseMove (const juce::MouseEvent& e) override
    {
        if (! box.mouseMoveSelects || box.selectionByProgramOnly)
            return;
        const int row = box.getRowAt (e.getEventRelativeTo (&box).getPosition());
        if (row >= 0)
            box.selectRow (row, true, true);
    }

private:
    void select (int row, const juce::MouseEvent& e, bool onRelease)
    {
        box.selectRowsBasedOnModifierKeys (row, e.mods, onRelease);
        // A column pressed at the edge of the view comes into view whole, even
        // when it was the one selected already; a menu press leaves the view
        // where the menu was asked for.
        if (! e.mods.isPopupMenu() && box.isRowSelected (row))
            box.scrollToShow (row);
        if (box.model != nullptr)
            box.model->listBoxItemClicked (row, e.getEventRelativeTo (&box));
    }

    ScrollBox& box;
    bool selectOnMouseUp = false, dragging = false;
};

// One item's column: painted by the model inside the box's insets, and
// holding the model's own component for the item when it gives one. Presses
// on the painted part go through to the strip, which selects by position.
class ScrollBox::Column : public juce::Component
{
public:
    explicit Column (ScrollBox& b) : box (b) { setInterceptsMouseClicks (false, true); }
    ~Column() override { custom.reset(); }

    void update (int newRow, bool isSelected)
    {
        if (newRow != row || isSelected != selected)
        {
            row = newRow;
            selected = isSelected;
            repaint();
        }
        if (box.model == nullptr)
            return;
        // The model may give back the same component, or delete it and give another.
        custom.reset (box.model->refreshComponentForRow (row, selected, custom.release()));
        if (custom != nullptr)
        {
            addAndMakeVisible (*custom);
            custom->setBounds (getLocalBounds());
        }
    }
    int getRow() const noexcept { return row; }
    juce::Component* getCustomComponent() const noexcept { return custom.get(); }

    void resized() override
    {
        if (custom != nullptr)
            custom->setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        if (box.model == nullptr || row < 0)
            return;
        const auto inner = getLocalBounds().reduced (box.insets.first, box.insets.second);
        g.setOrigin (inner.getPosition());
        g.reduceClipRegion (0, 0, inner.getWidth(), inner.getHeight());
        box.model->paintListBoxItem (row, g, inner.getWidth(), inner.getHeight(), selected);
    }

private:
    ScrollBox& box;
    std::unique_ptr<juce::Component> custom;
    int row = -1;
    bool selected = false;
};

ScrollBox::ScrollBox (const juce::String& name, juce::ListBoxModel* m)
    : model (m), viewportHolder (std::make_unique<ListViewport> (*this)), viewport (*viewportHolder),
      content (std::make_unique<Content> (*this))
{
    setName (name);
    setWantsKeyboardFocus (true);
    viewport.getOverlay().addAndMakeVisible (*content);
    viewport.attached = true;
    viewport.setScrollBarsShown (false, true);
    addAndMakeVisible (viewport);
    updateContent();
    colourChanged();
}

ScrollBox::~ScrollBox()
{
    viewport.attached = false;
    // The model's components go while the model is still there.
    columns.clear();
    viewport.getOverlay().removeChildComponent (content.get());
}

juce::Component* ScrollBox::getComponentForRow (int row) const
{
    for (auto& c : columns)
        if (c->isVisible() && c->getRow() == row)
            return c.get();
    return nullptr;
}

void ScrollBox::updateColumns()
{
    const int count = viewport.getMaximumVisibleWidth() / itemWidth + 1;
    while ((int) columns.size() < count)
        content->addChildComponent (*columns.emplace_back (std::make_unique<Column> (*this)));
    while ((int) columns.size() > count)
        columns.pop_back();
    const int first = juce::jmax (0, viewport.getViewPositionX() / itemWidth);
    for (auto& c : columns)
        c->setVisible (false);
    for (int i = 0; i < count; ++i)
    {
        const int row = first + i;
        if (row >= numRows)
            break;
        auto& column = *columns[(size_t) (row % count)];
        column.setBounds (getItemBounds (row));
        column.update (row, isRowSelected (row));
        column.setVisible (true);
    }
}

void ScrollBox::setModel (juce::ListBoxModel* newModel)
{
    model = newModel;
    updateContent();
}

void ScrollBox::updateContent()
{
    contentUpdated = true;
    numRows = model != nullptr ? model->getNumRows() : 0;
    if (! selectionByProgramOnly && ! selected.isEmpty() && selected[selected.size() - 1] >= numRows)
    {
        selected.removeRange ({ numRows, std::numeric_limits<int>::max() });
        lastRowSelected = getSelectedRow (0);
        changed();
    }
    layout();
    content->repaint();
}

void ScrollBox::setItemWidth (int pixels)
{
    itemWidth = juce::jmax (1, pixels);
    layout();
}

void ScrollBox::setItemInsets (int horizontal, int vertical)
{
    insets = { horizontal, vertical };
    for (auto& c : columns)
        c->repaint();
}

void ScrollBox::setHeaderComponent (std::unique_ptr<juce::Component> newHeader)
{
    if (header != nullptr)
        removeChildComponent (header.get());
    header = std::move (newHeader);
    // Its own width is kept: a box too narrow for it shows less of it.
    headerWidth = header != nullptr ? header->getWidth() : 0;
    if (header != nullptr)
        addAndMakeVisible (*header);
    resized();
}

void ScrollBox::setSelectedRows (const juce::SparseSet<int>& rows, juce::NotificationType notify)
{
    juce::SparseSet<int> kept;
    for (int i = 0; i < rows.getNumRanges(); ++i)
    {
        const auto r = rows.getRange (i).getIntersectionWith ({ 0, numRows });
        if (! r.isEmpty())
            kept.addRange (r);
    }
    if (kept == selected)
        return;
    selected = kept;
    if (! isRowSelected (lastRowSelected))
        lastRowSelected = getSelectedRow (0);
    updateColumns();
    if (notify != juce::dontSendNotification)
        changed();
}

void ScrollBox::selectRow (int row, bool dontScroll, bool deselectOthersFirst)
{
    selectRowInternal (row, dontScroll, deselectOthersFirst, Showing::mayJumpAScreenful);
}

void ScrollBox::selectRowInternal (int row, bool dontScroll, bool deselectOthersFirst, Showing showing)
{
    // Only an owner that decides the selection alone may add to it without multiple selection.
    if (! multipleSelection && ! selectionByProgramOnly)
        deselectOthersFirst = true;
    if (isRowSelected (row) && ! (deselectOthersFirst && selected.size() > 1))
        return;
    if (row < 0 || row >= numRows)
    {
        if (deselectOthersFirst)
            deselectAllRows();
        return;
    }
    if (deselectOthersFirst)
        selected.clear();
    selected.addRange ({ row, row + 1 });
    const int from = lastRowSelected;
    lastRowSelected = row;
    updateColumns();
    if (! dontScroll)
        scrollToShow (row, showing == Showing::mayJumpAScreenful ? std::optional<int> (from) : std::nullopt);
    changed();
}

void ScrollBox::selectRangeOfRows (int firstRow, int lastRow, bool dontScrollToShowThisRange)
{
    if ((multipleSelection || selectionByProgramOnly) && firstRow != lastRow && numRows > 0)
    {
        firstRow = juce::jlimit (0, numRows - 1, firstRow);
        lastRow = juce::jlimit (0, numRows - 1, lastRow);
        selected.addRange ({ juce::jmin (firstRow, lastRow), juce::jmax (firstRow, lastRow) + 1 });
        // Taken out so that selecting it again makes it the last one and tells the model.
        selected.removeRange ({ lastRow, lastRow + 1 });
    }
    selectRowInternal (lastRow, dontScrollToShowThisRange, false, Showing::atTheNearerEdge);
}

void ScrollBox::flipRowSelection (int row)
{
    if (isRowSelected (row))
        deselectRow (row);
    else
        selectRowInternal (row, false, false, Showing::atTheNearerEdge);
}

void ScrollBox::deselectRow (int row)
{
    if (! isRowSelected (row))
        return;
    selected.removeRange ({ row, row + 1 });
    if (row == lastRowSelected)
        lastRowSelected = getSelectedRow (0);
    updateColumns();
    changed();
}

void ScrollBox::deselectAllRows()
{
    setSelectedRows ({});
}

void ScrollBox::selectRowsBasedOnModifierKeys (int row, juce::ModifierKeys mods, bool isMouseUpEvent)
{
    if (selectionByProgramOnly)
        return;
    if (multipleSelection && mods.isCommandDown())
        flipRowSelection (row);
    else if (multipleSelection && mods.isShiftDown() && lastRowSelected >= 0)
        selectRangeOfRows (lastRowSelected, row);
    // A menu press on a selected item keeps the selection the menu is for.
    else if (! mods.isPopupMenu() || ! isRowSelected (row))
        selectRowInternal (row, false, ! (multipleSelection && ! isMouseUpEvent && isRowSelected (row)), Showing::atTheNearerEdge);
}

int ScrollBox::getLastRowSelected() const
{
    return isRowSelected (lastRowSelected) ? lastRowSelected : -1;
}

int ScrollBox::getSelectedRow (int index) const
{
    return juce::isPositiveAndBelow (index, selected.size()) ? selected[index] : -1;
}

juce::Rectangle<int> ScrollBox::getItemBounds (int row) const
{
    return { row * itemWidth, 0, itemWidth, content->getHeight() };
}

int ScrollBox::getRowAt (juce::Point<int> positionInBox) const
{
    // Over the header or the outline there is no item.
    if (! viewport.getBounds().contains (positionInBox))
        return -1;
    const auto p = content->getLocalPoint (this, positionInBox);
    if (p.x < 0)
        return -1;
    const int row = p.x / itemWidth;
    return row < numRows ? row : -1;
}

void ScrollBox::resized()
{
    const auto inner = getLocalBounds().reduced (outlineThickness);
    const int shownHeaderWidth = header != nullptr ? juce::jmin (headerWidth, inner.getWidth()) : 0;
    if (header != nullptr)
        header->setBounds (inner.withWidth (shownHeaderWidth));
    viewport.setBounds (inner.withTrimmedLeft (shownHeaderWidth));
    layout();
}

void ScrollBox::setOutlineThickness (int pixels)
{
    pixels = juce::jmax (0, pixels);
    if (pixels == outlineThickness)
        return;
    outlineThickness = pixels;
    resized();
    repaint();
}

juce::Colour ScrollBox::colourOf (int colourId) const
{
    // A box drawn by a look-and-feel that knows nothing of it stays clear.
    return isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId) ? findColour (colourId)
                                                                                       : juce::Colours::transparentBlack;
}

void ScrollBox::paint (juce::Graphics& g)
{
    if (! contentUpdated)
        updateContent();
    g.fillAll (colourOf (SkarnLookAndFeelColourCatalog::scrollBoxBackgroundColourId));
}

void ScrollBox::paintOverChildren (juce::Graphics& g)
{
    if (outlineThickness <= 0)
        return;
    g.setColour (colourOf (SkarnLookAndFeelColourCatalog::scrollBoxOutlineColourId));
    g.drawRect (getLocalBounds(), outlineThickness);
}

void ScrollBox::colourChanged()
{
    const bool opaque = colourOf (SkarnLookAndFeelColourCatalog::scrollBoxBackgroundColourId).isOpaque();
    setOpaque (opaque);
    viewport.setOpaque (opaque);
    repaint();
}

void ScrollBox::layout()
{
    const int height = juce::jmax (0, viewport.getMaximumVisibleHeight());
    content->setSize (juce::jmax (numRows * itemWidth, viewport.getMaximumVisibleWidth()), height);
    viewport.getOverlay().setSize (content->getWidth(), content->getHeight());
    viewport.setSingleStepSizes (20, itemWidth);
    updateColumns();
    for (auto& c : columns)
        c->repaint();
}

bool ListKeyRules::apply (const juce::KeyPress& key) const
{
    const auto mods = key.getModifiers();
    if (mods.isAltDown())
        return false;
    if (mods.isCtrlDown() || mods.isCommandDown())
    {
        if (! key.isKeyCode ('A') && ! key.isKeyCode ('a'))
            return false;
        if (multipleSelection)
            selectAll();
        return true;
    }
    const bool extend = multipleSelection && last >= 0 && mods.isShiftDown();
    const auto to = [&] (int item) {
        if (total > 0)
            moveTo (juce::jlimit (0, total - 1, item), extend);
    };
    const int code = key.getKeyCode();
    if (code == previousKey)
        to (juce::jmax (0, last - 1));
    else if (code == nextKey)
        to (last < 0 ? 1 : last + 1);
    else if (code == juce::KeyPress::pageUpKey)
        to (juce::jmax (0, last - page));
    else if (code == juce::KeyPress::pageDownKey)
        to (juce::jmax (0, last) + page);
    else if (code == juce::KeyPress::homeKey)
        to (0);
    else if (code == juce::KeyPress::endKey)
        to (total - 1);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (last >= 0)
            deleteItem (last);
    }
    else
        return false;
    return true;
}

bool VerticalScrollBox::keyPressed (const juce::KeyPress& key)
{
    auto* listModel = getModel();
    const int total = listModel != nullptr ? listModel->getNumRows() : 0;
    const int last = getLastRowSelected();
    auto* view = getViewport();
    const int page = juce::jmax (1, (view != nullptr ? view->getViewHeight() : getHeight()) / juce::jmax (1, getRowHeight()));
    const ListKeyRules rules {
        juce::KeyPress::upKey, juce::KeyPress::downKey, page, total, last, multipleSelection,
        [this, last] (int row, bool extend) {
            if (extend)
                selectRangeOfRows (last, row);
            else
                selectRow (row);
        },
        [this, total] { if (total > 0) selectRangeOfRows (0, total - 1); },
        [this, listModel] (int row) { if (listModel != nullptr && isRowSelected (row)) listModel->deleteKeyPressed (row); }
    };
    return rules.apply (key);
}

bool ScrollBox::keyPressed (const juce::KeyPress& key)
{
    const int last = getLastRowSelected();
    const ListKeyRules rules {
        juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::jmax (1, viewport.getViewWidth() / itemWidth), numRows, last,
        multipleSelection,
        [this, last] (int row, bool extend) {
            if (extend)
                selectRangeOfRows (last, row);
            else
                selectRow (row);
            // A key on the item already selected still shows it.
            scrollToShow (row);
        },
        [this] {
            juce::SparseSet<int> all;
            if (numRows > 0)
                all.addRange ({ 0, numRows });
            setSelectedRows (all);
        },
        [this] (int row) { if (model != nullptr && isRowSelected (row)) model->deleteKeyPressed (row); }
    };
    return rules.apply (key);
}

void ScrollBox::scrollToShow (int row, std::optional<int> jumpedFrom)
{
    if (getWidth() <= 0 || getHeight() <= 0 || row < 0)
        return;
    const auto item = getItemBounds (row);
    const int left = viewport.getViewPositionX(), width = viewport.getViewWidth();
    const int onScreen = width / itemWidth;
    if (item.getX() < left)
        viewport.setViewPosition (item.getX(), viewport.getViewPositionY());
    else if (item.getRight() > left + width)
    {
        // A screenful or more at once (page down, end) shows the item at the left,
        // as far as the view stays full, rather than just at the right edge.
        if (jumpedFrom.has_value() && row >= *jumpedFrom + onScreen && onScreen < numRows - 1)
            viewport.setViewPosition (juce::jlimit (0, juce::jmax (0, numRows - onScreen), row) * itemWidth, viewport.getViewPositionY());
        else
            viewport.setViewPosition (item.getRight() - width, viewport.getViewPositionY());
    }
}

void ScrollBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (passingWheelOn)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    passingWheelOn = true;
    viewport.mouseWheelMove (e.getEventRelativeTo (&viewport), wheel);
    passingWheelOn = false;
}

juce::Image ScrollBox::createSnapshotOfSelectedRows (int& x, int& y)
{
    juce::Image snapshot (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics g (snapshot);
        for (auto& column : columns)
            if (column->isVisible() && isRowSelected (column->getRow()))
            {
                const auto at = getLocalPoint (column.get(), juce::Point<int>());
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (at);
                if (g.reduceClipRegion (column->getLocalBounds()))
                    column->paintEntireComponent (g, false);
            }
    }
    snapshot.multiplyAllAlphas (0.6f);
    x = 0;
    y = 0;
    return snapshot;
}

void ScrollBox::changed()
{
    if (model != nullptr)
        model->selectedRowsChanged (getLastRowSelected());
}
}
