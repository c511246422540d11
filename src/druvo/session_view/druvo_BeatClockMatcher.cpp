#include <druvo/session_view/druvo_BeatClockMatcher.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/base/druvo_SyncModes.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/session_parts/druvo_Device.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_view/druvo_SessionComponent.h>

#include <control/control_ControlAddress.h>
#include <core/core_MessageThread.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>

#include <algorithm>

namespace druvo
{
namespace
{
/** The pairs with their feedback controls and the side whose deck must be
    active for the relative feedback ("active with other"). */
struct MatcherPair
{
    BeatClockMatcher::Clock target, reference;
    int matchFeedback, syncFeedback;
    int side; // 0: A, 1: B
};

constexpr MatcherPair matcherPairs[] = {
    { BeatClockMatcher::deckA, BeatClockMatcher::deckB, 14, 18, 0 },
    { BeatClockMatcher::deckA, BeatClockMatcher::samplerA, 44, 45, 0 },
    { BeatClockMatcher::deckA, BeatClockMatcher::samplerB, 46, 47, 0 },
    { BeatClockMatcher::deckB, BeatClockMatcher::deckA, 15, 19, 1 },
    { BeatClockMatcher::deckB, BeatClockMatcher::samplerA, 48, 49, 1 },
    { BeatClockMatcher::deckB, BeatClockMatcher::samplerB, 50, 51, 1 },
    { BeatClockMatcher::samplerA, BeatClockMatcher::deckA, 52, 53, 0 },
    { BeatClockMatcher::samplerA, BeatClockMatcher::deckB, 54, 55, 0 },
    { BeatClockMatcher::samplerA, BeatClockMatcher::samplerB, 56, 57, 0 },
    { BeatClockMatcher::samplerB, BeatClockMatcher::deckA, 58, 59, 1 },
    { BeatClockMatcher::samplerB, BeatClockMatcher::deckB, 60, 61, 1 },
    { BeatClockMatcher::samplerB, BeatClockMatcher::samplerA, 62, 63, 1 },
};

const MatcherPair* findMatcherPair (BeatClockMatcher::Clock target, BeatClockMatcher::Clock reference) noexcept
{
    for (const auto& p : matcherPairs)
        if (p.target == target && p.reference == reference)
            return &p;
    return nullptr;
}

/** The pair whose match or sync feedback is this control, and which of the two. */
const MatcherPair* findFeedbackPair (int controlId) noexcept
{
    for (const auto& p : matcherPairs)
        if (p.matchFeedback == controlId || p.syncFeedback == controlId)
            return &p;
    return nullptr;
}

constexpr int matchActiveWithOther = 16, matchOtherWithActive = 17;
constexpr int syncActiveOnOther = 20, syncOtherOnActive = 21;
} // namespace

BeatClockMatcher::BeatClockMatcher() : BeatClockMatcher (Options()) {}

BeatClockMatcher::BeatClockMatcher (Options o) : options (std::move (o)) {}

BeatClockMatcher::~BeatClockMatcher()
{
    // A feedback still lit would stay on in the controllers.
    for (const auto& p : matcherPairs)
        for (int id : { p.matchFeedback, p.syncFeedback })
            if (isTimerRunning (id))
            {
                stopTimer (id);
                switchFeedback (id, false);
            }
}

void BeatClockMatcher::setClock (Clock which, BeatClock* clock, Completion routine, void* argument)
{
    CORE_ASSERT_MESSAGE_THREAD;
    slots[(size_t) which] = { clock, routine, argument };
}

void BeatClockMatcher::clearClocks()
{
    for (auto which : { deckA, deckB, samplerA, samplerB })
        setClock (which, nullptr, nullptr, nullptr);
}

void BeatClockMatcher::acknowledgeDeckResync (void* deckProcessor)
{
    if (deckProcessor != nullptr)
        PlayerAudioProcessor::acknowledgeClockResync (static_cast<PlayerAudioProcessor*> (deckProcessor));
}

//==============================================================================
void BeatClockMatcher::addListener (BeatClockMatcherListener* listener)
{
    if (listener == nullptr)
        return;
    auto at = std::lower_bound (listeners.begin(), listeners.end(), listener);
    if (at == listeners.end() || *at != listener)
        listeners.insert (at, listener);
}

void BeatClockMatcher::removeListener (BeatClockMatcherListener* listener)
{
    auto at = std::lower_bound (listeners.begin(), listeners.end(), listener);
    if (at != listeners.end() && *at == listener)
        listeners.erase (at);
}

void BeatClockMatcher::tellListeners (BeatClock* reference, BeatClock* target, bool match)
{
    // From the last to the first; one removed by an earlier call is skipped.
    const auto snapshot = listeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (std::binary_search (listeners.begin(), listeners.end(), *it))
            (*it)->clocksAligned (reference, target, match, ! match);
}

//==============================================================================
int BeatClockMatcher::feedbackControlOf (Clock target, Clock reference, bool match) noexcept
{
    const auto* pair = findMatcherPair (target, reference);
    return pair == nullptr ? 0 : match ? pair->matchFeedback : pair->syncFeedback;
}

bool BeatClockMatcher::isDeckAActive() const
{
    if (options.activeDeck)
        return options.activeDeck() == 0;
    auto* session = SessionComponent::getInstance();
    return session == nullptr || session->getActivePlayerIndex() == 0;
}

SessionAudioProcessor* BeatClockMatcher::graph() const
{
    return options.graph != nullptr ? options.graph : SessionComponent::getSessionAudioProcessor();
}

void BeatClockMatcher::switchFeedback (int controlId, bool on)
{
    const auto* pair = findFeedbackPair (controlId);
    if (pair == nullptr)
        return;
    const bool sideActive = pair->side == 0 ? isDeckAActive() : isDeckBActive();
    const bool deckToDeckMatch = controlId == 14 || controlId == 15;
    const int relative = deckToDeckMatch ? (sideActive ? matchActiveWithOther : matchOtherWithActive)
                                         : (sideActive ? syncActiveOnOther : syncOtherOnActive);
    const auto value = control::ControlValue::logic (on);
    for (int id : { controlId, relative })
        sendControlValue (control::ControlAddress (control::SyncToolsFamily, 1, 0, (juce::uint8) id), value, false);
}

void BeatClockMatcher::align (Clock target, Clock reference, bool match, bool withRoutine, int resolution, bool feedback)
{
    CORE_ASSERT_MESSAGE_THREAD;
    const auto* pair = findMatcherPair (target, reference);
    const auto& targetSlot = slots[(size_t) target];
    auto* referenceClock = slots[(size_t) reference].clock;
    if (pair == nullptr || targetSlot.clock == nullptr || referenceClock == nullptr)
        return;

    if (feedback)
    {
        const int controlId = match ? pair->matchFeedback : pair->syncFeedback;
        switchFeedback (controlId, true);
        startTimer (controlId, feedbackMs);
        tellListeners (referenceClock, targetSlot.clock, match);
    }

    // The graph merges a request for a pair that still waits.
    if (auto* g = graph())
        g->queueClockAlignment (targetSlot.clock, referenceClock, match, resolution,
                                withRoutine ? targetSlot.routine : nullptr, withRoutine ? targetSlot.argument : nullptr);
}

int BeatClockMatcher::resolutionForSyncMode (int mode) noexcept
{
    // The alignment kinds are the grid's sizes: 3 a beat (Beat), 6 sixteen
    // beats (Cycle), 5 a bar (Bar and the analysis-based modes).
    return SyncModes::alignmentKind (SyncModes::current (mode));
}

int BeatClockMatcher::currentResolution() const
{
    auto* s = options.settings != nullptr ? options.settings : program::getSettings();
    const int mode = s != nullptr ? s->getValue (SettingIds::syncMode).getInt() : 2;
    return resolutionForSyncMode (mode);
}

void BeatClockMatcher::request (Clock target, Clock reference, bool match, bool withRoutine)
{
    align (target, reference, match, withRoutine, currentResolution(), true);
}

void BeatClockMatcher::timerCallback (int timerId)
{
    stopTimer (timerId);
    switchFeedback (timerId, false);
}
} // namespace druvo
