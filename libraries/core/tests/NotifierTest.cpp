#include <core/core_Notifier.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Subject;

struct Listener
{
    virtual ~Listener() = default;
    virtual void changed (Subject*) {}
    virtual void valueChanged (Subject*, int) {}
    virtual void rangeChanged (Subject*, int, const std::string&) {}
    virtual void threeChanged (Subject*, int, float, const std::string&) {}
};

struct Subject : core::Notifier<Subject, Listener>
{
    void sendChanged()
    {
        core::NullaryNotification<Subject, Listener, &Listener::changed> n;
        notify (this, n);
    }

    void sendChangedExcept (Listener* excluded)
    {
        core::NullaryNotification<Subject, Listener, &Listener::changed> n;
        notifyExcept (this, excluded, n);
    }

    void listenerAdded (Listener* l) override { added.push_back (l); }
    void listenerRemoved (Listener* l) override { removed.push_back (l); }

    std::vector<Listener*> added, removed;
};

std::vector<Listener*> deliveries;

struct Recorder : Listener
{
    void changed (Subject* s) override
    {
        deliveries.push_back (this);
        if (onChanged)
            onChanged (s);
    }
    std::function<void (Subject*)> onChanged;
};

int countOf (const std::vector<Listener*>& v, Listener* l)
{
    return (int) std::count (v.begin(), v.end(), l);
}

struct NotifierTest : ::testing::Test
{
    void SetUp() override { deliveries.clear(); }

    Subject subject;
    Recorder r[4]; // ascending addresses
};
} // namespace

TEST (SortedSet, InsertEraseFind)
{
    int items[4];
    core::SortedSet<int*> set;
    EXPECT_TRUE (set.insert (&items[2]));
    EXPECT_TRUE (set.insert (&items[0]));
    EXPECT_TRUE (set.insert (&items[3]));
    EXPECT_FALSE (set.insert (&items[0]));
    ASSERT_EQ (set.size(), 3);
    EXPECT_EQ (set[0], &items[0]);
    EXPECT_EQ (set[1], &items[2]);
    EXPECT_EQ (set[2], &items[3]);
    EXPECT_EQ (set.find (&items[3]), 2);
    EXPECT_EQ (set.find (&items[1]), -1);
    EXPECT_FALSE (set.erase (&items[1]));
    EXPECT_TRUE (set.erase (&items[2]));
    EXPECT_EQ (set.size(), 2);
    EXPECT_EQ (set[1], &items[3]);
    set.clear();
    EXPECT_TRUE (set.empty());
}

TEST_F (NotifierTest, ListenersAreToldInAddressOrder)
{
    subject.addListener (&r[2]);
    subject.addListener (&r[0]);
    subject.addListener (&r[1]);
    subject.sendChanged();
    EXPECT_EQ (deliveries, (std::vector<Listener*> { &r[0], &r[1], &r[2] }));
    EXPECT_EQ (subject.getDepth(), 0);
}

TEST_F (NotifierTest, DuplicateAddKeepsOneEntryButCallsHook)
{
    subject.addListener (&r[0]);
    subject.addListener (&r[0]);
    EXPECT_EQ (subject.getNumListeners(), 1);
    EXPECT_EQ (countOf (subject.added, &r[0]), 2);

    subject.removeListener (&r[1]); // not registered: nothing changes, hook still called
    EXPECT_EQ (subject.getNumListeners(), 1);
    EXPECT_EQ (countOf (subject.removed, &r[1]), 1);
}

TEST_F (NotifierTest, SendWithoutListenersDoesNothing)
{
    subject.sendChanged();
    EXPECT_TRUE (deliveries.empty());
    EXPECT_EQ (subject.getDepth(), 0);
}

TEST_F (NotifierTest, ChangesDuringDelivery)
{
    struct Case
    {
        const char* name;
        std::function<void (NotifierTest&)> duringFirst;
        std::vector<int> told;       // indices told by the send
        std::vector<int> registered; // afterwards
        int addedHooks, removedHooks; // for r[3] (or the removed one)
        int hookTarget;
    };

    const Case cases[] = {
        { "add new", [] (NotifierTest& t) { t.subject.addListener (&t.r[3]); }, { 0, 1, 2 }, { 0, 1, 2, 3 }, 1, 0, 3 },
        { "remove third", [] (NotifierTest& t) { t.subject.removeListener (&t.r[2]); }, { 0, 1 }, { 0, 1 }, 0, 1, 2 },
        { "remove self", [] (NotifierTest& t) { t.subject.removeListener (&t.r[0]); }, { 0, 1, 2 }, { 1, 2 }, 0, 1, 0 },
        { "remove then add back", [] (NotifierTest& t) { t.subject.removeListener (&t.r[2]); t.subject.addListener (&t.r[2]); },
          { 0, 1 }, { 0, 1, 2 }, 1, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        deliveries.clear();
        Subject s;
        NotifierTest& self = *this;
        for (int i = 0; i < 3; ++i)
            subject.addListener (&r[i]);
        subject.added.clear();
        subject.removed.clear();

        bool once = false;
        r[0].onChanged = [&] (Subject*) { if (! once) { once = true; c.duringFirst (self); } };
        subject.sendChanged();
        r[0].onChanged = nullptr;

        std::vector<Listener*> expectedTold, expectedRegistered;
        for (int i : c.told)
            expectedTold.push_back (&r[i]);
        for (int i : c.registered)
            expectedRegistered.push_back (&r[i]);
        EXPECT_EQ (deliveries, expectedTold);

        std::vector<Listener*> registered;
        for (int i = 0; i < subject.getNumListeners(); ++i)
            registered.push_back (subject.getListener (i));
        EXPECT_EQ (registered, expectedRegistered);
        EXPECT_EQ (countOf (subject.added, &r[c.hookTarget]), c.addedHooks);
        EXPECT_EQ (countOf (subject.removed, &r[c.hookTarget]), c.removedHooks);
        EXPECT_EQ (subject.getDepth(), 0);

        for (int i = 0; i < 4; ++i)
            subject.removeListener (&r[i]);
    }
}

TEST_F (NotifierTest, AddedThenRemovedDuringSendIsNotRegistered)
{
    // The listener may be destroyed right after its removal, so it must not
    // be registered when the send ends.
    subject.addListener (&r[0]);
    subject.added.clear();
    auto* transient = new Recorder;
    r[0].onChanged = [&] (Subject*) {
        subject.addListener (transient);
        subject.removeListener (transient);
        delete transient;
    };
    subject.sendChanged();
    EXPECT_EQ (subject.getNumListeners(), 1);
    EXPECT_TRUE (subject.added.empty());
    EXPECT_TRUE (subject.removed.empty());
}

TEST_F (NotifierTest, NestedSendReachesRegisteredListenersBeforeOuterContinues)
{
    for (int i = 0; i < 3; ++i)
        subject.addListener (&r[i]);

    bool nested = false;
    int depthInside = 0;
    r[0].onChanged = [&] (Subject* s) {
        if (nested)
            return;
        nested = true;
        s->removeListener (&r[2]);   // pending removal: skipped by both sends
        s->addListener (&r[3]);      // pending addition: told by neither
        s->sendChanged();
        depthInside = s->getDepth();
        EXPECT_EQ (s->getNumListeners(), 3); // nothing applied yet
    };
    subject.sendChanged();

    // outer r0, nested r0 and r1, then outer continues with r1
    EXPECT_EQ (deliveries, (std::vector<Listener*> { &r[0], &r[0], &r[1], &r[1] }));
    EXPECT_EQ (depthInside, 1);
    EXPECT_EQ (subject.getNumListeners(), 3);
    EXPECT_FALSE (subject.hasListener (&r[2]));
    EXPECT_TRUE (subject.hasListener (&r[3]));
}

TEST_F (NotifierTest, NotifyExcept)
{
    for (int i = 0; i < 3; ++i)
        subject.addListener (&r[i]);

    subject.sendChangedExcept (&r[1]);
    EXPECT_EQ (deliveries, (std::vector<Listener*> { &r[0], &r[2] }));
    EXPECT_TRUE (subject.hasListener (&r[1]));
    EXPECT_EQ (countOf (subject.removed, &r[1]), 1);
    EXPECT_EQ (countOf (subject.added, &r[1]), 2);

    deliveries.clear();
    subject.sendChangedExcept (&r[3]);
    EXPECT_EQ (deliveries.size(), 3u);
    deliveries.clear();
    subject.sendChangedExcept (nullptr);
    EXPECT_EQ (deliveries.size(), 3u);
}

TEST_F (NotifierTest, NotifyExceptFromInsideDelivery)
{
    for (int i = 0; i < 3; ++i)
        subject.addListener (&r[i]);
    bool nested = false;
    r[0].onChanged = [&] (Subject* s) {
        if (! nested)
        {
            nested = true;
            static_cast<Subject*> (s)->sendChangedExcept (&r[2]);
        }
    };
    subject.sendChanged();
    // nested send skips r2; outer send also skips it as it is pending removal
    EXPECT_EQ (deliveries, (std::vector<Listener*> { &r[0], &r[0], &r[1], &r[1] }));
    EXPECT_TRUE (subject.hasListener (&r[2]));
}

TEST_F (NotifierTest, ThrowingListenerRestoresDepthAndAppliesChanges)
{
    for (int i = 0; i < 2; ++i)
        subject.addListener (&r[i]);
    r[0].onChanged = [&] (Subject* s) {
        s->addListener (&r[3]);
        s->removeListener (&r[1]);
        throw std::runtime_error ("listener failed");
    };
    EXPECT_THROW (subject.sendChanged(), std::runtime_error);
    EXPECT_EQ (subject.getDepth(), 0);
    EXPECT_TRUE (subject.hasListener (&r[3]));
    EXPECT_FALSE (subject.hasListener (&r[1]));

    r[0].onChanged = nullptr;
    subject.addListener (&r[2]); // immediate again
    EXPECT_TRUE (subject.hasListener (&r[2]));
}

TEST (Notifications, ArgumentsArriveInOrder)
{
    struct ArgListener : Listener
    {
        void valueChanged (Subject* s, int v) override { log += "v" + std::to_string (v) + (s ? "" : "!"); }
        void rangeChanged (Subject*, int a, const std::string& b) override { log += "r" + std::to_string (a) + b; }
        void threeChanged (Subject*, int a, float b, const std::string& c) override
        {
            log += "t" + std::to_string (a) + std::to_string ((int) (b * 10)) + c;
        }
        std::string log;
    };

    Subject subject;
    ArgListener a, b;
    subject.addListener (&a);
    subject.addListener (&b);

    const std::string key = "key";
    subject.notify (&subject, core::UnaryNotification<Subject, Listener, &Listener::valueChanged, int> (7));
    subject.notify (&subject, core::BinaryNotification<Subject, Listener, &Listener::rangeChanged, int, const std::string&> (3, key));
    subject.notify (&subject, core::TernaryNotification<Subject, Listener, &Listener::threeChanged, int, float, const std::string&> (1, 0.5f, key));
    EXPECT_EQ (a.log, "v7r3keyt15key");
    EXPECT_EQ (b.log, a.log);
}

TEST (Notifier, CopyStartsWithoutListeners)
{
    Subject subject;
    Recorder r;
    subject.addListener (&r);
    Subject copy (subject);
    EXPECT_EQ (copy.getNumListeners(), 0);
    copy = subject;
    EXPECT_EQ (copy.getNumListeners(), 0);
    EXPECT_EQ (subject.getNumListeners(), 1);
}
