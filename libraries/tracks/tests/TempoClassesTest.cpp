#include <tracks/tracks_TempoRange.h>
#include <tracks/tracks_TrackValueTypes.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
lube::Value tempo (double bpm)
{
    return lube::Value::of<tracks::TempoType> (bpm);
}

juce::StringArray classTexts (lube::Classifier& classifier)
{
    juce::StringArray texts;
    const auto& classes = classifier.getClasses();
    for (int i = 0; i < classes.size(); ++i)
        texts.add (classes.get (i).getPresentationText());
    return texts;
}

std::unique_ptr<lube::Classifier> classifierOf (std::initializer_list<double> tempos)
{
    std::unique_ptr<lube::Classifier> c (tempo (0).getClassifier());
    for (double t : tempos)
        c->addValue (tempo (t));
    return c;
}
}

TEST (TempoClasses, TemposFallIntoClassesOfTenBpm)
{
    struct Case { std::vector<double> tempos; const char* classes; };
    const Case cases[] = {
        { { 120, 125.5, 129.99 }, "120.00 < 130.00" },
        { { 130 }, "130.00 < 140.00" },
        { { 40 }, "40.00 < 50.00" },
        { { 39.99, 500, 0, std::nan ("") }, "" },
        { { 128, 95 }, "90.00 < 100.00|120.00 < 130.00" },
        { { 499.99 }, "490.00 < 500.00" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        std::unique_ptr<lube::Classifier> classifier (tempo (0).getClassifier());
        ASSERT_NE (classifier, nullptr);
        for (double t : c.tempos)
            classifier->addValue (tempo (t));
        EXPECT_EQ (classTexts (*classifier).joinIntoString ("|"), c.classes);
    }
}

TEST (TempoClasses, ContainmentFollowsTheSelectedClasses)
{
    auto learnt = classifierOf ({ 125, 95 });
    auto selected = classifierOf ({});
    selected->setClasses (learnt->getClasses());

    struct Case { double bpm; bool contained; };
    const Case cases[] = { { 120, true }, { 129.99, true }, { 130, false }, { 90, true }, { 100, false },
                           { 0, false }, { 500, false }, { std::nan (""), false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (selected->contains (tempo (c.bpm)), c.contained);
    }
    // Setting classes leaves the found classes alone: nothing was added here.
    EXPECT_EQ (selected->getClasses().size(), 0);
}

TEST (TempoClasses, SetClassesSortsAndCopies)
{
    lube::Values given;
    for (double lower : { 120.0, 90.0 })
    {
        const tracks::TempoRange range (lower, lower + 10);
        lube::Value v;
        v.set<tracks::TempoRangeType> (&range);
        given.add (v);
    }
    auto classifier = classifierOf ({});
    classifier->setClasses (given);
    given.clear();
    EXPECT_TRUE (classifier->contains (tempo (95)));
    EXPECT_TRUE (classifier->contains (tempo (121)));
    EXPECT_FALSE (classifier->contains (tempo (110)));
}

TEST (TempoRange, ObjectsCompareCloneAndPrint)
{
    const tracks::TempoRange a (90, 100), b (120, 130), c (120, 140);
    EXPECT_EQ (a.compare (b), -1);
    EXPECT_EQ (b.compare (a), 1);
    EXPECT_EQ (b.compare (c), -1);
    EXPECT_EQ (b.compare (b), 0);
    EXPECT_EQ (b.prettyPrint(), "120.00 < 130.00");
    EXPECT_EQ (b.getClassName(), "TempoRange");
    EXPECT_EQ (b.getNumItems().get(), 0);
    EXPECT_EQ (b.getItemIndex().get(), -1);
    EXPECT_TRUE (b.contains (120));
    EXPECT_FALSE (b.contains (130));

    lube::Value value;
    value.set<tracks::TempoRangeType> (&b);
    lube::Value copy (value);
    ASSERT_NE (copy.get<tracks::TempoRangeType>(), nullptr);
    EXPECT_NE (copy.get<tracks::TempoRangeType>(), value.get<tracks::TempoRangeType>());
    EXPECT_EQ (copy.compare (value), 0);
    lube::Value empty;
    empty.set<tracks::TempoRangeType> (static_cast<const tracks::TempoRange*> (nullptr));
    EXPECT_EQ (empty.get<tracks::TempoRangeType>(), nullptr);
}
