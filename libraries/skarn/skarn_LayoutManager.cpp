#include <skarn/skarn_LayoutManager.h>

#include <algorithm>

namespace skarn
{
LayoutManager::~LayoutManager()
{
    clear();
}

void LayoutManager::setBorders (int x, int y) noexcept
{
    borderX = x;
    borderY = y;
}

void LayoutManager::setSpacing (int x, int y) noexcept
{
    spacingX = x;
    spacingY = y;
}

void LayoutManager::insert (Item item, int index)
{
    // Appended, then rotated into place: an index equal to the count appends.
    items.push_back (item);
    const int last = (int) items.size() - 1;
    const int at = std::clamp (index, 0, last);
    std::rotate (items.begin() + at, items.begin() + last, items.end());
}

void LayoutManager::addComponent (juce::Component* component, int size)
{
    insertComponent (component, getNumItems(), size);
}

void LayoutManager::insertComponent (juce::Component* component, int index, int size)
{
    Item item;
    item.kind = Item::component;
    item.target = component;
    item.size = size;
    insert (item, index);
}

void LayoutManager::addLayout (LayoutManager* layout, int size)
{
    insertLayout (layout, getNumItems(), size);
}

void LayoutManager::insertLayout (LayoutManager* layout, int index, int size)
{
    Item item;
    item.kind = Item::layout;
    item.nested = layout;
    item.size = size;
    insert (item, index);
}

void LayoutManager::addSpacer (int id, int size)
{
    insertSpacer (id, getNumItems(), size);
}

void LayoutManager::insertSpacer (int id, int index, int size)
{
    Item item;
    item.kind = Item::spacer;
    item.id = id;
    item.size = size;
    insert (item, index);
}

void LayoutManager::removeComponent (juce::Component* component)
{
    auto found = std::find_if (items.begin(), items.end(),
                               [component] (const Item& i) { return i.kind == Item::component && i.target == component; });
    if (found != items.end())
        items.erase (found);
}

void LayoutManager::removeLayout (LayoutManager* layout)
{
    auto found = std::find_if (items.begin(), items.end(),
                               [layout] (const Item& i) { return i.kind == Item::layout && i.nested == layout; });
    if (found != items.end())
        items.erase (found);
}

void LayoutManager::clear()
{
    auto old = std::move (items);
    items.clear();
    for (auto& item : old)
        if (item.kind == Item::layout)
            delete item.nested;
}

void LayoutManager::deleteAll()
{
    auto old = std::move (items);
    items.clear();
    for (auto& item : old)
    {
        if (item.kind == Item::layout && item.nested != nullptr)
        {
            item.nested->deleteAll();
            delete item.nested;
        }
        else if (item.kind == Item::component)
            delete item.target;
    }
}

int LayoutManager::getNumStretchItems() const noexcept
{
    return (int) std::count_if (items.begin(), items.end(), [] (const Item& i) { return ! i.hasSize(); });
}

juce::Rectangle<int> LayoutManager::getItemBounds (int index) const
{
    return index >= 0 && index < getNumItems() ? items[(size_t) index].bounds : juce::Rectangle<int>();
}

juce::Rectangle<int> LayoutManager::getComponentBounds (const juce::Component* component) const
{
    for (auto& item : items)
        if (item.kind == Item::component && item.target == component)
            return item.bounds;
    return {};
}

juce::Rectangle<int> LayoutManager::getLayoutBounds (const LayoutManager* layout) const
{
    for (auto& item : items)
        if (item.kind == Item::layout && item.nested == layout)
            return item.bounds;
    return {};
}

juce::Rectangle<int> LayoutManager::getSpacerBounds (int id, bool searchNested) const
{
    for (auto& item : items)
        if (item.kind == Item::spacer && item.id == id)
            return item.bounds;
    if (searchNested)
        for (auto& item : items)
            if (item.kind == Item::layout && item.nested != nullptr)
                if (auto found = item.nested->getSpacerBounds (id, true); ! found.isEmpty())
                    return found;
    return {};
}

int LayoutManager::getMinimumExtent (bool horizontal) const noexcept
{
    int extent = 2 * (horizontal ? borderX : borderY);
    for (auto& item : items)
        if (item.hasSize())
            extent += item.size;
    if (items.size() >= 2)
        extent += ((int) items.size() - 1) * (horizontal ? spacingX : spacingY);
    return extent;
}

void LayoutManager::getMinimumSize (int& width, int& height) const noexcept
{
    width = getMinimumExtent (true);
    height = getMinimumExtent (false);
}

void LayoutManager::apply (Item& item, juce::Rectangle<int> bounds)
{
    item.bounds = bounds;
    if (item.kind == Item::layout && item.nested != nullptr)
        item.nested->layOut (bounds);
    else if (item.kind == Item::component && item.target != nullptr)
        item.target->setBounds (bounds.getX(), bounds.getY(), std::max (0, bounds.getWidth()),
                                std::max (0, bounds.getHeight()));
}

void LayoutManager::layOutLinear (juce::Rectangle<int> bounds, bool horizontal)
{
    const int extent = horizontal ? bounds.getWidth() : bounds.getHeight();
    const int minimum = getMinimumExtent (horizontal);
    const int n = getNumStretchItems();
    const int share = n > 0 ? (extent - minimum) / n : 0;
    int remainder = extent - minimum - n * share;
    const int spacing = horizontal ? spacingX : spacingY;

    int cursor = horizontal ? bounds.getX() + borderX : bounds.getY() + borderY;
    for (auto& item : items)
    {
        int length = item.size;
        if (! item.hasSize())
            length = share + (remainder-- > 0 ? 1 : 0);
        if (horizontal)
            apply (item, { cursor, bounds.getY() + borderY, length, bounds.getHeight() - 2 * borderY });
        else
            apply (item, { bounds.getX() + borderX, cursor, bounds.getWidth() - 2 * borderX, length });
        cursor += length + spacing;
    }
}

void HorizontallyCentredLayoutManager::layOut (juce::Rectangle<int> bounds)
{
    const int free = bounds.getWidth() - getMinimumExtent (true);
    int cursor = bounds.getX() + getBorderX() + (free >= 0 ? free / 2 : -((-free + 1) / 2));
    for (auto& item : items)
    {
        const int length = item.hasSize() ? item.size : 0;
        apply (item, { cursor, bounds.getY() + getBorderY(), length, bounds.getHeight() - 2 * getBorderY() });
        cursor += length + getSpacingX();
    }
}
} // namespace skarn
