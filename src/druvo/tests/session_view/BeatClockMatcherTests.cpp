// The beat-clock matcher and the sync-tools device: alignments queued with
// the session graph (merged for a waiting pair), the feedback controls lit
// for 100 ms, the sync mode's resolutions rendered offline, the clock choice
// of the "A with B" commands, the control table and the settings it carries,
// and the device in a running session.

#include "CaseTable.h"
#include "EngineTestSupport.h"
#include "ScopedEngine.h"
#include "SessionLayoutSupport.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_view/druvo_BeatClockMatcher.h>
#include <druvo/session_view/druvo_BeatMatcherComponent.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <control/control_ControlCenter.h>
#include <control/control_StateChangeListener.h>
#include <services/services_Services.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace druvo;
using C = druvo::BeatClockMatcher;

namespace
{
control::ControlAddress syncToolsAddress (int id)
{
    return control::ControlAddress (control::SyncToolsFamily, 1, 0, (juce::uint8) id);
}

/** The states the control centre broadcast for sync-tools controls, in order. */
struct SyncToolsStates : control::StateChangeListener
{
    void stateChanged (const control::ControlState& s) override
    {
        if (s.address.getFamily() == control::SyncToolsFamily)
            states.push_back (s);
    }
    /** (id, logic) of the logic states, in order. */
    std::vector<std::pair<int, bool>> logicStates() const
    {
        std::vector<std::pair<int, bool>> found;
        for (const auto& s : states)
            if (s.value.getType() == control::ControlValue::logicType)
                found.emplace_back (s.address.getControl(), s.value.getLogic());
        return found;
    }
    std::vector<control::ControlState> states;
};

/** The notifications a matcher listener heard. */
struct AlignmentLog : BeatClockMatcherListener
{
    struct Entry { BeatClock* reference; BeatClock* target; bool match, sync; };
    void clocksAligned (BeatClock* reference, BeatClock* target, bool match, bool sync) override
    {
        entries.push_back ({ reference, target, match, sync });
        if (onCall)
            onCall();
    }
    std::vector<Entry> entries;
    std::function<void()> onCall;
};

/** The catalogue's settings, the program's control centre and settings. */
struct SyncToolsEnvironment
{
    SyncToolsEnvironment()
    {
        QuorvelSettingsProvider::Options o;
        o.outputConfigurationCount = [] { return 5; };
        o.collectionFolder = [this] { return folder.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, o);
        manager.addProvider (*provider);
        program::setSettings (&manager);
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&log);
    }
    ~SyncToolsEnvironment()
    {
        centre.removeStateChangeListener (&log);
        program::setControlCenter (nullptr);
        program::setSettings (nullptr);
        manager.removeProvider (*provider);
    }
    void setInt (int32_t id, int v) { manager.setValue (id, settings::PropertyValue ((int32_t) v)); }

    tandro::test::TempFolder folder;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    settings::SettingsManager manager;
    control::ControlCenter centre;
    SyncToolsStates log;
};

void countCompletion (void* argument)
{
    ++*static_cast<int*> (argument);
}

/** A matcher over a session graph of two click decks, rendered offline. */
struct MatcherFixture : ::testing::Test
{
    MatcherFixture()
    {
        s.session.prepareToPlay (44100.0, 256);
        C::Options o;
        o.graph = &s.session;
        o.activeDeck = [this] { return activeDeck; };
        o.settings = &env.manager;
        matcher = std::make_unique<C> (o);
        matcher->setDeckAClock (s.a, &countCompletion, &completionsA);
        matcher->setDeckBClock (s.b, &countCompletion, &completionsB);
        matcher->setSamplerAClock (&s.session.getSampler (0)->getClock(), nullptr, nullptr);
        matcher->setSamplerBClock (&s.session.getSampler (1)->getClock(), nullptr, nullptr);
        matcher->addListener (&heard);
    }
    ~MatcherFixture() override
    {
        matcher.reset();
        s.session.releaseResources();
    }
    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            s.session.processBlock (block, midi);
        }
    }
    BeatClock* clockOf (C::Clock c) const { return matcher->getClock (c); }

    SyncToolsEnvironment env;
    druvo::test::ClickSession s { &env.manager, 120.0, 126.0 };
    juce::AudioBuffer<float> block { 12, 256 };
    juce::MidiBuffer midi;
    std::unique_ptr<C> matcher;
    AlignmentLog heard;
    int activeDeck = 0, completionsA = 0, completionsB = 0;
};
} // namespace

TEST_F (MatcherFixture, TwoRequestsBeforeTheNextBlockGiveOneAlignment)
{
    matcher->alignAWithB (true, false, 6, true);
    matcher->alignAWithB (false, true, 5, true);
    EXPECT_EQ (s.session.getQueuedAlignmentCount(), 1);
    render();
    EXPECT_EQ (s.a->alignments, 1);
    EXPECT_FALSE (s.a->lastAlignmentTempoOnly); // a match only when both asked for one
    EXPECT_EQ (s.a->tempo, 126.0);
    EXPECT_EQ (completionsA, 1); // the later request's routine
    render();
    EXPECT_EQ (s.a->alignments, 1);

    // Two matches stay a match; without the routine none runs.
    matcher->requestBWithA (true, false);
    matcher->requestBWithA (true, false);
    render();
    EXPECT_EQ (s.b->alignments, 1);
    EXPECT_TRUE (s.b->lastAlignmentTempoOnly);
    EXPECT_EQ (completionsB, 0);
}

TEST_F (MatcherFixture, FeedbackLightsThePairAndTheRelativeControlFor100Ms)
{
    struct Case { C::Clock target, reference; bool match; int active; int feedback, relative; };
    const Case cases[] = {
        { C::deckB, C::deckA, true, 0, 15, 17 },       // B matched with the active A: "other with active"
        { C::samplerA, C::deckB, false, 0, 55, 20 },   // C on B, side A active
        { C::deckA, C::deckB, true, 0, 14, 16 },
        { C::deckA, C::deckB, false, 1, 18, 21 },
        { C::samplerB, C::samplerA, false, 1, 63, 20 },
        { C::deckB, C::samplerB, true, 0, 50, 21 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        activeDeck = c.active;
        env.log.states.clear();
        heard.entries.clear();
        matcher->align (c.target, c.reference, c.match, false, 3, true);
        EXPECT_EQ (env.log.logicStates(), (std::vector<std::pair<int, bool>> { { c.feedback, true }, { c.relative, true } }));
        EXPECT_EQ (env.log.states.front().address, syncToolsAddress (c.feedback));
        EXPECT_TRUE (matcher->isTimerRunning (c.feedback));
        EXPECT_EQ (matcher->getTimerInterval (c.feedback), 100);
        ASSERT_EQ (heard.entries.size(), 1u);
        EXPECT_EQ (heard.entries[0].reference, clockOf (c.reference));
        EXPECT_EQ (heard.entries[0].target, clockOf (c.target));
        EXPECT_EQ (heard.entries[0].match, c.match);
        EXPECT_EQ (heard.entries[0].sync, ! c.match);

        // The timer switches both off again, the relative one chosen anew.
        env.log.states.clear();
        matcher->timerCallback (c.feedback);
        EXPECT_EQ (env.log.logicStates(), (std::vector<std::pair<int, bool>> { { c.feedback, false }, { c.relative, false } }));
        EXPECT_FALSE (matcher->isTimerRunning (c.feedback));
    }

    // Another id only stops its timer; without feedback nothing is lit.
    env.log.states.clear();
    matcher->timerCallback (16);
    matcher->alignAWithB (true, false, 3, false);
    EXPECT_TRUE (env.log.states.empty());
    EXPECT_FALSE (matcher->isTimerRunning (14));
}

TEST_F (MatcherFixture, AMissingClockDoesNothingAndLightsNothing)
{
    matcher->setSamplerBClock (nullptr, nullptr, nullptr);
    matcher->requestAWithD (false, true);
    matcher->requestDWithB (true, true);
    EXPECT_TRUE (env.log.states.empty());
    EXPECT_TRUE (heard.entries.empty());
    EXPECT_EQ (s.session.getQueuedAlignmentCount(), 0);
    EXPECT_FALSE (matcher->isTimerRunning (47));
}

TEST_F (MatcherFixture, ListenersHearFromTheLastToTheFirstAndOneRemovedIsSkipped)
{
    AlignmentLog more[3];
    std::vector<AlignmentLog*> order;
    for (auto& l : more)
    {
        matcher->addListener (&l);
        matcher->addListener (&l); // once only
        l.onCall = [&order, &l] { order.push_back (&l); };
    }
    EXPECT_EQ (matcher->getNumListeners(), 4);
    heard.onCall = [&order, this] { order.push_back (&heard); };

    // The one called first removes the one it would otherwise meet next.
    std::vector<AlignmentLog*> byAddress { &heard, &more[0], &more[1], &more[2] };
    std::sort (byAddress.begin(), byAddress.end());
    auto* removed = byAddress[2];
    byAddress.back()->onCall = [&, last = byAddress.back()] { order.push_back (last); matcher->removeListener (removed); };
    matcher->requestBWithA (false, false);
    EXPECT_EQ (order, (std::vector<AlignmentLog*> { byAddress[3], byAddress[1], byAddress[0] }));
    EXPECT_EQ (matcher->getNumListeners(), 3);
}

TEST_F (MatcherFixture, RequestsAlignOnTheSyncModesResolution)
{
    struct Case { int mode; int resolution; };
    const Case cases[] = { { 0, 3 }, { 1, 5 }, { 2, 6 }, { 3, 5 }, { 4, 5 }, { 5, 5 }, { 6, 5 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        env.setInt (SettingIds::syncMode, c.mode);
        EXPECT_EQ (matcher->currentResolution(), c.resolution);
    }
    EXPECT_EQ (C::resolutionForSyncMode (99), 3); // no mode: the beat mode's
}

TEST_F (MatcherFixture, CycleAndBeatModesRenderedOffline)
{
    // Deck A plays at 120 BPM (500 ms beats, 8000 ms cycles); sampler A's
    // clock runs from another place, 11 beats off.
    auto& sampler = *s.session.getSampler (0);
    auto& clock = sampler.getClock();
    s.a->setPositionMs (2600.0);
    s.a->play (true);
    sampler.setClockRunning (true, false);
    render (2);

    struct Case { int mode; bool cyclePhase; };
    const Case cases[] = { { 2, true }, { 0, false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        clock.start (7100.0);
        render (1);
        env.setInt (SettingIds::syncMode, c.mode);
        matcher->requestCWithA (false, false);
        render (3);
        const double deck = std::fmod (s.a->getPositionMs(), 8000.0), own = clock.getPosition();
        EXPECT_NEAR (std::remainder (own - deck, 500.0), 0.0, 1e-6); // on the beat either way
        if (c.cyclePhase)
            EXPECT_NEAR (own, deck, 1e-6);
        else
            EXPECT_GE (std::abs (std::remainder (own - deck, 8000.0)), 499.0); // its beat in the cycle kept
    }
}

TEST_F (MatcherFixture, DestroyedWhileAFeedbackIsLitSwitchesItOff)
{
    matcher->requestCWithB (false, false);
    ASSERT_TRUE (matcher->isTimerRunning (55));
    env.log.states.clear();
    matcher.reset();
    EXPECT_EQ (env.log.logicStates(), (std::vector<std::pair<int, bool>> { { 55, false }, { 20, false } }));
}

//==============================================================================
namespace
{
/** The sync-tools device over the fixture's matcher, with the clock states a test sets. */
struct SyncToolsFixture : MatcherFixture
{
    SyncToolsFixture()
    {
        BeatMatcherComponent::Options o;
        o.settings = &env.manager;
        o.autoplayBusy = [this] { return autoplayBusy; };
        o.activeDeck = [this] { return activeDeck; };
        o.clockStatus = [this] (C::Clock c) { return status[(size_t) c]; };
        device = std::make_unique<BeatMatcherComponent> (*matcher, juce::Colours::yellow, juce::Colours::red, o);
        for (auto& st : status)
            st = { true, true };
    }
    ~SyncToolsFixture() override { device.reset(); }

    bool perform (int id, const control::ControlAction& action = control::ControlAction (control::ControlAction::Trigger))
    {
        return device->performHere (control::ControlCommand (syncToolsAddress (id), action), control::Modifiers());
    }
    control::ControlValue read (int id) const
    {
        control::ControlValue v;
        EXPECT_TRUE (device->getControlValue (id, v)) << id;
        return v;
    }

    std::unique_ptr<BeatMatcherComponent> device;
    std::array<BeatMatcherComponent::ClockStatus, 4> status {};
    bool autoplayBusy = false;
};

constexpr int none = -1;
} // namespace

TEST_F (SyncToolsFixture, TheCommandsChooseTheirClocks)
{
    using S = BeatMatcherComponent::ClockStatus;
    const S on { true, true }, stands { true, false }, absent { false, false }, startedOnly { true, false };
    struct Case { S a, b, c, d; int active; int id; int target, reference; bool match; };
    const Case cases[] = {
        { on, on, on, on, 0, 6, C::deckB, C::deckA, false },            // "Sync B On A"
        { on, on, on, on, 0, 1, C::deckA, C::deckB, true },             // "Match A With B"
        { on, stands, on, on, 0, 5, C::deckA, C::samplerB, false },     // deck B stands, sampler 2 plays
        { on, stands, on, startedOnly, 0, 5, C::deckA, C::deckB, false },
        { absent, on, on, on, 0, 5, C::samplerA, C::deckB, false },     // no track in A: its sampler
        { absent, absent, on, absent, 0, 5, none, none, false },        // nothing on B (no grid)
        { absent, on, absent, on, 0, 5, none, none, false },            // nothing to adjust
        { on, on, on, on, 1, 8, C::deckA, C::deckB, false },            // deck B active: "Sync Other On Active"
        { on, on, on, on, 1, 7, C::deckB, C::deckA, false },
        { on, on, on, on, 0, 3, C::deckA, C::deckB, true },
        { on, on, on, on, 0, 4, C::deckB, C::deckA, true },
        { absent, absent, absent, absent, 0, 35, C::samplerA, C::deckB, false }, // named pairs go straight to the matcher
        { on, on, on, on, 0, 26, C::deckA, C::samplerB, true },
        { on, on, on, on, 0, 43, C::samplerB, C::samplerA, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        status = { c.a, c.b, c.c, c.d };
        activeDeck = c.active;
        heard.entries.clear();
        EXPECT_TRUE (perform (c.id));
        if (c.target == none)
        {
            EXPECT_TRUE (heard.entries.empty());
            continue;
        }
        ASSERT_EQ (heard.entries.size(), 1u);
        EXPECT_EQ (heard.entries[0].target, clockOf ((C::Clock) c.target));
        EXPECT_EQ (heard.entries[0].reference, clockOf ((C::Clock) c.reference));
        EXPECT_EQ (heard.entries[0].match, c.match);
    }
}

TEST_F (SyncToolsFixture, WhileAutoplayIsBusyEveryActionIsIgnored)
{
    autoplayBusy = true;
    const bool snap = read (9).getLogic();
    for (int id : { 1, 6, 9, 35 })
        EXPECT_TRUE (perform (id, control::ControlAction (control::ControlAction::ToggleLogic)));
    EXPECT_TRUE (heard.entries.empty());
    EXPECT_EQ (read (9).getLogic(), snap);
}

TEST_F (SyncToolsFixture, SettingsGoRoundThroughTheirControls)
{
    using A = control::ControlAction;
    using V = control::ControlValue;
    struct Case { int id; int32_t setting; int start; A action; int stored; };
    const Case cases[] = {
        { 10, SettingIds::snapMode, 3, A (A::AddInteger, V::integer (1)), 0 },      // wraps into 0 to 3
        { 10, SettingIds::snapMode, 0, A (A::AddInteger, V::integer (-1)), 3 },
        { 12, SettingIds::quantizeMode, 0, A (A::AddInteger, V::integer (-1)), 6 },  // wraps into 0 to 6
        { 12, SettingIds::quantizeMode, 2, A (A::SetInteger, V::integer (9)), 2 },
        { 13, SettingIds::mainSyncMeterMode, 6, A (A::ToggleLogic), 5 },
        { 13, SettingIds::mainSyncMeterMode, 5, A (A::SetLogic, V::logic (true)), 6 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        env.setInt (c.setting, c.start);
        EXPECT_TRUE (perform (c.id, c.action));
        EXPECT_EQ (env.manager.getValue (c.setting).getInt(), c.stored);
        if (c.id == 13)
            EXPECT_EQ (read (13).getLogic(), c.stored == 6);
        else
            EXPECT_EQ (read (c.id).getInteger(), c.stored);
    }
    for (int id : { 9, 11 })
    {
        const int32_t setting = id == 9 ? SettingIds::snapActive : SettingIds::quantizeActive;
        const bool before = env.manager.getValue (setting).getBool();
        EXPECT_TRUE (perform (id, A (A::ToggleLogic)));
        EXPECT_EQ (env.manager.getValue (setting).getBool(), ! before);
        EXPECT_EQ (read (id).getLogic(), ! before);
    }

    // A setting changed elsewhere is broadcast on its control.
    env.log.states.clear();
    env.setInt (SettingIds::quantizeMode, 4);
    env.manager.setValue (SettingIds::snapActive, settings::PropertyValue (true));
    ASSERT_EQ (env.log.states.size(), 2u);
    EXPECT_EQ (env.log.states[0].address, syncToolsAddress (12));
    EXPECT_EQ (env.log.states[0].value.getInteger(), 4);
    EXPECT_EQ (env.log.states[1].address, syncToolsAddress (9));
}

TEST_F (SyncToolsFixture, TheControlTableAndItsReads)
{
    EXPECT_EQ (device->getNumControls(), 63);
    std::set<juce::String> names;
    for (int i = 0; i < 63; ++i)
    {
        control::ControlInfo info;
        ASSERT_TRUE (device->getControlInfo (i, info));
        EXPECT_EQ (info.address, syncToolsAddress (i + 1));
        EXPECT_EQ (info.category, "Sync Tools");
        names.insert (info.name);
    }
    EXPECT_EQ (names.size(), 63u);

    struct Case { int id; const char* name; const char* caption; int type; int direction; };
    using V = control::ControlValue;
    const Case cases[] = {
        { 6, "SyncBOnA", "Sync B On A", V::triggerType, 1 },
        { 10, "SnapValue", "Snap Value", V::integerType, 3 },
        { 12, "QuantizeMode", "Quantize Value", V::integerType, 3 },
        { 21, "OtherActiveOnActiveFeedback", "Output -- Sync Other On Active", V::logicType, 2 },
        { 23, "DelayB", "Output -- Delay B", V::normalType, 2 },
        { 43, "SyncDOnC", "Sync D On C", V::triggerType, 1 },
        { 63, "SyncDOnCFeedback", "Output -- Sync D On C", V::logicType, 2 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        control::ControlInfo info;
        ASSERT_TRUE (BeatMatcherComponent::describeControl (syncToolsAddress (c.id), info));
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.label, c.caption);
        EXPECT_EQ (info.valueType, c.type);
        EXPECT_EQ (info.direction, c.direction);
    }

    // Every feedback reads false; ids outside the table are not answered or handled.
    for (int id : { 14, 17, 21, 44, 55, 63 })
        EXPECT_FALSE (read (id).getLogic()) << id;
    control::ControlValue v;
    control::ControlInfo info;
    for (int id : { 0, 64, 200 })
    {
        EXPECT_FALSE (device->getControlValue (id, v)) << id;
        EXPECT_FALSE (BeatMatcherComponent::describeControl (syncToolsAddress (id), info)) << id;
        EXPECT_FALSE (perform (id)) << id;
    }
    EXPECT_FALSE (perform (15)); // outputs are never performed
    EXPECT_FALSE (device->performHere (control::ControlCommand (control::ControlAddress (control::SyncToolsFamily, 2, 0, 6),
                                                                 control::ControlAction (control::ControlAction::Trigger)),
                                       control::Modifiers()));
    EXPECT_TRUE (heard.entries.empty());
}

TEST_F (SyncToolsFixture, RefreshOutputsSendsTheSnapValueThenTheDeckFeedbacksOff)
{
    env.setInt (SettingIds::snapMode, 2);
    env.log.states.clear();
    device->refreshOutputs();
    ASSERT_EQ (env.log.states.size(), 9u);
    EXPECT_EQ (env.log.states[0].address, syncToolsAddress (10));
    EXPECT_EQ (env.log.states[0].value.getInteger(), 2);
    std::vector<int> ids;
    for (size_t i = 1; i < env.log.states.size(); ++i)
    {
        ids.push_back (env.log.states[i].address.getControl());
        EXPECT_FALSE (env.log.states[i].value.getLogic());
    }
    EXPECT_EQ (ids, (std::vector<int> { 19, 18, 15, 14, 20, 16, 21, 17 }));
}

//==============================================================================
namespace
{
/** A session over a test layout, with the catalogue's settings. */
struct SyncToolsSession
{
    SyncToolsSession()
    {
        gorvi::PlayerRegistry::resetForTesting();
        SessionComponent::Options options;
        options.settings = &env.manager;
        auto& made = SessionComponent::create (&editorTarget, std::move (options));
        env.centre.setRootTarget (&made);
        made.bindLayout();
    }
    ~SyncToolsSession() { close(); }
    void close()
    {
        env.centre.setRootTarget (nullptr);
        SessionComponent::deleteInstance();
    }
    SessionComponent& session() const { return *SessionComponent::getInstance(); }
    bool perform (int id)
    {
        return env.centre.perform (control::ControlCommand (syncToolsAddress (id), control::ControlAction (control::ControlAction::Trigger)),
                                   control::Modifiers());
    }

    druvo::test::ScopedEngine engine;
    SyncToolsEnvironment env;
    druvo::test::SessionLayoutFixture skin { druvo::test::sessionLayout() };
    control::Controlled editorTarget;
};
} // namespace

TEST (SyncToolsSession, TheSessionMakesTheDeviceAndFillsTheMatcherAtStart)
{
    auto f = std::make_unique<SyncToolsSession>();
    auto& session = f->session();
    auto* device = SessionComponent::getBeatMatcher();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (&device->getBeatClockMatcher(), &session.getBeatClockMatcher());
    control::ControlValue meterMode;
    EXPECT_TRUE (session.getDeviceMapper().getControlValue (syncToolsAddress (13), meterMode));
    control::ControlInfo info;
    ASSERT_TRUE (f->env.centre.findControlInfo (syncToolsAddress (6), info));
    EXPECT_EQ (info.name, "SyncBOnA");

    auto& matcher = session.getBeatClockMatcher();
    for (auto c : { C::deckA, C::deckB, C::samplerA, C::samplerB })
        EXPECT_EQ (matcher.getClock (c), nullptr);
    session.startSession();
    auto* graph = SessionComponent::getSessionAudioProcessor();
    EXPECT_EQ (matcher.getClock (C::deckA), &graph->getDeck (0)->getBeatClock());
    EXPECT_EQ (matcher.getClock (C::deckB), &graph->getDeck (1)->getBeatClock());
    EXPECT_EQ (matcher.getClock (C::samplerA), &graph->getSampler (0)->getClock());
    EXPECT_EQ (matcher.getClock (C::samplerB), &graph->getSampler (1)->getClock());

    // The deck panel's "sync" with empty decks: nothing queued, nothing lit.
    f->env.log.states.clear();
    EXPECT_TRUE (f->perform (6));
    EXPECT_EQ (graph->getQueuedAlignmentCount(), 0);
    EXPECT_TRUE (f->env.log.states.empty());

    // A named pair reaches the graph and lights its feedback.
    EXPECT_TRUE (f->perform (33)); // "SyncCOnA"
    EXPECT_EQ (graph->getQueuedAlignmentCount(), 1);
    EXPECT_EQ (f->env.log.logicStates(), (std::vector<std::pair<int, bool>> { { 53, true }, { 20, true } }));

    // A layout restore refreshes the outputs.
    f->env.log.states.clear();
    session.restoreLayout();
    ASSERT_FALSE (f->env.log.states.empty());
    EXPECT_EQ (f->env.log.states[0].address, syncToolsAddress (10));

    // Closing while the feedback is lit switches it off.
    ASSERT_TRUE (matcher.isTimerRunning (53));
    f->env.log.states.clear();
    f->close();
    EXPECT_EQ (f->env.log.logicStates(), (std::vector<std::pair<int, bool>> { { 53, false }, { 20, false } }));
}

//==============================================================================
namespace
{
juce::Rectangle<int> areaIn (juce::Component& top, juce::Component& c)
{
    return top.getLocalArea (c.getParentComponent(), c.getBounds());
}

struct CountingClockListener : BeatClockListener
{
    void beatClockChanged (BeatClock&, int) override { ++changes; }
    void beatClockTicked (BeatClock&, int, double, double) override {}
    int changes = 0;
};
} // namespace

TEST_F (SyncToolsFixture, TheViewShowsDeckAAboveDeckBWithTheZoomAtTheRight)
{
    device->setSize (400, 120);
    EXPECT_EQ (areaIn (*device, device->getTimeLinePlayer (0)), juce::Rectangle<int> (4, 4, 392, 56));
    EXPECT_EQ (areaIn (*device, device->getTimeLinePlayer (1)), juce::Rectangle<int> (4, 60, 392, 56));
    EXPECT_EQ (areaIn (*device, device->getZoomSlider()), juce::Rectangle<int> (372, 4, 20, 50));
    EXPECT_EQ (device->getZoomSlider().getTooltip(), "Zoom");
    // A pointer above half the height is over deck A, from there on over deck B.
    EXPECT_EQ (device->deckUnder (59), 0);
    EXPECT_EQ (device->deckUnder (60), 1);
    EXPECT_EQ (device->deckUnder (119), 1);
    const auto targets = device->getBeatGridTargets (false);
    ASSERT_EQ (targets.size(), 2u);
    EXPECT_EQ (targets[1], &device->getTimeLine (1));
    // Each half draws its deck's peaks under the lead-in and -out marks and
    // the beat grid; deck A's stand on the middle, deck B's hang from it.
    ASSERT_EQ (device->getTimeLine (0).getChildren().size(), 3u);
    EXPECT_EQ (device->getTimeLine (0).getChildren()[0], &device->getTimeLine (0).getPeakTimeLine());
    EXPECT_FALSE (device->getTimeLine (0).getPeakTimeLine().isTopAnchored());
    EXPECT_TRUE (device->getTimeLine (1).getPeakTimeLine().isTopAnchored());
    EXPECT_EQ (device->getTimeLine (1).getPeakTimeLine().getColour(), juce::Colours::red);
    // The mode messages sit left of the middle, a quarter and three quarters down.
    EXPECT_EQ (device->getMessageBox (0).getBounds(), juce::Rectangle<int> (50, 18, 150, 25));
    EXPECT_EQ (device->getMessageBox (1).getBounds(), juce::Rectangle<int> (50, 78, 150, 25));
    EXPECT_FALSE (device->getMessageBox (0).isVisible());
}

TEST_F (SyncToolsFixture, TheZoomIsKeptInItsSettingBothWaysWithinHalfToTen)
{
    device->setSize (1000, 120);
    auto& zoom = device->getZoomSlider();
    EXPECT_DOUBLE_EQ (zoom.getValue(), 5.0);
    EXPECT_DOUBLE_EQ (device->getTimeLinePlayer (0).getTimeScale(), 5.0);
    EXPECT_DOUBLE_EQ (zoom.getDoubleClickReturnValue(), 5.0);
    EXPECT_DOUBLE_EQ (zoom.getMinimum(), 0.5);
    EXPECT_DOUBLE_EQ (zoom.getMaximum(), 10.0);
    EXPECT_DOUBLE_EQ (zoom.getInterval(), 0.5);

    zoom.setValue (10.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (env.manager.getValue (SettingIds::beatMatchZoom).getDouble(), 10.0);
    EXPECT_DOUBLE_EQ (device->getTimeLinePlayer (1).getTimeScale(), 10.0);

    const struct
    {
        double stored, shown;
    } cases[] = { { 2.5, 2.5 }, { 12.0, 10.0 }, { 0.1, 0.5 } };
    for (const auto& c : cases)
    {
        env.manager.setValue (SettingIds::beatMatchZoom, settings::PropertyValue (c.stored));
        EXPECT_DOUBLE_EQ (zoom.getValue(), c.shown) << c.stored;
        EXPECT_DOUBLE_EQ (device->getTimeLinePlayer (0).getTimeScale(), c.shown) << c.stored;
    }
    // A stored zoom outside the range is clamped when the view is made.
    env.manager.setValue (SettingIds::beatMatchZoom, settings::PropertyValue (30.0));
    device.reset();
    BeatMatcherComponent::Options o;
    o.settings = &env.manager;
    device = std::make_unique<BeatMatcherComponent> (*matcher, juce::Colours::yellow, juce::Colours::red, o);
    EXPECT_DOUBLE_EQ (device->getZoomSlider().getValue(), 10.0);
}

TEST_F (SyncToolsFixture, TheAutoOverlayCoversTheViewWhileAutoplayRuns)
{
    device->setSize (400, 120);
    auto corner = [this] { return device->createComponentSnapshot ({ 0, 0, 400, 120 }, false).getPixelAt (1, 1); };
    EXPECT_EQ (corner(), juce::Colours::black);
    autoplayBusy = true;
    const auto tinted = corner();
    EXPECT_NEAR (tinted.getRed(), 48, 3);
    EXPECT_NEAR (tinted.getGreen(), 27, 3);
    // "AUTO" in light grey in the middle.
    const auto image = device->createComponentSnapshot ({ 0, 0, 400, 120 }, false);
    int light = 0;
    for (int x = 160; x < 240; ++x)
        for (int y = 40; y < 80; ++y)
            light += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (light, 20);
    // Tracks are refused while auto-play mixes.
    EXPECT_FALSE (device->isInterestedInFiles ({ "/tmp/a.wav" }));
    autoplayBusy = false;
    EXPECT_TRUE (device->isInterestedInFiles ({ "/tmp/a.wav" }));
    // A drag that names no repository location is refused.
    EXPECT_FALSE (device->isInterestedInDrag ("no such key", nullptr));
}

TEST_F (SyncToolsFixture, TheMainSyncMeterShowsBothDecksInItsFrameAndFollowsItsModeSetting)
{
    auto& meter = device->getSyncMeter();
    EXPECT_EQ (meter.getName(), "mainSyncMeter");
    EXPECT_EQ (meter.getParentComponent(), &device->getSyncMeterWrapper());
    device->setMeterModeOn (false);
    EXPECT_EQ (meter.getMode(), RotaryClockMeter::barMode);

    // Deck A (120 BPM) and deck B (126 BPM) both half-way through their bar:
    // the meter shows them in sync and sends 0.5 on controls 22 and 23.
    device->refreshOutputs();
    s.a->play (true);
    s.b->play (true);
    s.a->positionMs = 1000.0;
    s.b->positionMs = 2.0 * 60000.0 / 126.0;
    env.log.states.clear();
    clockOf (C::deckA)->notifyChanged (0);
    clockOf (C::deckB)->notifyChanged (0);
    EXPECT_EQ (meter.getShownValue (1), 200);
    EXPECT_EQ (meter.getShownValue (2), 200);
    EXPECT_DOUBLE_EQ (meter.getFirstFraction(), 0.0);
    EXPECT_DOUBLE_EQ (meter.getSecondFraction(), 0.0);
    ASSERT_FALSE (env.log.states.empty());
    EXPECT_EQ (env.log.states.back().value, control::ControlValue::normal (0.5));

    // Deck B a quarter bar further: apart; a stopped deck shows 0.
    s.b->positionMs += 60000.0 / 126.0;
    clockOf (C::deckB)->notifyChanged (0);
    EXPECT_EQ (meter.getShownValue (2), 300);
    EXPECT_EQ (read (22), control::ControlValue::normal (0.5 + 0.25 / 2.0));
    EXPECT_EQ (read (23), control::ControlValue::normal (0.5));
    s.a->play (false);
    clockOf (C::deckA)->notifyChanged (0);
    EXPECT_EQ (meter.getShownValue (1), 0);
}

TEST_F (SyncToolsFixture, TheSyncMeterReadsTheClocksAtEachPositionReportOfTheDecks)
{
    // The decks' clocks report no phase themselves: the view reads the
    // side's clock when its deck reports a position, and each half follows
    // its own deck.
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deckA (new Player (1)), deckB (new Player (2));
    BeatMatcherComponent::Options o;
    o.settings = &env.manager;
    o.decks = { deckA.get(), deckB.get() };
    auto view = std::make_unique<BeatMatcherComponent> (*matcher, juce::Colours::yellow, juce::Colours::red, o);
    EXPECT_EQ (view->getTimeLine (0).getDeck(), deckA.get());
    EXPECT_EQ (view->getTimeLine (1).getDeck(), deckB.get());
    view->setMeterModeOn (false);
    view->refreshOutputs();
    s.a->play (true);
    s.a->positionMs = 500.0;
    EXPECT_EQ (view->getSyncMeter().getShownValue (1), 0);
    view->positionChanged (deckA.get(), 500.0);
    EXPECT_EQ (view->getSyncMeter().getShownValue (1), 100);
    EXPECT_EQ (view->getSyncMeter().getShownValue (2), 0);
    view.reset();
}

TEST_F (SyncToolsFixture, TheSyncMeterHearsTheSamplerWhileLinkedAndTheDecksAfterALayoutLoad)
{
    CountingClockListener meter;
    device->setSyncMeterListener (0, &meter);
    auto* deckClock = clockOf (C::deckA);
    auto* samplerClock = clockOf (C::samplerA);
    deckClock->notifyChanged (0);
    EXPECT_EQ (meter.changes, 1);

    device->setMeterSource (samplerClock, true, 0);
    EXPECT_TRUE (device->isMeterSourceSampler (0));
    EXPECT_FALSE (device->isMeterSourceSampler (1));
    deckClock->notifyChanged (0);
    samplerClock->notifyChanged (0);
    EXPECT_EQ (meter.changes, 2);

    device->refreshOutputs();
    EXPECT_FALSE (device->isMeterSourceSampler (0));
    samplerClock->notifyChanged (0);
    deckClock->notifyChanged (0);
    EXPECT_EQ (meter.changes, 3);
    device->setSyncMeterListener (0, nullptr);
    deckClock->notifyChanged (0);
    EXPECT_EQ (meter.changes, 3);
}
