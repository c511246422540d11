#include <control/control_ControlCenter.h>
#include <control/control_Controlled.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace control;

namespace
{
struct Level : NormalValueControl
{
    void setNormal (double d) override { value = d; }
    double getNormal() override { return value; }
    double value = 0.0;
};

struct Deck : Controlled
{
    Deck (juce::uint8 deckIndex, int controls)
    {
        setIdentity (PlayerFamily, deckIndex, "Player");
        for (int c = 1; c <= controls; ++c)
            addControl (c, new Level, "Control", "Control", ControlInfo::InputOutput, false);
    }
};

void BM_TableLookup (benchmark::State& state)
{
    Deck deck (1, (int) state.range (0));
    juce::uint8 c = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (deck.getControlTable().find (ControlAddress (PlayerFamily, 1, c)));
        if (++c > state.range (0))
            c = 1;
    }
}
BENCHMARK (BM_TableLookup)->Arg (16)->Arg (250);

void BM_AddressParse (benchmark::State& state)
{
    const juce::String text ("@ctl[0x1][0x2][][0x2a]");
    for (auto _ : state)
    {
        ControlAddress a;
        benchmark::DoNotOptimize (a.parse (text));
    }
}
BENCHMARK (BM_AddressParse);

void BM_AddressText (benchmark::State& state)
{
    const ControlAddress a (PlayerFamily, 2, 0, 42);
    for (auto _ : state)
        benchmark::DoNotOptimize (a.toString());
}
BENCHMARK (BM_AddressText);

/** A command through the centre to the last of a chain of decks. */
void BM_Dispatch (benchmark::State& state)
{
    ControlCenter centre;
    std::vector<std::unique_ptr<Deck>> decks;
    for (int i = 0; i < (int) state.range (0); ++i)
        decks.push_back (std::make_unique<Deck> ((juce::uint8) (i + 1), 200));
    for (size_t i = 0; i + 1 < decks.size(); ++i)
        decks[i]->setNextControllable (decks[i + 1].get());
    centre.setRootTarget (decks.front().get());

    const Modifiers none;
    const ControlCommand command (ControlAddress (PlayerFamily, (juce::uint8) state.range (0), 100),
                                  ControlAction (ControlAction::SetNormal, ControlValue::normal (0.5)));
    for (auto _ : state)
        benchmark::DoNotOptimize (centre.perform (command, none));
}
BENCHMARK (BM_Dispatch)->Arg (1)->Arg (4)->Arg (16);

void BM_ApplyTakeOver (benchmark::State& state)
{
    const ControlAction action (ControlAction::SetNormalTakeOver, ControlValue::normal (0.6), 1);
    for (auto _ : state)
    {
        auto target = ControlValue::normal (0.5);
        auto previous = ControlValue::normal (0.1);
        int token = 1;
        benchmark::DoNotOptimize (action.apply (target, previous, token));
    }
}
BENCHMARK (BM_ApplyTakeOver);
}
