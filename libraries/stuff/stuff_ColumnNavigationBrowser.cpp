#include <stuff/stuff_ColumnNavigationBrowser.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_RepositoryViewDrawing.h>
#include <stuff/stuff_Row.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_Style.h>

#include <algorithm>
#include <numeric>

namespace stuff
{
namespace
{
juce::Colour colourOr (const juce::Component& c, int id, juce::Colour fallback)
{
    if (c.isColourSpecified (id) || c.getLookAndFeel().isColourSpecified (id))
        return c.findColour (id);
    return fallback;
}

/** Equal shares of the width; leftover pixels go to the leftmost items. */
std::vector<juce::Rectangle<int>> shareWidth (juce::Rectangle<int> area, int count, int gap)
{
    std::vector<juce::Rectangle<int>> out;
    if (count <= 0)
        return out;
    const int usable = juce::jmax (0, area.getWidth() - gap * (count - 1));
    const int each = usable / count, extra = usable % count;
    int x = area.getX();
    for (int i = 0; i < count; ++i)
    {
        const int w = each + (i < extra ? 1 : 0);
        out.emplace_back (x, area.getY(), w, area.getHeight());
        x += w + gap;
    }
    return out;
}

void drawArrow (juce::Graphics& g, float fromX, float toX, float y)
{
    juce::Path p;
    p.addArrow ({ fromX, y, toX, y }, 2.0f, 9.0f, 7.0f);
    g.fillPath (p);
}
}

//==============================================================================
ColumnNavigationHeader::ColumnNavigationHeader (ColumnNavigationBrowser& o)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), owner (o)
{
    valuesInput.setValue (lube::Values());
    columnNameInput.setValue (juce::String());
    textPort.setValue (juce::String());
    addPort (&valuesInput);
    addPort (&selectionInput);
    addPort (&columnNameInput);
}

ColumnNavigationHeader::~ColumnNavigationHeader()
{
    removePort (&valuesInput);
    removePort (&selectionInput);
    removePort (&columnNameInput);
}

void ColumnNavigationHeader::mouseMove (const juce::MouseEvent& e) { owner.headerMouseMove (*this, e); }
void ColumnNavigationHeader::mouseEnter (const juce::MouseEvent& e) { owner.headerMouseEnter (*this, e); }
void ColumnNavigationHeader::mouseExit (const juce::MouseEvent& e) { owner.headerMouseExit (*this, e); }
void ColumnNavigationHeader::mouseDown (const juce::MouseEvent& e) { owner.headerMouseDown (*this, e); }
void ColumnNavigationHeader::mouseDrag (const juce::MouseEvent& e) { owner.headerMouseDrag (*this, e); }
void ColumnNavigationHeader::mouseUp (const juce::MouseEvent& e) { owner.headerMouseUp (*this, e); }

void ColumnNavigationHeader::portsChanged()
{
    value = lube::Value();
    auto view = columnsViewInput.getReference();
    if (view == nullptr)
        return;
    const auto id = lube::getPropertyId (columnNameInput.getValue());
    auto* column = dynamic_cast<NavigatorColumn*> (view->findColumn (id));
    const auto values = valuesInput.getValue();
    const auto selection = selectionInput.getValue();
    juce::String text;
    const auto label = column != nullptr ? column->label : juce::String();
    if (selection.isEmpty())
        text << (column != nullptr ? column->allLabel : label) << " (" << values.size() << ")";
    else if (selection.size() == 1)
    {
        value = values.get (selection[0]);
        text << label << ": ";
    }
    else
        text << (column != nullptr ? column->multipleLabel : label) << " (" << selection.size() << ")";
    setText (text);
    repaint();
}

void ColumnNavigationHeader::setText (const juce::String& text)
{
    if (text == textPort.getValue())
        return;
    textPort.setValue (text);
    repaint();
    owner.repaint();
}

void ColumnNavigationHeader::paint (juce::Graphics& g)
{
    if (value.isVoid())
        return;
    const juce::Font bold ((float) getHeight() * 0.5f, juce::Font::bold);
    const int w = bold.getStringWidth (textPort.getValue());
    const int h = getHeight() < 9 ? 0 : getHeight() - 8;
    lube::Style style (lube::Style::getDefault());
    style.setTextColour (colourOr (*this, 0x20100101, juce::Colour (0xffe0e0e0)));
    style.setLookAndFeel (&getLookAndFeel());
    lube::drawValue (value, g, { w + 4, 4, juce::jmax (0, getWidth() - w - 8), h }, style);
}

void ColumnNavigationHeader::showColumnMenu()
{
    auto view = columnsViewInput.getReference();
    if (view == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addSectionHeader (juce::translate ("Visible Properties"));
    auto ids = view->getColumnIds();
    std::sort (ids.begin(), ids.end(), [&] (lube::Id a, lube::Id b) { return lube::ColumnsView::compareLabels (*view, a, b); });
    ColumnsViewRef ref (view);
    for (auto id : ids)
    {
        const bool visible = ref.isColumnVisible (id);
        menu.addItem ((int) id.get(), juce::translate (view->findColumn (id)->label), ! visible, visible);
    }
    menu.addSeparator();
    menu.addItem (ColumnNavigationBrowser::defaultItemId, juce::translate ("Default"));
    juce::Component::SafePointer<ColumnNavigationHeader> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result) {
        // The choice applies only while its header still exists.
        if (safe != nullptr)
            safe->applyMenuChoice (result);
    });
}

void ColumnNavigationHeader::applyMenuChoice (int itemId)
{
    auto view = columnsViewInput.getReference();
    if (itemId == 0 || view == nullptr)
        return;
    if (itemId == ColumnNavigationBrowser::defaultItemId)
    {
        owner.notifyResetToDefault (view.get());
        return;
    }
    const lube::Id chosen ((uint64_t) (uint32_t) itemId);
    ColumnsViewRef ref (view);
    if (view->findColumn (chosen) == nullptr || ref.isColumnVisible (chosen))
        return;
    const auto current = lube::getPropertyId (columnNameInput.getValue());
    ref.setColumnVisible (current, false);
    ref.setColumnVisible (chosen, true);
    view->moveColumn (chosen, owner.indexOfHeader (this));
    juce::Component::SafePointer<ColumnNavigationHeader> safe (this);
    owner.notifyColumnsChanged (view.get());
    if (safe != nullptr)
        columnNameInput.setValue (lube::getPropertyName (chosen));
}

//==============================================================================
DragOverlayComp::DragOverlayComp (const juce::Image& source) : image (source.convertedToFormat (juce::Image::ARGB))
{
    image.multiplyAllAlphas (0.8f);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

void DragOverlayComp::paint (juce::Graphics& g)
{
    g.drawImageAt (image, 0, 0);
}

//==============================================================================
SubtleResizerBar::SubtleResizerBar (juce::StretchableLayoutManager* layoutToUse, int itemIndexToUse, bool isVerticalToUse)
    : juce::StretchableLayoutResizerBar (layoutToUse, itemIndexToUse, isVerticalToUse), vertical (isVerticalToUse)
{
}

void SubtleResizerBar::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    auto& drawing = getRepositoryViewDrawing (getLookAndFeel());
    if (vertical)
    {
        g.setOrigin (getWidth() / 2, 0);
        g.reduceClipRegion (0, 0, 1, getHeight());
        drawing.drawSubtleResizerBar (g, 1, getHeight(), true, isMouseOver(), isMouseButtonDown());
    }
    else
    {
        g.setOrigin (0, getHeight() / 2);
        g.reduceClipRegion (0, 0, getWidth(), 1);
        drawing.drawSubtleResizerBar (g, getWidth(), 1, false, isMouseOver(), isMouseButtonDown());
    }
}

void SubtleResizerBar::resized()
{
    if (vertical && getWidth() != thickness)
        setBounds (getX() - 2, getY(), getWidth() + 4, getHeight());
    else if (! vertical && getHeight() != thickness)
        setBounds (getX(), getY() - 2, getWidth(), getHeight() + 4);
}

//==============================================================================
ColumnComparator::ColumnComparator (lube::Id c, bool up, Rows* r) : column (c), ascending (up), rows (r) {}

bool ColumnComparator::operator() (int64_t a, int64_t b) const
{
    auto rowA = rows->getRow (lube::Index (a));
    auto rowB = rows->getRow (lube::Index (b));
    const auto& va = rowA != nullptr ? rowA->getValue (column) : lube::Values().get (0);
    const auto& vb = rowB != nullptr ? rowB->getValue (column) : lube::Values().get (0);
    return ascending ? va < vb : vb < va;
}

//==============================================================================
ColumnNavigationBrowser::ColumnNavigationBrowser() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    addPort (&columnsViewInput);
}

ColumnNavigationBrowser::~ColumnNavigationBrowser()
{
    removePort (&columnsViewInput);
    cancelDrag();
    hovered = nullptr;
    lists.clear();
    headers.clear();
    models.clear();
}

void ColumnNavigationBrowser::setPipeline (ColumnNavigationPipeline* p)
{
    pipeline = p;
    rebuild();
}

void ColumnNavigationBrowser::portsChanged()
{
    if (hasChanged (&columnsViewInput))
        setPipeline (pipeline);
}

int ColumnNavigationBrowser::indexOfHeader (const ColumnNavigationHeader* header) const
{
    for (size_t i = 0; i < headers.size(); ++i)
        if (headers[i].get() == header)
            return (int) i;
    return -1;
}

void ColumnNavigationBrowser::cancelDrag()
{
    overlay.reset();
    dragSource = dragTarget = -1;
}

void ColumnNavigationBrowser::rebuild()
{
    // A rebuild while a header is dragged ends the drag first.
    cancelDrag();
    hovered = nullptr;
    // Hidden first, the old columns go without asking the window system, for
    // each of their many parts, whether they show.
    for (auto& h : headers)
        h->setVisible (false);
    for (auto& l : lists)
        l->setVisible (false);
    lists.clear();
    headers.clear();
    models.clear();
    if (pipeline != nullptr)
    {
        pipeline->setInput (columnsViewInput.getReference());
        for (int i = 0; i < pipeline->getNumStages(); ++i)
        {
            auto& stage = pipeline->getStage (i);
            auto header = std::make_unique<ColumnNavigationHeader> (*this);
            header->columnsViewInput.connect (&columnsViewInput, true);
            header->columnNameInput.setValue (stage.extractor->column.getValue());
            stage.extractor->column.connect (&header->columnNameInput, true);
            stage.filter->columnName.connect (&header->columnNameInput, true);

            auto model = std::make_unique<lube::ValuesListBoxModel>();
            auto list = std::make_unique<VerticalValueSelector> (*model);
            list->rowHeightInput.setValue (rowHeight);
            list->valuesInput.connect (&stage.extractor->values, true);
            list->titleInput.connect (&header->textPort, true);
            header->valuesInput.connect (&list->valuesInput, true);
            header->selectionInput.connect (&list->selectionInput, true);
            stage.selection->listSelection.connect (&list->selectedRowsPort, true);
            stage.selection->clickedEntry.connect (&list->lastSelectedRowPort, true);
            list->selectionInput.connect (&stage.selection->shownSelection, true);
            addChildComponent (*header);
            addChildComponent (*list);
            headers.push_back (std::move (header));
            lists.push_back (std::move (list));
            models.push_back (std::move (model));
        }
    }
    // Laid out while hidden, so that placing their parts (a list's rows)
    // does not ask the window system each time whether they show.
    layoutColumns();
    for (size_t i = 0; i < headers.size(); ++i)
    {
        headers[i]->setVisible (true);
        lists[i]->setVisible (true);
    }
}

void ColumnNavigationBrowser::layoutColumns()
{
    resized();
}

void ColumnNavigationBrowser::resized()
{
    const int n = (int) headers.size();
    std::vector<int> order ((size_t) n);
    std::iota (order.begin(), order.end(), 0);
    if (dragSource >= 0 && dragTarget >= 0 && dragSource != dragTarget)
    {
        order.erase (order.begin() + dragSource);
        order.insert (order.begin() + dragTarget, dragSource);
    }
    const auto top = shareWidth ({ 0, 0, getWidth(), headerHeight }, n, 1);
    const auto bottom = shareWidth ({ 0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight) }, n, 1);
    for (int slot = 0; slot < n; ++slot)
    {
        headers[(size_t) order[(size_t) slot]]->setBounds (top[(size_t) slot]);
        lists[(size_t) order[(size_t) slot]]->setBounds (bottom[(size_t) slot]);
    }
    repaint();
}

void ColumnNavigationBrowser::paint (juce::Graphics& g)
{
    auto& drawing = getRepositoryViewDrawing (getLookAndFeel());
    juce::Array<juce::Rectangle<int>> rects;
    for (auto& h : headers)
        rects.add (h->getBounds().withWidth (h->getWidth() + 1));
    drawing.drawTableHeaderColumnLines (g, getWidth(), headerHeight, rects);

    for (size_t i = 0; i < headers.size(); ++i)
    {
        auto* header = headers[i].get();
        const int w = header->getWidth(), h = header->getHeight();
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (header->getPosition());
        g.reduceClipRegion (0, 0, w + 1, h);
        const bool down = header->isMouseButtonDown();
        if (dragSource >= 0 && down)
        {
            g.setColour (juce::Colour (0xff000000));
            const float y = (float) ((h - 12) / 2 + 6);
            drawArrow (g, (float) (w - 16), (float) (w - 25), y);
            drawArrow (g, (float) (w - 14), (float) (w - 5), y);
        }
        else if (! lists[i]->getList().getSelectedRows().isEmpty())
        {
            juce::Path x;
            x.startNewSubPath (0.3f, 0.3f);
            x.lineTo (0.7f, 0.7f);
            x.startNewSubPath (0.3f, 0.7f);
            x.lineTo (0.7f, 0.3f);
            juce::Path stroke;
            juce::PathStrokeType (0.1f).createStrokedPath (stroke, x);
            stroke.applyTransform (stroke.getTransformToScaleToFit (juce::Rectangle<float> ((float) (w - 17), (float) ((h - 12) / 2), 12.0f, 12.0f), true));
            g.setColour (header == hovered ? juce::Colour (0xff000000) : juce::Colour (0xffd3d3d3));
            g.fillPath (stroke);
        }
        getLookAndFeel().drawTableHeaderColumn (g, drawingHeader, header->getText(), (int) i + 1, w + 1, h, header == hovered,
                                                header == hovered && down, 0);
    }
    g.setColour (colourOr (*this, (int) linesColourId, juce::Colour (0xff101010)));
    for (auto& l : lists)
        g.drawVerticalLine (l->getRight(), (float) l->getY(), (float) l->getBottom());
}

void ColumnNavigationBrowser::headerMouseMove (ColumnNavigationHeader& header, const juce::MouseEvent&)
{
    hovered = &header;
    repaint();
}

void ColumnNavigationBrowser::headerMouseEnter (ColumnNavigationHeader& header, const juce::MouseEvent&)
{
    hovered = &header;
    repaint();
}

void ColumnNavigationBrowser::headerMouseExit (ColumnNavigationHeader&, const juce::MouseEvent&)
{
    hovered = nullptr;
    repaint();
}

void ColumnNavigationBrowser::headerMouseDown (ColumnNavigationHeader&, const juce::MouseEvent& e)
{
    repaint();
    cancelDrag();
    mouseDownX = e.x;
}

void ColumnNavigationBrowser::headerMouseDrag (ColumnNavigationHeader& header, const juce::MouseEvent& e)
{
    if (dragSource < 0)
    {
        if (! e.mouseWasDraggedSinceMouseDown() || e.mods.isRightButtonDown() || e.mods.isPopupMenu())
            return;
        const int index = indexOfHeader (&header);
        if (index < 0)
            return;
        overlay.reset();
        dragSource = dragTarget = index;
        overlay = std::make_unique<DragOverlayComp> (createComponentSnapshot (header.getBounds()));
        addAndMakeVisible (*overlay);
        overlay->setBounds (header.getBounds());
    }
    dragStep (header, e);
}

void ColumnNavigationBrowser::dragStep (ColumnNavigationHeader& header, const juce::MouseEvent& e)
{
    if (dragSource < 0 || overlay == nullptr)
        return;
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (p.y < -50 || p.y >= getHeight() + 50)
        return;
    const int x = juce::jlimit (0, juce::jmax (0, getWidth() - overlay->getWidth()), header.getX() + (e.x - mouseDownX));
    overlay->setBounds (x, 0, overlay->getWidth(), getHeight());
    overlay->setVisible (true);

    const int n = (int) headers.size();
    const auto slots = shareWidth ({ 0, 0, getWidth(), headerHeight }, n, 1);
    for (int step = 0; step < n; ++step)
    {
        const int left = overlay->getX(), right = overlay->getRight();
        const auto& here = slots[(size_t) dragTarget];
        if (dragTarget > 0
            && std::abs (left - slots[(size_t) dragTarget - 1].getX()) < std::abs (right - here.getRight()))
            --dragTarget;
        else if (dragTarget < n - 1
                 && std::abs (right - slots[(size_t) dragTarget + 1].getRight()) < std::abs (left - here.getX()))
            ++dragTarget;
        else
            break;
        layoutColumns();
    }
}

void ColumnNavigationBrowser::headerMouseUp (ColumnNavigationHeader& header, const juce::MouseEvent& e)
{
    juce::Component::SafePointer<ColumnNavigationHeader> safe (&header);
    if (! e.mouseWasDraggedSinceMouseDown())
    {
        if (e.mods.isPopupMenu())
            header.showColumnMenu();
        else if (const int index = indexOfHeader (&header); index >= 0)
            lists[(size_t) index]->deselectAllRows();
    }
    if (safe == nullptr)
        return;
    dragStep (header, e);
    endDrag();
    if (safe != nullptr && indexOfHeader (safe.getComponent()) >= 0)
        hovered = safe.getComponent();
    overlay.reset();
    repaint();
}

void ColumnNavigationBrowser::endDrag()
{
    const int source = dragSource, target = dragTarget;
    cancelDrag();
    if (source < 0 || target < 0 || source == target)
    {
        layoutColumns();
        return;
    }
    if (pipeline != nullptr)
        pipeline->moveStage (source, target);
    auto move = [source, target] (auto& v) {
        auto item = std::move (v[(size_t) source]);
        v.erase (v.begin() + source);
        v.insert (v.begin() + target, std::move (item));
    };
    move (headers);
    move (lists);
    move (models);
    if (auto view = columnsViewInput.getReference())
    {
        for (size_t i = 0; i < headers.size(); ++i)
            view->moveColumn (lube::getPropertyId (headers[i]->columnNameInput.getValue()), (int) i);
        notifyColumnsChanged (view.get());
    }
    layoutColumns();
}
}
