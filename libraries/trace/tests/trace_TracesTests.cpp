#include <trace/trace_Traces.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <vector>

using trace::TraceRecord;

namespace
{
struct RecordingTrace : trace::Trace
{
    void trace (const TraceRecord& record) override
    {
        records.push_back (record);
        if (order != nullptr)
            order->push_back (this);
    }
    std::vector<TraceRecord> records;
    std::vector<RecordingTrace*>* order = nullptr;
};

// The halting sink with the debugger check and the stop replaced.
struct ProbedHaltingTrace : trace::HaltingTrace
{
    ProbedHaltingTrace (int thresholdToUse, bool attachedToUse) : HaltingTrace (thresholdToUse), attached (attachedToUse) {}
    bool debuggerAttached() const override { return attached; }
    void halt() override { ++halts; }
    bool attached;
    int halts = 0;
};

TraceRecord recordOfLevel (int level)
{
    TraceRecord r;
    r.level = level;
    r.location = "here:1";
    r.message = "m";
    return r;
}
}

TEST (Traces, LocationIsTheBaseNameAndTheLine)
{
    struct Case { const char* file; int line; const char* text; };
    const Case cases[] = {
        { "/work/src/quorvel/qv_program.cpp", 549, "qv_program:549" },
        { "C:\\build\\quorvel\\qv_program.cpp", 574, "qv_program:574" },
        { "relative/name.with.dots.h", 3, "name.with.dots:3" },
        { "noextension", 7, "noextension:7" },
        { "", 0, ":0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (trace::makeLocation (c.file, c.line), juce::String (c.text)) << c.file;

    EXPECT_TRUE (TRACE_LOCATION.startsWith ("trace_TracesTests:"));
}

TEST (Traces, TracerPidIsReadFromTheStatusText)
{
    struct Case { const char* text; int pid; };
    const Case cases[] = {
        { "Name:\tx\nState:\tR (running)\nTracerPid:\t0\nUid:\t0\n", 0 },
        { "Name:\tx\nTracerPid:\t4242\nUid:\t0\n", 4242 },
        { "TracerPid:   17", 17 },
        { "Name:\tx\n", 0 },
        { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (trace::HaltingTrace::parseTracerPid (c.text), c.pid) << c.text;
}

TEST (Traces, HaltsOnlyAtTheThresholdAndOnlyUnderADebugger)
{
    struct Case { int level; bool attached; int halts; };
    const Case cases[] = {
        { 1, false, 0 }, { 1, true, 0 }, { 3, true, 0 },
        { 4, false, 0 }, { 4, true, 1 }, { 9, true, 1 }, { 9, false, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ProbedHaltingTrace sink (4, c.attached);
        sink.trace (recordOfLevel (c.level));
        EXPECT_EQ (sink.halts, c.halts) << "level " << c.level << ", attached " << c.attached;
    }
}

TEST (Traces, SevereRecordDoesNotStopARunWithoutDebugger)
{
    if (trace::HaltingTrace::isDebuggerAttached())
        GTEST_SKIP() << "running under a debugger";

    trace::HaltingTrace sink (4);
    sink.trace (recordOfLevel (4));
    sink.trace (recordOfLevel (100));
    trace::Traces::getInstance().trace (recordOfLevel (5));
    SUCCEED();
}

TEST (Traces, CompositePassesToEachSinkOnceInAddressOrder)
{
    RecordingTrace sinks[3];
    std::vector<RecordingTrace*> order;
    trace::CompositeTrace composite;
    for (auto* s : { &sinks[2], &sinks[0], &sinks[1] })
    {
        s->order = &order;
        EXPECT_TRUE (composite.add (s));
    }
    EXPECT_FALSE (composite.add (&sinks[0]));
    EXPECT_FALSE (composite.add (nullptr));
    EXPECT_FALSE (composite.add (&composite));
    EXPECT_EQ (composite.size(), 3);

    composite.trace (recordOfLevel (2));
    ASSERT_EQ (order.size(), 3u);
    EXPECT_TRUE (std::less<void*>() (order[0], order[1]));
    EXPECT_TRUE (std::less<void*>() (order[1], order[2]));

    EXPECT_TRUE (composite.remove (&sinks[1]));
    EXPECT_FALSE (composite.remove (&sinks[1]));
    composite.trace (recordOfLevel (2));
    EXPECT_EQ (sinks[0].records.size(), 2u);
    EXPECT_EQ (sinks[1].records.size(), 1u);
    EXPECT_EQ (sinks[2].records.size(), 2u);
}

TEST (Traces, RegistryHoldsAHaltingSinkOfThreshold4)
{
    auto& registry = trace::Traces::getInstance();
    EXPECT_EQ (&registry, &trace::Traces::getInstance());
    EXPECT_EQ (registry.getHaltingTrace().getThreshold(), 4);
    EXPECT_TRUE (registry.contains (&registry.getHaltingTrace()));
    EXPECT_EQ (registry.size(), 1);
}

TEST (Traces, InfoSendsALevel1RecordWithTheTime)
{
    auto& registry = trace::Traces::getInstance();
    RecordingTrace sink;
    ASSERT_TRUE (registry.addSink (&sink));

    const auto before = juce::Time::currentTimeMillis();
    trace::info ("qv_program:549", "Initializing the application...");
    trace::info ("qv_program:574", "Application initialisation done.");
    const auto after = juce::Time::currentTimeMillis();
    EXPECT_TRUE (registry.removeSink (&sink));

    ASSERT_EQ (sink.records.size(), 2u);
    EXPECT_EQ (sink.records[0].level, 1);
    EXPECT_EQ (sink.records[0].location, "qv_program:549");
    EXPECT_EQ (sink.records[0].message, "Initializing the application...");
    EXPECT_GE (sink.records[0].time, before);
    EXPECT_LE (sink.records[1].time, after);
    EXPECT_EQ (sink.records[1].message, "Application initialisation done.");
    EXPECT_EQ (registry.size(), 1);
}

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

// A child process traced by this one: a level-1 record goes by, a level-4
// record stops the child with SIGTRAP where it was sent.
TEST (Traces, SevereRecordStopsUnderADebugger)
{
    const pid_t child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        if (ptrace (PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit (3);
        raise (SIGSTOP); // wait until the parent watches

        trace::HaltingTrace sink (4);
        sink.trace (recordOfLevel (1));
        raise (SIGUSR1); // marks the end of the level-1 record
        sink.trace (recordOfLevel (4));
        _exit (0);
    }

    const auto nextStop = [child]
    {
        int status = 0;
        if (waitpid (child, &status, 0) != child)
            return -1;
        if (WIFEXITED (status))
            return 1000 + WEXITSTATUS (status);
        return WIFSTOPPED (status) ? WSTOPSIG (status) : -2;
    };
    const auto resume = [child] { ptrace (PTRACE_CONT, child, nullptr, nullptr); };

    const int first = nextStop();
    if (first == 1003)
        GTEST_SKIP() << "tracing is not permitted here";
    ASSERT_EQ (first, SIGSTOP);
    resume();
    ASSERT_EQ (nextStop(), SIGUSR1); // the level-1 record did not stop
    resume();
    ASSERT_EQ (nextStop(), SIGTRAP); // the level-4 record did
    resume();
    EXPECT_EQ (nextStop(), 1000);
}
