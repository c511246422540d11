#include "TestSupport.h"

#include <druvo/session_parts/druvo_Device.h>
#include <druvo/session_view/druvo_DeviceMapper.h>

#include <control/control_Control.h>
#include <control/control_ControlCenter.h>
#include <control/control_Modifiers.h>
#include <services/services_Services.h>

#include <gtest/gtest.h>

namespace
{
struct DeviceTestCentre
{
    DeviceTestCentre() { program::setControlCenter (&centre); centre.addStateChangeListener (&listener); }
    ~DeviceTestCentre() { centre.removeStateChangeListener (&listener); program::setControlCenter (nullptr); }

    struct Listener : control::StateChangeListener
    {
        void stateChanged (const control::ControlState& s) override { states.push_back (s); }
        std::vector<control::ControlState> states;
    } listener;
    control::ControlCenter centre;
};

struct PanelDevice : druvo::Device
{
    PanelDevice (juce::uint8 indexToUse, juce::uint8 familyToUse, const juce::String& name) : druvo::Device (indexToUse, familyToUse, name) {}
    bool getValue (int, control::ControlValue&) override { return false; }
    bool describe (const control::ControlAddress&, control::ControlInfo&) override { return false; }
};

/** A deck, sampler or effect target with one logic control (id 1) that can
    refuse, and that notes the index of every command it performed. */
struct MapperTestTarget : control::Controlled
{
    MapperTestTarget (juce::uint8 familyToUse, juce::uint8 indexToUse, std::vector<juce::String>& logToUse, juce::String nameToUse)
        : log (logToUse), name (std::move (nameToUse))
    {
        setIdentity (familyToUse, indexToUse, this->name);
        addControl (1, new control::LogicMethodValueControl<MapperTestTarget> (*this, &MapperTestTarget::get, &MapperTestTarget::set),
                    "PlayPause", "Play/Pause", control::ControlInfo::InputOutput, false);
    }
    bool performHere (const control::ControlCommand& c, const control::Modifiers& m) override
    {
        log.push_back (name + "@" + juce::String (c.address.getIndex()));
        return ! refuse && control::Controlled::performHere (c, m);
    }
    bool findControlInfo (const control::ControlAddress& a, control::ControlInfo& info) override
    {
        // Answers for its family and control, whatever the index.
        auto concrete = a;
        juce::uint8 f = 0, i = 0;
        juce::String n;
        getIdentity (f, i, n);
        concrete.setIndex (i);
        return control::Controlled::findControlInfo (concrete, info);
    }
    bool get() const { return on; }
    void set (bool v) { on = v; }

    std::vector<juce::String>& log;
    juce::String name;
    bool on = false, refuse = false;
};

control::ControlCommand setOn (juce::uint8 family, juce::uint8 index)
{
    return control::ControlCommand (control::ControlAddress (family, index, 0, 1),
                                    control::ControlAction (control::ControlAction::SetLogic, control::ControlValue::logic (true)));
}
}

TEST (Device, SendsOneStateOrASecondForTheActiveInstance)
{
    DeviceTestCentre centre;
    for (bool alsoActive : { false, true })
    {
        SCOPED_TRACE (alsoActive);
        centre.listener.states.clear();
        PanelDevice device (2, control::FxFamily, alsoActive ? "fxSection2" : "anything");
        device.sendControl (3, control::ControlValue::normal (0.25), alsoActive);
        ASSERT_EQ (centre.listener.states.size(), alsoActive ? 2u : 1u);
        EXPECT_EQ (centre.listener.states[0].address, control::ControlAddress (6, 2, 0, 3));
        EXPECT_DOUBLE_EQ (centre.listener.states[0].value.getDouble(), 0.25);
        if (alsoActive)
        {
            EXPECT_EQ (centre.listener.states[1].address, control::ControlAddress (6, 254, 0, 3));
            EXPECT_EQ (centre.listener.states[1].value, centre.listener.states[0].value);
        }
    }
}

TEST (Device, WithoutAControlCenterNothingIsSent)
{
    PanelDevice device (1, control::PlayerFamily, "playerA");
    device.sendControl (1, control::ControlValue::logic (true), true); // no crash, nothing to reach
    druvo::sendControlValue (control::ControlAddress (1, 1, 0, 1), control::ControlValue::logic (true), false);
}

TEST (DeviceMapper, AnyInstanceWalksTheDecksAndStopsAtTheFirstRefusal)
{
    std::vector<juce::String> log;
    druvo::DeviceMapper mapper;
    MapperTestTarget deckA (control::PlayerFamily, 1, log, "A"), deckB (control::PlayerFamily, 2, log, "B");
    mapper.addDevice (&deckB, control::PlayerFamily, 2);
    mapper.addDevice (&deckA, control::PlayerFamily, 1);
    EXPECT_EQ (deckA.getNextControllable(), &mapper);

    const control::Modifiers mods;
    EXPECT_TRUE (mapper.perform (setOn (control::PlayerFamily, 255), mods));
    EXPECT_EQ (log, (std::vector<juce::String> { "A@1", "B@2" }));
    EXPECT_TRUE (deckA.on && deckB.on);

    log.clear();
    deckA.refuse = true;
    EXPECT_FALSE (mapper.performHere (setOn (control::PlayerFamily, 255), mods));
    EXPECT_EQ (log, (std::vector<juce::String> { "A@1" }));
}

TEST (DeviceMapper, RoutesByIndexActiveInstanceAndVideo)
{
    std::vector<juce::String> log;
    druvo::DeviceMapper mapper;
    MapperTestTarget fx1 (control::FxFamily, 1, log, "fx1"), fx2 (control::FxFamily, 2, log, "fx2"),
        video (control::VideoFamily, 1, log, "video"), recorder (control::RecorderFamily, 1, log, "rec");
    mapper.addDevice (&fx1, control::FxFamily, 1);
    mapper.addDevice (&fx2, control::FxFamily, 2);
    mapper.addDevice (&video, control::VideoFamily, 1);
    mapper.addDevice (&recorder, control::RecorderFamily, 1);
    const control::Modifiers mods;

    struct Case { const char* name; control::ControlCommand command; bool here; bool result; const char* reached; };
    const Case cases[] = {
        { "the active effect section", setOn (control::FxFamily, 254), true, true, "fx1@1" },
        { "an effect section by index", setOn (control::FxFamily, 2), true, true, "fx2@2" },
        { "no such index", setOn (control::FxFamily, 3), true, false, "" },
        { "video to any instance", setOn (control::VideoFamily, 255), true, true, "video@1" },
        { "video to the active instance", setOn (control::VideoFamily, 254), false, true, "video@1" },
        { "the recorder by index", setOn (control::RecorderFamily, 1), true, true, "rec@1" },
        { "the recorder to any instance", setOn (control::RecorderFamily, 255), true, false, "" },
        { "no player registered", setOn (control::PlayerFamily, 254), true, false, "" },
        { "any player of none", setOn (control::PlayerFamily, 255), true, true, "" },
        { "not a control address", control::ControlCommand (control::ControlAddress::application (0x20001)), true, false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.clear();
        EXPECT_EQ (c.here ? mapper.performHere (c.command, mods) : mapper.perform (c.command, mods), c.result);
        EXPECT_EQ (juce::StringArray (log.data(), (int) log.size()).joinIntoString (" "), c.reached);
    }

    mapper.setActiveFxIndex (2);
    log.clear();
    EXPECT_TRUE (mapper.performHere (setOn (control::FxFamily, 254), mods));
    EXPECT_EQ (log, (std::vector<juce::String> { "fx2@2" }));

    mapper.setActivePlayerIndex (2); // video follows the active deck; performHere only for index 1
    log.clear();
    EXPECT_FALSE (mapper.performHere (setOn (control::VideoFamily, 254), mods));
    mapper.perform (setOn (control::VideoFamily, 254), mods); // the video target decides about index 2
    EXPECT_EQ (log, (std::vector<juce::String> { "video@2" }));
}

TEST (DeviceMapper, CountsEveryRegistrationAndForgetsRemovedTargets)
{
    std::vector<juce::String> log;
    druvo::DeviceMapper mapper;
    MapperTestTarget deckA (control::PlayerFamily, 1, log, "A"), deckB (control::PlayerFamily, 2, log, "B");
    mapper.addDevice (&deckA, control::PlayerFamily, 1);
    mapper.addDevice (&deckB, control::PlayerFamily, 2);
    mapper.addDevice (&deckB, control::PlayerFamily, 2);
    EXPECT_EQ (mapper.getNumControls(), 3);
    control::ControlInfo info;
    EXPECT_TRUE (mapper.getControlInfo (2, info));
    EXPECT_EQ (info.address, control::ControlAddress (1, 2, 0, 1));
    EXPECT_FALSE (mapper.getControlInfo (3, info));
    EXPECT_TRUE (mapper.findControlInfo (control::ControlAddress (1, 254, 0, 1), info)); // the first deck answers
    EXPECT_EQ (info.address.getIndex(), 1);

    mapper.removeDevice (&deckA, control::PlayerFamily);
    const control::Modifiers mods;
    log.clear();
    EXPECT_FALSE (mapper.performHere (setOn (control::PlayerFamily, 1), mods));
    EXPECT_FALSE (mapper.performHere (setOn (control::PlayerFamily, 254), mods));
    EXPECT_TRUE (mapper.performHere (setOn (control::PlayerFamily, 255), mods));
    EXPECT_EQ (log, (std::vector<juce::String> { "B@2" }));
    control::ControlValue value;
    EXPECT_FALSE (mapper.getControlValue (control::ControlAddress (1, 1, 0, 1), value));
    EXPECT_TRUE (mapper.getControlValue (control::ControlAddress (1, 2, 0, 1), value));
}
