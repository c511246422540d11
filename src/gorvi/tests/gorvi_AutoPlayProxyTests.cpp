// The autoplay proxy: its eight controls, its reads before and after an
// editor is wired, and where its inputs go.

#include <gorvi/gorvi_AutoPlayProxy.h>

#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace
{
using control::ControlAction;
using control::ControlValue;

/** A control bar that answers the autoplay addresses with its own values
    and notes what it is asked to do. */
class ProxyTestBar final : public control::Controlled
{
public:
    bool performHere (const control::ControlCommand& command, const control::Modifiers&) override
    {
        performed.add (juce::String (command.address.getControl()) + " " + command.action.toString());
        return true;
    }
    bool getControlValue (const control::ControlAddress& address, ControlValue& value) override
    {
        if (! answers)
            return false;
        switch (address.getControl())
        {
            case 32: value = ControlValue::logic (true); return true;
            case 35: value = ControlValue::integer (2); return true;
            case 36: value = ControlValue::integer (9); return true;
            default: return false;
        }
    }
    juce::StringArray performed;
    bool answers = true;
};

struct ProxyTestEditor final : gorvi::AutoPlayProxy::Editor
{
    control::Controllable* getControlBar() override { return &bar; }
    void showList (stuff::Node* node) override { shown.push_back (node); }
    ProxyTestBar bar;
    std::vector<stuff::Node*> shown;
};

/** An engine that notes the inputs the proxy drives it with. */
struct ProxyTestEngine final : gorvi::AutoPlayController
{
    void play (tracks::Track*, int) override { calls.add ("play"); }
    void stop() override { calls.add ("stop"); }
    void next() override { calls.add ("next"); }
    void previous() override { calls.add ("previous"); }
    juce::StringArray calls;
};

control::ControlValue readThrough (gorvi::AutoPlayProxy& proxy, int id)
{
    ControlValue value;
    EXPECT_TRUE (proxy.getControlValue (proxy.getAddress (id), value));
    return value;
}
} // namespace

TEST (AutoPlayProxy, RegistersTheEightControlsUnderTheTracksRack)
{
    ProxyTestEngine engine;
    gorvi::AutoPlayProxy proxy (&engine);
    const struct { int id; const char* name; const char* label; int type; } cases[] = {
        { 32, "AutoplayStartStop", "Autoplay Start/Stop", ControlValue::logicType },
        { 33, "AutoplayNext", "Autoplay Next", ControlValue::triggerType },
        { 34, "AutoplayPrevious", "Autoplay Previous", ControlValue::triggerType },
        { 35, "AutoplayTargetPlayer", "Autoplay Target Player", ControlValue::integerType },
        { 36, "AutoplayFadeTime", "Autoplay Fade Time", ControlValue::integerType },
        { 37, "AutoplayRepeat", "Autoplay Repeat", ControlValue::logicType },
        { 38, "AutoplayShuffle", "Autoplay Shuffle", ControlValue::triggerType },
        { 39, "AutoplaySync", "Autoplay In Sync", ControlValue::logicType },
    };
    ASSERT_EQ (proxy.getNumControls(), 8);
    for (int i = 0; i < 8; ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        control::ControlInfo info;
        ASSERT_TRUE (proxy.getControlInfo (i, info));
        EXPECT_EQ (info.address, control::ControlAddress (control::TrackerFamily, 1, (juce::uint8) c.id));
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.label, c.label);
        EXPECT_EQ (info.valueType, c.type);
        EXPECT_EQ (info.isOutput(), c.type != ControlValue::triggerType) << "the readable ones answer their value";
    }
    juce::uint8 family = 0, index = 0;
    juce::String group;
    proxy.getIdentity (family, index, group);
    EXPECT_EQ (group, "Tracks Rack");
}

TEST (AutoPlayProxy, ReadsAnswerFalseOrZeroUntilTheBarAnswers)
{
    ProxyTestEngine engine;
    gorvi::AutoPlayProxy proxy (&engine);
    EXPECT_FALSE (readThrough (proxy, 32).getLogic());
    EXPECT_EQ (readThrough (proxy, 35).getInteger(), 0);
    EXPECT_EQ (readThrough (proxy, 36).getInteger(), 0);

    ProxyTestEditor editor;
    proxy.setEditor (&editor);
    EXPECT_TRUE (readThrough (proxy, 32).getLogic());
    EXPECT_EQ (readThrough (proxy, 35).getInteger(), 2);
    EXPECT_EQ (readThrough (proxy, 36).getInteger(), 9);
    EXPECT_FALSE (readThrough (proxy, 37).getLogic()) << "the bar does not answer it";

    editor.bar.answers = false;
    EXPECT_EQ (readThrough (proxy, 35).getInteger(), 0);
    proxy.setEditor (nullptr);
}

TEST (AutoPlayProxy, InputsGoToTheBarAndBindTheEditorToTheList)
{
    ProxyTestEngine engine;
    gorvi::AutoPlayProxy proxy (&engine);
    ProxyTestEditor editor;
    proxy.setEditor (&editor);
    editor.shown.clear();
    const auto perform = [&proxy] (int id, const ControlAction& action)
    {
        return proxy.performHere (control::ControlCommand (proxy.getAddress (id), action), control::Modifiers());
    };
    EXPECT_TRUE (perform (33, ControlAction (ControlAction::Trigger)));
    EXPECT_TRUE (perform (36, ControlAction (ControlAction::SetInteger, ControlValue::integer (4))));
    EXPECT_TRUE (perform (37, ControlAction (ControlAction::SetLogic, ControlValue::logic (true))));
    ASSERT_EQ (editor.bar.performed.size(), 3);
    EXPECT_TRUE (editor.bar.performed[0].startsWith ("33 "));
    EXPECT_TRUE (editor.bar.performed[1].startsWith ("36 "));
    EXPECT_TRUE (editor.bar.performed[2].startsWith ("37 "));
    EXPECT_EQ (editor.shown.size(), 3u) << "every input shows the autoplay list first";
    EXPECT_TRUE (engine.calls.isEmpty());
    proxy.setEditor (nullptr);
}

TEST (AutoPlayProxy, WithoutAnEditorTheInputsDriveTheController)
{
    ProxyTestEngine engine;
    gorvi::AutoPlayProxy proxy (&engine);
    proxy.input (32, ControlValue::logic (true));
    proxy.input (33, ControlValue::trigger());
    proxy.input (34, ControlValue::trigger());
    proxy.input (32, ControlValue::logic (false));
    EXPECT_EQ (engine.calls.joinIntoString (","), "play,next,previous,stop");
    proxy.input (36, ControlValue::integer (4));
    proxy.input (37, ControlValue::logic (true));
    proxy.input (39, ControlValue::logic (true));
    EXPECT_EQ (engine.getFadeTimeMs(), 4000);
    EXPECT_TRUE (engine.getRepeat());
    EXPECT_TRUE (engine.getInSync());
}
