#include <core/core_RefCounted.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Counted : core::RefCounted
{
    explicit Counted (int* deletionsToUse = nullptr) : deletions (deletionsToUse) {}
    ~Counted() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    int* deletions;
};

struct AtomicCounted : core::RefCounted
{
    explicit AtomicCounted (std::atomic<int>& d) : deletions (d) {}
    ~AtomicCounted() override { deletions.fetch_add (1); }
    std::atomic<int>& deletions;
};

struct Owner : core::RefCountedOwner
{
    bool onlyOwnerLeft (core::RefCounted* object) override
    {
        ++calls;
        last = object;
        return true;
    }
    int calls = 0;
    core::RefCounted* last = nullptr;
};

// Reached through a virtual base, as the object library's interfaces are.
struct VirtualBase : virtual core::RefCounted {};
struct InterfaceA : virtual VirtualBase { virtual int a() const { return 1; } };
struct InterfaceB : virtual VirtualBase { virtual int b() const { return 2; } };
struct Both : InterfaceA, InterfaceB
{
    explicit Both (int& d) : deletions (d) {}
    ~Both() override { ++deletions; }
    int& deletions;
};
} // namespace

TEST (RefCounted, NewObjectHasCountZeroAndOneRefDeletesOnce)
{
    int deletions = 0;
    auto* object = new Counted (&deletions);
    EXPECT_EQ (object->getReferenceCount(), 0);
    EXPECT_EQ (object->getOwner(), nullptr);
    {
        core::Ref<Counted> ref (object);
        EXPECT_EQ (object->getReferenceCount(), 1);
    }
    EXPECT_EQ (deletions, 1);
}

TEST (RefCounted, CopyStartsFreshAndAssignmentKeepsTarget)
{
    Owner owner;
    Counted source;
    for (int i = 0; i < 5; ++i)
        source.addRef();
    source.setOwner (&owner);

    Counted copy (source);
    EXPECT_EQ (copy.getReferenceCount(), 0);
    EXPECT_EQ (copy.getOwner(), nullptr);

    Counted target;
    target.addRef();
    Owner otherOwner;
    target.setOwner (&otherOwner);
    target = source;
    EXPECT_EQ (target.getReferenceCount(), 1);
    EXPECT_EQ (target.getOwner(), &otherOwner);
    EXPECT_EQ (source.getReferenceCount(), 5);
}

TEST (RefCounted, OwnerIsToldWhenOnlyItsReferenceIsLeft)
{
    Owner owner;
    Counted object;
    object.setOwner (&owner);
    object.addRef(); // the owner's own reference
    object.addRef();
    object.addRef(); // count 3

    EXPECT_FALSE (object.release()); // 3 -> 2
    EXPECT_EQ (owner.calls, 0);

    EXPECT_FALSE (object.release()); // 2 -> 1
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (owner.last, &object);

    object.addRef();
    EXPECT_FALSE (object.release());
    EXPECT_EQ (owner.calls, 2);
    EXPECT_EQ (object.getReferenceCount(), 1);
}

TEST (RefCounted, ReleaseOfLastReferenceAnswersTrueWithoutOwnerCall)
{
    Owner owner;
    Counted object;
    object.setOwner (&owner);
    object.addRef();
    EXPECT_TRUE (object.release());
    EXPECT_EQ (object.getReferenceCount(), 0);
    EXPECT_EQ (owner.calls, 0);
}

TEST (RefCounted, DropReferenceNeverDeletes)
{
    int deletions = 0;
    Owner owner;
    Counted object (&deletions);
    object.setOwner (&owner);
    object.addRef();
    object.addRef();
    EXPECT_FALSE (object.dropReference());
    EXPECT_EQ (object.getReferenceCount(), 1);
    EXPECT_TRUE (object.dropReference());
    EXPECT_EQ (object.getReferenceCount(), 0);
    EXPECT_EQ (deletions, 0);
    EXPECT_EQ (owner.calls, 0);
}

TEST (RefCounted, ReleaseOnZeroGoesNegativeAndDeletesNothing)
{
    Counted object;
    EXPECT_FALSE (object.release());
    EXPECT_EQ (object.getReferenceCount(), -1);
}

TEST (Ref, SelfAssignmentKeepsObjectAlive)
{
    int deletions = 0;
    core::Ref<Counted> a (new Counted (&deletions));
    auto& alias = a;
    a = alias;
    EXPECT_EQ (deletions, 0);
    EXPECT_EQ (a->getReferenceCount(), 1);

    core::Ref<Counted> b (a);
    EXPECT_EQ (a->getReferenceCount(), 2);
    a = b;
    EXPECT_EQ (a->getReferenceCount(), 2);
    a = a.get();
    EXPECT_EQ (a->getReferenceCount(), 2);
    EXPECT_EQ (deletions, 0);
}

TEST (Ref, AssigningNewObjectDeletesOldAfterNewIsHeld)
{
    int oldDeletions = 0, newDeletions = 0;
    core::Ref<Counted> ref (new Counted (&oldDeletions));
    auto* fresh = new Counted (&newDeletions);
    ref = fresh;
    EXPECT_EQ (oldDeletions, 1);
    EXPECT_EQ (newDeletions, 0);
    EXPECT_EQ (fresh->getReferenceCount(), 1);
    ref = nullptr;
    EXPECT_EQ (newDeletions, 1);
    EXPECT_TRUE (ref.isNull());
}

TEST (Ref, MoveCopyAndConversion)
{
    int deletions = 0;
    core::Ref<Both> both (new Both (deletions));
    core::Ref<InterfaceA> a (both);
    core::Ref<InterfaceB> b = both;
    EXPECT_EQ (both->getReferenceCount(), 3);
    EXPECT_EQ (a->a() + b->b(), 3);

    core::Ref<InterfaceA> moved (std::move (a));
    EXPECT_TRUE (a.isNull());
    EXPECT_EQ (both->getReferenceCount(), 3);

    auto back = core::refCast<Both> (b);
    EXPECT_EQ (back, both);
    EXPECT_EQ (both->getReferenceCount(), 4);

    both = nullptr;
    moved = nullptr;
    back.reset();
    EXPECT_EQ (deletions, 0);
    b = nullptr;
    EXPECT_EQ (deletions, 1); // deleted through the virtual base
}

TEST (RefCounted, ConcurrentAddAndReleaseDeletesExactlyOnce)
{
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> deletions { 0 };
        std::atomic<bool> go { false };
        auto* object = new AtomicCounted (deletions);

        constexpr int numThreads = 8;
        std::vector<core::Ref<AtomicCounted>> starts;
        for (int t = 0; t < numThreads; ++t)
            starts.emplace_back (object);

        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
        {
            threads.emplace_back ([&go, ref = std::move (starts[(size_t) t])]() mutable
            {
                while (! go.load())
                    std::this_thread::yield();

                for (int i = 0; i < 2000; ++i)
                {
                    core::Ref<AtomicCounted> copy (ref);
                    core::Ref<AtomicCounted> another = copy;
                    copy = nullptr;
                }
                ref = nullptr; // the threads race for the last reference
            });
        }

        go.store (true);
        for (auto& t : threads)
            t.join();

        EXPECT_EQ (deletions.load(), 1);
    }
}

TEST (RefCounted, ConcurrentReleasesTellOwnerExactlyOnce)
{
    // Many threads drop their references at once; the count passes through
    // one exactly once, so the owner hears it exactly once.
    struct CountingOwner : core::RefCountedOwner
    {
        bool onlyOwnerLeft (core::RefCounted*) override { calls.fetch_add (1); return true; }
        std::atomic<int> calls { 0 };
    };

    for (int round = 0; round < 50; ++round)
    {
        CountingOwner owner;
        std::atomic<int> deletions { 0 };
        std::atomic<bool> go { false };
        auto* object = new AtomicCounted (deletions);
        object->addRef(); // the owner's reference
        object->setOwner (&owner);

        constexpr int numThreads = 8;
        for (int t = 0; t < numThreads; ++t)
            object->addRef();

        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back ([&] {
                while (! go.load())
                    std::this_thread::yield();
                EXPECT_FALSE (object->release());
            });

        go.store (true);
        for (auto& t : threads)
            t.join();

        EXPECT_EQ (owner.calls.load(), 1);
        EXPECT_EQ (object->getReferenceCount(), 1);
        object->setOwner (nullptr);
        EXPECT_TRUE (object->release());
        delete object;
        EXPECT_EQ (deletions.load(), 1);
    }
}
