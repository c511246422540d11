#include <skarn/skarn_DropZone.h>

namespace skarn
{
DropZone::DropZone() = default;
DropZone::~DropZone() = default;

juce::Component* DropZone::getZoneComponent()
{
    return dynamic_cast<juce::Component*> (this);
}

void DropZone::repaintZone()
{
    if (auto* c = getZoneComponent())
        c->repaint();
}

juce::DragAndDropTarget* DropZone::findInnerTarget (const SourceDetails& details)
{
    auto* zone = getZoneComponent();
    if (zone == nullptr)
        return nullptr;
    auto* parent = zone->getParentComponent();
    auto* grandParent = parent != nullptr ? parent->getParentComponent() : nullptr;
    if (grandParent == nullptr)
        return nullptr;

    const auto screen = zone->localPointToGlobal (details.localPosition);
    for (auto* child : grandParent->getChildren())
    {
        if (child == zone || child == parent)
            continue;
        auto* deepest = child->getComponentAt (child->getLocalPoint (nullptr, screen));
        if (deepest == nullptr)
            continue;
        auto* holder = deepest->getParentComponent();
        if (holder == nullptr || holder == zone)
            continue;
        auto* target = dynamic_cast<juce::DragAndDropTarget*> (holder);
        if (target != nullptr && target != this && target->isInterestedInDragSource (details))
            return target;
    }
    return nullptr;
}

void DropZone::startHovering (int x, int y, juce::Component* source)
{
    auto* zone = getZoneComponent();
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    cursorComponent = under != nullptr ? under : zone;
    if (! cursorSaved)
    {
        savedCursor = cursorComponent != nullptr ? cursorComponent->getMouseCursor() : juce::MouseCursor();
        cursorSaved = true;
    }
    updateCursor (x, y);
    dragOver = true;
    dragSource = source;
    repaintZone();
}

void DropZone::updateCursor (int x, int y)
{
    const auto wanted = getDragCursor (x, y);
    if (wanted != dragCursor)
    {
        dragCursor = wanted;
        if (cursorComponent != nullptr)
            cursorComponent->setMouseCursor (wanted);
    }
}

void DropZone::restoreCursor()
{
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
    if (cursorSaved && cursorComponent != nullptr)
        cursorComponent->setMouseCursor (savedCursor);
    cursorSaved = false;
    dragCursor = juce::MouseCursor();
    cursorComponent = nullptr;
}

//==============================================================================
bool DropZone::isInterestedInDragSource (const SourceDetails& details)
{
    if (findInnerTarget (details) != nullptr)
        return true;
    auto* zone = getZoneComponent();
    return zone != nullptr && zone->isEnabled()
           && isInterestedInDrag (details.description.toString(), details.sourceComponent.get());
}

void DropZone::itemDragEnter (const SourceDetails& details)
{
    if (auto* inner = findInnerTarget (details))
    {
        delegate = inner;
        delegate->itemDragEnter (details);
        dragOver = false;
        repaintZone();
        updateCursor (details.localPosition.x, details.localPosition.y);
        return;
    }
    startHovering (details.localPosition.x, details.localPosition.y, details.sourceComponent.get());
}

void DropZone::itemDragMove (const SourceDetails& details)
{
    auto* inner = findInnerTarget (details);
    if (delegate == nullptr)
    {
        if (inner != nullptr)
        {
            delegate = inner;
            delegate->itemDragEnter (details);
            delegate->itemDragMove (details);
            updateCursor (details.localPosition.x, details.localPosition.y);
            dragOver = false;
        }
        else if (trackMoves)
        {
            updateCursor (details.localPosition.x, details.localPosition.y);
        }
    }
    else if (inner == delegate)
    {
        delegate->itemDragMove (details);
        dragOver = false;
    }
    else
    {
        delegate->itemDragExit (details);
        delegate = nullptr;
        dragOver = true;
        dragSource = details.sourceComponent.get();
    }
    repaintZone();
}

void DropZone::itemDragExit (const SourceDetails& details)
{
    if (delegate != nullptr)
    {
        bool stillInside = false;
        if (auto* c = dynamic_cast<juce::Component*> (delegate))
        {
            const auto p = c->getMouseXYRelative();
            stillInside = c->getLocalBounds().contains (p) && c->hitTest (p.x, p.y);
        }
        if (! stillInside)
        {
            delegate->itemDragExit (details);
            restoreCursor();
            delegate = nullptr;
        }
    }
    else
    {
        restoreCursor();
    }
    dragOver = false;
    repaintZone();
    dragSource = nullptr;
}

void DropZone::itemDropped (const SourceDetails& details)
{
    if (delegate != nullptr)
    {
        auto* target = delegate;
        delegate = nullptr;
        target->itemDropped (details);
    }
    else
    {
        itemDroppedOnZone (details.description.toString(), details.sourceComponent.get(),
                           details.localPosition.x, details.localPosition.y);
    }
    restoreCursor();
    dragOver = false;
    repaintZone();
    dragSource = nullptr;
}

//==============================================================================
bool DropZone::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* zone = getZoneComponent();
    return zone != nullptr && zone->isEnabled() && isInterestedInFiles (files);
}

void DropZone::fileDragEnter (const juce::StringArray&, int x, int y)
{
    startHovering (x, y, nullptr);
}

void DropZone::fileDragMove (const juce::StringArray&, int x, int y)
{
    if (trackMoves)
    {
        updateCursor (x, y);
        repaintZone();
    }
}

void DropZone::fileDragExit (const juce::StringArray&)
{
    restoreCursor();
    dragOver = false;
    repaintZone();
}

void DropZone::filesDropped (const juce::StringArray& files, int x, int y)
{
    filesDroppedOnZone (files, x, y);
    fileDragExit (files);
}

//==============================================================================
bool DropZone::isInterestedInDrag (const juce::String&, juce::Component*) { return false; }
void DropZone::itemDroppedOnZone (const juce::String&, juce::Component*, int, int) {}
bool DropZone::isInterestedInFiles (const juce::StringArray&) { return false; }
void DropZone::filesDroppedOnZone (const juce::StringArray&, int, int) {}

juce::MouseCursor DropZone::getDragCursor (int, int)
{
    return juce::MouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void DropZone::paintOverlay (juce::Graphics& g)
{
    if (dragOver)
        paintDropHighlight (g, dragSource.getComponent());
}

void DropZone::paintDropHighlight (juce::Graphics& g, juce::Component* source)
{
    auto* zone = getZoneComponent();
    if (zone == nullptr || source == zone)
        return;
    const auto bounds = zone->getLocalBounds();
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (bounds);
    const auto grey = juce::Colour ((juce::uint8) 211, (juce::uint8) 211, (juce::uint8) 211);
    g.setColour (grey);
    g.drawRoundedRectangle (bounds.reduced (2).toFloat(), 2.0f, 2.0f);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText ("Drop Zone", bounds, juce::Justification::centred, true);
}
}
