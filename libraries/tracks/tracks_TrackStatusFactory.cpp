#include "tracks_TrackStatusFactory.h"

#include "tracks_TrackStatus.h"

namespace tracks
{
namespace
{
juce::CriticalSection& factoryLock()
{
    static juce::CriticalSection lock;
    return lock;
}

TrackStatusFactory* theFactory = nullptr;
bool factoryDeleted = false;
}

TrackStatusFactory* TrackStatusFactory::getInstance()
{
    const juce::ScopedLock sl (factoryLock());
    if (theFactory == nullptr && ! factoryDeleted)
        theFactory = new TrackStatusFactory();
    return theFactory;
}

TrackStatusFactory::TrackStatusFactory() : emptyItem (new EmptyTrackStatusItem())
{
    prototypes.reserve (64);
}

TrackStatusFactory::~TrackStatusFactory()
{
    const juce::ScopedLock sl (factoryLock());
    if (theFactory == this)
    {
        theFactory = nullptr;
        factoryDeleted = true;
    }
}

bool TrackStatusFactory::addItem (TrackStatusItem* prototype)
{
    core::Ref<TrackStatusItem> keep (prototype);
    if (prototype == nullptr || isRegistered (prototype->getKind()))
        return false;

    const auto kind = prototype->getKind();
    priorities[kind] = (int) prototypes.size();
    prototypeIndex[kind] = prototypes.size();
    prototypes.push_back (keep);
    return true;
}

core::Ref<TrackStatusItem> TrackStatusFactory::getItem (int32_t kind) const
{
    auto it = prototypeIndex.find (kind);
    if (it == prototypeIndex.end())
        return {};
    return core::Ref<TrackStatusItem> (prototypes[it->second]->clone());
}

int TrackStatusFactory::findItem (int32_t kind) const
{
    auto it = priorities.find (kind);
    return it != priorities.end() ? it->second : unregisteredPriority;
}

void TrackStatusFactory::updateTrackStatus (const TrackStatus& from, TrackStatus& to) const
{
    for (const auto& prototype : prototypes)
    {
        if (! prototype->isCopiedWithStatus())
            continue;

        const auto kind = prototype->getKind();
        if (auto item = from.getItem (kind))
            to.insertItem (item.get());
        else
            to.removeItem (kind);
    }
}

void TrackStatusFactory::clearForTesting()
{
    priorities.clear();
    prototypes.clear();
    prototypeIndex.clear();
}
}
