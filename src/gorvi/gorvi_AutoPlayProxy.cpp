#include <gorvi/gorvi_AutoPlayProxy.h>

#include <gorvi/gorvi_TracksRack.h>

#include <control/control_Control.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>

namespace gorvi
{
namespace
{
using control::ControlAction;
using control::ControlValue;

struct ControlRow
{
    int id;
    const char* name;
    const char* label;
    int valueType;
    bool readable;
};

const ControlRow controlRows[] = {
    { AutoPlayProxy::autoplayStartStop, "AutoplayStartStop", "Autoplay Start/Stop", ControlValue::logicType, true },
    { AutoPlayProxy::autoplayNext, "AutoplayNext", "Autoplay Next", ControlValue::triggerType, false },
    { AutoPlayProxy::autoplayPrevious, "AutoplayPrevious", "Autoplay Previous", ControlValue::triggerType, false },
    { AutoPlayProxy::autoplayTargetPlayer, "AutoplayTargetPlayer", "Autoplay Target Player", ControlValue::integerType, true },
    { AutoPlayProxy::autoplayFadeTime, "AutoplayFadeTime", "Autoplay Fade Time", ControlValue::integerType, true },
    { AutoPlayProxy::autoplayRepeat, "AutoplayRepeat", "Autoplay Repeat", ControlValue::logicType, true },
    { AutoPlayProxy::autoplayShuffle, "AutoplayShuffle", "Autoplay Shuffle", ControlValue::triggerType, false },
    { AutoPlayProxy::autoplaySync, "AutoplaySync", "Autoplay In Sync", ControlValue::logicType, true },
};

const ControlRow& rowOf (int controlId)
{
    const int index = juce::jlimit (0, AutoPlayProxy::numControls - 1, controlId - AutoPlayProxy::firstControlId);
    return controlRows[index];
}

class ProxyTrigger final : public control::TriggerInputControl
{
public:
    ProxyTrigger (AutoPlayProxy& p, int id) : proxy (p), controlId (id) {}
    void trigger() override { proxy.input (controlId, ControlValue::trigger()); }

private:
    AutoPlayProxy& proxy;
    int controlId;
};

class ProxyLogic final : public control::LogicValueControl
{
public:
    ProxyLogic (AutoPlayProxy& p, int id) : Control (ControlValue::logicType), proxy (p), controlId (id) {}
    void setLogic (bool v) override { proxy.input (controlId, ControlValue::logic (v)); }
    bool getLogic() override { return proxy.read (controlId).getLogic(); }

private:
    AutoPlayProxy& proxy;
    int controlId;
};

class ProxyInteger final : public control::IntegerValueControl
{
public:
    ProxyInteger (AutoPlayProxy& p, int id) : Control (ControlValue::integerType), proxy (p), controlId (id) {}
    void setInteger (int v) override { proxy.input (controlId, ControlValue::integer (v)); }
    int getInteger() override { return proxy.read (controlId).getInteger(); }

private:
    AutoPlayProxy& proxy;
    int controlId;
};
} // namespace

AutoPlayProxy::AutoPlayProxy (AutoPlayController* controllerToDrive)
    : controller (controllerToDrive)
{
    addPort (&collectionInput);
    setIdentity (control::TrackerFamily, trackerIndex, tracksRackName);
    for (const auto& row : controlRows)
    {
        core::Ref<control::Control> control;
        if (row.valueType == ControlValue::triggerType)
            control = new ProxyTrigger (*this, row.id);
        else if (row.valueType == ControlValue::logicType)
            control = new ProxyLogic (*this, row.id);
        else
            control = new ProxyInteger (*this, row.id);
        addresses[(size_t) (row.id - firstControlId)]
            = addControl (row.id, control, row.name, row.label,
                          row.readable ? control::ControlInfo::InputOutput : control::ControlInfo::Input, false);
    }
}

AutoPlayProxy::~AutoPlayProxy()
{
    removePort (&collectionInput);
    listNode = nullptr;
    collectionInput.disconnect();
}

void AutoPlayProxy::setEditor (Editor* editorToUse)
{
    editor = editorToUse;
    if (editor != nullptr)
        editor->showList (listNode.get());
}

const control::ControlAddress& AutoPlayProxy::getAddress (int controlId) const
{
    return addresses[(size_t) (&rowOf (controlId) - controlRows)];
}

AutoPlayController* AutoPlayProxy::getController() const
{
    return controller != nullptr ? controller : AutoPlayController::instance();
}

void AutoPlayProxy::input (int controlId, const ControlValue& value)
{
    const auto& row = rowOf (controlId);
    if (editor != nullptr)
    {
        editor->showList (listNode.get());
        if (auto* bar = editor->getControlBar())
        {
            ControlAction action (ControlAction::Trigger);
            if (row.valueType == ControlValue::logicType)
                action = ControlAction (ControlAction::SetLogic, ControlValue::logic (value.getLogic()));
            else if (row.valueType == ControlValue::integerType)
                action = ControlAction (ControlAction::SetInteger, ControlValue::integer (value.getInteger()));
            bar->performHere (control::ControlCommand (getAddress (controlId), action), control::Modifiers());
            return;
        }
    }
    drive (row.id, value);
}

ControlValue AutoPlayProxy::read (int controlId)
{
    const auto& row = rowOf (controlId);
    ControlValue answer;
    auto* bar = editor != nullptr ? editor->getControlBar() : nullptr;
    const bool answered = bar != nullptr && bar->getControlValue (getAddress (controlId), answer);
    if (row.valueType == ControlValue::logicType)
    {
        const bool on = answered && (answer.getType() == ControlValue::logicType ? answer.getLogic() : answer.getInteger() != 0);
        return ControlValue::logic (on);
    }
    const int number = answered ? (answer.getType() == ControlValue::logicType ? (int) answer.getLogic() : answer.getInteger()) : 0;
    return ControlValue::integer (number);
}

void AutoPlayProxy::drive (int controlId, const ControlValue& value)
{
    auto* engine = getController();
    if (engine == nullptr)
        return;
    switch (controlId)
    {
        case autoplayStartStop:
            if (! value.getLogic())
                engine->stop();
            else if (! engine->isBusy())
                engine->play (nullptr, 0);
            break;
        case autoplayNext: engine->next(); break;
        case autoplayPrevious: engine->previous(); break;
        case autoplayFadeTime: engine->setFadeTime (value.getInteger()); break;
        case autoplayRepeat: engine->setRepeat (value.getLogic()); break;
        case autoplayShuffle: engine->shuffle(); break;
        case autoplaySync: engine->setInSync (value.getLogic()); break;
        default: break; // the target deck is the bar's choice
    }
}

void AutoPlayProxy::portsChanged()
{
    if (! hasChanged (&collectionInput))
        return;
    if (editor != nullptr)
        editor->showList (nullptr);
    listNode = nullptr;
    if (auto* collection = collectionInput.getPointer())
        listNode = collection->getAutoPlayNode();
    if (editor != nullptr)
        editor->showList (listNode.get());
}
} // namespace gorvi
