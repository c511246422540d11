#include <stuff/stuff_NodeDockLayoutManager.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>

#include <stdexcept>

namespace stuff
{
LayoutItem::LayoutItem (const juce::String& name, ButtonStyle styleToUse) : juce::DrawableButton (name, styleToUse) {}

LayoutItem::~LayoutItem() = default;

void LayoutItem::paint (juce::Graphics& g)
{
    if (auto* lf = findRepositoryLookAndFeel (*this))
        lf->drawNodeDockButtonOverlay (g, getWidth(), getHeight(), hasFlag (currentFlag));
    juce::DrawableButton::paint (g);
}

void LayoutItem::paintButton (juce::Graphics& g, bool, bool)
{
    if (auto* lf = findRepositoryLookAndFeel (*this))
        lf->drawNodeDockButton (*this, g, hasFlag (currentFlag));
}

void LayoutItem::buttonStateChanged()
{
    juce::DrawableButton::buttonStateChanged();
    // The look-and-feel draws the image itself.
    for (auto* child : getChildren())
        child->setVisible (false);
}

void LayoutItem::enablementChanged()
{
    juce::DrawableButton::enablementChanged();
    buttonStateChanged();
}

//==============================================================================
NodeDockLayoutManager::NodeDockLayoutManager()
{
    startTimer (tickInterval);
}

NodeDockLayoutManager::~NodeDockLayoutManager()
{
    stopTimer();
}

void NodeDockLayoutManager::setDock (juce::Component* newDock)
{
    dock = newDock;
}

void NodeDockLayoutManager::checkIndex (int index, const char* operation) const
{
    if (index < 0 || index >= (int) items.size())
        throw std::out_of_range (std::string ("NodeDockLayoutManager::") + operation + ": no item "
                                 + std::to_string (index));
}

LayoutItem* NodeDockLayoutManager::getItem (int index) const
{
    checkIndex (index, "getItem");
    return items[(size_t) index].button;
}

void NodeDockLayoutManager::layoutItems()
{
    float sum = 0.0f;
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto& item = items[i];
        item.position = sum;
        item.button->layoutIndex = (int) i;
        item.button->setTopLeftPosition (0, (int) (item.position + item.extra));
        const bool shown = item.button->hasFlag (LayoutItem::shownFlag);
        item.button->setVisible (shown);
        if (shown)
            sum += (float) buttonSize;
    }
}

void NodeDockLayoutManager::updateSize()
{
    contentHeight = 0;
    for (auto& item : items)
        if (item.button->hasFlag (LayoutItem::shownFlag))
            contentHeight = (int) (item.extra + item.position + (float) item.button->getHeight());
    if ((dropState.flags & insertionAtEnd) != 0)
        contentHeight += dropState.gapHeight;

    if (dock != nullptr)
        dock->setSize (buttonSize, juce::jmax (minimumHeight, contentHeight));

    if (dropState.gapHeight != lastGapHeight)
        lastGapHeight = dropState.gapHeight;
    else if (dropState.indicatorPosition != lastIndicatorPosition)
        lastIndicatorPosition = dropState.indicatorPosition;
    else if (dropState.flags != lastDropState)
        lastDropState = dropState.flags;
    else
        return;
    if (dock != nullptr)
        dock->repaint();
}

void NodeDockLayoutManager::setButtonSize (int size, int minimum)
{
    buttonSize = size;
    dropState.indicatorLength = size;
    gapSize = (int) ((float) size * 0.75f);
    minimumHeight = minimum;
    // The buttons stand one size apart: a new size places them again.
    layoutItems();
    updateSize();
}

void NodeDockLayoutManager::addAnimation (float start, float end, int fromIndex, LayoutItem* button, int flags)
{
    Animation a;
    a.id = ++nextAnimationId;
    a.button = button;
    a.fromIndex = fromIndex;
    a.start = start;
    a.end = end;
    a.current = start;
    a.duration = animationDuration;
    a.flags = flags;
    animations.push_back (a);
}

NodeDockLayoutManager::Animation* NodeDockLayoutManager::findAnimation (int id)
{
    for (auto& a : animations)
        if (a.id == id)
            return &a;
    return nullptr;
}

void NodeDockLayoutManager::closeGap (int flag)
{
    if (auto* gap = findAnimation (gapAnimationId))
    {
        gap->flags &= ~openGap;
        gap->flags |= flag;
    }
}

void NodeDockLayoutManager::insertItem (LayoutItem* button, int index)
{
    jassert (button != nullptr);
    if (index > (int) items.size())
        throw std::out_of_range ("NodeDockLayoutManager::insertItem: no place " + std::to_string (index));
    if (index < 0)
    {
        index = (int) items.size();
        items.push_back ({ button });
    }
    else
        items.insert (items.begin() + index, Item { button });

    button->layoutIndex = index;
    button->setSize (buttonSize, buttonSize);
    button->setVisible (false);
    for (auto& item : items)
        item.extra = 0.0f;
    layoutItems();
    updateSize();
}

void NodeDockLayoutManager::removeItem (int index)
{
    checkIndex (index, "removeItem");
    auto* button = items[(size_t) index].button;
    items.erase (items.begin() + index);
    for (auto& a : animations)
        if (a.button == button)
            a.button = nullptr;
    if (draggedItem == button)
        draggedItem = nullptr;

    if (index == (int) items.size() || ! button->hasFlag (LayoutItem::shownFlag))
    {
        layoutItems();
        updateSize();
    }
    else
        addAnimation ((float) buttonSize, 0.0f, index, nullptr, showAtEnd);
}

void NodeDockLayoutManager::setItemShown (int index, bool shown)
{
    checkIndex (index, "setItemShown");
    auto* button = items[(size_t) index].button;
    if (button->hasFlag (LayoutItem::shownFlag) == shown)
        return;
    if (index == (int) items.size() - 1)
    {
        button->setVisible (shown);
        button->setFlag (LayoutItem::shownFlag, shown);
        return;
    }
    if (shown)
        addAnimation (0.0f, (float) buttonSize, index + 1, button, showAtEnd);
    else
    {
        button->setVisible (false);
        button->setFlag (LayoutItem::shownFlag, false);
        addAnimation ((float) buttonSize, 0.0f, index + 1, nullptr, 0);
    }
}

void NodeDockLayoutManager::toggleItemShown (int index)
{
    checkIndex (index, "toggleItemShown");
    setItemShown (index, ! items[(size_t) index].button->hasFlag (LayoutItem::shownFlag));
}

void NodeDockLayoutManager::startDrag (LayoutItem* button)
{
    setItemShown (button->layoutIndex, false);
    draggedItem = button;
}

void NodeDockLayoutManager::timerCallback()
{
    advance (juce::Time::getMillisecondCounter());
}

void NodeDockLayoutManager::advance (juce::uint32 now)
{
    if (lastTick == 0)
        lastTick = now - (juce::uint32) tickInterval;
    const int elapsed = (int) (now - lastTick);
    hoverTime += elapsed;

    if (reevaluate)
        dragMove (lastY, lastAllowedKinds);

    for (auto& item : items)
        item.extra = 0.0f;

    for (auto& a : animations)
    {
        if ((a.flags & runBack) != 0)
        {
            a.flags &= ~runBack;
            a.elapsed = 0;
            a.end = a.start;
            a.start = a.current;
        }
        if ((a.flags & jump) != 0)
        {
            a.flags &= ~jump;
            a.current = a.start;
            a.elapsed = a.duration;
        }
        else
        {
            a.elapsed = juce::jmin (a.duration, a.elapsed + elapsed);
            a.current = a.start + (a.end - a.start) * (float) a.elapsed / (float) a.duration;
        }
        for (int i = juce::jmax (0, a.fromIndex); i < (int) items.size(); ++i)
            items[(size_t) i].extra += a.current;
        if (a.id == gapAnimationId && (dropState.flags & (insertionBeforeTarget | insertionAfterTarget)) != 0)
            dropState.gapHeight = (int) a.current;
    }

    layoutItems();

    for (auto it = animations.begin(); it != animations.end();)
    {
        if (it->elapsed < it->duration || (it->flags & openGap) != 0)
        {
            ++it;
            continue;
        }
        if (it->button != nullptr)
        {
            const bool show = (it->flags & showAtEnd) != 0;
            it->button->setVisible (show);
            it->button->setFlag (LayoutItem::shownFlag, show);
        }
        if (it->id == gapAnimationId)
        {
            dropState.flags = 0;
            gapAnimationId = -1;
        }
        it = animations.erase (it);
    }

    lastTick = now;
    updateSize();
}

std::pair<int, int> NodeDockLayoutManager::hitTest (int yInt)
{
    const float y = (float) yInt;
    const float size = (float) buttonSize, gap = (float) gapSize;
    const int previousKind = dropKind, previousIndex = dropIndex;
    const bool gapIsOpen = (previousKind & insertionKinds) != 0;
    const int firstShifted = (previousKind & afterKinds) != 0 ? previousIndex + 1 : previousIndex;
    const int last = (int) items.size() - 1;

    for (int i = 0; i <= last; ++i)
    {
        if (! isShown (i))
            continue;
        float top = items[(size_t) i].position;
        if (gapIsOpen && i >= firstShifted)
            top += gap;

        int kind = 0;
        if (i == previousIndex && gapIsOpen)
        {
            if ((previousKind & beforeKinds) != 0 && y < top)
            {
                if (y >= top - gap && y <= top - gap * 0.5f)
                    kind = inGapBeforeUpper;
                else if (y >= top - gap * 0.5f && y <= top)
                    kind = inGapBeforeLower;
            }
            else if ((previousKind & afterKinds) != 0 && y >= top + size)
            {
                const float b = top + size;
                if (y <= b + gap * 0.6666f)
                    kind = inGapAfterFirst;
                else if (y <= b + gap)
                    kind = inGapAfterRest;
            }
        }
        if (kind == 0 && y >= top && y <= top + size)
        {
            if (y < top + size * 0.25f)
                kind = insertBefore;
            else if (y <= top + size * 0.75f)
                kind = dropOnto;
            else
                kind = insertAfter;
        }
        if (kind != 0)
        {
            if (i == last && kind == inGapAfterRest)
                kind = inGapAfterFirst;
            return { kind, i };
        }
    }

    if (draggedItem != nullptr && draggedItem->layoutIndex >= 0 && draggedItem->layoutIndex <= last)
    {
        const float p = items[(size_t) draggedItem->layoutIndex].position;
        if (y >= p && y <= p + size)
        {
            dropState.flags = 0;
            return { noTarget, draggedItem->layoutIndex };
        }
    }
    return { inGapAfterFirst, last };
}

void NodeDockLayoutManager::clearTargetHighlight()
{
    if ((dropState.flags & dropOntoTarget) != 0 && dropState.target >= 0 && dropState.target < (int) items.size())
    {
        auto* target = items[(size_t) dropState.target].button;
        target->setFlag (LayoutItem::dropTargetFlag, false);
        target->repaint();
    }
}

void NodeDockLayoutManager::dragMove (int y, int allowed)
{
    lastY = y;
    lastAllowedKinds = allowed;
    reevaluate = false;

    // The hit test may clear the drop state: take the old target's mark off first.
    clearTargetHighlight();

    if (allowed == noTarget)
    {
        dropKind = noTarget;
        dropState.flags = 0;
        dropState.gapHeight = 0;
        return;
    }

    auto [kind, index] = hitTest (y);
    // With no button there is nothing to drop onto and nothing to wait for.
    const bool onAnItem = index >= 0;

    if ((kind & insertionKinds) != 0 && (allowed & insertionKinds) == 0 && (allowed & dropOnto) != 0)
        kind = onAnItem ? dropOnto : noTarget;

    if ((kind & insertionKinds) == 0)
        hoverTime = 0;
    else if (hoverTime < hoverDelay && onAnItem)
    {
        reevaluate = true;
        kind = dropOnto;
    }

    if ((kind & dropOnto) != 0 && (allowed & dropOnto) == 0)
        kind = noTarget;

    if ((kind & noneOrOntoKinds) != 0
        || (index == dropIndex && (dropKind & (inGapBeforeUpper | inGapAfterFirst)) != 0
            && (kind & (inGapBeforeLower | inGapAfterRest)) != 0))
    {
        closeGap (runBack);
        gapAnimationId = -1;
    }

    if ((kind & dropOnto) != 0)
    {
        dropState.flags = dropOntoTarget;
        dropState.target = index;
        auto* target = items[(size_t) index].button;
        target->setFlag (LayoutItem::dropTargetFlag, true);
        target->repaint();
    }
    else if ((kind & insertionKinds) != 0)
    {
        if ((dropKind & insertionKinds) == 0)
        {
            closeGap (runBack);
            addAnimation (0.0f, (float) gapSize, kind == insertBefore ? index : index + 1, nullptr, openGap);
            dropState.gapHeight = 0;
            gapAnimationId = nextAnimationId;
        }
        dropState.target = index;
        if ((kind & afterKinds) != 0)
        {
            dropState.flags = insertionAfterTarget;
            int lastShown = -1;
            for (int i = (int) items.size(); --i >= 0;)
                if (isShown (i))
                {
                    lastShown = i;
                    break;
                }
            dropState.indicatorPosition = 0;
            if (onAnItem)
            {
                auto& item = items[(size_t) index];
                dropState.indicatorPosition = (int) (item.position + item.extra);
                if (index <= lastShown)
                    dropState.indicatorPosition += buttonSize;
            }
            if (index >= lastShown)
                dropState.flags |= insertionAtEnd;
        }
        else
        {
            dropState.flags = insertionBeforeTarget;
            if (index <= 0)
                dropState.indicatorPosition = 0;
            else
            {
                auto& before = items[(size_t) index - 1];
                dropState.indicatorPosition = (int) (before.position + before.extra) + (isShown (index - 1) ? buttonSize : 0);
            }
        }
    }
    else
    {
        dropState.flags = 0;
        dropState.gapHeight = 0;
    }

    dropKind = kind;
    dropIndex = index;
    updateSize();
}

int NodeDockLayoutManager::getInsertionIndex() const
{
    if ((dropKind & noneOrOntoKinds) != 0)
        return -1;
    return juce::jmin ((int) items.size(), dropIndex + ((dropKind & afterKinds) != 0 ? 1 : 0));
}

int NodeDockLayoutManager::finishMove (int dragged)
{
    checkIndex (dragged, "finishMove");
    int result = -1;
    if ((dropKind & noneOrOntoKinds) == 0)
    {
        result = juce::jmin ((int) items.size(), dropIndex + ((dropKind & afterKinds) != 0 ? 1 : 0));
        auto record = items[(size_t) dragged];
        record.button->setFlag (LayoutItem::shownFlag, true);
        record.button->setFlag (LayoutItem::draggedInsideFlag | LayoutItem::draggedOutsideFlag, false);
        items.erase (items.begin() + dragged);
        if (dragged < result)
            --result;
        items.insert (items.begin() + result, record);
    }
    for (auto& item : items)
        item.extra = 0.0f;
    clearTargetHighlight();
    dropKind = noTarget;
    dropState.flags = 0;
    dropState.gapHeight = 0;
    return result;
}

void NodeDockLayoutManager::endDrop (bool animate)
{
    clearTargetHighlight();
    dropState.flags = 0;
    if (gapAnimationId != -1)
        closeGap (animate ? runBack : jump);
    draggedItem = nullptr;
    dropIndex = 0;
    dropKind = noTarget;
    hoverTime = 0;
    reevaluate = false;
    layoutItems();
    updateSize();
}

int NodeDockLayoutManager::getItemY (int index) const
{
    checkIndex (index, "getItemY");
    int y = items[(size_t) index].button->getY();
    if ((dropState.flags & insertionBeforeTarget) != 0 && index <= dropState.target)
        y -= dropState.gapHeight;
    return y;
}

int NodeDockLayoutManager::getIndexAt (int y) const
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* b = items[i].button;
        if (b->hasFlag (LayoutItem::shownFlag) && b->getY() <= y && y <= b->getY() + buttonSize)
            return (int) i;
    }
    return -1;
}

int NodeDockLayoutManager::getFirstShownIndex() const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (isShown ((int) i))
            return (int) i;
    return -1;
}

int NodeDockLayoutManager::getLastShownIndex() const
{
    for (int i = (int) items.size(); --i >= 0;)
        if (isShown (i))
            return i;
    return -1;
}

int NodeDockLayoutManager::getNumShownItems() const
{
    int n = 0;
    for (size_t i = 0; i < items.size(); ++i)
        n += isShown ((int) i) ? 1 : 0;
    return n;
}

LayoutItem* NodeDockLayoutManager::getCurrentItem() const
{
    for (auto& item : items)
        if (item.button->hasFlag (LayoutItem::currentFlag))
            return item.button;
    return nullptr;
}
}
