#include <druvo/deck_engine/druvo_ScopeControlMedia.h>

#include <druvo/base/druvo_SettingIds.h>

#include <core/core_MessageThread.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
namespace
{
constexpr int32_t thresholdIds[2] = { SettingIds::thresholdLeft, SettingIds::thresholdRight };

bool usableControlSample (float sample) noexcept
{
    return std::isfinite (sample) && sample >= -1.0f && sample <= 1.0f;
}
} // namespace

ScopeControlMediaManager::ScopeControlMediaManager (settings::SettingsManager* settings)
    : FakeControlMediaManager (settings)
{
    if (settings != nullptr)
        for (int side = 0; side < 2; ++side)
            readThreshold (*settings, side);
}

ScopeControlMediaManager::~ScopeControlMediaManager() = default;

float ScopeControlMediaManager::blockPeak (const float* left, const float* right, int numFrames) noexcept
{
    float peak = 0.0f;
    for (const float* channel : { left, right })
        if (channel != nullptr)
            for (int i = 0; i < numFrames; ++i)
                if (usableControlSample (channel[i]))
                    peak = std::max (peak, std::abs (channel[i]));
    return peak;
}

void ScopeControlMediaManager::decodeFrames (ControlFrames& result, int controlChannel, const juce::AudioBuffer<float>& input)
{
    FakeControlMediaManager::decodeFrames (result, controlChannel, input);
    if (! isSide (controlChannel) || input.getNumChannels() < 2 || input.getNumSamples() <= 0)
        return;

    auto& side = sides[(size_t) controlChannel];
    const int n = input.getNumSamples();
    const float* left = input.getReadPointer (0);
    const float* right = input.getReadPointer (1);
    for (auto* scope : side.scopes)
        if (scope != nullptr)
            scope->pushControlSignal (left, right, n);

    const float peak = blockPeak (left, right, n);
    if (side.level != nullptr)
        side.level->setControlLevel (peak);
    const bool signal = peak > 0.0f && peak >= side.threshold.load (std::memory_order_relaxed);
    if (side.quality != nullptr)
        side.quality->setValue (signal ? 1.0 : 0.0);
    if (side.calibrating.load (std::memory_order_acquire))
    {
        side.blocksHeard.fetch_add (1, std::memory_order_relaxed);
        if (signal)
            side.blocksWithSignal.fetch_add (1, std::memory_order_relaxed);
    }
}

void ScopeControlMediaManager::calibrate (int side)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (! isSide (side) || isTimerRunning (side))
        return;
    auto& s = sides[(size_t) side];
    s.blocksHeard.store (0, std::memory_order_relaxed);
    s.blocksWithSignal.store (0, std::memory_order_relaxed);
    s.calibrating.store (true, std::memory_order_release);
    startTimer (side, calibrationMilliseconds);
}

bool ScopeControlMediaManager::isCalibrating (int side)
{
    return isSide (side) && sides[(size_t) side].calibrating.load (std::memory_order_acquire);
}

juce::String ScopeControlMediaManager::getCalibrationMessage (int side)
{
    return isSide (side) ? sides[(size_t) side].calibrationMessage : juce::String();
}

void ScopeControlMediaManager::timerCallback (int side)
{
    stopTimer (side);
    if (! isSide (side))
        return;
    auto& s = sides[(size_t) side];
    s.calibrating.store (false, std::memory_order_release);
    const int heard = s.blocksHeard.load (std::memory_order_relaxed);
    const int withSignal = s.blocksWithSignal.load (std::memory_order_relaxed);
    // No block at all (no device, or nothing routed) finds no signal either.
    s.calibrationMessage = heard > 0 && withSignal * 2 > heard ? TRANS ("Signal found.") : TRANS ("No timecode signal.");
}

void ScopeControlMediaManager::addPhaseMeter (ControlScopeSink* meter, int side)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (meter == nullptr || ! isSide (side))
        return;
    const juce::ScopedLock sl (getLock());
    auto& scopes = sides[(size_t) side].scopes;
    if (std::find (scopes.begin(), scopes.end(), meter) != scopes.end())
        return;
    if (auto free = std::find (scopes.begin(), scopes.end(), nullptr); free != scopes.end())
        *free = meter;
}

void ScopeControlMediaManager::removePhaseMeter (ControlScopeSink* meter, int side)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (meter == nullptr || ! isSide (side))
        return;
    const juce::ScopedLock sl (getLock());
    for (auto& scope : sides[(size_t) side].scopes)
        if (scope == meter)
            scope = nullptr;
}

void ScopeControlMediaManager::setLevelMeter (ControlLevelSink* meter, int side)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (! isSide (side))
        return;
    const juce::ScopedLock sl (getLock());
    sides[(size_t) side].level = meter;
}

void ScopeControlMediaManager::setDeckView (ControlDeckValues* view, int side)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (! isSide (side))
        return;
    auto*& held = sides[(size_t) side].view;
    if (held == view)
        return;
    {
        const juce::ScopedLock sl (getLock());
        std::swap (held, view);
    }
    // The engine feeds the scope and the needle: their views may be chosen.
    if (view != nullptr)
        view->setNeedleViewsEnabled (false);
    if (held != nullptr)
        held->setNeedleViewsEnabled (true);
}

void ScopeControlMediaManager::setQualityDisplay (SettableValue<double>* gauge, int side)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (! isSide (side))
        return;
    const juce::ScopedLock sl (getLock());
    sides[(size_t) side].quality = gauge;
}

int ScopeControlMediaManager::getNumPhaseMeters (int side) const
{
    if (! isSide (side))
        return 0;
    const auto& scopes = sides[(size_t) side].scopes;
    return (int) std::count_if (scopes.begin(), scopes.end(), [] (auto* s) { return s != nullptr; });
}

float ScopeControlMediaManager::getThreshold (int side) const noexcept
{
    return isSide (side) ? sides[(size_t) side].threshold.load (std::memory_order_relaxed) : 1.0f;
}

void ScopeControlMediaManager::readThreshold (settings::SettingsManager& manager, int side)
{
    const auto& value = manager.getValue (thresholdIds[side]);
    const double db = value.isInt() ? (double) value.getInt() : value.isDouble() ? value.getDouble() : -40.0;
    // A value outside the slider's range is taken at its nearer end.
    sides[(size_t) side].threshold.store ((float) juce::Decibels::decibelsToGain (juce::jlimit (-60.0, -10.0, db), -1000.0),
                                          std::memory_order_relaxed);
}

void ScopeControlMediaManager::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    FakeControlMediaManager::settingChanged (manager, id);
    for (int side = 0; side < 2; ++side)
        if (id == thresholdIds[side])
            readThreshold (manager, side);
}

//==============================================================================
bool ScopeExternalControlFactory::installFromEnvironment()
{
    if (juce::SystemStats::getEnvironmentVariable ("TANDRO_EXTERNAL_CONTROL", {}) != "scope")
        return false;
    setFactory (std::make_unique<ScopeExternalControlFactory>());
    return true;
}
} // namespace druvo
