#include "tracks_TrackStatus.h"

namespace tracks
{
TrackStatus::TrackStatus() : factory (TrackStatusFactory::getInstance()) {}

core::Ref<TrackStatusItem> TrackStatus::getItem (int32_t kind) const
{
    auto it = items.find (kind);
    return it != items.end() ? it->second : core::Ref<TrackStatusItem>();
}

bool TrackStatus::setItem (int32_t kind, float parameter)
{
    if (factory == nullptr)
        return false;
    auto item = factory->getItem (kind);
    if (item == nullptr)
        return false;
    item->setParameter (parameter);
    insertItem (item.get());
    return true;
}

void TrackStatus::insertItem (TrackStatusItem* item)
{
    if (item == nullptr)
        return;
    const auto kind = item->getKind();
    const bool isNew = items.count (kind) == 0;
    items[kind] = item;
    if (isNew)
        updateShownKind();
}

void TrackStatus::removeItem (int32_t kind)
{
    items.erase (kind);
    updateShownKind();
}

core::Ref<TrackStatusItem> TrackStatus::getShownItem() const
{
    if (shownKind != 0)
        if (auto item = getItem (shownKind))
            return item;
    return factory != nullptr ? factory->getEmptyItem() : core::Ref<TrackStatusItem>();
}

bool TrackStatus::operator== (const TrackStatus& other) const
{
    if (items.size() != other.items.size())
        return false;
    for (auto a = items.begin(), b = other.items.begin(); a != items.end(); ++a, ++b)
        if (a->first != b->first || a->second.get() != b->second.get())
            return false;
    return true;
}

void TrackStatus::updateShownKind()
{
    if (items.empty())
    {
        shownKind = 0;
        return;
    }

    auto priority = [this] (int32_t kind)
    { return factory != nullptr ? factory->findItem (kind) : TrackStatusFactory::unregisteredPriority; };

    auto it = items.begin();
    int32_t candidate = it->first;
    int best = priority (candidate);
    for (++it; it != items.end(); ++it)
    {
        const int p = priority (it->first);
        if (p < best)
        {
            candidate = it->first;
            best = p;
        }
    }
    shownKind = candidate;
}

//==============================================================================
int32_t TrackStatusType::compare (const Data& a, const Data& b) const
{
    const auto itemA = read (a).getShownItem();
    const auto itemB = read (b).getShownItem();
    const int kindA = itemA != nullptr ? itemA->getKind() : 0;
    const int kindB = itemB != nullptr ? itemB->getKind() : 0;
    if (kindA != kindB)
        return kindA < kindB ? -1 : 1;
    if (itemA == nullptr || itemB == nullptr || ! itemA->canCompare (*itemB))
        return 0;
    const auto c = itemA->compare (*itemB);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TrackStatusType::getWidths (const Data& data, lube::ColumnWidths& widths, const lube::Style& style) const
{
    if (auto item = read (data).getShownItem())
        item->getWidths (widths, style);
}

void TrackStatusType::paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    if (auto item = read (data).getShownItem())
        item->paint (g, area, style);
}

lube::ValueViewer* TrackStatusType::createViewer (const Data& data) const
{
    auto item = read (data).getShownItem();
    return item != nullptr ? item->createViewer() : nullptr;
}
}
