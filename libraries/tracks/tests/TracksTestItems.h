#pragma once

// Status items for the tests, registered in the program's order of kinds.

#include <tracks/tracks_TrackStatus.h>

#include <lube/lube_Value.h>

namespace tracks::test
{
class TestStatusItem : public TrackStatusItem
{
public:
    TestStatusItem (int32_t kind, bool copied) : TrackStatusItem (kind), copiedWithStatus (copied) {}
    TestStatusItem* clone() const override { return new TestStatusItem (*this); }
    bool isCopiedWithStatus() const override { return copiedWithStatus; }
    void parameterChanged() override { ++changes; }

    bool copiedWithStatus;
    int changes = 0;
};

/** Kinds 1, 2, 3, 6, 7, 8, 9, 5, 4 in that order; 6 and 7 are not copied
    with the status. Once per test program. */
inline void registerTestStatusItems()
{
    auto* factory = TrackStatusFactory::getInstance();
    if (factory->getNumRegistered() != 0)
        return;
    for (int kind : { 1, 2, 3, 6, 7, 8, 9, 5, 4 })
        factory->addItem (new TestStatusItem (kind, kind != 6 && kind != 7));
}
}
