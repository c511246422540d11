#include <druvo/controllers/druvo_CdjPlayer.h>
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
using Timer = CdjHIDSoft::Timer;
constexpr int numRoles = (int) Timer::numRoles;

/** Each model's timer id per role (-1: the model has no such timer). */
constexpr int timerIds[6][numRoles] = {
    // elapsed artwork cue play loading hold repeat delay in out loop inHold autoHold strip slip autoBlink bank
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, 12, 13, -1, -1 },    // CDJ-2000nexus
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 11, -1, -1, -1, -1 },    // CDJ-2000
    { 0, -1, 1, 2, -1, -1, 3, 4, 5, 6, 7, -1, -1, -1, 9, 8, 10 },    // CDJ-900
    { 0, -1, 1, 2, -1, -1, 3, 4, 5, 6, 7, -1, -1, -1, -1, 8, -1 },   // CDJ-850
    { 0, -1, 1, 2, -1, -1, 3, 4, -1, 5, 6, -1, -1, -1, -1, -1, -1 }, // CDJ-400
    { 0, -1, 1, 2, -1, -1, 3, 4, -1, 5, 6, -1, -1, -1, -1, -1, -1 }, // CDJ-350
};
constexpr int numTimerIds = 14;

constexpr juce::uint8 playerBase = 1;

/** The 2000-series hot cue setting as the model's driver copied it. */
bool hotCueFlagOf (CdjPlayerModel model)
{
    auto& flags = getCdjHotCueFlags();
    return model == CdjPlayerModel::cdj2000 ? flags.cdj2000.load() : flags.cdj2000Nexus.load();
}
constexpr juce::uint8 activeDeck = ControlAddress::currentByte;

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

bool CdjHIDSoft::asBool (const ControlValue& v)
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

int CdjHIDSoft::asInt (const ControlValue& v)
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

double CdjHIDSoft::asReal (const ControlValue& v)
{
    switch (v.getType())
    {
        case ControlValue::integerType: return v.getInteger();
        case ControlValue::logicType: return v.getLogic() ? 1.0 : 0.0;
        default: return v.getDouble();
    }
}

CdjHIDSoft::CdjHIDSoft (CdjPlayerDevice& d, CdjPlayerModel m) : device (d), model (m)
{
    token = d.getPath().hashCode();
    jog.touch = false;
    jog.move = false;
    jog.usePosition = true;
    jog.speed = 0.0;
    jog.position = 0.0;
    jog.timeStamp = juce::Time::getMillisecondCounterHiRes();
    jog.shouldPitchBend = false;

    if (model != CdjPlayerModel::cdj2000Nexus)
        return; // only the nexus draws loop patterns on its bar
    const int width = d.positionBarWidth();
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

CdjHIDSoft::~CdjHIDSoft()
{
    for (int i = 0; i < numTimerIds; ++i)
        stopTimer (i);
    if (listening)
        if (auto* cc = getCdjHost().getControlCenter())
            cc->removeStateChangeListener (this);
}

//==============================================================================
void CdjHIDSoft::setPlayerIndex (int newChannel)
{
    getCdjHost().setSlot (newChannel, this);
    channel = newChannel;
    bindToDeck (ControlAddress (control::PlayerFamily, (juce::uint8) (playerBase + newChannel), 0, 0));
}

void CdjHIDSoft::bindToDeck (const ControlAddress& deck)
{
    deckAddress = deck;
    buildFeedbackMap();
    performOnDeck (PioneerRestrictions, valued (ControlAction::SetLogic, ControlValue::logic (true)));
    start (Timer::elapsed, 10);
}

void CdjHIDSoft::buildFeedbackMap()
{
    feedback.clear();
    std::vector<std::pair<juce::String, std::function<void (const ControlValue&)>>> entries;
    auto add = [&entries] (const juce::String& alias, std::function<void (const ControlValue&)> op)
    { entries.emplace_back (alias, std::move (op)); };
    auto bind = [this] (Feedback f) { return [this, f] (const ControlValue& v) { (this->*f) (v); }; };

    const auto index = deckIndex();
    const juce::String player = index == activeDeck ? juce::String ("@") : "0x" + juce::String (index - playerBase + 1);
    auto deckEntry = [&] (const juce::String& text, std::function<void (const ControlValue&)> op)
    { add (text.replace ("__PLAYERID__", player), std::move (op)); };

    if (! hasGraphicDisplay (model))
        addSmallModelFeedback (add, bind, deckEntry);
    else
        addGraphicFeedback (add, bind, deckEntry);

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

void CdjHIDSoft::addSmallModelFeedback (const Adder& add, const Binder& bind, const Adder& deckEntry)
{
    const bool cdj850 = model == CdjPlayerModel::cdj850;
    auto deck = [&] (const char* text, Feedback f) { deckEntry (text, bind (f)); };
    deck ("fam(Player)[__PLAYERID__].PlayPause", &CdjHIDSoft::playFeedback);
    deck ("fam(Player)[__PLAYERID__].LoopOnOff", &CdjHIDSoft::loopOnOffFeedback);
    deck ("fam(Player)[__PLAYERID__].AutoLoopSelectAndTrigger", &CdjHIDSoft::autoLoopFeedback);
    deck ("fam(Player)[__PLAYERID__].PitchRange", &CdjHIDSoft::pitchRangeFeedback);
    deck ("fam(Player)[__PLAYERID__].PitchMode", &CdjHIDSoft::pitchModeFeedback);
    if (cdj850)
        for (int n = 1; n <= 8; ++n)
            deckEntry ("fam(Player)[__PLAYERID__].Locator" + juce::String (n) + "KindControl",
                       [this, n] (const ControlValue& v) { locatorKindFeedback (n, v); });
    if (model != CdjPlayerModel::cdj350)
        deck ("fam(Player)[__PLAYERID__].Reverse", &CdjHIDSoft::reverseFeedback);
    deck ("fam(Player)[__PLAYERID__].VinylMode", &CdjHIDSoft::vinylFeedback);
    deck ("fam(Player)[__PLAYERID__].TimeDisplayMode", &CdjHIDSoft::timeModeFeedback);
    deck ("fam(Player)[__PLAYERID__].CueStateOutput", &CdjHIDSoft::cueStateFeedback);
    deck ("fam(Player)[__PLAYERID__].SetCue", &CdjHIDSoft::setCueFeedback);
    deckEntry ("fam(Player)[__PLAYERID__].LoopInSet", [this] (const ControlValue& v) { loopFlagFeedback (1, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopOutSet", [this] (const ControlValue& v) { loopFlagFeedback (2, v); });
    if (cdj850)
        deckEntry ("fam(Player)[__PLAYERID__].LoopInAdjustOnOff", [this] (const ControlValue& v) { loopFlagFeedback (8, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopOutAdjustOnOff", [this] (const ControlValue& v) { loopFlagFeedback (16, v); });
    if (! cdj850)
        deckEntry ("fam(Player)[__PLAYERID__].Loaded", [this] (const ControlValue& v) { loadedFeedback (v); });
    deck ("fam(Player)[__PLAYERID__].PlayerBPM", &CdjHIDSoft::bpmFeedback);
    deck ("fam(Player)[__PLAYERID__].PlayerPitch", &CdjHIDSoft::pitchFeedback);
    deckEntry ("fam(Player)[__PLAYERID__].TrackModified", [this] (const ControlValue& v) { trackModifiedFeedback (v); });
    add ("fam(Tracker).SelectionChanged", bind (&CdjHIDSoft::selectionChangedFeedback));
    addModelFeedback ([&] (const juce::String& alias, std::function<void (const ControlValue&)> op)
                      { deckEntry (alias, std::move (op)); });
}

void CdjHIDSoft::addGraphicFeedback (const Adder& add, const Binder& bind, const Adder& deckEntry)
{
    const auto index = deckIndex();
    const bool nexus = model == CdjPlayerModel::cdj2000Nexus;
    const bool cdj900 = model == CdjPlayerModel::cdj900;
    if (! nexus)
    {
    }
    else if (index == activeDeck)
    {
        add ("fam(SyncTools).SyncActiveOnOtherFeedback", bind (&CdjHIDSoft::syncFeedback));
        add ("fam(SyncTools).SyncOtherOnActiveFeedback", bind (&CdjHIDSoft::masterFeedback));
    }
    else if (index == playerBase)
    {
        add ("fam(SyncTools).SyncAOnBFeedback", bind (&CdjHIDSoft::syncFeedback));
        add ("fam(SyncTools).SyncBOnAFeedback", bind (&CdjHIDSoft::masterFeedback));
    }
    else if (index == playerBase + 1)
    {
        add ("fam(SyncTools).SyncBOnAFeedback", bind (&CdjHIDSoft::syncFeedback));
        add ("fam(SyncTools).SyncAOnBFeedback", bind (&CdjHIDSoft::masterFeedback));
    }
    if (nexus)
        add ("fam(SyncTools).QuantizeOnOffControl", bind (&CdjHIDSoft::quantizeFeedback));
    const juce::String player = index == activeDeck ? juce::String ("@") : "0x" + juce::String (index - playerBase + 1);

    deckEntry ("fam(Player)[__PLAYERID__].PlayPause", bind (&CdjHIDSoft::playFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].LoopOnOff", bind (&CdjHIDSoft::loopOnOffFeedback));
    if (model != CdjPlayerModel::cdj2000)
        deckEntry ("fam(Player)[__PLAYERID__].AutoLoopSelectAndTrigger", bind (&CdjHIDSoft::autoLoopFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PitchRange", bind (&CdjHIDSoft::pitchRangeFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PitchMode", bind (&CdjHIDSoft::pitchModeFeedback));
    for (int n = 1; n <= 8; ++n)
        add (("fam(Player)[__PLAYERID__].Locator" + juce::String (n) + "KindControl").replace ("__PLAYERID__", player),
             [this, n] (const ControlValue& v) { locatorKindFeedback (n, v); });
    deckEntry ("fam(Player)[__PLAYERID__].Reverse", bind (&CdjHIDSoft::reverseFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].VinylMode", bind (&CdjHIDSoft::vinylFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].TimeDisplayMode", bind (&CdjHIDSoft::timeModeFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].CueStateOutput", bind (&CdjHIDSoft::cueStateFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].SetCue", bind (&CdjHIDSoft::setCueFeedback));
    if (! cdj900)
        deckEntry ("fam(Player)[__PLAYERID__].PitchZeroOutput", bind (&CdjHIDSoft::pitchZeroFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].LoopInSet", [this] (const ControlValue& v) { loopFlagFeedback (1, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopOutSet", [this] (const ControlValue& v) { loopFlagFeedback (2, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopInAdjustOnOff", [this] (const ControlValue& v) { loopFlagFeedback (8, v); });
    deckEntry ("fam(Player)[__PLAYERID__].LoopOutAdjustOnOff", [this] (const ControlValue& v) { loopFlagFeedback (16, v); });
    if (! cdj900)
    {
        deckEntry ("fam(Player)[__PLAYERID__].Loading", bind (&CdjHIDSoft::loadingFeedback));
        deckEntry ("fam(Player)[__PLAYERID__].Loaded", [this] (const ControlValue& v) { loadedFeedback (v); });
    }
    deckEntry ("fam(Player)[__PLAYERID__].PlayerBPM", bind (&CdjHIDSoft::bpmFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].PlayerPitch", bind (&CdjHIDSoft::pitchFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].TrackModified", [this] (const ControlValue& v) { trackModifiedFeedback (v); });
    if (! cdj900)
        deckEntry ("fam(Player)[__PLAYERID__].SafelyBreakable", bind (&CdjHIDSoft::safelyBreakableFeedback));
    deckEntry ("fam(Player)[__PLAYERID__].SlipState", bind (&CdjHIDSoft::slipStateFeedback));
    if (device.hasExtendedDisplay())
    {
        deckEntry ("fam(Player)[__PLAYERID__].PeakChanged", bind (&CdjHIDSoft::peakChangedFeedback));
        add ("fam(Tracker).SelectionChanged", bind (&CdjHIDSoft::selectionChangedFeedback));
    }
}

void CdjHIDSoft::releaseDeck()
{
    feedback.clear();
    for (int i = 0; i < numTimerIds; ++i)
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

void CdjHIDSoft::stateChanged (const control::ControlState& state)
{
    const auto it = feedback.find (state.address);
    if (it != feedback.end())
        it->second (state.value);
}

//==============================================================================
ControlAction CdjHIDSoft::valued (int kind, const ControlValue& v) const
{
    return ControlAction (kind, v, token);
}

void CdjHIDSoft::perform (const ControlAddress& address, const ControlAction& action)
{
    if (auto* cc = getCdjHost().getControlCenter())
        cc->perform (control::ControlCommand (address, action), cc->getModifiers());
}

void CdjHIDSoft::performOnDeck (juce::uint8 controlId, const ControlAction& action)
{
    if (! isBound())
        return;
    auto address = deckAddress;
    address.setControl (controlId);
    perform (address, action);
}

void CdjHIDSoft::performOnFamily (juce::uint8 family, juce::uint8 controlId, const ControlAction& action)
{
    if (! isBound())
        return;
    perform (ControlAddress (family, 1, 0, controlId), action);
}

int CdjHIDSoft::timerId (Timer role) const noexcept
{
    return timerIds[(int) model][(int) role];
}

bool CdjHIDSoft::isRunning (Timer role) const
{
    const int id = timerId (role);
    return id >= 0 && isTimerRunning (id);
}

void CdjHIDSoft::start (Timer role, int ms)
{
    if (const int id = timerId (role); id >= 0)
        startTimer (id, ms);
}

void CdjHIDSoft::startUnlessRunning (Timer role, int ms)
{
    if (! isRunning (role))
        start (role, ms);
}

void CdjHIDSoft::stop (Timer role)
{
    if (const int id = timerId (role); id >= 0)
        stopTimer (id);
}

//==============================================================================
// Input

void CdjHIDSoft::trackStart (bool pressed)
{
    if (pressed)
        performOnDeck (NeedleSearch, valued (ControlAction::SetNormal, ControlValue::normal (0.0)));
}

void CdjHIDSoft::searchBackward (bool pressed) { search (-1, pressed); }
void CdjHIDSoft::searchForward (bool pressed) { search (1, pressed); }

void CdjHIDSoft::search (int direction, bool pressed)
{
    if (! isBound())
        return;
    stop (Timer::searchDelay);
    stop (Timer::searchRepeat);
    searchDirection = pressed ? direction : 0;
    if (! pressed)
        return;
    performOnDeck (SmartSeek, valued (ControlAction::SetInteger, ControlValue::integer (searchDirection)));
    start (Timer::searchDelay, 250);
}

void CdjHIDSoft::cue (bool pressed)
{
    performOnDeck (Cue, valued (ControlAction::SetLogic, ControlValue::logic (pressed)));
}

void CdjHIDSoft::play (bool pressed)
{
    if (pressed)
        performOnDeck (PlayPause, ControlAction (ControlAction::ToggleLogic));
}

void CdjHIDSoft::reloop (bool pressed)
{
    if (pressed)
        performOnDeck (ReloopOnOff, ControlAction (ControlAction::ToggleLogic));
}

void CdjHIDSoft::loopOut (bool pressed)
{
    if (pressed)
        performOnDeck (LoopOut, ControlAction (ControlAction::Trigger));
}

void CdjHIDSoft::loopIn (bool pressed)
{
    if (! isBound())
        return;
    if (! pressed)
    {
        stop (Timer::loopInHold);
        return;
    }
    const bool adjusting = (loopFlags & 8) != 0;
    const bool loopingWhilePlaying = inLoop() && (loopFlags & 0x20) != 0;
    if (! adjusting && ! loopingWhilePlaying)
        start (Timer::loopInHold, 1000);
    performOnDeck (LoopIn, ControlAction (ControlAction::Trigger));
}

void CdjHIDSoft::timeMode (bool pressed)
{
    if (pressed)
        performOnDeck (TimeDisplayMode, ControlAction (ControlAction::ToggleLogic));
}

void CdjHIDSoft::locatorDelete (bool pressed)
{
    if (pressed)
        performOnDeck (ActiveLocatorClear, ControlAction (ControlAction::Trigger));
}

void CdjHIDSoft::locatorPrevious (bool pressed)
{
    if (! pressed)
        return;
    if (inLoop())
        performOnDeck (LoopHalve, ControlAction (ControlAction::Trigger));
    else
        stepToMark (false);
}

void CdjHIDSoft::locatorNext (bool pressed)
{
    if (! pressed)
        return;
    if (inLoop())
        performOnDeck (LoopDouble, ControlAction (ControlAction::Trigger));
    else
        stepToMark (true);
}

void CdjHIDSoft::stepToMark (bool forward)
{
    const int mark = forward ? nextMark : previousMark;
    if (mark >= 0)
        performOnDeck (ActiveLocatorSelectAndSeekControl, valued (ControlAction::SetInteger, ControlValue::integer (mark)));
}

void CdjHIDSoft::locatorMemory (bool pressed)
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

void CdjHIDSoft::vinylMode (bool pressed)
{
    if (pressed)
        performOnDeck (VinylMode, ControlAction (ControlAction::ToggleLogic));
}

void CdjHIDSoft::tempoReset (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    tempoResetEngaged = tempoResetRequested = ! tempoResetEngaged;
    performOnDeck (PitchValue, ControlAction (ControlAction::SetNormal, ControlValue::normal (0.5), 0));
    if (! tempoResetEngaged)
        performOnDeck (PitchValue, valued (ControlAction::SetNormal, ControlValue::normal (tempoValue)));
    refreshTempoResetLight (tempoResetEngaged, true);
}

void CdjHIDSoft::refreshTempoResetLight (bool pitchZero, bool)
{
    if (tempoResetEngaged && ! pitchZero)
        tempoResetEngaged = false;
    else if (pitchZero && tempoResetRequested)
        tempoResetEngaged = true;
    device.setTempoResetLight (tempoResetEngaged);
}

void CdjHIDSoft::pitchMode (bool pressed)
{
    if (pressed)
        performOnDeck (PitchMode, valued (ControlAction::AddInteger, ControlValue::integer (1)));
}

void CdjHIDSoft::tempoRange (bool pressed)
{
    if (pressed)
        performOnDeck (PitchRange, valued (ControlAction::AddInteger, ControlValue::integer (1)));
}

void CdjHIDSoft::browseLoad (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    // The track table's tertiary action loads into deck 1 (A), 2 (B) or 0 (the active deck).
    const int deck = deckIndex() == activeDeck ? 0 : deckIndex();
    performOnFamily (control::TrackerFamily, PerformActionCOnActiveBrowsable,
                     valued (ControlAction::AddInteger, ControlValue::integer (deck)));
    refreshBrowseList();
}

void CdjHIDSoft::browseBack (bool pressed)
{
    if (pressed)
        performOnFamily (control::TrackerFamily, ChangeActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (-1)));
}

void CdjHIDSoft::hotCueMode (bool pressed)
{
    if (hotCueFlagOf (model))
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

void CdjHIDSoft::hotCue (int number, bool pressed)
{
    if (! isBound() || number < 1 || number > 3)
        return;
    const auto control = (juce::uint8) (Locator1Control + number - 1);
    const auto clear = (juce::uint8) (Locator1Clear + number - 1);
    if (! hotCueFlagOf (model))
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

void CdjHIDSoft::refreshHotCueLights()
{
    const bool flag = hotCueFlagOf (model);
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

void CdjHIDSoft::prepare (bool pressed)
{
    if (pressed)
        performOnFamily (control::TrackerFamily, AddToPrepare, ControlAction (ControlAction::Trigger));
}

void CdjHIDSoft::slip (bool pressed)
{
    if (pressed)
        performOnDeck (SlipMode, ControlAction (ControlAction::ToggleLogic));
}

void CdjHIDSoft::sync (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    const auto index = deckIndex();
    const juce::uint8 id = index == activeDeck ? SyncActiveOnOther : index == playerBase ? SyncAOnB : SyncBOnA;
    performOnFamily (control::SyncToolsFamily, id, ControlAction (ControlAction::Trigger));
}

void CdjHIDSoft::master (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    const auto index = deckIndex();
    const juce::uint8 id = index == activeDeck ? SyncOtherOnActive : index == playerBase ? SyncBOnA : SyncAOnB;
    performOnFamily (control::SyncToolsFamily, id, ControlAction (ControlAction::Trigger));
}

void CdjHIDSoft::quantize (bool pressed)
{
    if (pressed)
        performOnFamily (control::SyncToolsFamily, QuantizeOnOffControl, ControlAction (ControlAction::ToggleLogic));
}

void CdjHIDSoft::stripMode (bool pressed)
{
    if (pressed && isBound())
        setStripLoopMode (! stripLoopMode);
}

void CdjHIDSoft::reverseSwitch (bool on)
{
    performOnDeck (Reverse, valued (ControlAction::SetLogic, ControlValue::logic (on)));
}

void CdjHIDSoft::brakeKnob (double position)
{
    performOnDeck (BrakeTime, valued (ControlAction::SetNormal, ControlValue::normal (position)));
}

void CdjHIDSoft::startKnob (double position)
{
    performOnDeck (StartTime, valued (ControlAction::SetNormal, ControlValue::normal (position)));
}

void CdjHIDSoft::startBrakeKnob (double position)
{
    performOnDeck (StartBrakeTime, valued (ControlAction::SetNormal, ControlValue::normal (position)));
}

void CdjHIDSoft::autoLoopButton (int, bool) {}

void CdjHIDSoft::rotarySelector (int delta)
{
    performOnFamily (control::TrackerFamily, BrowseActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (delta)));
}

void CdjHIDSoft::tempoSlider (double position, bool initial)
{
    tempoValue = 1.0 - juce::jlimit (0.0, 1.0, position);
    if (tempoResetEngaged)
        return;
    performOnDeck (PitchValue, valued (initial ? ControlAction::SetNormal : ControlAction::SetNormalTakeOver,
                                       ControlValue::normal (tempoValue)));
}

void CdjHIDSoft::jogWheel (int delta, bool touched, bool counterValid, double speed)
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

void CdjHIDSoft::needleSearchStrip (bool touched, double position)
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
            if (! isRunning (Timer::stripWarning))
            {
                stripWarningPhase = true;
                device.setStripModeLight (true);
                start (Timer::stripWarning, 100);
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

void CdjHIDSoft::setStripLoopMode (bool on)
{
    stripLoopMode = on;
    stop (Timer::stripWarning);
    stripWarningCount = 0;
    stripLightOn = on;
    device.setStripModeLight (on);
    drawPositionBar();
}

void CdjHIDSoft::drawPositionBar()
{
    if (! device.hasExtendedDisplay())
        return;
    if (stripLoopMode)
    {
        device.setPositionBar (&patterns[(size_t) patternOf (autoLoopValue, slipOn)], false, slipOn);
        return;
    }
    sendPeaks (true);
}

void CdjHIDSoft::sendPeaks (bool flags)
{
    auto* outputs = PlayerComponent::getOutputs();
    std::vector<juce::uint8> peaks ((size_t) device.positionBarWidth());
    int n = (int) peaks.size();
    if (outputs != nullptr && isBound())
        outputs->outputPeaks (deckIndex(), peaks.data(), n);
    else
        n = 0;
    device.setPositionBar (n > 0 ? &peaks : nullptr, flags, false);
}

//==============================================================================
// Timers

void CdjHIDSoft::tick()
{
    auto* outputs = PlayerComponent::getOutputs();
    if (outputs == nullptr || ! isBound())
        return;
    const auto deck = deckIndex();
    const double elapsed = outputs->outputTimeSeconds (deck);
    juce::uint8 m, s, h;
    splitTime (elapsed, m, s, h);
    device.setElapsedTime (m, s, h);
    if (model == CdjPlayerModel::cdj2000Nexus)
        device.setSlipMarker (slipBlinking ? outputs->outputTimeSeconds3 (deck) * 1000.0 : -666.0);
    else if (model == CdjPlayerModel::cdj2000)
        device.setSlipMarker (slipMarkerShown ? outputs->outputTimeSeconds3 (deck) * 1000.0 : -666.0);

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

void CdjHIDSoft::timerCallback (int id)
{
    for (int role = 0; role < numRoles; ++role)
        if (timerIds[(int) model][role] == id)
        {
            fireTimer ((Timer) role);
            return;
        }
}

void CdjHIDSoft::fireTimer (Timer role)
{
    if (modelTimer (role))
        return;
    switch (role)
    {
        case Timer::elapsed: tick(); break;
        case Timer::artwork:
        {
            stop (Timer::artwork);
            if (auto* browser = getCdjHost().browser)
            {
                auto image = browser->getActiveBrowsableImage();
                if (! image.isValid())
                    image = browser->renderIconImage();
                device.setArtwork (image);
            }
            break;
        }
        case Timer::cueBlink: cueBlinkPhase = ! cueBlinkPhase; device.setCueLight (cueBlinkPhase); break;
        case Timer::playBlink: playBlinkPhase = ! playBlinkPhase; device.setPlayLight (playBlinkPhase); break;
        case Timer::loadingBlink: loadingBlinkPhase = ! loadingBlinkPhase; device.setLoadingLight (loadingBlinkPhase); break;
        case Timer::loadingHold:
            stop (Timer::loadingHold);
            if (loadedPending)
            {
                stop (Timer::loadingBlink);
                device.setLoadingLight (loadedValue);
            }
            break;
        case Timer::searchRepeat:
            performOnDeck (SmartSeek, valued (ControlAction::SetInteger, ControlValue::integer (searchDirection)));
            break;
        case Timer::searchDelay:
            performOnDeck (SmartSeek, valued (ControlAction::SetInteger, ControlValue::integer (searchDirection)));
            stop (Timer::searchDelay);
            start (Timer::searchRepeat, 1);
            break;
        case Timer::loopInBlink: loopInPhase = ! loopInPhase; device.setLoopInLight (loopInPhase); break;
        case Timer::loopOutBlink: loopOutPhase = ! loopOutPhase; device.setLoopOutLight (loopOutPhase); break;
        case Timer::loopBlink:
            loopInPhase = ! loopInPhase;
            loopOutPhase = loopInPhase;
            device.setLoopInLight (loopInPhase);
            device.setLoopOutLight (loopOutPhase);
            loopBlinkChanged (true, loopInPhase);
            break;
        case Timer::loopInHold:
            stop (Timer::loopInHold);
            performOnDeck (AutoLoopSelectAndTriggerFromInPoint, valued (ControlAction::SetInteger, ControlValue::integer (8)));
            break;
        case Timer::stripWarning:
            stripWarningPhase = ! stripWarningPhase;
            device.setStripModeLight (stripWarningPhase);
            if (++stripWarningCount >= 5)
            {
                stop (Timer::stripWarning);
                device.setStripModeLight (false);
            }
            break;
        case Timer::slipBlink: slipLightPhase = ! slipLightPhase; device.setSlipLight (slipLightPhase); break;
        case Timer::autoLoopHold:
        case Timer::autoLoopBlink:
        case Timer::bankHold:
        case Timer::numRoles: break; // the models' own
    }
}

//==============================================================================
// Feedback

void CdjHIDSoft::syncFeedback (const ControlValue& v) { device.setSyncLight (asBool (v)); }
void CdjHIDSoft::masterFeedback (const ControlValue& v) { device.setMasterLight (asBool (v)); }
void CdjHIDSoft::quantizeFeedback (const ControlValue& v) { device.setQuantizeLight (asBool (v)); }

void CdjHIDSoft::playFeedback (const ControlValue& v)
{
    if (asBool (v))
    {
        stop (Timer::playBlink);
        device.setPlayLight (true);
        device.setPlayState (1);
        loopFlags |= 0x20;
    }
    else
    {
        playBlinkPhase = false;
        device.setPlayLight (false);
        start (Timer::playBlink, 500);
        device.setPlayState (2);
        loopFlags &= ~0x20;
    }
}

void CdjHIDSoft::loopOnOffFeedback (const ControlValue& v)
{
    const bool wasOn = inLoop();
    if (asBool (v))
    {
        loopFlags |= 4;
        if (! wasOn && model == CdjPlayerModel::cdj2000Nexus)
            setStripLoopMode (true);
    }
    else
    {
        loopFlags &= ~4;
    }
    refreshLoopLights();
}

void CdjHIDSoft::autoLoopFeedback (const ControlValue& v)
{
    autoLoopValue = asInt (v);
    if (stripLoopMode)
        drawPositionBar();
    autoLoopValueChanged();
}

void CdjHIDSoft::pitchRangeFeedback (const ControlValue& v)
{
    static const int indicator[7] = { 4, 0, 4, 1, 2, 4, 3 };
    const int range = asInt (v);
    if (range >= 0 && range <= 6)
        device.setTempoRange (indicator[range]);
}

void CdjHIDSoft::pitchModeFeedback (const ControlValue& v) { device.setMasterTempoIndicator (asInt (v) == 1); }

void CdjHIDSoft::locatorKindFeedback (int locator, const ControlValue& v)
{
    updateLocatorMark (locator, asInt (v));
}

void CdjHIDSoft::updateLocatorMark (int locator, int kind)
{
    locatorUsed[locator - 1] = kind > 0;
    const bool hotCues = model == CdjPlayerModel::cdj2000Nexus || model == CdjPlayerModel::cdj2000;
    if (locator <= 3 && hotCues)
    {
        hotCueKinds[locator - 1] = kind;
        refreshHotCueLights();
    }
    else if (locator > 3 && hasGraphicDisplay (model) && ! device.hasExtendedDisplay())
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
    if (hotCues) // the CDJ-900's and CDJ-850's displays show no marks
        sendLocatorMarks();
}

void CdjHIDSoft::sendLocatorMarks()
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

void CdjHIDSoft::reverseFeedback (const ControlValue& v) { device.setReverseIndicator (asBool (v)); }
void CdjHIDSoft::vinylFeedback (const ControlValue& v) { device.setVinylIndicator (asBool (v) ? 1 : 0); }
void CdjHIDSoft::timeModeFeedback (const ControlValue& v) { device.setTimeModeIndicator (asBool (v)); }

void CdjHIDSoft::cueStateFeedback (const ControlValue& v)
{
    if (asInt (v) == 2)
    {
        device.setPlayState (3);
        if (! isRunning (Timer::cueBlink))
        {
            cueBlinkPhase = true;
            device.setCueLight (true);
            start (Timer::cueBlink, 200);
        }
        return;
    }
    stop (Timer::cueBlink);
    device.setCueLight (cuePointSet);
}

void CdjHIDSoft::setCueFeedback (const ControlValue&)
{
    double cueSeconds = -1;
    if (auto* outputs = PlayerComponent::getOutputs(); outputs != nullptr && isBound())
        cueSeconds = outputs->outputTimeSeconds2 (deckIndex());
    cuePointSet = cueSeconds >= 0;
    if (! isRunning (Timer::cueBlink))
        device.setCueLight (cuePointSet);
    if (model == CdjPlayerModel::cdj2000Nexus || model == CdjPlayerModel::cdj2000)
        device.setCueMarker (cueSeconds >= 0 ? cueSeconds * 1000.0 : -1.0);
}

void CdjHIDSoft::pitchZeroFeedback (const ControlValue& v) { refreshTempoResetLight (asBool (v), false); }

void CdjHIDSoft::loopFlagFeedback (int flag, const ControlValue& v)
{
    if (asBool (v))
        loopFlags |= flag;
    else
        loopFlags &= ~flag;
    refreshLoopLights();
}

void CdjHIDSoft::refreshLoopLights()
{
    const bool inSet = (loopFlags & 1) != 0, outSet = (loopFlags & 2) != 0;
    if (loopFlags & 16)
    {
        device.setLoopInLight (false);
        stop (Timer::loopBlink);
        stop (Timer::loopInBlink);
        if (! isRunning (Timer::loopOutBlink))
        {
            loopOutPhase = true;
            device.setLoopOutLight (true);
            start (Timer::loopOutBlink, 150);
        }
    }
    else if (loopFlags & 8)
    {
        device.setLoopOutLight (false);
        stop (Timer::loopOutBlink);
        stop (Timer::loopBlink);
        if (! isRunning (Timer::loopInBlink))
        {
            loopInPhase = true;
            device.setLoopInLight (true);
            start (Timer::loopInBlink, 150);
        }
    }
    else if (inLoop())
    {
        stop (Timer::loopOutBlink);
        stop (Timer::loopInBlink);
        if (! isRunning (Timer::loopBlink))
        {
            loopInPhase = loopOutPhase = true;
            device.setLoopInLight (true);
            device.setLoopOutLight (true);
            start (Timer::loopBlink, 250);
            loopBlinkChanged (true, true);
        }
    }
    else
    {
        stop (Timer::loopOutBlink);
        stop (Timer::loopInBlink);
        stop (Timer::loopBlink);
        device.setLoopInLight (inSet);
        device.setLoopOutLight (outSet);
    }
    if (! isRunning (Timer::loopBlink))
        loopBlinkChanged (false, false);
    device.setReloopLight (inSet && outSet);
    if (model != CdjPlayerModel::cdj2000Nexus && model != CdjPlayerModel::cdj2000)
        return; // no loop marks on their displays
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

void CdjHIDSoft::loadingFeedback (const ControlValue& v)
{
    if (asBool (v))
    {
        loadedPending = false;
        start (Timer::loadingBlink, 50);
        start (Timer::loadingHold, 1000);
    }
    else if (! isRunning (Timer::loadingHold))
    {
        stop (Timer::loadingBlink);
    }
}

void CdjHIDSoft::loadedFeedback (const ControlValue& v)
{
    loadedValue = asBool (v);
    loadedPending = true;
    if (! isRunning (Timer::loadingHold))
    {
        stop (Timer::loadingBlink);
        device.setLoadingLight (loadedValue);
    }
    device.setLoadedIndicator (loadedValue);
    refreshBrowseList();
}

void CdjHIDSoft::bpmFeedback (const ControlValue& v) { device.setTempo (asReal (v)); }
void CdjHIDSoft::pitchFeedback (const ControlValue& v) { device.setPitch (asReal (v)); }

void CdjHIDSoft::trackModifiedFeedback (const ControlValue&)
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
    sendTrackLength();
}

void CdjHIDSoft::sendTrackLength()
{
    auto* outputs = PlayerComponent::getOutputs();
    if (outputs == nullptr || ! isBound())
        return;
    juce::uint8 m, s, h;
    splitTime (outputs->outputLengthSeconds (deckIndex()), m, s, h);
    device.setTrackLength (m, s, h);
}

void CdjHIDSoft::safelyBreakableFeedback (const ControlValue& v) { notSafelyBreakable = ! asBool (v); }

void CdjHIDSoft::slipStateFeedback (const ControlValue& v)
{
    const int state = asInt (v);
    if (model == CdjPlayerModel::cdj2000)
    {
        slipMarkerShown = state == 2; // only the marker on the bar; no light
        return;
    }
    if (model == CdjPlayerModel::cdj900)
    {
        if (state == 0 || state == 1)
        {
            stop (Timer::slipBlink);
            slipLightPhase = state == 1;
            device.setSlipLight (slipLightPhase);
        }
        else if (state == 2 && ! isRunning (Timer::slipBlink))
        {
            slipLightPhase = true;
            device.setSlipLight (true);
            start (Timer::slipBlink, 200);
        }
        return;
    }
    if (state == 2)
    {
        slipOn = slipBlinking = true;
        if (! isRunning (Timer::slipBlink))
        {
            slipLightPhase = true;
            device.setSlipLight (true);
            start (Timer::slipBlink, 200);
        }
    }
    else
    {
        stop (Timer::slipBlink);
        slipOn = state == 1;
        slipBlinking = false;
        device.setSlipLight (slipOn);
    }
    if (slipOn)
        setStripLoopMode (true);
    else if (stripLoopMode)
        drawPositionBar();
}

void CdjHIDSoft::peakChangedFeedback (const ControlValue&)
{
    sendPeaks (true);
}

void CdjHIDSoft::selectionChangedFeedback (const ControlValue&)
{
    start (Timer::artwork, 250);
    refreshBrowseList();
}

void CdjHIDSoft::refreshBrowseList()
{
    auto* browser = getCdjHost().browser;
    if (! device.hasExtendedDisplay() || browser == nullptr || ! isBound())
        return;
    const int lines = device.browseLineCount();
    std::vector<cdj::BrowseItem> items ((size_t) lines);
    int selected = lines / 3; // the selection a third of the way down
    browser->getActiveBrowsableItems (items, selected, false);
    if (items.empty())
        return;
    device.setBrowseList (items, selected, deckIndex() == activeDeck ? -1 : deckIndex() - 1);
    reselectWhenNone (selected);
}

void CdjHIDSoft::reselectWhenNone (int selected)
{
    if (selected >= 0)
        return;
    performOnFamily (control::TrackerFamily, ChangeActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (0)));
    performOnFamily (control::TrackerFamily, BrowseActiveBrowsable, valued (ControlAction::AddInteger, ControlValue::integer (0)));
}
} // namespace druvo
