#include <skarn/skarn_ScrollBox.h>

namespace skarn
{
class ScrollBox::Content : public juce::Component
{
public:
    explicit Content (ScrollBox& b) : box (b) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        box.grabKeyboardFocus();
        const int row = box.getRowAt (e.getEventRelativeTo (&box).getPosition());
        if (row < 0)
            return;
        box.selectRow (row, e.mods.isShiftDown(), e.mods.isCommandDown());
    }

private:
    ScrollBox& box;
};

// One item's column: painted by the model inside the box's insets; clicks go
// through to the strip, which selects by position.
class ScrollBox::Column : public juce::Component
{
public:
    explicit Column (ScrollBox& b) : box (b) { setInterceptsMouseClicks (false, false); }

    void update (int newRow, bool isSelected)
    {
        if (newRow == row && isSelected == selected)
            return;
        row = newRow;
        selected = isSelected;
        repaint();
    }
    int getRow() const noexcept { return row; }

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
    int row = -1;
    bool selected = false;
};

ScrollBox::ScrollBox (const juce::String& name, juce::ListBoxModel* m) : model (m), content (std::make_unique<Content> (*this))
{
    setName (name);
    setWantsKeyboardFocus (true);
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (false, true);
    addAndMakeVisible (viewport);
    updateContent();
}

ScrollBox::~ScrollBox()
{
    columns.clear();
    viewport.setViewedComponent (nullptr, false);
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
    const int start = header != nullptr ? header->getWidth() : 0;
    const int count = viewport.getMaximumVisibleWidth() / itemWidth + 1;
    while ((int) columns.size() < count)
        content->addChildComponent (*columns.emplace_back (std::make_unique<Column> (*this)));
    while ((int) columns.size() > count)
        columns.pop_back();
    const int first = juce::jmax (0, (viewport.getViewPositionX() - start) / itemWidth);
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
    numRows = model != nullptr ? model->getNumRows() : 0;
    if (! selected.isEmpty() && selected[selected.size() - 1] >= numRows)
    {
        selected.removeRange ({ numRows, std::numeric_limits<int>::max() });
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
        content->removeChildComponent (header.get());
    header = std::move (newHeader);
    if (header != nullptr)
        content->addAndMakeVisible (*header);
    layout();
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
    updateColumns();
    if (notify != juce::dontSendNotification)
        changed();
}

void ScrollBox::selectRow (int row, bool extend, bool toggle)
{
    if (row < 0 || row >= numRows)
        return;
    auto next = selected;
    if (multipleSelection && toggle)
    {
        if (next.contains (row))
            next.removeRange ({ row, row + 1 });
        else
            next.addRange ({ row, row + 1 });
    }
    else if (multipleSelection && extend && lastClicked >= 0)
    {
        next.clear();
        next.addRange ({ juce::jmin (row, lastClicked), juce::jmax (row, lastClicked) + 1 });
    }
    else
    {
        next.clear();
        next.addRange ({ row, row + 1 });
    }
    if (! extend)
        lastClicked = row;
    setSelectedRows (next);
}

void ScrollBox::deselectAllRows()
{
    setSelectedRows ({});
}

int ScrollBox::getLastRowSelected() const
{
    return lastClicked >= 0 && selected.contains (lastClicked) ? lastClicked : (selected.isEmpty() ? -1 : selected[selected.size() - 1]);
}

juce::Rectangle<int> ScrollBox::getItemBounds (int row) const
{
    const int start = header != nullptr ? header->getWidth() : 0;
    return { start + row * itemWidth, 0, itemWidth, content->getHeight() };
}

int ScrollBox::getRowAt (juce::Point<int> positionInBox) const
{
    const auto p = content->getLocalPoint (this, positionInBox);
    const int start = header != nullptr ? header->getWidth() : 0;
    if (p.x < start)
        return -1;
    const int row = (p.x - start) / itemWidth;
    return row < numRows ? row : -1;
}

void ScrollBox::resized()
{
    viewport.setBounds (getLocalBounds());
    layout();
}

void ScrollBox::layout()
{
    const int height = juce::jmax (0, viewport.getMaximumVisibleHeight());
    const int start = header != nullptr ? header->getWidth() : 0;
    if (header != nullptr)
        header->setBounds (0, 0, header->getWidth(), height);
    content->setSize (juce::jmax (start + numRows * itemWidth, viewport.getMaximumVisibleWidth()), height);
    updateColumns();
    for (auto& c : columns)
        c->repaint();
}

bool ScrollBox::keyPressed (const juce::KeyPress& key)
{
    const int last = getLastRowSelected();
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
    {
        const int step = key.isKeyCode (juce::KeyPress::leftKey) ? -1 : 1;
        const int row = juce::jlimit (0, numRows - 1, last < 0 ? 0 : last + step);
        selectRow (row, multipleSelection && key.getModifiers().isShiftDown(), false);
        if (! key.getModifiers().isShiftDown())
            lastClicked = row;
        viewport.autoScroll (getItemBounds (row).getCentreX() - viewport.getViewPositionX(), 1, 1, 1);
        return true;
    }
    if (multipleSelection && key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
    {
        juce::SparseSet<int> all;
        if (numRows > 0)
            all.addRange ({ 0, numRows });
        setSelectedRows (all);
        return true;
    }
    return false;
}

void ScrollBox::changed()
{
    if (model != nullptr)
        model->selectedRowsChanged (getLastRowSelected());
}
}
