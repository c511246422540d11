#include <druvo/controllers/druvo_CDJ2000Nexus.h>
#include <druvo/deck/druvo_PlayerComponent.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>

#include <cmath>

namespace druvo
{
using namespace cdjcontrols;
using control::ControlAction;
using control::ControlAddress;
using control::ControlValue;

namespace
{
enum Timers
{
    elapsedTimer = 0, artworkTimer, cueBlinkTimer, playBlinkTimer, loadingBlinkTimer, loadingHoldTimer,
    searchRepeatTimer, searchDelayTimer, loopInBlinkTimer, loopOutBlinkTimer, loopBlinkTimer, loopInHoldTimer,
    stripWarningTimer, slipBlinkTimer, numTimers
};

constexpr juce::uint8 playerBase = 1;
constexpr juce::uint8 activeDeck = ControlAddress::currentByte;

bool asBool (const ControlValue& v)
{
    switch (v.getType())
    {
        case ControlValue::logicType: return v.getLogic();
        case ControlValue::integerType: return v.getInteger() != 0;
        case ControlValue::normalType:
        case ControlValue::polarType:
        case ControlValue::realType: return v.getDouble() != 0.0;
        default: return false;
    }
}

int asInt (const ControlValue& v)
{
    switch (v.getType())
    {
        case ControlValue::logicType: return v.getLogic() ? 1 : 0;
        case ControlValue::integerType: return v.getInteger();
        case ControlValue::normalType:
        case ControlValue::polarType:
        case ControlValue::realType: return (int) std::lround (v.getDouble());
        default: return 0;
    }
}

double asReal (const ControlValue& v)
{
    switch (v.getType())
    {
        case ControlValue::integerType: return v.getInteger();
        case ControlValue::logicType: return v.getLogic() ? 1.0 : 0.0;
        default: return v.getDouble();
    }
}

/** Minutes, seconds and hundredths of a time in seconds (negative: 0). */
void splitTime (double seconds, juce::uint8& m, juce::uint8& s, juce::uint8& h)
{
    const auto total = (juce::int64) std::floor (juce::jmax (0.0, seconds) * 100.0);
    m = (juce::uint8) juce::jmin<juce::int64> (255, total / 6000);
    s = (juce::uint8) ((total / 100) % 60);
    h = (juce::uint8) (total % 100);
}

int patternOf (int autoLoop, bool slip)
{
    static const std::map<int, int> plain { { 3, 1 }, { 4, 2 }, { 5, 3 }, { 6, 4 }, { 7, 5 }, { 8, 6 }, { 9, 7 }, { 10, 8 } };
    static const std::map<int, int> slipped { { 2, 1 }, { 3, 2 }, { 4, 3 }, { 12, 4 }, { 5, 5 }, { 13, 6 }, { 6, 7 }, { 7, 8 } };
    const auto& table = slip ? slipped : plain;
    const auto it = table.find (autoLoop);
    return it == table.end() ? 0 : it->second;
}
} // namespace

CDJ2000NexusHIDSoft::CDJ2000NexusHIDSoft (CDJ2000Nexus_Device& d) : device (d)
{
    token = d.getPath().hashCode();
    jog.touch = false;
    jog.move = false;
    jog.usePosition = true;
    jog.speed = 0.0;
    jog.position = 0.0;
    jog.timeStamp = juce::Time::getMillisecondCounterHiRes();
    jog.shouldPitchBend = false;

    const int width = CDJ2000Nexus_Device::positionBarWidth();
    patterns.assign (9, std::vector<juce::uint8> ((size_t) width, 0));
    for (int k = 1; k <= 7; ++k)
        patterns[0][(size_t) (k * width / 8)] = 255;
    for (int k = 1; k <= 8; ++k)
    {
        patterns[(size_t) k] = patterns[0];
        for (int c = (k - 1) * width / 8; c < k * width / 8; ++c)
            patterns[(size_t) k][(size_t) c] = 255;
    }
}

CDJ2000NexusHIDSoft::~CDJ2000NexusHIDSoft()
{
    for (int i = 0; i < numTimers; ++i)
        stopTimer (i);
    if (listening)
        if (auto* cc = getCdjHost().getControlCenter())
            cc->removeStateChangeListener (this);
}

//==============================================================================
void CDJ2000NexusHIDSoft::setPlayerIndex (int newChannel)
{
    getCdjHost().setSlot (newChannel, this);
    channel = newChannel;
    bindToDeck (ControlAddress (control::PlayerFamily, (juce::uint8) (playerBase + newChannel), 0, 0));
}

void CDJ2000NexusHIDSoft::bindToDeck (const ControlAddress& deck)
{
    deckAddress = deck;
    buildFeedbackMap();
    performOnDeck (PioneerRestrictions, valued (ControlAction::SetLogic, ControlValue::logic (true)));
    startTimer (elapsedTimer, 10);
}

void CDJ2000NexusHIDSoft::buildFeedbackMap()
{
    feedback.clear();
    std::vector<std::pair<juce::String, std::function<void (const ControlValue&)>>> entries;
    auto add = [&entries] (const juce::String& alias, std::function<void (const ControlValue&)> op)
    { entries.emplace_back (alias, std::move (op)); };
    auto bind = [this] (Feedback f) { return [this, f] (const ControlValue& v) { (this->*f) (v); }; };

    const auto index = deckIndex();
    if (index == activeDeck)
    {
        add ("fam(SyncTools).SyncActiveOnOtherFeedback", bind (&CDJ2000NexusHIDSoft::syncFeedback));
        add ("fam(SyncTools).SyncOtherOnActiveFeedback", bind (&CDJ2000NexusHIDSoft::masterFeedback));
    }
    else if (index == playerBase)
    {
        add ("fam(SyncTools).SyncAOnBFeedback", bind (&CDJ2000NexusHIDSoft::syncFeedback));
        add ("fam(SyncTools).SyncBOnAFeedback", bind (&CDJ2000NexusHIDSoft::masterFeedback));
    }
    else if (index == playerBase + 1)
    {
        add ("fam(SyncTools).SyncBOnAFeedback", bind (&CDJ2000NexusHIDSoft::syncFeedback));
        add ("fam(SyncTools).SyncAOnBFeedback", bind (&CDJ2000NexusHIDSoft::masterFeedback));
    }
    add ("fam(SyncTools).QuantizeOnOffControl", bind (&CDJ2000NexusHIDSoft::quantizeFeedback));

    const juce::String player = index == activeDeck ? juce::String ("@") : "0x" + juce::String (index - playerBase + 1);
    auto deckEntry = [&] (const char* text, std::function<void (const ControlValue&)> op)
    { add (juce::String (text).replace ("__PLAYERID__", player), std::move (op)); };

    deckEntry ("fam(Player)[__PLAYERID__].PlayPause", bind (&CDJ2000NexusHIDSoft::playFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].LoopOnOff", bind (&CDJ2000NexusHIDSoft::loopOnOffFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].AutoLoopSelectAndTrigger", bind (&CDJ2000NexusHIDSoft::autoLoopFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PitchRange", bind (&CDJ2000NexusHIDSoft::pitchRangeFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PitchMode", bind (&CDJ2000NexusHIDSoft::pitchModeFeedback));
    for (int n = 1; n <= 8; ++n)
        add (("fam(Player)[__PLAYERID__].Locator" + juce::String (n) + "KindControl").replace ("__PLAYERID__", player),
             [this, n] (const ControlValue& v) { locatorKindFeedback (n, v); });
    deckEntry ("fam(Player)[__PLAYERID__].Reverse", bind (&CDJ2000NexusHIDSoft::reverseFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].VinylMode", bind (&CDJ2000NexusHIDSoft::vinylFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].TimeDisplayMode", bind (&CDJ2000NexusHIDSoft::timeModeFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].CueStateOutput", bind (&CDJ2000NexusHIDSoft::cueStateFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].SetCue", bind (&CDJ2000NexusHIDSoft::setCueFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PitchZeroOutput", bind (&CDJ2000NexusHIDSoft::pitchZeroFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].LoopInSet", [this] (const ControlValue& v) { loopFlagFeedback (1, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopOutSet", [this] (const ControlValue& v) { loopFlagFeedback (2, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopInAdjustOnOff", [this] (const ControlValue& v) { loopFlagFeedback (8, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopOutAdjustOnOff", [this] (const ControlValue& v) { loopFlagFeedback (16, v); });
    deckEntry ("fam(Player)[__PLAYERID__].Loading", bind (&CDJ2000NexusHIDSoft::loadingFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].Loaded", bind (&CDJ2000NexusHIDSoft::loadedFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PlayerBPM", bind (&CDJ2000NexusHIDSoft::bpmFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PlayerPitch", bind (&CDJ2000NexusHIDSoft::pitchFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].TrackModified", bind (&CDJ2000NexusHIDSoft::trackModifiedFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].SafelyBreakable", bind (&CDJ2000NexusHIDSoft::safelyBreakableFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].SlipState", bind (&CDJ2000NexusHIDSoft::slipStateFeedback));
    if (device.hasExtendedDisplay())
    {
        deckEntry ("fam(Player)[__PLAYERID__].PeakChanged", bind (&CDJ2000NexusHIDSoft::peakChangedFeedback));
        add ("fam(Tracker).SelectionChanged", bind (&CDJ2000NexusHIDSoft::selectionChangedFeedback));
    }

    auto& host = getCdjHost();
    if (host.aliases != nullptr)
        for (auto& [alias, op] : entries)
        {
            ControlAddress address;
            if (host.aliases->translate (alias, address) && address.isValid())
                feedback[address] = std::move (op);
        }

    if (auto* cc = host.getControlCenter())
    {
        cc->addStateChangeListener (this);
        listening = true;
        cc->broadcastAllStates();
    }
}

void CDJ2000NexusHIDSoft::releaseDeck()
{
    feedback.clear();
    for (int i = 0; i < numTimers; ++i)
        stopTimer (i);
    if (auto* cc = getCdjHost().getControlCenter())
    {
        if (listening)
            cc->removeStateChangeListener (this);
        listening = false;
        if (deckAddress.isValid())
        {
            auto address = deckAddress;
            address.setControl (PioneerRestrictions);
            cc->perform (control::ControlCommand (address, valued (ControlAction::SetLogic, ControlValue::logic (false))),
                         cc->getModifiers());
        }
    }
    if (channel >= 0)
        getCdjHost().setSlot (channel, nullptr);
    channel = -1;
    deckAddress = ControlAddress(); // nothing more is sent
}

void CDJ2000NexusHIDSoft::stateChanged (const control::ControlState& state)
{
    const auto it = feedback.find (state.address);
    if (it != feedback.end())
        it->second (state.value);
}

//==============================================================================
ControlAction CDJ2000NexusHIDSoft::valued (int kind, const ControlValue& v) const
{
    return ControlAction (kind, v, token);
}

void CDJ2000NexusHIDSoft::perform (const ControlAddress& address, const ControlAction& action)
{
    if (auto* cc = getCdjHost().getControlCenter())
        cc->perform (control::ControlCommand (address, action), cc->getModifiers());
}

void CDJ2000NexusHIDSoft::performOnDeck (juce::uint8 controlId, const ControlAction& action)
{
    if (! isBound())
        return;
    auto address = deckAddress;
    address.setControl (controlId);
    perform (address, action);
}

void CDJ2000NexusHIDSoft::performOnFamily (juce::uint8 family, juce::uint8 controlId, const ControlAction& action)
{
    if (! isBound())
        return;
    perform (ControlAddress (family, 1, 0, controlId), action);
}

void CDJ2000NexusHIDSoft::startTimerUnlessRunning (int id, int ms)
{
    if (! isTimerRunning (id))
        startTimer (id, ms);
}

//==============================================================================
// Input

void CDJ2000NexusHIDSoft::trackStart (bool pressed)
{
    if (pressed)
        performOnDeck (NeedleSearch, valued (ControlAction::SetNormal, ControlValue::normal (0.0)));
}

void CDJ2000NexusHIDSoft::searchBackward (bool pressed) { search (-1, pressed); }
void CDJ2000NexusHIDSoft::searchForward (bool pressed) { search (1, pressed); }

void CDJ2000NexusHIDSoft::search (int direction, bool pressed)
{
    if (! isBound())
        return;
    stopTimer (searchDelayTimer);
    stopTimer (searchRepeatTimer);
    searchDirection = pressed ? direction : 0;
    if (! pressed)
        return;
    performOnDeck (SmartSeek, valued (ControlAction::SetInteger, ControlValue::integer (searchDirection)));
    startTimer (searchDelayTimer, 250);
}

void CDJ2000NexusHIDSoft::cue (bool pressed)
{
    performOnDeck (Cue, valued (ControlAction::SetLogic, ControlValue::logic (pressed)));
}

void CDJ2000NexusHIDSoft::play (bool pressed)
{
    if (pressed)
        performOnDeck (PlayPause, ControlAction (ControlAction::ToggleLogic));
}

void CDJ2000NexusHIDSoft::reloop (bool pressed)
{
    if (pressed)
        performOnDeck (ReloopOnOff, ControlAction (ControlAction::ToggleLogic));
}

void CDJ2000NexusHIDSoft::loopOut (bool pressed)
{
    if (pressed)
        performOnDeck (LoopOut, ControlAction (ControlAction::Trigger));
}

void CDJ2000NexusHIDSoft::loopIn (bool pressed)
{
    if (! isBound())
        return;
    if (! pressed)
    {
        stopTimer (loopInHoldTimer);
        return;
    }
    const bool adjusting = (loopFlags & 8) != 0;
    const bool loopingWhilePlaying = inLoop() && (loopFlags & 0x20) != 0;
    if (! adjusting && ! loopingWhilePlaying)
        startTimer (loopInHoldTimer, 1000);
    performOnDeck (LoopIn, ControlAction (ControlAction::Trigger));
}

void CDJ2000NexusHIDSoft::timeMode (bool pressed)
{
    if (pressed)
        performOnDeck (TimeDisplayMode, ControlAction (ControlAction::ToggleLogic));
}

void CDJ2000NexusHIDSoft::locatorDelete (bool pressed)
{
    if (pressed)
        performOnDeck (ActiveLocatorClear, ControlAction (ControlAction::Trigger));
}

void CDJ2000NexusHIDSoft::locatorPrevious (bool pressed)
{
    if (! pressed)
        return;
    if (inLoop())
        performOnDeck (LoopHalve, ControlAction (ControlAction::Trigger));
    else if (previousMark >= 0)
        performOnDeck (ActiveLocatorSelectAndSeekControl, valued (ControlAction::SetInteger, ControlValue::integer (previousMark)));
}

void CDJ2000NexusHIDSoft::locatorNext (bool pressed)
{
    if (! pressed)
        return;
    if (inLoop())
        performOnDeck (LoopDouble, ControlAction (ControlAction::Trigger));
    else if (nextMark >= 0)
        performOnDeck (ActiveLocatorSelectAndSeekControl, valued (ControlAction::SetInteger, ControlValue::integer (nextMark)));
}

void CDJ2000NexusHIDSoft::locatorMemory (bool pressed)
{
    if (! pressed)
        return;
    for (int n = 0; n < 8; ++n)
        if (! locatorUsed[n])
        {
            performOnDeck (ActiveLocatorSelect, valued (ControlAction::SetInteger, ControlValue::integer (n)));
            performOnDeck (ActiveLocatorControl, valued (ControlAction::SetLogic, ControlValue::logic (true)));
            performOnDeck (ActiveLocatorControl, valued (ControlAction::SetLogic, ControlValue::logic (false)));
            return;
        }
}

void CDJ2000NexusHIDSoft::vinylMode (bool pressed)
{
    if (pressed)
        performOnDeck (VinylMode, ControlAction (ControlAction::ToggleLogic));
}

void CDJ2000NexusHIDSoft::tempoReset (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    tempoResetEngaged = tempoResetRequested = ! tempoResetEngaged;
    performOnDeck (PitchValue, ControlAction (ControlAction::SetNormal, ControlValue::normal (0.5), 0));
    if (! tempoResetEngaged)
        performOnDeck (PitchValue, valued (ControlAction::SetNormal, ControlValue::normal (tempoValue)));
    refreshTempoResetLight (tempoResetEngaged, true);
}

void CDJ2000NexusHIDSoft::refreshTempoResetLight (bool pitchZero, bool)
{
    if (tempoResetEngaged && ! pitchZero)
        tempoResetEngaged = false;
    else if (pitchZero && tempoResetRequested)
        tempoResetEngaged = true;
    device.setTempoResetLight (tempoResetEngaged);
}

void CDJ2000NexusHIDSoft::pitchMode (bool pressed)
{
    if (pressed)
        performOnDeck (PitchMode, valued (ControlAction::AddInteger, ControlValue::integer (1)));
}

void CDJ2000NexusHIDSoft::tempoRange (bool pressed)
{
    if (pressed)
        performOnDeck (PitchRange, valued (ControlAction::AddInteger, ControlValue::integer (1)));
}

void CDJ2000NexusHIDSoft::browseLoad (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    // The track table's tertiary action loads into deck 1 (A), 2 (B) or 0 (the active deck).
    const int deck = deckIndex() == activeDeck ? 0 : deckIndex();
    performOnFamily (control::TrackerFamily, PerformActionCOnActiveBrowsable,
                     valued (ControlAction::AddInteger, ControlValue::integer (deck)));
    refreshBrowseList();
}

void CDJ2000NexusHIDSoft::browseBack (bool pressed)
{
    if (pressed)
        performOnFamily (control::TrackerFamily, ChangeActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (-1)));
}

void CDJ2000NexusHIDSoft::hotCueMode (bool pressed)
{
    if (getCdjHost().hotCues2000())
    {
        if (pressed && ! hotCueModeHeld)
            hotCueRecordMode = ! hotCueRecordMode;
        hotCueModeHeld = false;
    }
    else
    {
        hotCueModeHeld = pressed;
    }
    refreshHotCueLights();
}

void CDJ2000NexusHIDSoft::hotCue (int number, bool pressed)
{
    if (! isBound() || number < 1 || number > 3)
        return;
    const auto control = (juce::uint8) (Locator1Control + number - 1);
    const auto clear = (juce::uint8) (Locator1Clear + number - 1);
    if (! getCdjHost().hotCues2000())
    {
        if (pressed && hotCueModeHeld)
            performOnDeck (clear, ControlAction (ControlAction::Trigger));
        else
            performOnDeck (control, valued (ControlAction::SetLogic, ControlValue::logic (pressed)));
        return;
    }
    if (! pressed)
    {
        performOnDeck (control, valued (ControlAction::SetLogic, ControlValue::logic (false)));
    }
    else if (! hotCueRecordMode)
    {
        if (hotCueKinds[number - 1] > 0)
            performOnDeck (control, valued (ControlAction::SetLogic, ControlValue::logic (true)));
    }
    else
    {
        performOnDeck (clear, ControlAction (ControlAction::Trigger));
        performOnDeck (control, valued (ControlAction::SetLogic, ControlValue::logic (true)));
    }
}

void CDJ2000NexusHIDSoft::refreshHotCueLights()
{
    const bool flag = getCdjHost().hotCues2000();
    for (int n = 1; n <= 3; ++n)
    {
        const int kind = hotCueKinds[n - 1];
        if (flag ? hotCueRecordMode : hotCueModeHeld)
        {
            device.setHotCueLight (n, flag ? 2 : (kind != 0 ? 2 : 0));
            continue;
        }
        if (kind == 0)
            device.setHotCueLight (n, 0);
        else if (kind == 1)
            device.setHotCueLight (n, 1);
        else if (kind == 2)
            device.setHotCueLight (n, 3);
    }
}

void CDJ2000NexusHIDSoft::prepare (bool pressed)
{
    if (pressed)
        performOnFamily (control::TrackerFamily, AddToPrepare, ControlAction (ControlAction::Trigger));
}

void CDJ2000NexusHIDSoft::slip (bool pressed)
{
    if (pressed)
        performOnDeck (SlipMode, ControlAction (ControlAction::ToggleLogic));
}

void CDJ2000NexusHIDSoft::sync (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    const auto index = deckIndex();
    const juce::uint8 id = index == activeDeck ? SyncActiveOnOther : index == playerBase ? SyncAOnB : SyncBOnA;
    performOnFamily (control::SyncToolsFamily, id, ControlAction (ControlAction::Trigger));
}

void CDJ2000NexusHIDSoft::master (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    const auto index = deckIndex();
    const juce::uint8 id = index == activeDeck ? SyncOtherOnActive : index == playerBase ? SyncBOnA : SyncAOnB;
    performOnFamily (control::SyncToolsFamily, id, ControlAction (ControlAction::Trigger));
}

void CDJ2000NexusHIDSoft::quantize (bool pressed)
{
    if (pressed)
        performOnFamily (control::SyncToolsFamily, QuantizeOnOffControl, ControlAction (ControlAction::ToggleLogic));
}

void CDJ2000NexusHIDSoft::stripMode (bool pressed)
{
    if (pressed && isBound())
        setStripLoopMode (! stripLoopMode);
}

void CDJ2000NexusHIDSoft::reverseSwitch (bool on)
{
    performOnDeck (Reverse, valued (ControlAction::SetLogic, ControlValue::logic (on)));
}

void CDJ2000NexusHIDSoft::brakeKnob (double position)
{
    performOnDeck (BrakeTime, valued (ControlAction::SetNormal, ControlValue::normal (position)));
}

void CDJ2000NexusHIDSoft::startKnob (double position)
{
    performOnDeck (StartTime, valued (ControlAction::SetNormal, ControlValue::normal (position)));
}

void CDJ2000NexusHIDSoft::rotarySelector (int delta)
{
    performOnFamily (control::TrackerFamily, BrowseActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (delta)));
}

void CDJ2000NexusHIDSoft::tempoSlider (double position, bool initial)
{
    tempoValue = 1.0 - juce::jlimit (0.0, 1.0, position);
    if (tempoResetEngaged)
        return;
    performOnDeck (PitchValue, valued (initial ? ControlAction::SetNormal : ControlAction::SetNormalTakeOver,
                                       ControlValue::normal (tempoValue)));
}

void CDJ2000NexusHIDSoft::jogWheel (int delta, bool touched, bool counterValid, double speed)
{
    if (! isBound())
        return;
    bool bend = false;
    if (! jogTouchLatch)
    {
        if (! touched)
            bend = true;
        else
            jogTouchLatch = true;
    }
    else if (! touched && ! counterValid)
    {
        jogTouchLatch = false;
    }
    jog.touch = touched || bend;
    jog.move = counterValid;
    jog.usePosition = true;
    jog.speed = speed;
    jog.position += delta / 5.4;
    jog.timeStamp = juce::Time::getMillisecondCounterHiRes();
    jog.shouldPitchBend = bend;
    performOnDeck (ComboJog, valued (ControlAction::SetScratch, ControlValue::scratch (jog)));
}

void CDJ2000NexusHIDSoft::needleSearchStrip (bool touched, double position)
{
    if (! isBound())
        return;
    if (! stripLoopMode)
    {
        if (! touched)
            return;
        if (notSafelyBreakable)
        {
            stripWarningCount = 0;
            if (! isTimerRunning (stripWarningTimer))
            {
                stripWarningPhase = true;
                device.setStripModeLight (true);
                startTimer (stripWarningTimer, 100);
            }
            return;
        }
        performOnDeck (NeedleSearch, valued (ControlAction::SetNormal, ControlValue::normal (position)));
        return;
    }
    const int zone = juce::jlimit (0, 7, (int) std::floor (position * 8));
    static const int plain[8] = { 3, 4, 5, 6, 7, 8, 9, 10 };
    static const int slipped[8] = { 2, 3, 4, 12, 5, 13, 6, 7 };
    const juce::uint8 id = autoLoopValue <= 0 ? AutoLoopSelectAndTrigger : AutoLoopSelect;
    if (touched)
        performOnDeck (id, valued (ControlAction::SetInteger, ControlValue::integer (slipOn ? slipped[zone] : plain[zone])));
    else if (slipOn)
        performOnDeck (ReloopOnOff, valued (ControlAction::SetLogic, ControlValue::logic (false)));
}

void CDJ2000NexusHIDSoft::setStripLoopMode (bool on)
{
    stripLoopMode = on;
    stopTimer (stripWarningTimer);
    stripWarningCount = 0;
    stripLightOn = on;
    device.setStripModeLight (on);
    drawPositionBar();
}

void CDJ2000NexusHIDSoft::drawPositionBar()
{
    if (! device.hasExtendedDisplay())
        return;
    if (stripLoopMode)
    {
        device.setPositionBar (&patterns[(size_t) patternOf (autoLoopValue, slipOn)], false, slipOn);
        return;
    }
    auto* outputs = PlayerComponent::getOutputs();
    std::vector<juce::uint8> peaks ((size_t) CDJ2000Nexus_Device::positionBarWidth());
    int n = (int) peaks.size();
    if (outputs != nullptr && isBound())
        outputs->outputPeaks (deckIndex(), peaks.data(), n);
    else
        n = 0;
    if (n > 0)
        device.setPositionBar (&peaks, true, false);
    else
        device.setPositionBar (nullptr, true, false);
}

//==============================================================================
// Timers

void CDJ2000NexusHIDSoft::tick()
{
    auto* outputs = PlayerComponent::getOutputs();
    if (outputs == nullptr || ! isBound())
        return;
    const auto deck = deckIndex();
    const double elapsed = outputs->outputTimeSeconds (deck);
    juce::uint8 m, s, h;
    splitTime (elapsed, m, s, h);
    device.setElapsedTime (m, s, h);
    device.setSlipMarker (slipBlinking ? outputs->outputTimeSeconds3 (deck) * 1000.0 : -666.0);

    const auto now = (juce::int64) std::floor (juce::jmax (0.0, elapsed) * 1000.0);
    previousMark = nextMark = -1;
    if (! marks.empty())
    {
        previousMark = marks.front().first;
        for (auto& [number, position] : marks)
        {
            if (position < now)
                previousMark = number;
            if (position > now && nextMark < 0)
                nextMark = number;
        }
    }
}

void CDJ2000NexusHIDSoft::timerCallback (int id)
{
    switch (id)
    {
        case elapsedTimer: tick(); break;
        case artworkTimer:
        {
            stopTimer (artworkTimer);
            if (auto* browser = getCdjHost().browser)
            {
                auto image = browser->getActiveBrowsableImage();
                if (! image.isValid())
                    image = browser->renderIconImage();
                device.setArtwork (image);
            }
            break;
        }
        case cueBlinkTimer: cueBlinkPhase = ! cueBlinkPhase; device.setCueLight (cueBlinkPhase); break;
        case playBlinkTimer: playBlinkPhase = ! playBlinkPhase; device.setPlayLight (playBlinkPhase); break;
        case loadingBlinkTimer: loadingBlinkPhase = ! loadingBlinkPhase; device.setLoadingLight (loadingBlinkPhase); break;
        case loadingHoldTimer:
            stopTimer (loadingHoldTimer);
            if (loadedPending)
            {
                stopTimer (loadingBlinkTimer);
                device.setLoadingLight (loadedValue);
            }
            break;
        case searchRepeatTimer:
            performOnDeck (SmartSeek, valued (ControlAction::SetInteger, ControlValue::integer (searchDirection)));
            break;
        case searchDelayTimer:
            performOnDeck (SmartSeek, valued (ControlAction::SetInteger, ControlValue::integer (searchDirection)));
            stopTimer (searchDelayTimer);
            startTimer (searchRepeatTimer, 1);
            break;
        case loopInBlinkTimer: loopInPhase = ! loopInPhase; device.setLoopInLight (loopInPhase); break;
        case loopOutBlinkTimer: loopOutPhase = ! loopOutPhase; device.setLoopOutLight (loopOutPhase); break;
        case loopBlinkTimer:
            loopInPhase = ! loopInPhase;
            loopOutPhase = loopInPhase;
            device.setLoopInLight (loopInPhase);
            device.setLoopOutLight (loopOutPhase);
            break;
        case loopInHoldTimer:
            stopTimer (loopInHoldTimer);
            performOnDeck (AutoLoopSelectAndTriggerFromInPoint, valued (ControlAction::SetInteger, ControlValue::integer (8)));
            break;
        case stripWarningTimer:
            stripWarningPhase = ! stripWarningPhase;
            device.setStripModeLight (stripWarningPhase);
            if (++stripWarningCount >= 5)
            {
                stopTimer (stripWarningTimer);
                device.setStripModeLight (false);
            }
            break;
        case slipBlinkTimer: slipLightPhase = ! slipLightPhase; device.setSlipLight (slipLightPhase); break;
        default: break;
    }
}

//==============================================================================
// Feedback

void CDJ2000NexusHIDSoft::syncFeedback (const ControlValue& v) { device.setSyncLight (asBool (v)); }
void CDJ2000NexusHIDSoft::masterFeedback (const ControlValue& v) { device.setMasterLight (asBool (v)); }
void CDJ2000NexusHIDSoft::quantizeFeedback (const ControlValue& v) { device.setQuantizeLight (asBool (v)); }

void CDJ2000NexusHIDSoft::playFeedback (const ControlValue& v)
{
    if (asBool (v))
    {
        stopTimer (playBlinkTimer);
        device.setPlayLight (true);
        device.setPlayState (1);
        loopFlags |= 0x20;
    }
    else
    {
        playBlinkPhase = false;
        device.setPlayLight (false);
        startTimer (playBlinkTimer, 500);
        device.setPlayState (2);
        loopFlags &= ~0x20;
    }
}

void CDJ2000NexusHIDSoft::loopOnOffFeedback (const ControlValue& v)
{
    const bool wasOn = inLoop();
    if (asBool (v))
    {
        loopFlags |= 4;
        if (! wasOn)
            setStripLoopMode (true);
    }
    else
    {
        loopFlags &= ~4;
    }
    refreshLoopLights();
}

void CDJ2000NexusHIDSoft::autoLoopFeedback (const ControlValue& v)
{
    autoLoopValue = asInt (v);
    if (stripLoopMode)
        drawPositionBar();
}

void CDJ2000NexusHIDSoft::pitchRangeFeedback (const ControlValue& v)
{
    static const int indicator[7] = { 4, 0, 4, 1, 2, 4, 3 };
    const int range = asInt (v);
    if (range >= 0 && range <= 6)
        device.setTempoRange (indicator[range]);
}

void CDJ2000NexusHIDSoft::pitchModeFeedback (const ControlValue& v) { device.setMasterTempoIndicator (asInt (v) == 1); }

void CDJ2000NexusHIDSoft::locatorKindFeedback (int locator, const ControlValue& v)
{
    const int kind = asInt (v);
    locatorUsed[locator - 1] = kind > 0;
    if (locator <= 3)
    {
        hotCueKinds[locator - 1] = kind;
        refreshHotCueLights();
    }
    else if (! device.hasExtendedDisplay())
    {
        return;
    }
    marks.erase (std::remove_if (marks.begin(), marks.end(), [locator] (const auto& m) { return m.first == locator - 1; }),
                 marks.end());
    if (kind > 0)
    {
        double seconds = 0;
        if (auto* outputs = PlayerComponent::getOutputs(); outputs != nullptr && isBound())
            seconds = outputs->outputLocator (deckIndex(), locator - 1);
        marks.emplace_back (locator - 1, (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1000.0));
        std::stable_sort (marks.begin(), marks.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    }
    sendLocatorMarks();
}

void CDJ2000NexusHIDSoft::sendLocatorMarks()
{
    if (marks.empty())
    {
        device.setLocatorMark (0, 0, 0, 0, 0, true);
        return;
    }
    for (size_t k = 0; k < marks.size() && k < 8; ++k)
    {
        juce::uint8 m, s, h;
        splitTime (marks[k].second / 1000.0, m, s, h);
        device.setLocatorMark ((int) k, m, s, h, (int) k + 1, k + 1 == marks.size() || k == 7);
    }
}

void CDJ2000NexusHIDSoft::reverseFeedback (const ControlValue& v) { device.setReverseIndicator (asBool (v)); }
void CDJ2000NexusHIDSoft::vinylFeedback (const ControlValue& v) { device.setVinylIndicator (asBool (v) ? 1 : 0); }
void CDJ2000NexusHIDSoft::timeModeFeedback (const ControlValue& v) { device.setTimeModeIndicator (asBool (v)); }

void CDJ2000NexusHIDSoft::cueStateFeedback (const ControlValue& v)
{
    if (asInt (v) == 2)
    {
        device.setPlayState (3);
        if (! isTimerRunning (cueBlinkTimer))
        {
            cueBlinkPhase = true;
            device.setCueLight (true);
            startTimer (cueBlinkTimer, 200);
        }
        return;
    }
    stopTimer (cueBlinkTimer);
    device.setCueLight (cuePointSet);
}

void CDJ2000NexusHIDSoft::setCueFeedback (const ControlValue&)
{
    double cueSeconds = -1;
    if (auto* outputs = PlayerComponent::getOutputs(); outputs != nullptr && isBound())
        cueSeconds = outputs->outputTimeSeconds2 (deckIndex());
    cuePointSet = cueSeconds >= 0;
    if (! isTimerRunning (cueBlinkTimer))
        device.setCueLight (cuePointSet);
    device.setCueMarker (cueSeconds >= 0 ? cueSeconds * 1000.0 : -1.0);
}

void CDJ2000NexusHIDSoft::pitchZeroFeedback (const ControlValue& v) { refreshTempoResetLight (asBool (v), false); }

void CDJ2000NexusHIDSoft::loopFlagFeedback (int flag, const ControlValue& v)
{
    if (asBool (v))
        loopFlags |= flag;
    else
        loopFlags &= ~flag;
    refreshLoopLights();
}

void CDJ2000NexusHIDSoft::refreshLoopLights()
{
    const bool inSet = (loopFlags & 1) != 0, outSet = (loopFlags & 2) != 0;
    if (loopFlags & 16)
    {
        device.setLoopInLight (false);
        stopTimer (loopBlinkTimer);
        stopTimer (loopInBlinkTimer);
        if (! isTimerRunning (loopOutBlinkTimer))
        {
            loopOutPhase = true;
            device.setLoopOutLight (true);
            startTimer (loopOutBlinkTimer, 150);
        }
    }
    else if (loopFlags & 8)
    {
        device.setLoopOutLight (false);
        stopTimer (loopOutBlinkTimer);
        stopTimer (loopBlinkTimer);
        if (! isTimerRunning (loopInBlinkTimer))
        {
            loopInPhase = true;
            device.setLoopInLight (true);
            startTimer (loopInBlinkTimer, 150);
        }
    }
    else if (inLoop())
    {
        stopTimer (loopOutBlinkTimer);
        stopTimer (loopInBlinkTimer);
        if (! isTimerRunning (loopBlinkTimer))
        {
            loopInPhase = loopOutPhase = true;
            device.setLoopInLight (true);
            device.setLoopOutLight (true);
            startTimer (loopBlinkTimer, 250);
        }
    }
    else
    {
        stopTimer (loopOutBlinkTimer);
        stopTimer (loopInBlinkTimer);
        stopTimer (loopBlinkTimer);
        device.setLoopInLight (inSet);
        device.setLoopOutLight (outSet);
    }
    device.setReloopLight (inSet && outSet);
    if (inSet && outSet)
    {
        double start = 0, end = 0;
        if (auto* outputs = PlayerComponent::getOutputs(); outputs != nullptr && isBound())
            outputs->outputLoopValue (deckIndex(), start, end);
        device.setLoopMarks (start * 1000.0, (end - start) * 1000.0, inLoop());
    }
    else
    {
        device.setLoopMarks (0, 0, false);
    }
}

void CDJ2000NexusHIDSoft::loadingFeedback (const ControlValue& v)
{
    if (asBool (v))
    {
        loadedPending = false;
        startTimer (loadingBlinkTimer, 50);
        startTimer (loadingHoldTimer, 1000);
    }
    else if (! isTimerRunning (loadingHoldTimer))
    {
        stopTimer (loadingBlinkTimer);
    }
}

void CDJ2000NexusHIDSoft::loadedFeedback (const ControlValue& v)
{
    loadedValue = asBool (v);
    loadedPending = true;
    if (! isTimerRunning (loadingHoldTimer))
    {
        stopTimer (loadingBlinkTimer);
        device.setLoadingLight (loadedValue);
    }
    device.setLoadedIndicator (loadedValue);
    refreshBrowseList();
}

void CDJ2000NexusHIDSoft::bpmFeedback (const ControlValue& v) { device.setTempo (asReal (v)); }
void CDJ2000NexusHIDSoft::pitchFeedback (const ControlValue& v) { device.setPitch (asReal (v)); }

void CDJ2000NexusHIDSoft::trackModifiedFeedback (const ControlValue&)
{
    auto* outputs = PlayerComponent::getOutputs();
    if (outputs == nullptr || ! isBound())
        return;
    const auto deck = deckIndex();
    device.setTrackText (1, outputs->outputTrackText (deck));
    device.setTrackText (2, outputs->outputTrackText2 (deck));
    device.setTrackText (3, outputs->outputTrackText3 (deck));
    device.setTrackText (4, outputs->outputTrackGenre (deck));
    device.setTrackTempoText (outputs->outputTrackTempo (deck));
    juce::uint8 m, s, h;
    splitTime (outputs->outputLengthSeconds (deck), m, s, h);
    device.setTrackLength (m, s, h);
}

void CDJ2000NexusHIDSoft::safelyBreakableFeedback (const ControlValue& v) { notSafelyBreakable = ! asBool (v); }

void CDJ2000NexusHIDSoft::slipStateFeedback (const ControlValue& v)
{
    const int state = asInt (v);
    if (state == 2)
    {
        slipOn = slipBlinking = true;
        if (! isTimerRunning (slipBlinkTimer))
        {
            slipLightPhase = true;
            device.setSlipLight (true);
            startTimer (slipBlinkTimer, 200);
        }
    }
    else
    {
        stopTimer (slipBlinkTimer);
        slipOn = state == 1;
        slipBlinking = false;
        device.setSlipLight (slipOn);
    }
    if (slipOn)
        setStripLoopMode (true);
    else if (stripLoopMode)
        drawPositionBar();
}

void CDJ2000NexusHIDSoft::peakChangedFeedback (const ControlValue&)
{
    auto* outputs = PlayerComponent::getOutputs();
    std::vector<juce::uint8> peaks ((size_t) CDJ2000Nexus_Device::positionBarWidth());
    int n = (int) peaks.size();
    if (outputs != nullptr && isBound())
        outputs->outputPeaks (deckIndex(), peaks.data(), n);
    else
        n = 0;
    device.setPositionBar (n > 0 ? &peaks : nullptr, true, false);
}

void CDJ2000NexusHIDSoft::selectionChangedFeedback (const ControlValue&)
{
    startTimer (artworkTimer, 250);
    refreshBrowseList();
}

void CDJ2000NexusHIDSoft::refreshBrowseList()
{
    auto* browser = getCdjHost().browser;
    if (! device.hasExtendedDisplay() || browser == nullptr || ! isBound())
        return;
    std::vector<cdj::BrowseItem> items ((size_t) CDJ2000Nexus_Device::browseLineCount());
    int selected = 2;
    browser->getActiveBrowsableItems (items, selected, false);
    if (items.empty())
        return;
    device.setBrowseList (items, selected, deckIndex() == activeDeck ? -1 : deckIndex() - 1);
    if (selected < 0)
    {
        performOnFamily (control::TrackerFamily, ChangeActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (0)));
        performOnFamily (control::TrackerFamily, BrowseActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (0)));
    }
}
} // namespace druvo
