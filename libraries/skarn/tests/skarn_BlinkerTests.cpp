#include <skarn/skarn_Blinker.h>

#include "RealtimeCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Element : skarn::BlinkingElement
{
    void blinkStateChanged (bool on) override
    {
        if (log != nullptr)
            log->push_back (this);
        states.push_back (on);
    }
    std::vector<bool> states;
    std::vector<const Element*>* log = nullptr;
};

void blinkerFrame()
{
    auto* manager = skarn::RefreshManager::getInstance();
    const double before = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() <= before) {}
    manager->runFrame();
}

struct BlinkerTest : ::testing::Test
{
    void SetUp() override
    {
        blinkerFrame(); // the first frame of the process starts the clock
    }
};
}

TEST_F (BlinkerTest, ElementsJoinOnceAndTheTimerRunsWhileThereAreAny)
{
    skarn::Blinker blinker (300);
    Element a, b;
    blinker.addElement (&a);
    blinker.addElement (&a);
    EXPECT_EQ (blinker.getNumElements(), 1);
    EXPECT_TRUE (blinker.isTimerRunning());
    EXPECT_TRUE (blinker.getPhase());
    EXPECT_TRUE (a.isOn());
    EXPECT_EQ (a.getBlinker(), &blinker);

    blinker.removeElement (&b); // not registered: nothing changes
    EXPECT_EQ (blinker.getNumElements(), 1);
    blinker.removeElement (&a);
    EXPECT_FALSE (blinker.isTimerRunning());
    EXPECT_EQ (a.getBlinker(), nullptr);
    EXPECT_FALSE (a.isOn());

    blinker.timerCallback(); // phase off
    blinker.addElement (&b);
    EXPECT_TRUE (blinker.getPhase()); // restarted in the on phase
    EXPECT_TRUE (blinker.isTimerRunning());
    blinkerFrame();
    EXPECT_EQ (b.states, (std::vector<bool> { true }));
}

TEST_F (BlinkerTest, ThePhaseReachesEveryElementLastToFirstAtTheNextFrame)
{
    skarn::Blinker blinker (100);
    std::vector<Element> elements (4);
    std::vector<const Element*> log;
    for (auto& e : elements)
    {
        e.log = &log;
        blinker.addElement (&e);
    }
    blinkerFrame();
    ASSERT_EQ (log.size(), 4u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GT ((const void*) log[i - 1], (const void*) log[i]);

    blinker.timerCallback();
    EXPECT_EQ (elements[0].states.size(), 1u); // nothing until the frame
    blinkerFrame();
    for (auto& e : elements)
        EXPECT_EQ (e.states, (std::vector<bool> { true, false }));
    blinkerFrame(); // no expiry, no new phase
    EXPECT_EQ (elements[0].states.size(), 2u);
}

TEST_F (BlinkerTest, DestroyingABlinkerDetachesItsElements)
{
    Element a;
    {
        skarn::Blinker blinker (500);
        blinker.addElement (&a);
    }
    EXPECT_EQ (a.getBlinker(), nullptr);
    {
        skarn::Blinker blinker (500);
        Element b;
        blinker.addElement (&b);
        EXPECT_EQ (blinker.getNumElements(), 1);
    }
}

TEST_F (BlinkerTest, SharedBlinkersAndTheirPeriods)
{
    EXPECT_EQ (skarn::VeryFastBlinker::getInstance()->getPeriod(), 100);
    EXPECT_EQ (skarn::FastBlinker::getInstance()->getPeriod(), 300);
    EXPECT_EQ (skarn::SlowBlinker::getInstance()->getPeriod(), 500);
    EXPECT_EQ (skarn::SlowBlinker::getInstance(), skarn::SlowBlinker::getInstance());
}

TEST_F (BlinkerTest, HundredFramesOfTheThreeBlinkersAllocateNothing)
{
    std::vector<Element> elements (64);
    for (auto& e : elements)
        e.states.reserve (400);
    skarn::Blinker* blinkers[] = { skarn::VeryFastBlinker::getInstance(), skarn::FastBlinker::getInstance(),
                                   skarn::SlowBlinker::getInstance() };
    for (size_t i = 0; i < elements.size(); ++i)
        blinkers[i % 3]->addElement (&elements[i]);
    blinkerFrame();

    {
        tandro::test::ScopedRealtimeCheck check;
        for (int f = 0; f < 100; ++f)
        {
            blinkers[f % 3]->timerCallback();
            blinkerFrame();
        }
        EXPECT_TRUE (check.allocationFree());
    }
    for (auto& e : elements)
        EXPECT_GT (e.states.size(), 30u);
    for (auto& e : elements)
        e.detach();
}
