#include <druvo/session_view/druvo_BeatMatcherComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_view/druvo_SessionComponent.h>

#include <control/control_ControlCommand.h>
#include <services/services_Services.h>

namespace druvo
{
namespace
{
struct SyncToolsRow
{
    const char* name;
    const char* caption;
    int type;
    int direction;
};

using SyncValue = control::ControlValue;
constexpr int syncIn = control::ControlInfo::Input, syncOut = control::ControlInfo::Output,
              syncInOut = control::ControlInfo::InputOutput;
constexpr int trig = SyncValue::triggerType, logic = SyncValue::logicType;

// Ids 1 to 63 in order.
const SyncToolsRow syncToolsRows[BeatMatcherComponent::numControls] = {
    { "MatchAWithB", "Match A With B", trig, syncIn },
    { "MatchBWithA", "Match B With A", trig, syncIn },
    { "MatchActiveWithOther", "Match Active With Other", trig, syncIn },
    { "MatchOtherWithActive", "Match Other With Active", trig, syncIn },
    { "SyncAOnB", "Sync A On B", trig, syncIn },
    { "SyncBOnA", "Sync B On A", trig, syncIn },
    { "SyncActiveOnOther", "Sync Active On Other", trig, syncIn },
    { "SyncOtherOnActive", "Sync Other On Active", trig, syncIn },
    { "SnapOnOffControl", "Snap ON/OFF", logic, syncInOut },
    { "SnapValue", "Snap Value", SyncValue::integerType, syncInOut },
    { "QuantizeOnOffControl", "Quantize ON/OFF", logic, syncInOut },
    { "QuantizeMode", "Quantize Value", SyncValue::integerType, syncInOut },
    { "SyncMeterMode", "Sync Meter Mode", logic, syncInOut },
    { "MatchAWithBFeedback", "Output -- Match A With B", logic, syncOut },
    { "MatchBWithAFeedback", "Output -- Match B With A", logic, syncOut },
    { "MatchActiveWithOtherFeedback", "Output -- Match Active With Other", logic, syncOut },
    { "MatchOtherWithActiveFeedback", "Output -- Match Other With Active", logic, syncOut },
    { "SyncAOnBFeedback", "Output -- Sync A On B", logic, syncOut },
    { "SyncBOnAFeedback", "Output -- Sync B On A", logic, syncOut },
    { "SyncActiveOnOtherFeedback", "Output -- Sync Active On Other", logic, syncOut },
    { "OtherActiveOnActiveFeedback", "Output -- Sync Other On Active", logic, syncOut },
    { "DelayA", "Output -- Delay A", SyncValue::normalType, syncOut },
    { "DelayB", "Output -- Delay B", SyncValue::normalType, syncOut },
    { "MatchAWithC", "Match A With C", trig, syncIn },
    { "SyncAOnC", "Sync A On C", trig, syncIn },
    { "MatchAWithD", "Match A With D", trig, syncIn },
    { "SyncAOnD", "Sync A On D", trig, syncIn },
    { "MatchBWithC", "Match B With C", trig, syncIn },
    { "SyncBOnC", "Sync B On C", trig, syncIn },
    { "MatchBWithD", "Match B With D", trig, syncIn },
    { "SyncBOnD", "Sync B On D", trig, syncIn },
    { "MatchCWithA", "Match C With A", trig, syncIn },
    { "SyncCOnA", "Sync C On A", trig, syncIn },
    { "MatchCWithB", "Match C With B", trig, syncIn },
    { "SyncCOnB", "Sync C On B", trig, syncIn },
    { "MatchCWithD", "Match C With D", trig, syncIn },
    { "SyncCOnD", "Sync C On D", trig, syncIn },
    { "MatchDWithA", "Match D With A", trig, syncIn },
    { "SyncDOnA", "Sync D On A", trig, syncIn },
    { "MatchDWithB", "Match D With B", trig, syncIn },
    { "SyncDOnB", "Sync D On B", trig, syncIn },
    { "MatchDWithC", "Match D With C", trig, syncIn },
    { "SyncDOnC", "Sync D On C", trig, syncIn },
    { "MatchAWithCFeedback", "Output -- Match A With C", logic, syncOut },
    { "SyncAOnCFeedback", "Output -- Sync A On C", logic, syncOut },
    { "MatchAWithDFeedback", "Output -- Match A With D", logic, syncOut },
    { "SyncAOnDFeedback", "Output -- Sync A On D", logic, syncOut },
    { "MatchBWithCFeedback", "Output -- Match B With C", logic, syncOut },
    { "SyncBOnCFeedback", "Output -- Sync B On C", logic, syncOut },
    { "MatchBWithDFeedback", "Output -- Match B With D", logic, syncOut },
    { "SyncBOnDFeedback", "Output -- Sync B On D", logic, syncOut },
    { "MatchCWithAFeedback", "Output -- Match C With A", logic, syncOut },
    { "SyncCOnAFeedback", "Output -- Sync C On A", logic, syncOut },
    { "MatchCWithBFeedback", "Output -- Match C With B", logic, syncOut },
    { "SyncCOnBFeedback", "Output -- Sync C On B", logic, syncOut },
    { "MatchCWithDFeedback", "Output -- Match C With D", logic, syncOut },
    { "SyncCOnDFeedback", "Output -- Sync C On D", logic, syncOut },
    { "MatchDWithAFeedback", "Output -- Match D With A", logic, syncOut },
    { "SyncDOnAFeedback", "Output -- Sync D On A", logic, syncOut },
    { "MatchDWithBFeedback", "Output -- Match D With B", logic, syncOut },
    { "SyncDOnBFeedback", "Output -- Sync D On B", logic, syncOut },
    { "MatchDWithCFeedback", "Output -- Match D With C", logic, syncOut },
    { "SyncDOnCFeedback", "Output -- Sync D On C", logic, syncOut },
};

// Ids 24 to 43: a match (even id) and a sync (odd id) for each pair.
constexpr std::pair<BeatClockMatcher::Clock, BeatClockMatcher::Clock> namedPairs[] = {
    { BeatClockMatcher::deckA, BeatClockMatcher::samplerA },    { BeatClockMatcher::deckA, BeatClockMatcher::samplerB },
    { BeatClockMatcher::deckB, BeatClockMatcher::samplerA },    { BeatClockMatcher::deckB, BeatClockMatcher::samplerB },
    { BeatClockMatcher::samplerA, BeatClockMatcher::deckA },    { BeatClockMatcher::samplerA, BeatClockMatcher::deckB },
    { BeatClockMatcher::samplerA, BeatClockMatcher::samplerB }, { BeatClockMatcher::samplerB, BeatClockMatcher::deckA },
    { BeatClockMatcher::samplerB, BeatClockMatcher::deckB },    { BeatClockMatcher::samplerB, BeatClockMatcher::samplerA },
};
constexpr int firstNamedPairId = 24, lastNamedPairId = 43;

bool hasValidBeatGrid (BeatClock* clock)
{
    auto* deck = dynamic_cast<PlayerAudioProcessor*> (clock);
    if (deck == nullptr)
        return clock != nullptr; // a clock of its own tempo always has one
    auto* grid = deck->acquireBeatGrid();
    const bool valid = grid != nullptr && ! grid->isEmpty();
    PlayerAudioProcessor::releaseBeatGrid (grid);
    return valid;
}
} // namespace

settings::SettingsManager* BeatMatcherComponent::settingsManager() const
{
    return options.settings != nullptr ? options.settings : program::getSettings();
}

int BeatMatcherComponent::readInt (int32_t id) const
{
    auto* s = settingsManager();
    return s != nullptr ? s->getValue (id).getInt() : 0;
}

bool BeatMatcherComponent::readBool (int32_t id) const
{
    auto* s = settingsManager();
    return s != nullptr && s->getValue (id).getBool();
}

void BeatMatcherComponent::store (int32_t id, const settings::PropertyValue& value)
{
    if (auto* s = settingsManager())
        s->setValue (id, value);
}

bool BeatMatcherComponent::isDeckAActive() const
{
    if (options.activeDeck)
        return options.activeDeck() == 0;
    return SessionComponent::getActivePlayer() == nullptr || SessionComponent::getActivePlayer() == SessionComponent::getPlayer (0);
}

//==============================================================================
// Clock choice.

BeatMatcherComponent::ClockStatus BeatMatcherComponent::sessionClockStatus (BeatClockMatcher::Clock clock) const
{
    ClockStatus status;
    auto* beatClock = matcher.getClock (clock);
    if (beatClock == nullptr)
        return status;
    status.running = beatClock->isRunning();
    if (clock == BeatClockMatcher::deckA || clock == BeatClockMatcher::deckB)
    {
        auto* deck = SessionComponent::getPlayer (clock == BeatClockMatcher::deckA ? 0 : 1);
        status.usable = deck != nullptr && deck->isTrackLoaded() && hasValidBeatGrid (beatClock);
    }
    else
    {
        auto* graph = SessionComponent::getSessionAudioProcessor();
        auto* sampler = graph != nullptr ? graph->getSampler (clock == BeatClockMatcher::samplerA ? 0 : 1) : nullptr;
        status.usable = sampler != nullptr && sampler->isClockRunning();
    }
    return status;
}

BeatMatcherComponent::ClockStatus BeatMatcherComponent::statusOf (BeatClockMatcher::Clock clock) const
{
    if (matcher.getClock (clock) == nullptr)
        return {};
    return options.clockStatus ? options.clockStatus (clock) : sessionClockStatus (clock);
}

void BeatMatcherComponent::matchSide (bool sideA, bool tempoOnly)
{
    using C = BeatClockMatcher;
    const auto ownDeck = sideA ? C::deckA : C::deckB, ownSampler = sideA ? C::samplerA : C::samplerB;
    const auto otherDeck = sideA ? C::deckB : C::deckA, otherSampler = sideA ? C::samplerB : C::samplerA;

    // The reference: the other sampler while the other deck stands and the sampler runs.
    const auto deckStatus = statusOf (otherDeck), samplerStatus = statusOf (otherSampler);
    int reference = -1;
    if (! deckStatus.running && samplerStatus.usable && samplerStatus.running)
        reference = otherSampler;
    else if (deckStatus.usable)
        reference = otherDeck;

    int target = -1;
    if (statusOf (ownDeck).usable)
        target = ownDeck;
    else if (statusOf (ownSampler).usable)
        target = ownSampler;

    if (target < 0 || reference < 0)
        return;
    matcher.request ((C::Clock) target, (C::Clock) reference, tempoOnly, true);
}

void BeatMatcherComponent::matchAWithB (bool tempoOnly)
{
    matchSide (true, tempoOnly);
}

void BeatMatcherComponent::matchBWithA (bool tempoOnly)
{
    matchSide (false, tempoOnly);
}

void BeatMatcherComponent::performPair (int controlId)
{
    const int n = controlId - firstNamedPairId;
    const auto& [target, reference] = namedPairs[n / 2];
    matcher.request (target, reference, n % 2 == 0, true);
}

//==============================================================================
// Control target.

bool BeatMatcherComponent::describeControl (const control::ControlAddress& address, control::ControlInfo& info)
{
    const int controlId = address.getControl();
    if (controlId < 1 || controlId > numControls)
        return false;
    const auto& row = syncToolsRows[controlId - 1];
    info.address = address;
    info.name = row.name;
    info.label = row.caption;
    info.category = "Sync Tools";
    info.valueType = row.type;
    info.direction = row.direction;
    return true;
}

bool BeatMatcherComponent::getControlInfo (int position, control::ControlInfo& info)
{
    if (position < 0 || position >= numControls)
        return false;
    return describeControl (control::ControlAddress (control::SyncToolsFamily, 1, 0, (juce::uint8) (position + 1)), info);
}

bool BeatMatcherComponent::isMeterModeOn() const
{
    return readInt (SettingIds::mainSyncMeterMode) == meterModeOn;
}

void BeatMatcherComponent::setMeterModeOn (bool on)
{
    store (SettingIds::mainSyncMeterMode, settings::PropertyValue ((int32_t) (on ? meterModeOn : meterModeOff)));
}

bool BeatMatcherComponent::getControlValue (int controlId, control::ControlValue& value) const
{
    switch (controlId)
    {
        case 9: value = SyncValue::logic (readBool (SettingIds::snapActive)); return true;
        case 10: value = SyncValue::integer (readInt (SettingIds::snapMode)); return true;
        case 11: value = SyncValue::logic (readBool (SettingIds::quantizeActive)); return true;
        case 12: value = SyncValue::integer (readInt (SettingIds::quantizeMode)); return true;
        case 13: value = SyncValue::logic (isMeterModeOn()); return true;
        case 22:
        case 23:
        {
            // The main sync meter's delays of deck A and deck B, as it sends them.
            const double fraction = syncMeter == nullptr ? 0.0
                                    : controlId == 22     ? syncMeter->getFirstFraction()
                                                          : syncMeter->getSecondFraction();
            value = SyncValue::normal (0.5 + fraction / 2.0);
            return true;
        }
        default: break;
    }
    if ((controlId >= 14 && controlId <= 21) || (controlId >= 44 && controlId <= numControls))
    {
        value = SyncValue::logic (false);
        return true;
    }
    return false;
}

bool BeatMatcherComponent::performHere (const control::ControlCommand& command, const control::Modifiers&)
{
    const auto& address = command.address;
    if (address.getFamily() != getDeviceFamily() || address.getIndex() != getDeviceIndex())
        return false;
    const int controlId = address.getControl();
    control::ControlInfo info;
    if (! describeControl (address, info) || ! info.isInput())
        return false;
    if (isAutoplayBusy())
        return true; // accepted and ignored while auto-play mixes

    auto applied = [&] (SyncValue start)
    {
        command.action.apply (start);
        return start;
    };
    const bool aActive = isDeckAActive();
    switch (controlId)
    {
        case 1: matchAWithB (true); return true;
        case 2: matchBWithA (true); return true;
        case 3: aActive ? matchAWithB (true) : matchBWithA (true); return true;
        case 4: aActive ? matchBWithA (true) : matchAWithB (true); return true;
        case 5: matchAWithB (false); return true;
        case 6: matchBWithA (false); return true;
        case 7: aActive ? matchAWithB (false) : matchBWithA (false); return true;
        case 8: aActive ? matchBWithA (false) : matchAWithB (false); return true;
        case 9:
        case 11:
        {
            const auto id = controlId == 9 ? SettingIds::snapActive : SettingIds::quantizeActive;
            store (id, settings::PropertyValue (applied (SyncValue::logic (readBool (id))).getLogic()));
            return true;
        }
        case 10:
        case 12:
        {
            const auto id = controlId == 10 ? SettingIds::snapMode : SettingIds::quantizeMode;
            const int modulus = controlId == 10 ? 4 : 7;
            const int v = applied (SyncValue::integer (readInt (id))).getInteger();
            store (id, settings::PropertyValue ((int32_t) (((v % modulus) + modulus) % modulus)));
            return true;
        }
        case 13: setMeterModeOn (applied (SyncValue::logic (isMeterModeOn())).getLogic()); return true;
        default: break;
    }
    if (controlId >= firstNamedPairId && controlId <= lastNamedPairId)
    {
        performPair (controlId);
        return true;
    }
    return false;
}

void BeatMatcherComponent::refreshOutputs()
{
    sendControl (10, SyncValue::integer (readInt (SettingIds::snapMode)), false);
    for (int id : { 19, 18, 15, 14, 20, 16, 21, 17 })
        sendControl ((juce::uint8) id, SyncValue::logic (false), false);
    // The sync meter hears both decks' clocks again.
    for (int side = 0; side < 2; ++side)
        setMeterSource (samplerClock (side), false, side);
}

void BeatMatcherComponent::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (constructing)
        return;
    const auto& v = manager.getValue (id);
    if (id == SettingIds::snapActive)
        sendControl (9, SyncValue::logic (v.getBool()), false);
    else if (id == SettingIds::quantizeActive)
        sendControl (11, SyncValue::logic (v.getBool()), false);
    else if (id == SettingIds::quantizeMode)
        sendControl (12, SyncValue::integer (v.getInt()), false);
    else if (id == SettingIds::snapMode)
        sendControl (10, SyncValue::integer (v.getInt()), false);
    else if (id == SettingIds::beatMatchZoom)
    {
        zoomSlider.setValue (juce::jlimit (minimumZoom, maximumZoom, v.getDouble()), juce::dontSendNotification);
        updateTimeScales();
    }
}
} // namespace druvo
