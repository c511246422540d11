#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_DummyPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_PortHolder.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Holder : pipes::PortHolder
{
    int calls = 0;
    std::vector<bool> changedA, changedB;
    pipes::ConnectionPortBase* a = nullptr;
    pipes::ConnectionPortBase* b = nullptr;

    ~Holder() override { cancelPendingUpdate(); }

    juce::String getPortHolderName() const override { return "Holder"; }

    void portsChanged() override
    {
        ++calls;
        changedA.push_back (a != nullptr && hasChanged (a));
        changedB.push_back (b != nullptr && hasChanged (b));
    }
};

/** The test display has no window manager, so components are never put on
    the desktop here; a component counts as showing while it and its parents
    are visible. */
struct ViewHolder : pipes::ComponentPortHolder
{
    explicit ViewHolder (juce::Component& c) : ComponentPortHolder (c) { checkShowing(); }
    bool isComponentShowing() const override
    {
        for (auto* c = &getComponent(); c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    }
    int calls = 0;
    juce::String getPortHolderName() const override { return "ViewHolder"; }
    void portsChanged() override { ++calls; }
};

struct Remover : pipes::ConnectionPortBaseListener
{
    pipes::PortHolder* holder = nullptr;
    pipes::ConnectionPortBase* port = nullptr;
    void portChanged (pipes::ConnectionPortBase*) override { holder->removePort (port); }
};

struct Doubler : pipes::Filter
{
    pipes::Input<pipes::IntPort> x { *this, 1 };
    pipes::Input<pipes::IntPort> y { *this, 2 };
    pipes::Output<pipes::IntPort> sum { *this };
    pipes::Output<pipes::IntPort> product { *this };
    int runs = 0;
    juce::String getFilterName() const override { return "Doubler"; }
    void process() override
    {
        ++runs;
        sum.setValue (x.getValue() + y.getValue());
        product.setValue (x.getValue() * y.getValue());
    }
};

struct Counter : pipes::ConnectionPortBaseListener
{
    int changes = 0;
    void portChanged (pipes::ConnectionPortBase*) override { ++changes; }
};

struct Eager : pipes::Filter
{
    pipes::Input<pipes::IntPort> in { *this };
    pipes::Output<pipes::DummyPort> done { *this };
    int runs = 0;
    juce::String getFilterName() const override { return "Eager"; }
    void process() override
    {
        in.getValue();
        ++runs;
    }
};
}

TEST (PortHolder, ThreeChangesInOneTurnGiveOneCall)
{
    pipes::IntPort a, b;
    Holder holder;
    holder.a = &a;
    holder.b = &b;
    holder.addPort (&a);
    holder.addPort (&b);

    a.trigger();
    a.trigger(); // already dirty: stops at the port
    a.setValue (3);
    EXPECT_EQ (holder.calls, 0); // nothing before the message loop turns

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holder.calls > 0; }, 2000));
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (holder.calls, 1);
    EXPECT_TRUE (holder.changedA[0]);
    EXPECT_FALSE (holder.changedB[0]);
    EXPECT_FALSE (a.isDirty()); // updated after delivery
    EXPECT_FALSE (holder.hasChanged (&a));

    a.trigger();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holder.calls > 1; }, 2000));
}

TEST (PortHolder, AddingADirtyPortSchedulesADelivery)
{
    pipes::IntPort a;
    a.trigger();
    Holder holder;
    holder.a = &a;
    holder.addPort (&a);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holder.calls > 0; }, 2000));
    EXPECT_TRUE (holder.changedA[0]);
}

TEST (PortHolder, PortRemovedDuringTheSameNotificationIsIgnored)
{
    // Members lie at increasing addresses, so the remover hears the change
    // before the holder, and the holder's removal is still pending when the
    // change reaches it.
    struct Pair
    {
        Remover remover;
        Holder holder;
    } pair;

    pipes::IntPort a;
    pair.holder.addPort (&a);
    pair.remover.holder = &pair.holder;
    pair.remover.port = &a;
    a.addListener (&pair.remover);

    a.setValue (1);
    a.removeListener (&pair.remover);
    EXPECT_FALSE (pair.holder.isWatching (&a));
    EXPECT_EQ (a.getNumListeners(), 0);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (pair.holder.calls, 0);
}

TEST (PortHolder, DestroyedHolderIsNeverCalledByAPortThatOutlivesIt)
{
    pipes::IntPort a;
    {
        Holder holder;
        holder.addPort (&a);
        EXPECT_EQ (a.getNumListeners(), 1);
        a.setValue (1); // queued, then the holder goes
    }
    EXPECT_EQ (a.getNumListeners(), 0);
    a.setValue (2);
    a.trigger();
    EXPECT_TRUE (tandro::test::runPendingMessages());
}

TEST (PortHolder, DestroyedPortIsForgotten)
{
    Holder holder;
    {
        pipes::IntPort a;
        holder.addPort (&a);
        EXPECT_TRUE (holder.isWatching (&a));
    }
    EXPECT_TRUE (tandro::test::runPendingMessages());
}

TEST (ComponentPortHolder, HiddenComponentHoldsChangesBack)
{
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    parent.setVisible (true);

    pipes::IntPort a;
    ViewHolder holder (child);
    holder.addPort (&a);

    child.setVisible (false);
    a.setValue (1);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    a.setValue (2);
    a.trigger();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (holder.calls, 0);
    EXPECT_TRUE (holder.isPending());

    child.setVisible (true);
    EXPECT_EQ (holder.calls, 1);
    EXPECT_FALSE (holder.isPending());
    EXPECT_FALSE (a.isDirty());

    a.setValue (3);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holder.calls > 1; }, 2000));
}

TEST (Filter, TwoInputChangesComputeOnceAndTheSecondOutputIsFree)
{
    pipes::IntPort x, y;
    Doubler filter;
    ASSERT_TRUE (filter.x.connect (&x, false));
    ASSERT_TRUE (filter.y.connect (&y, false));
    EXPECT_EQ (filter.sum.getValue(), 3); // starts dirty
    EXPECT_EQ (filter.runs, 1);

    x.setValue (4);
    y.setValue (5);
    EXPECT_EQ (filter.runs, 1); // nothing computed in the push phase
    EXPECT_EQ (filter.sum.getValue(), 9);
    EXPECT_EQ (filter.product.getValue(), 20);
    EXPECT_EQ (filter.runs, 2);
}

TEST (Filter, OutputsAreSilentWhileComputing)
{
    pipes::IntPort x;
    Doubler filter;
    filter.x.connect (&x, false);
    Counter onSum, onProduct;
    filter.sum.addListener (&onSum);
    filter.product.addListener (&onProduct);
    filter.product.disableNotifications();

    filter.update();
    EXPECT_EQ (onSum.changes, 0);
    EXPECT_FALSE (filter.product.areNotificationsEnabled());
    EXPECT_TRUE (filter.sum.areNotificationsEnabled());

    x.setValue (10);
    EXPECT_EQ (onSum.changes, 1);
    EXPECT_EQ (onProduct.changes, 0);
    filter.sum.removeListener (&onSum);
    filter.product.removeListener (&onProduct);
}

TEST (Filter, ChangeFromOwnInputWhileComputingIsIgnored)
{
    struct SelfFeeding : pipes::Filter
    {
        pipes::Input<pipes::IntPort> in { *this };
        pipes::Output<pipes::IntPort> out { *this };
        juce::String getFilterName() const override { return "SelfFeeding"; }
        void process() override
        {
            in.setValue (in.getValue() + 1); // tells the filter while updating
            out.setValue (in.getValue());
        }
    } filter;

    EXPECT_EQ (filter.out.getValue(), 1);
    EXPECT_FALSE (filter.isDirty());
}

TEST (Filter, InvalidateTellsAgainUnlessComputing)
{
    Doubler filter;
    Counter onSum;
    filter.sum.addListener (&onSum);
    EXPECT_TRUE (filter.isDirty());
    filter.invalidate();
    filter.invalidate();
    EXPECT_EQ (onSum.changes, 2);

    struct Invalidating : pipes::Filter
    {
        pipes::Output<pipes::IntPort> out { *this };
        int runs = 0;
        juce::String getFilterName() const override { return "Invalidating"; }
        void process() override
        {
            ++runs;
            invalidate();
        }
    } other;
    other.out.getValue();
    EXPECT_EQ (other.runs, 1);
    EXPECT_FALSE (other.isDirty());
    filter.sum.removeListener (&onSum);
}

TEST (Filter, RemoveInputKeepsTheOrder)
{
    Doubler filter;
    pipes::Input<pipes::IntPort> extra;
    filter.removeInput (&extra, true); // not an input: nothing
    ASSERT_EQ (filter.getInputs().size(), 2u);
    filter.removeInput (&filter.x, true);
    ASSERT_EQ (filter.getInputs().size(), 1u);
    EXPECT_EQ (filter.getInputs()[0], &filter.y);
    EXPECT_EQ (filter.x.getNumListeners(), 0);
}

TEST (Filter, DummyOutputRecomputesOnTheMessageThread)
{
    pipes::IntPort source;
    Eager filter;
    filter.in.connect (&source, false);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return filter.runs == 1; }, 2000));
    source.setValue (1);
    EXPECT_EQ (filter.runs, 1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return filter.runs == 2; }, 2000));
}
