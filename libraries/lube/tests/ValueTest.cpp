#include <lube/types/lube_BoolType.h>
#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/types/lube_FileType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_ObjectType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Uint8Type.h>
#include <lube/types/lube_UndefinedType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_Value.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Item : lube::ClonableObject, lube::Comparable
{
    explicit Item (int v = 0) : x (v) {}
    int x;
    lube::ClonableObject* clone() const override { return new Item (*this); }
    bool canCompare (const lube::Comparable& o) const override { return dynamic_cast<const Item*> (&o) != nullptr; }
    int32_t compare (const lube::Comparable& o) const override { return x - dynamic_cast<const Item&> (o).x; }
};

struct Opaque : lube::Object
{
};

using ItemRefType = lube::ObjectRefType<Item>;
using ItemValType = lube::ObjectValType<Item>;
using OpaqueRefType = lube::ObjectRefType<Opaque>;

/** Records the order of notifications as "T" (type) and "V" (value). */
struct Log : lube::ValueListener
{
    juce::String events;
    void valueTypeChanged (lube::Value*) override { events << "T"; }
    void valueChanged (lube::Value*) override { events << "V"; }
};

/** Notifications of two values, in order, as "aT", "bV" ... */
struct PairLog : lube::ValueListener
{
    lube::Value* a = nullptr;
    juce::String events;
    void valueTypeChanged (lube::Value* v) override { events << (v == a ? "aT " : "bT "); }
    void valueChanged (lube::Value* v) override { events << (v == a ? "aV " : "bV "); }
};
}

TEST (Value, DefaultIsVoid)
{
    lube::Value a, b;
    EXPECT_TRUE (a.isVoid());
    EXPECT_FALSE (a.isDefined());
    EXPECT_TRUE (a.is<lube::UndefinedType>());
    EXPECT_TRUE (a == b);
    EXPECT_EQ (a.serialize(), "?");
    EXPECT_EQ (a.getPresentationText(), "?");
    EXPECT_FALSE (a.parseText ("?"));
}

TEST (Value, PlainConstructorsPickTheirTypes)
{
    EXPECT_TRUE (lube::Value (true).is<lube::BoolType>());
    EXPECT_TRUE (lube::Value ((int16_t) 3).is<lube::Int16Type>());
    EXPECT_TRUE (lube::Value (3).is<lube::Int32Type>());
    EXPECT_TRUE (lube::Value ((int64_t) 3).is<lube::Int64Type>());
    EXPECT_TRUE (lube::Value (2.5).is<lube::DoubleType>());
    EXPECT_TRUE (lube::Value (2.5).isDouble());
    EXPECT_TRUE (lube::Value ((juce::int64) 3).is<lube::Int64Type>());
    EXPECT_TRUE (lube::Value ("abc").is<lube::StringType>());
    EXPECT_TRUE (lube::Value (juce::String ("abc")).is<lube::StringType>());
    EXPECT_EQ (lube::Value (7).get<lube::Int32Type>(), 7);
    EXPECT_EQ (lube::Value::of<lube::Uint8Type> (200).get<lube::Uint8Type>(), 200);
}

TEST (Value, SetNotifiesTypeThenValue)
{
    lube::Value v (1);
    Log log;
    v.addListener (&log);
    v.set<lube::Int32Type> (2);
    EXPECT_EQ (log.events, "V");
    v.set<lube::StringType> (juce::String ("x"));
    EXPECT_EQ (log.events, "VTV");
    EXPECT_EQ (v.get<lube::StringType>(), "x");
    v.removeListener (&log);
}

TEST (Value, AssignmentAlwaysNotifies)
{
    lube::Value v (5);
    Log log;
    v.addListener (&log);
    v = v;
    EXPECT_EQ (log.events, "V");
    v = lube::Value (5);
    EXPECT_EQ (log.events, "VV");
    v = lube::Value ("five");
    EXPECT_EQ (log.events, "VVTV");
    EXPECT_EQ (v.get<lube::StringType>(), "five");
    v.removeListener (&log);
}

TEST (Value, SwapNotifiesThisThenOther)
{
    lube::Value a (1), b ("x");
    PairLog log;
    log.a = &a;
    a.addListener (&log);
    b.addListener (&log);
    a.swap (b);
    EXPECT_EQ (log.events, "aT bT aV bV ");
    EXPECT_EQ (a.get<lube::StringType>(), "x");
    EXPECT_EQ (b.get<lube::Int32Type>(), 1);

    log.events.clear();
    lube::Value c (2);
    c.addListener (&log);
    log.a = &b;
    b.swap (c);
    EXPECT_EQ (log.events, "aV bV ");
    a.removeListener (&log);
    b.removeListener (&log);
    c.removeListener (&log);
}

TEST (Value, ObjectValuesListenToExactlyTheirObject)
{
    core::Ref<Item> x (new Item (1));
    core::Ref<Opaque> y (new Opaque());
    {
        lube::Value a (lube::TypeTag<ItemRefType>(), x);
        lube::Value b (lube::TypeTag<OpaqueRefType>(), y);
        EXPECT_EQ (x->getReferenceCount(), 2);
        EXPECT_EQ (x->getNumListeners(), 1);
        EXPECT_EQ (y->getNumListeners(), 1);

        a.swap (b);
        EXPECT_TRUE (a.is<OpaqueRefType>());
        EXPECT_EQ (a.get<OpaqueRefType>(), y.get());
        EXPECT_EQ (b.get<ItemRefType>(), x.get());
        EXPECT_EQ (x->getNumListeners(), 1);
        EXPECT_EQ (y->getNumListeners(), 1);

        // the object's change reaches the value that holds it
        Log log;
        b.addListener (&log);
        x->notifyChanged();
        EXPECT_EQ (log.events, "TV");
        b.removeListener (&log);

        b.set<ItemRefType> (core::Ref<Item> (new Item (2)));
        EXPECT_EQ (x->getNumListeners(), 0);
        EXPECT_EQ (x->getReferenceCount(), 1);
    }
    EXPECT_EQ (y->getReferenceCount(), 1);
    EXPECT_EQ (y->getNumListeners(), 0);
}

TEST (Value, RefTypeSharesAndValTypeClones)
{
    core::Ref<Item> x (new Item (4));
    lube::Value shared (lube::TypeTag<ItemRefType>(), x);
    lube::Value copy (shared);
    EXPECT_EQ (x->getReferenceCount(), 3);
    EXPECT_EQ (copy.get<ItemRefType>(), x.get());

    lube::Value own (lube::TypeTag<ItemValType>(), x.get());
    EXPECT_NE (own.get<ItemValType>(), x.get());
    EXPECT_EQ (own.get<ItemValType>()->x, 4);
    lube::Value ownCopy (own);
    EXPECT_NE (ownCopy.get<ItemValType>(), own.get<ItemValType>());
    EXPECT_TRUE (own == ownCopy); // compared through the objects
    ownCopy.get<ItemValType>()->x = 9;
    EXPECT_TRUE (own < ownCopy);
    EXPECT_EQ (x->getReferenceCount(), 3);
}

TEST (Value, ObjectTypeWithoutObject)
{
    lube::Value v (lube::TypeTag<ItemRefType> {}, core::Ref<Item> {});
    EXPECT_FALSE (v.isComparable());
    EXPECT_FALSE (v.isClonable());
    EXPECT_FALSE (v.isEditable());
    EXPECT_FALSE (v.isEnumerable());
    EXPECT_FALSE (v.isLogic());
    EXPECT_FALSE (v.isNumeric());
    EXPECT_FALSE (v.isPresentable());
    EXPECT_FALSE (v.isSearchable());
    EXPECT_FALSE (v.isComposite());
    EXPECT_FALSE (v.isConfigurable());
    EXPECT_EQ (v.getPresentationText(), "");
    lube::Value w (v);
    EXPECT_TRUE (v == w); // both empty
}

TEST (Value, SetNumericRefusedChangesNothing)
{
    lube::Value v ("text");
    Log log;
    v.addListener (&log);
    EXPECT_FALSE (v.setNumeric (3.0));
    EXPECT_EQ (log.events, "");
    EXPECT_EQ (v.get<lube::StringType>(), "text");

    lube::Value n (1);
    n.addListener (&log);
    EXPECT_TRUE (n.setNumeric (2.9));
    EXPECT_EQ (n.get<lube::Int32Type>(), 2);
    EXPECT_EQ (log.events, "V");
    v.removeListener (&log);
    n.removeListener (&log);
}

TEST (Value, CompareAcrossAndWithinTypes)
{
    EXPECT_NE (lube::Value (1), lube::Value ((int64_t) 1));
    EXPECT_NE (lube::Value (1), lube::Value ("1"));
    EXPECT_LT (lube::Value (1), lube::Value (2));
    EXPECT_GT (lube::Value ("b"), lube::Value ("a"));
    EXPECT_EQ (lube::Value (false).compare (lube::Value (true)) < 0, true);

    // files cannot compare their data: two distinct values are unequal
    lube::Value f (lube::TypeTag<lube::FileType>(), juce::File ("/tmp/a"));
    lube::Value g (lube::TypeTag<lube::FileType>(), juce::File ("/tmp/a"));
    EXPECT_NE (f, g);
    EXPECT_EQ (f, f);
    EXPECT_EQ (f.compare (g), -g.compare (f));
}

TEST (Value, ListenerListCreatedOnFirstListener)
{
    lube::Value v (1);
    EXPECT_FALSE (v.hasListenerList());
    v.notifyValueChanged();
    v.notifyTypeChanged();
    v.removeListener (nullptr);
    EXPECT_FALSE (v.hasListenerList());
    Log log;
    v.addListener (&log);
    EXPECT_TRUE (v.hasListenerList());
    v.removeListener (&log);
}

TEST (Value, ParseTextLeavesValueOnFailure)
{
    lube::Value v (5);
    Log log;
    v.addListener (&log);
    EXPECT_FALSE (v.parseText ("abc"));
    EXPECT_FALSE (v.parseText ("12 13"));
    EXPECT_EQ (v.get<lube::Int32Type>(), 5);
    EXPECT_EQ (log.events, "");
    EXPECT_TRUE (v.parseText ("12"));
    EXPECT_EQ (v.get<lube::Int32Type>(), 12);
    EXPECT_EQ (log.events, "V");
    v.removeListener (&log);
}

TEST (Value, TypeSingletonsAreCreatedOnceAcrossThreads)
{
    // The first use of a type's instance from several threads at once must
    // give every thread the same object.
    std::vector<const lube::Type*> seen (8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &lube::ObjectRefType<Opaque>::instance(); });
    for (auto& t : threads)
        t.join();
    for (auto* t : seen)
        EXPECT_EQ (t, seen[0]);
}

TEST (Value, DateDurationAndSelectorAccessors)
{
    lube::Value v (true);
    Log log;
    v.addListener (&log);
    v.setSelectorBool (false);
    EXPECT_TRUE (v.is<lube::PrettyBoolSelectorType>());
    EXPECT_FALSE (v.getLogic());
    EXPECT_EQ (log.events, "TV");
    v.setSelectorBool (true);
    EXPECT_EQ (log.events, "TVV");

    const juce::Time when (2020, 0, 15, 12, 0);
    v.setDate (when);
    EXPECT_TRUE (v.is<lube::DateType>());
    EXPECT_EQ (v.getDate(), when);
    EXPECT_EQ (log.events, "TVVTV");
    v.removeListener (&log);

    lube::Value d (lube::TypeTag<lube::RelativeTimeType>(), 90.5);
    EXPECT_DOUBLE_EQ (d.getRelativeTime().inSeconds(), 90.5);
}
