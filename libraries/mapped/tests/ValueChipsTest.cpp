#include <mapped/mapped_ValueChips.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace mapping;

namespace
{
/** Records the values an int output puts out. */
struct IntProbe : ChipPinListener
{
    void pinValueChanged (ChipPin* p) override { values.push_back (static_cast<IntPin*> (p)->getValue()); }
    std::vector<int> values;
};

struct Fired : ChipPinListener
{
    void pinValueChanged (ChipPin*) override { ++count; times.push_back (juce::Time::getMillisecondCounterHiRes()); }
    int count = 0;
    std::vector<double> times;
};

template <class ChipT, class InPin>
std::vector<int> run (std::vector<int> inputs)
{
    core::Ref<ChipT> chip (new ChipT);
    IntProbe probe;
    chip->output->addListener (&probe);
    for (int x : inputs)
        static_cast<InPin*> (chip->input)->setValue ((decltype (chip->input->getValue())) x);
    chip->output->removeListener (&probe);
    return probe.values;
}

TEST (ValueChips, Differentiators)
{
    struct Case { std::vector<int> in, out; };
    const Case wrapping[] = {
        { { 120, 126, 3 }, { 120, 6, 5 } },
        { { 10, 20, 15 }, { 10, 10, -5 } },
        { { 5, 1, 125 }, { 5, -4, -4 } },
        { { 3, 3 }, { 3, 0 } },
    };
    for (const auto& c : wrapping)
        EXPECT_EQ ((run<MidiValueWrappingDifferenciation, UnsignedCharPin> (c.in)), c.out);

    EXPECT_EQ ((run<HiResMidiValueWrappingDifferenciation, UnsignedShortPin> ({ 16000, 16380, 10 })),
               (std::vector<int> { 16000, 380, 14 }));
    EXPECT_EQ ((run<IntegerDifferenciation, IntPin> ({ 5, 5, 3 })), (std::vector<int> { 5, 0, -2 }));
}

TEST (ValueChips, RoundingAndClamping)
{
    core::Ref<RoundDoubleToInteger> round (new RoundDoubleToInteger);
    const std::pair<double, int> cases[] = { { 2.5, 2 }, { 3.5, 4 }, { -0.5, 0 }, { 1e12, INT_MAX }, { -1e12, INT_MIN } };
    for (auto [in, out] : cases)
    {
        round->input->setValue (in);
        EXPECT_EQ (round->output->getValue(), out) << in;
    }

    core::Ref<NormalFactor> nf (new NormalFactor);
    nf->factor->storeValue (2.0);
    nf->input->setValue (0.7f);
    EXPECT_EQ (nf->output->getValue(), 1.0f);

    core::Ref<PolarFactor> pf (new PolarFactor);
    pf->factor->storeValue (3.0);
    pf->input->setValue (-0.5);
    EXPECT_EQ (pf->output->getValue(), -1.0);

    core::Ref<IntegerAbs> abs (new IntegerAbs);
    abs->input->setValue (INT_MIN);
    EXPECT_EQ (abs->output->getValue(), INT_MAX);
}

TEST (ValueChips, RangeMaps)
{
    core::Ref<NormalMapToInteger> map (new NormalMapToInteger);
    const std::pair<float, int> cases[] = { { 0.25f, 32 }, { 0.5f, 63 }, { 0.75f, -32 }, { 1.0f, -1 }, { 0.0f, 0 } };
    for (auto [in, out] : cases)
    {
        map->input->setValue (in);
        EXPECT_EQ (map->output->getValue(), out) << in;
    }

    core::Ref<NormalMapToIncDecSelector> incDec (new NormalMapToIncDecSelector);
    incDec->incOutput->storeValue (7);
    incDec->input->setValue (0.75f);
    EXPECT_EQ (incDec->decOutput->getValue(), 32);
    EXPECT_EQ (incDec->incOutput->getValue(), 7);

    core::Ref<NormalMapToPolar> polar (new NormalMapToPolar);
    polar->input->setValue (0.25f);
    EXPECT_DOUBLE_EQ (polar->output->getValue(), -0.5);
    polar->input->setValue (0.75f);
    EXPECT_DOUBLE_EQ (polar->output->getValue(), 0.5);

    core::Ref<NormalMapToSelector> selector (new NormalMapToSelector);
    selector->input->setValue (0.5f);
    EXPECT_EQ (selector->output->getValue(), 50);
}

TEST (ValueChips, LogicChips)
{
    core::Ref<LogicOn> on (new LogicOn);
    Fired fired;
    on->output->addListener (&fired);
    for (bool x : { true, true, false, true })
        on->input->setValue (x);
    EXPECT_EQ (fired.count, 2);
    on->output->removeListener (&fired);

    core::Ref<LogicFilter> filter (new LogicFilter);
    filter->input->setValue (true);
    EXPECT_TRUE (filter->output->getValue());
    filter->input->setValue (false);
    EXPECT_TRUE (filter->output->getValue());

    core::Ref<LogicXor> x (new LogicXor);
    x->input1->setValue (true);
    EXPECT_TRUE (x->output->getValue());
    x->input2->setValue (true);
    EXPECT_FALSE (x->output->getValue());
}

TEST (ValueChips, AccumulatorGate)
{
    core::Ref<IntegerAccumulatorGate> gate (new IntegerAccumulatorGate);
    IntProbe probe;
    gate->outgoing->addListener (&probe);
    gate->gateValue->storeValue (3);
    gate->flushValue->storeValue (5);
    for (int i = 0; i < 3; ++i)
        gate->incoming->setValue (1);
    EXPECT_EQ (probe.values, (std::vector<int> { 5 }));

    gate->gateValue->storeValue (0);
    gate->incoming->setValue (0);
    EXPECT_EQ (probe.values.back(), -5);
    gate->outgoing->removeListener (&probe);
}

TEST (TimingChips, MetronomFiresAfterTheStartTimeThenRepeats)
{
    core::Ref<Metronom> metronom (new Metronom);
    Fired fired;
    metronom->trigger->addListener (&fired);
    metronom->repeatTime->parse ("40", false);
    metronom->startTime->parse ("150", false);
    metronom->repeatAcceleration->parse ("0", false);

    const double started = juce::Time::getMillisecondCounterHiRes();
    metronom->start->trigger();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return fired.count >= 4; }, 3000));
    metronom->stop->trigger();
    const int afterStop = fired.count;

    EXPECT_GE (fired.times[0] - started, 140.0);
    EXPECT_DOUBLE_EQ (metronom->currentRepeatTime->getValue(), 40.0);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (fired.count, afterStop);
    metronom->trigger->removeListener (&fired);

    core::Ref<Metronom> idle (new Metronom);
    Fired none;
    idle->trigger->addListener (&none);
    idle->start->trigger();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (none.count, 0);
    idle->trigger->removeListener (&none);
}

TEST (TimingChips, CountdownFiresOnceAfterItsLastStart)
{
    core::Ref<Countdown> countdown (new Countdown);
    Fired fired;
    countdown->trigger->addListener (&fired);
    countdown->timeOut->parse ("300", false);
    countdown->start->trigger();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (fired.count, 0);
    const double restarted = juce::Time::getMillisecondCounterHiRes();
    countdown->start->trigger(); // restarts the wait
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return fired.count >= 1; }, 3000));
    EXPECT_GE (fired.times[0] - restarted, 290.0);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (fired.count, 1);

    countdown->timeOut->parse ("0", false);
    countdown->start->trigger();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (fired.count, 1);
    countdown->trigger->removeListener (&fired);
}
}

namespace
{
/** Each announcing pin's text as it was announced, in order. */
struct AnnouncedOutputs : ChipPinListener
{
    void pinValueChanged (ChipPin* p) override { seen.emplace_back (p, p->toText()); }
    std::vector<std::pair<ChipPin*, juce::String>> seen;
};
} // namespace

TEST (TestChip, PairsStartFromTheirTextsAndCopyEveryInputOnAnyChange)
{
    core::Ref<mapping::TestChip> chip (new mapping::TestChip);
    const auto& inputs = chip->getInputPins();
    const auto& outputs = chip->getOutputPins();
    struct Pair
    {
        const char* name;
        const char* initial;
    };
    const Pair pairs[] = {
        { "trigger", "" }, { "logic", "off" }, { "normal", "0" }, { "polar", "0" }, { "spartan", "Right on" }, { "doubles", "[0.25, 0, 0.55, 0.3]" },
    };
    ASSERT_EQ (inputs.size(), 6);
    ASSERT_EQ (outputs.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (inputs.nameAt (i), juce::String (pairs[i].name) + "In");
        EXPECT_EQ (outputs.nameAt (i), juce::String (pairs[i].name) + "Out");
        // Each input is followed by its output.
        EXPECT_EQ (outputs.ordinalAt (i), inputs.ordinalAt (i) + 1) << pairs[i].name;
        EXPECT_EQ (inputs.at (i)->toText(), pairs[i].initial) << pairs[i].name;
        EXPECT_TRUE (outputs.at (i)->accepts (*inputs.at (i))) << pairs[i].name;
    }

    auto* spartan = dynamic_cast<mapping::SpartanPin*> (chip->findInputPin ("spartanIn").get());
    ASSERT_NE (spartan, nullptr);
    EXPECT_EQ (spartan->getChoiceCount(), 8);
    EXPECT_EQ (mapping::SpartanPin::getTestChoices().size(), 8);
    EXPECT_EQ (spartan->getChoice (0), "Right on");
    EXPECT_FALSE (spartan->parse ("Sideways", true)) << "a text that is none of the choices";
    EXPECT_EQ (spartan->toText(), "Right on");

    // One input changes: every output announces, in the order of the pairs, with its input's value.
    AnnouncedOutputs announced;
    for (int i = 0; i < 6; ++i)
        outputs.at (i)->addListener (&announced);
    ASSERT_TRUE (chip->findInputPin ("normalIn")->parse ("0.75", true));
    ASSERT_EQ (announced.seen.size(), 6u);
    const char* const expected[] = { "", "off", "0.75", "0", "Right on", "[0.25, 0, 0.55, 0.3]" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (announced.seen[(size_t) i].first, outputs.at (i));
        EXPECT_EQ (announced.seen[(size_t) i].second, expected[i]) << pairs[i].name;
    }

    announced.seen.clear();
    ASSERT_TRUE (spartan->parse ("Down off", true));
    EXPECT_EQ (chip->findOutputPin ("spartanOut")->toText(), "Down off");
    ASSERT_TRUE (chip->findInputPin ("logicIn")->parse ("on", true));
    EXPECT_EQ (chip->findOutputPin ("logicOut")->toText(), "on");
    EXPECT_EQ (announced.seen.size(), 12u);
    // A trigger fired alone runs the copy too.
    announced.seen.clear();
    static_cast<TriggerPin*> (chip->findInputPin ("triggerIn").get())->trigger();
    EXPECT_EQ (announced.seen.size(), 6u);
    // A refused text changes nothing and runs nothing.
    announced.seen.clear();
    EXPECT_FALSE (chip->findInputPin ("polarIn")->parse ("2", true));
    EXPECT_TRUE (announced.seen.empty());
    for (int i = 0; i < 6; ++i)
        outputs.at (i)->removeListener (&announced);
}
