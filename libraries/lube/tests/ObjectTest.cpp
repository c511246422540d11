#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_ClonableObject.h>
#include <lube/types/lube_Logic.h>
#include <lube/text/lube_PrettyPrintable.h>
#include <lube/text/lube_Searchable.h>
#include <lube/objects/lube_Serializable.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Plain : lube::Object
{
};

struct Three : lube::ClonableObject, lube::Comparable, lube::PrettyPrintable
{
    int x = 0;
    lube::ClonableObject* clone() const override { return new Three (*this); }
    bool canCompare (const lube::Comparable& o) const override { return dynamic_cast<const Three*> (&o) != nullptr; }
    int32_t compare (const lube::Comparable& o) const override { return x - dynamic_cast<const Three&> (o).x; }
    juce::String prettyPrint() const override { return juce::String (x); }
    const juce::String& getClassName() const override
    {
        static const juce::String name ("Three");
        return name;
    }
};

struct ObjectRecorder : lube::ObjectListener
{
    std::vector<lube::Object*> heard;
    std::function<void()> onChange;
    void objectChanged (lube::Object* o) override
    {
        heard.push_back (o);
        if (onChange)
            onChange();
    }
};
}

TEST (Object, PlainObjectImplementsNothing)
{
    core::Ref<Plain> o (new Plain());
    EXPECT_FALSE (o->isClonableObject());
    EXPECT_FALSE (o->isComparable());
    EXPECT_FALSE (o->isLogic());
    EXPECT_FALSE (o->isSearchable());
    EXPECT_FALSE (o->isSerializable());
    EXPECT_EQ (o->asComparable(), nullptr);
    EXPECT_EQ (std::as_const (*o).asPrettyPrintable(), nullptr);
    EXPECT_TRUE (o->getComparableRef().isNull());
    EXPECT_TRUE (o->getLogicRef().isNull());
    EXPECT_EQ (o->getClassName(), "Object");
}

TEST (Object, ReferenceAccessorCountsOnTheOneCount)
{
    core::Ref<Three> o (new Three());
    EXPECT_EQ (o->getReferenceCount(), 1);
    {
        auto c = o->getComparableRef();
        ASSERT_FALSE (c.isNull());
        EXPECT_EQ (o->getReferenceCount(), 2);
        auto p = o->getPrettyPrintableRef();
        auto k = o->getClonableObjectRef();
        core::Ref<lube::Object> base (o.get());
        EXPECT_EQ (o->getReferenceCount(), 5);
        EXPECT_EQ (c->getReferenceCount(), 5);
    }
    EXPECT_EQ (o->getReferenceCount(), 1);
    EXPECT_TRUE (o->isComparable());
    EXPECT_TRUE (o->isPrettyPrintable());
    EXPECT_FALSE (o->isLogic());
    EXPECT_EQ (o->asMutableComparable(), static_cast<lube::Comparable*> (o.get()));
    EXPECT_EQ (o->getClassName(), "Three");
}

TEST (Object, CopyHasNoListenersAndZeroCount)
{
    core::Ref<Three> o (new Three());
    ObjectRecorder r;
    o->addListener (&r);
    std::unique_ptr<lube::ClonableObject> copy (o->clone());
    EXPECT_EQ (copy->getReferenceCount(), 0);
    EXPECT_EQ (copy->getNumListeners(), 0);
    copy->notifyChanged();
    EXPECT_TRUE (r.heard.empty());
    o->notifyChanged();
    ASSERT_EQ (r.heard.size(), 1u);
    EXPECT_EQ (r.heard[0], o.get());
    o->removeListener (&r);
}

TEST (Object, ListenerChangesDuringNotification)
{
    core::Ref<Plain> o (new Plain());
    ObjectRecorder a, b, late;
    ObjectRecorder* first = &a < &b ? &a : &b;
    ObjectRecorder* second = first == &a ? &b : &a;
    o->addListener (&a);
    o->addListener (&b);
    first->onChange = [&] {
        o->removeListener (second);
        o->addListener (&late);
    };
    o->notifyChanged();
    EXPECT_EQ (first->heard.size(), 1u);
    EXPECT_TRUE (second->heard.empty());
    EXPECT_TRUE (late.heard.empty());

    first->onChange = nullptr;
    o->notifyChanged();
    EXPECT_EQ (late.heard.size(), 1u);
    EXPECT_TRUE (second->heard.empty());
    o->removeListener (&a);
    o->removeListener (&late);
}
