#include "TestSupport.h"
#include <mapped/mapped_ValueChips.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using namespace mapping;

namespace
{
struct Recorder : ChipPinListener
{
    void pinValueChanged (ChipPin* pin) override { order.push_back (pin); }
    std::vector<ChipPin*> order;
};

/** Counts inputChanged calls and copies its input to its output. */
struct Relay : Chip
{
    Relay() : input (new LogicPin), output (new LogicPin)
    {
        addPin ("input", input, "on");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override
    {
        ++runs;
        if (log != nullptr)
            log->push_back (this);
        output->setValue (input->getValue());
    }
    LogicPin* input;
    LogicPin* output;
    int runs = 0;
    std::vector<Relay*>* log = nullptr;
};

struct ParseCase
{
    std::function<ChipPin*()> make;
    const char* text;
    bool ok;
    const char* printed; // after the parse (the starting value when refused)
};

TEST (Pins, ParseAndPrintTable)
{
    const ParseCase cases[] = {
        { [] { return new LogicPin; }, "on", true, "on" },
        { [] { return new LogicPin; }, "On", false, "off" },
        { [] { return new LogicPin; }, "true", false, "off" },
        { [] { return new NormalPin; }, "1", true, "1" },
        { [] { return new NormalPin; }, "0", true, "0" },
        { [] { return new NormalPin; }, "1.5", false, "0" },
        { [] { return new NormalPin; }, "-0.1", false, "0" },
        { [] { return new NormalPin; }, "0.1", true, "0.100000001" },
        { [] { return new PolarPin; }, "-1.01", false, "0" },
        { [] { return new PolarPin; }, "-0.5", true, "-0.5" },
        { [] { return new DoublePin; }, "0.1", true, "0.1" },
        { [] { return new DoublePin; }, "2", true, "2" },
        { [] { return new IntPin; }, "  -42abc", true, "-42" },
        { [] { return new IntPin; }, "abc", true, "0" },
        { [] { return new IntPin; }, "99999999999", true, "2147483647" },
        { [] { return new UnsignedCharPin; }, "256", false, "0" },
        { [] { return new UnsignedCharPin; }, "255", true, "255" },
        { [] { return new Int2Pin; }, "3 -4", true, "3 -4" },
        { [] { return new Int2Pin; }, "3", false, "0 0" },
        { [] { return new Int2Pin; }, "3 ", false, "0 0" },
        { [] { return new UnsignedShort2Pin; }, "1 70000", false, "0 0" },
        { [] { return new Double2Pin; }, "0.5 1", true, "0.5 1" },
        { [] { return new StringArrayPin; }, "a\nb", true, "a\nb" },
        { [] { return new DoubleArrayPin; }, "[.25, 0, .55]", true, "[0.25, 0, 0.55]" },
        { [] { return new DoubleArrayPin; }, "[1, 2", false, "[]" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        core::Ref<ChipPin> pin (c.make());
        EXPECT_EQ (pin->parse (c.text, false), c.ok) << c.text;
        EXPECT_EQ (pin->toText(), juce::String (c.printed)) << c.text;
    }
}

TEST (Pins, NumbersIgnoreTheProcessLocale)
{
    const tandro::test::CommaDecimalLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    core::Ref<DoublePin> real (new DoublePin);
    EXPECT_TRUE (real->parse ("0.25", false));
    EXPECT_EQ (real->toText(), juce::String ("0.25"));
    core::Ref<Double2Pin> pair (new Double2Pin);
    EXPECT_TRUE (pair->parse ("0.5 1.5", false));
    EXPECT_EQ (pair->toText(), juce::String ("0.5 1.5"));
}

TEST (Pins, EnumChoices)
{
    core::Ref<EnumPin> pin (new EnumPin);
    EXPECT_TRUE (pin->parse ("", false));
    EXPECT_EQ (pin->toText(), juce::String());
    pin->addChoice ("A");
    pin->addChoice ("B");
    EXPECT_TRUE (pin->parse ("B", false));
    EXPECT_EQ (pin->getIndex(), 1);
    EXPECT_TRUE (pin->parse ("", false));
    EXPECT_EQ (pin->getIndex(), 0);
    EXPECT_FALSE (pin->parse ("b", false));
    EXPECT_EQ (pin->getIndex(), 0);
}

TEST (Pins, InitialValuesAreSilentAndConnectionsAreUnique)
{
    core::Ref<Relay> a (new Relay), b (new Relay);
    EXPECT_EQ (a->runs, 0);
    EXPECT_TRUE (a->input->getValue());
    Recorder listener;
    b->input->addListener (&listener);

    EXPECT_TRUE (a->output->connect (b->input));
    EXPECT_FALSE (a->output->connect (b->input));
    a->input->setValue (false);
    EXPECT_EQ (a->runs, 1);
    EXPECT_EQ (b->runs, 1);
    EXPECT_EQ (listener.order.size(), 1u);
    EXPECT_FALSE (b->input->getValue());

    core::Ref<IntPin> notInt (new IntPin);
    EXPECT_FALSE (a->output->connect (notInt));
    EXPECT_FALSE (a->output->connect (nullptr));
    b->input->removeListener (&listener);
}

TEST (Pins, PushIsDepthFirstInTheOrderOfConnection)
{
    // a feeds c, then b (whatever their addresses); b feeds d. c runs first,
    // then b with its whole downstream graph.
    for (const bool cFirst : { true, false })
    {
        SCOPED_TRACE (cFirst);
        core::Ref<Relay> a (new Relay), b (new Relay), c (new Relay), d (new Relay);
        std::vector<Relay*> log;
        for (auto* r : { a.get(), b.get(), c.get(), d.get() })
            r->log = &log;
        a->output->connect (cFirst ? c->input : b->input);
        a->output->connect (cFirst ? b->input : c->input);
        b->output->connect (d->input);

        a->input->setValue (false);
        const auto expected = cFirst ? std::vector<Relay*> { a.get(), c.get(), b.get(), d.get() }
                                     : std::vector<Relay*> { a.get(), b.get(), d.get(), c.get() };
        EXPECT_EQ (log, expected);
        // Disconnected and connected again: last.
        a->output->disconnect (cFirst ? c->input : b->input);
        a->output->connect (cFirst ? c->input : b->input);
        log.clear();
        a->input->setValue (true);
        EXPECT_EQ (log.back(), cFirst ? c.get() : d.get());
    }
}

TEST (Pins, ALoopOfConnectionsEndsWithoutOverflow)
{
    core::Ref<Relay> a (new Relay), b (new Relay);
    a->output->connect (b->input);
    b->output->connect (a->input);
    const int loopsBefore = ChipPin::getLoopCount();
    a->input->setValue (false);
    EXPECT_GT (ChipPin::getLoopCount(), loopsBefore);
    EXPECT_LE (a->runs, 2);
    EXPECT_EQ (b->runs, 1);
}

TEST (Pins, PinsOutlivingTheirChipAreCutLoose)
{
    core::Ref<Relay> a (new Relay);
    core::Ref<ChipPin> input;
    {
        core::Ref<Relay> b (new Relay);
        a->output->connect (b->input);
        input = b->findInputPin ("input");
    }
    EXPECT_EQ (input->getChip(), nullptr);
    EXPECT_EQ (a->output->getNumConnections(), 0);
    a->input->setValue (false); // reaches nothing that has gone
}
}
