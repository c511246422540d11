#include "skarn_Browsable.h"

#include <algorithm>

namespace skarn
{
Browsable::~Browsable()
{
    if (container != nullptr)
        container->removeBrowsable (this);
}

BrowsableContainer::~BrowsableContainer()
{
    for (auto* e : elements)
        e->container = nullptr;
}

void BrowsableContainer::addBrowsable (Browsable* element)
{
    if (element == nullptr || std::find (elements.begin(), elements.end(), element) != elements.end())
        return;
    elements.push_back (element);
    element->container = this;
    if (active < 0)
    {
        active = 0;
        element->setActive (true);
    }
}

void BrowsableContainer::removeBrowsable (Browsable* element)
{
    const auto found = std::find (elements.begin(), elements.end(), element);
    if (found == elements.end())
        return;
    const int index = (int) (found - elements.begin());
    element->container = nullptr;
    elements.erase (found);
    if (index == active)
        active = elements.empty() ? -1 : 0;
    else if (index < active)
        --active;
}

void BrowsableContainer::setActiveBrowsable (Browsable* element)
{
    const auto found = std::find (elements.begin(), elements.end(), element);
    if (found == elements.end() || (int) (found - elements.begin()) == active)
        return;
    if (auto* old = getActiveBrowsable())
        old->setActive (false);
    active = (int) (found - elements.begin());
    element->setActive (true);
}

void BrowsableContainer::changeActive (int step)
{
    const int count = (int) elements.size();
    if (count == 0 || step == 0)
        return;
    if (auto* old = getActiveBrowsable())
        old->setActive (false);
    const int direction = step > 0 ? 1 : -1;
    int index = std::max (active, 0);
    for (int moves = std::abs (step); moves > 0; --moves)
    {
        // The next available element in the direction, wrapping; the
        // current one again when no other is available.
        for (int tried = 0; tried < count; ++tried)
        {
            index = (index + direction + count) % count;
            if (elements[(size_t) index]->isAvailable())
                break;
        }
    }
    active = index;
    elements[(size_t) index]->setActive (true);
}
} // namespace skarn
