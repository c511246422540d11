#include <control/control_ControlAction.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

using control::ControlAction;
using control::ControlValue;

namespace
{
struct ApplyCase
{
    ControlAction action;
    ControlValue target;
    ControlValue expected;
    bool changed;
};

TEST (ControlAction, ApplyTable)
{
    const ApplyCase cases[] = {
        { ControlAction (ControlAction::Trigger), ControlValue::trigger(), ControlValue::trigger(), true },
        { ControlAction (ControlAction::AddNormal, ControlValue::normal (0.3)), ControlValue::normal (0.9), ControlValue::normal (1.0), true },
        { ControlAction (ControlAction::SubNormal, ControlValue::normal (0.3)), ControlValue::normal (0.1), ControlValue::normal (0.0), true },
        { ControlAction (ControlAction::ToggleModifier, ControlValue::modifier (3)), ControlValue::modifier (0), ControlValue::modifier (3), true },
        { ControlAction (ControlAction::ToggleModifier, ControlValue::modifier (3)), ControlValue::modifier (3), ControlValue::modifier (0), true },
        { ControlAction (ControlAction::ToggleModifier, ControlValue::modifier (3)), ControlValue::modifier (5), ControlValue::modifier (0), true },
        { ControlAction (ControlAction::Min), ControlValue::real (5), ControlValue::real (DBL_MIN), true },
        { ControlAction (ControlAction::Max), ControlValue::integer (5), ControlValue::integer (INT_MAX), true },
        { ControlAction (ControlAction::Reset), ControlValue::integer (5), ControlValue::integer (0), true },
        { ControlAction (ControlAction::Reset), ControlValue::integer (0), ControlValue::integer (0), false },
        { ControlAction (ControlAction::ToggleLogic), ControlValue::logic (false), ControlValue::logic (true), true },
        { ControlAction (ControlAction::SetLogic, ControlValue::logic (true)), ControlValue::logic (true), ControlValue::logic (true), false },
        { ControlAction (ControlAction::AddInteger, ControlValue::integer (-1)), ControlValue::integer (10), ControlValue::integer (9), true },
        { ControlAction (ControlAction::AddInteger, ControlValue::integer (1)), ControlValue::integer (INT_MAX), ControlValue::integer (INT_MIN), true },
        { ControlAction (ControlAction::AddInteger, ControlValue::integer (-1)), ControlValue::integer (INT_MIN), ControlValue::integer (INT_MAX), true },
        { ControlAction (ControlAction::AddPolar, ControlValue::polar (-0.75)), ControlValue::polar (-0.5), ControlValue::polar (-1.0), true },
        { ControlAction (ControlAction::AddReal, ControlValue::real (0.5)), ControlValue::real (1.0), ControlValue::real (1.5), true },
        { ControlAction (ControlAction::SetString, ControlValue::string ("B")), ControlValue::string ("A"), ControlValue::string ("B"), true },
        { ControlAction (ControlAction::SetNormal, ControlValue::normal (0.25)), ControlValue::integer (1), ControlValue::normal (0.25), true },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto target = c.target;
        EXPECT_EQ (c.action.apply (target), c.changed) << c.action.toString() << " on " << c.target.toString();
        EXPECT_EQ (target.getType(), c.expected.getType()) << c.action.toString();
        if (target.getType() != ControlValue::triggerType)
        {
            EXPECT_FALSE (target != c.expected) << c.action.toString() << " gave " << target.toString();
        }
    }
}

struct TakeOverCase
{
    double current, previous, argument;
    int senderToken, addressToken;
    bool applies;
};

TEST (ControlAction, TakeOverRules)
{
    const TakeOverCase cases[] = {
        { 0.5, 0.1, 0.6, 1, 1, true },    // passed over the value
        { 0.5, 0.1, 0.3, 1, 1, false },   // still below it
        { 0.5, 0.5, 0.9, 1, 1, true },    // last position matched the value
        { 0.5, 0.9, 0.3, 1, 1, true },    // passed over from above
        { 0.5, 0.1, 0.505, 2, 1, true },  // another sender, close enough (65 vs 64)
        { 0.5, 0.1, 0.52, 2, 1, false },  // another sender, too far (67 vs 64)
        { 0.5, 0.5, 0.9, 2, 1, false },   // another sender's match does not count
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ControlAction action (ControlAction::SetNormalTakeOver, ControlValue::normal (c.argument), c.senderToken);
        auto target = ControlValue::normal (c.current);
        auto previous = ControlValue::normal (c.previous);
        int token = c.addressToken;
        EXPECT_EQ (action.apply (target, previous, token), c.applies)
            << c.current << " " << c.previous << " " << c.argument;
        EXPECT_EQ (target.getDouble(), c.applies ? c.argument : c.current);
        EXPECT_EQ (token, c.addressToken);
        EXPECT_EQ (previous.getDouble(), c.previous);
    }
}

TEST (ControlAction, WithoutPreviousValueTheActionAppliesAndSetsIt)
{
    ControlAction action (ControlAction::SetNormalTakeOver, ControlValue::normal (0.9), 5);
    auto target = ControlValue::normal (0.1);
    ControlValue previous;
    int token = 0;
    EXPECT_TRUE (action.apply (target, previous, token));
    EXPECT_EQ (target.getDouble(), 0.9);
    EXPECT_EQ (previous.getDouble(), 0.9);
}

TEST (ControlAction, TextsAndKinds)
{
    EXPECT_EQ (ControlAction().toString(), juce::String ("null"));
    EXPECT_EQ (ControlAction (ControlAction::SetLogic, ControlValue::logic (true)).toString(), juce::String ("SetLogic(true)"));
    EXPECT_EQ (ControlAction (ControlAction::SetNormal, ControlValue::normal (0.5)).toString(), juce::String ("SetNormal(.[0.5])"));
    EXPECT_EQ (ControlAction (ControlAction::AddInteger, ControlValue::integer (-1)).toString(), juce::String ("AddInteger(-1)"));
    EXPECT_EQ (ControlAction (ControlAction::ToggleLogic).toString(), juce::String ("ToggleLogic"));
    EXPECT_TRUE (ControlAction (ControlAction::SetNormalTakeOver).usesTakeOver());
    EXPECT_FALSE (ControlAction (ControlAction::SetNormal).usesTakeOver());

    int kinds[20];
    ASSERT_EQ (ControlAction::getKindsForArgument (ControlValue::logicType, kinds), 1);
    EXPECT_EQ (kinds[0], ControlAction::SetLogic);

    ASSERT_EQ (ControlAction::getKindsForArgument (ControlValue::nilType, kinds), 5);
    const int nullary[] = { ControlAction::Trigger, ControlAction::Reset, ControlAction::Min, ControlAction::Max, ControlAction::ToggleLogic };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (kinds[i], nullary[i]);

    ASSERT_EQ (ControlAction::getKindsForArgument (ControlValue::normalType, kinds), 4);
    EXPECT_EQ (kinds[3], ControlAction::SetNormalTakeOver);

    EXPECT_TRUE (ControlAction() < ControlAction (ControlAction::Trigger));
    EXPECT_TRUE (ControlAction (ControlAction::SetInteger, ControlValue::integer (1))
                 < ControlAction (ControlAction::SetInteger, ControlValue::integer (2)));
}
}
