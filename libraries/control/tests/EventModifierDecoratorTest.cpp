#include <control/control_ControlCenter.h>
#include <control/control_Controlled.h>
#include <control/control_EventMapping.h>
#include <control/control_EventModifierDecorator.h>

#include <gtest/gtest.h>

using namespace control;

namespace
{
struct Button : Event
{
    Button (juce::uint32 k, bool p) : key (k), press (p) {}
    Event* clone() const override { return new Button (*this); }
    int getKey() const override { return (int) key; }
    juce::uint32 key;
    bool press;
    ModifierMask applied;
};

struct Decorator : EventModifierDecorator
{
    bool isModifiable (const Event&) override { return true; }
    bool isPress (const Event& e) override { return static_cast<const Button&> (e).press; }
    bool isRelease (const Event& e) override { return ! static_cast<const Button&> (e).press; }
    void applyModifiers (Event& e, const ModifierMask& m) override { static_cast<Button&> (e).applied = m; }
};

TEST (EventModifierDecorator, AReleaseKeepsTheModifiersOfItsPress)
{
    Decorator decorator;
    const Button shift (1, true);
    decorator.setModifierEvents ({ &shift });

    Button shiftPress (1, true);
    decorator.setLogicModifier (1, true);
    EXPECT_FALSE (decorator.consumePending (shiftPress)); // modifier buttons are not decorated

    Button press (7, true);
    EXPECT_TRUE (decorator.consumePending (press));
    EXPECT_EQ (press.applied.toString(), juce::String ("ML1"));
    EXPECT_EQ (decorator.getNumPending(), 1);

    decorator.setLogicModifier (1, false);
    Button release (7, false);
    EXPECT_TRUE (decorator.consumePending (release));
    EXPECT_EQ (release.applied.toString(), juce::String ("ML1"));
    EXPECT_EQ (decorator.getNumPending(), 0);

    Button plain (8, true);
    EXPECT_FALSE (decorator.consumePending (plain));
    decorator.disable();
    decorator.setLogicModifier (2, true);
    EXPECT_FALSE (decorator.consumePending (plain));
}

TEST (EventMapping, ExpandsToTheControlsOfTheGroup)
{
    Controlled jog;
    jog.setIdentity (PlayerFamily, 1, "Player");
    for (int c = 10; c < 13; ++c)
        jog.addControlWithoutAccessor (c, "Jog", "Jog", false);
    for (int i = 0; i < 3; ++i)
        jog.getControlTable().at (i).info.group = "CdJog";
    ControlCenter centre;
    centre.registerGlobalControls (jog);

    EventMapping mapping;
    mapping.addCommand (ControlAddress (PlayerFamily, 255, 11), ControlAction (ControlAction::Trigger));
    EXPECT_TRUE (mapping.hasTargetGroup (centre));
    mapping.expandToGroup (centre);
    ASSERT_EQ (mapping.getCommandCount(), 3);
    EXPECT_EQ (mapping.commands[2].toString(), juce::String ("@ctl[0x1][*][][0xc] .= null"));

    mapping.addEvent (new Button (3, true));
    EventMapping copy (mapping);
    EXPECT_EQ (copy.getEventCount(), 1);
    mapping.clear();
    EXPECT_EQ (mapping.getCommandCount(), 0);
    EXPECT_EQ (copy.getEvent (0).getKey(), 3);
}
}

#include <control/control_KeyboardEvent.h>

namespace
{
TEST (KeyboardEvent, KeysDescriptionsAndXml)
{
    const juce::KeyPress a ('A', juce::ModifierKeys::shiftModifier, 0);
    control::KeyboardEvent shiftA (a), plainA (juce::KeyPress ('A'));
    EXPECT_NE (shiftA.getKey(), plainA.getKey());
    EXPECT_EQ (plainA.getKey(), 'A');

    std::unique_ptr<juce::XmlElement> xml (shiftA.toXml());
    control::KeyboardEvent read;
    EXPECT_TRUE (read.fromXml (xml.get()));
    EXPECT_EQ (read.getKey(), shiftA.getKey());

    juce::XmlElement empty ("keyboard");
    EXPECT_FALSE (read.fromXml (&empty));
    juce::XmlElement other ("midi");
    other.setAttribute ("keys", "A");
    EXPECT_FALSE (read.fromXml (&other));
    EXPECT_EQ (read.getKey(), shiftA.getKey());

    EXPECT_EQ (control::KeyboardEvent::makePretty ("ctrl + shift + A"), juce::String ("ctrl + shift + A"));
    EXPECT_EQ (control::KeyboardEvent::makePretty ("spacebar"), juce::String ("spacebar"));
    EXPECT_EQ (control::KeyboardEvent::makePretty ("+"), juce::String ("+"));
}
}
