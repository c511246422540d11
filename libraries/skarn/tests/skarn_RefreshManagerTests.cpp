#include <skarn/skarn_RefreshManager.h>
#include <skarn/skarn_TransientInfo.h>
#include <skarn/skarn_VuMeterDisplayBase.h>

#include "GuiTestSupport.h"
#include "RealtimeCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
struct Recorder : skarn::Refreshable
{
    Recorder() : skarn::Refreshable ("Recorder") {}
    void refresh (double elapsed) override
    {
        times.push_back (elapsed);
        if (onRefresh)
            onRefresh();
    }
    std::vector<double> times;
    std::function<void()> onRefresh;
};

skarn::RefreshManager& manager()
{
    auto* m = skarn::RefreshManager::getInstance();
    EXPECT_NE (m, nullptr);
    // The first frame of a process starts the clock (its elapsed time is 0,
    // so it refreshes nothing).
    static const bool started = [m] { m->runFrame(); return true; }();
    juce::ignoreUnused (started);
    return *m;
}

// A frame strictly later than the one before.
void frame()
{
    auto& m = manager(); // the process's first frame, if this is the first call
    const double before = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() <= before) {}
    m.runFrame();
}
}

TEST (SkarnRefreshManager, FortyFramesASecondInAddressOrder)
{
    EXPECT_EQ (manager().getFrameRate(), 40.0f);
    Recorder a, b;
    std::vector<const Recorder*> order;
    a.onRefresh = [&] { order.push_back (&a); };
    b.onRefresh = [&] { order.push_back (&b); };
    a.refreshNow();
    b.refreshNow();
    frame();
    ASSERT_EQ (order.size(), 2u);
    EXPECT_LT ((const void*) order[0], (const void*) order[1]);
}

TEST (SkarnRefreshManager, FrameCases)
{
    struct Case { const char* name; std::function<void (Recorder&, Recorder&)> between; int framesOfA, framesOfB; };
    const Case cases[] = {
        { "marked twice, refreshed once", [] (Recorder& a, Recorder&) { a.refreshNow(); a.refreshNow(); }, 1, 0 },
        { "continuous: every frame", [] (Recorder& a, Recorder&) { a.setContinuous (true); a.refreshNow(); }, 3, 0 },
        { "marked from another refresh: same frame",
          [] (Recorder& a, Recorder& b) { a.onRefresh = [&b] { b.refreshNow(); }; a.refreshNow(); }, 1, 1 },
        { "unmarked: nothing", [] (Recorder&, Recorder&) {}, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Recorder a, b;
        c.between (a, b);
        frame();
        frame();
        frame();
        EXPECT_EQ ((int) a.times.size(), c.framesOfA);
        EXPECT_EQ ((int) b.times.size(), c.framesOfB);
        for (size_t i = 1; i < a.times.size(); ++i)
            EXPECT_GT (a.times[i], a.times[i - 1]);
    }
}

TEST (SkarnRefreshManager, ChangesDuringAFrameWaitForItsEnd)
{
    Recorder a;
    std::unique_ptr<Recorder> added, doomed = std::make_unique<Recorder>();
    const int before = manager().getNumRefreshables();
    a.onRefresh = [&]
    {
        added = std::make_unique<Recorder>();
        added->refreshNow(); // in a frame: refreshed at once, not by the frame's loop
        doomed.reset();      // destroyed in the frame: skipped from now on
    };
    a.refreshNow();
    if (&a > doomed.get())
        doomed->refreshNow(); // would come after a in this frame
    frame();
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->times.size(), 1u);
    EXPECT_EQ (manager().getNumRefreshables(), before); // doomed left, added joined
    frame();
    EXPECT_EQ (added->times.size(), 1u);
    added->refreshNow();
    frame();
    EXPECT_EQ (added->times.size(), 2u);
}

TEST (SkarnRefreshManager, RefreshNowFromAWorkerOnlyMarks)
{
    Recorder a;
    std::thread worker ([&] { for (int i = 0; i < 1000; ++i) a.refreshNow(); });
    for (int i = 0; i < 20; ++i)
        frame();
    worker.join();
    frame();
    EXPECT_GE (a.times.size(), 1u);
    EXPECT_FALSE (a.isDirty());
}

namespace
{
struct Meter : skarn::VuMeterDisplayBase
{
    Meter() : skarn::VuMeterDisplayBase (6.0, 2) {}
    void refresh (double) override { ++refreshes; }
    int refreshes = 0;
};
}

TEST (SkarnVuMeterDisplayBase, OnlyChangesAskForARefresh)
{
    Meter meter;
    EXPECT_NEAR (meter.getFullScale(), 1.9953, 1.0e-4);
    struct Case { const char* name; int channel; float v1, v2; bool flag; int refreshes; };
    const Case cases[] = {
        { "first values", 0, 0.5f, 0.7f, false, 1 },
        { "the same again", 0, 0.5f, 0.7f, false, 0 },
        { "flag changed", 0, 0.5f, 0.7f, true, 1 },
        { "other channel", 1, 0.1f, 0.0f, false, 1 },
        { "channel outside the list", 2, 0.9f, 0.9f, false, 0 },
        { "negative channel", -1, 0.9f, 0.9f, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        meter.refreshes = 0;
        meter.setChannelValues (c.channel, c.v1, c.v2, 0.0f, c.flag);
        frame();
        EXPECT_EQ (meter.refreshes, c.refreshes);
    }
    EXPECT_EQ (meter.getChannel (0).value2, 0.7f);
    EXPECT_TRUE (meter.getChannel (0).flag);
}

TEST (SkarnVuMeterDisplayBase, ValuesFromTheAudioThreadAllocateNothing)
{
    std::vector<std::unique_ptr<Meter>> meters;
    for (int i = 0; i < 16; ++i)
        meters.push_back (std::make_unique<Meter>());
    std::thread audio ([&]
    {
        tandro::test::ScopedRealtimeCheck check;
        for (int block = 0; block < 100; ++block)
            for (auto& m : meters)
                m->setChannelValues (block % 2, (float) block / 100.0f, 0.5f, 0.0f, false);
        EXPECT_TRUE (check.allocationFree());
    });
    for (int i = 0; i < 10; ++i)
        frame();
    audio.join();
    frame();
    for (auto& m : meters)
        EXPECT_GE (m->refreshes, 1);
}

TEST (SkarnTransientInfo, OpaqueAThirdThenFadingAndAClickHides)
{
    skarn::TransientInfo info ("Saved", 300, true);
    EXPECT_FALSE (info.isVisible());
    info.setSize (120, 30);
    juce::Component holder;
    holder.setSize (140, 50);
    holder.addChildComponent (info);
    info.setTopLeftPosition (10, 10);
    tandro::test::TestWindow window (holder);

    info.show ("Saved", 0); // duration 0 keeps the 300 ms it was built with
    EXPECT_TRUE (info.isVisible());
    EXPECT_EQ (info.getAlpha(), 1.0f);
    EXPECT_EQ (info.getDuration(), 300);
    EXPECT_TRUE (info.isWaiting());

    info.startFading(); // the timer's call after 100 ms
    EXPECT_FALSE (info.isWaiting());
    EXPECT_FALSE (info.isVisible());
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&info));

    info.show ("Again", 600);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&info));
    EXPECT_EQ (info.getDuration(), 600);
    const auto image = tandro::test::paintToImage (info);
    EXPECT_EQ (image.getPixelAt (60, 1), juce::Colours::white); // the outline
    tandro::test::PeerInput input (info);
    input.click ({ 60, 15 });
    EXPECT_FALSE (info.isVisible());
    EXPECT_FALSE (info.isWaiting());
}
