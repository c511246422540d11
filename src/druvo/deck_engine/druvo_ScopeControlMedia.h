#pragma once

// A stand-in external-control engine for machines without a timecode
// decoder: the decks never move (it decodes no frames, like the fake
// manager), but each control pair's signal reaches that deck's phase scopes,
// its level meter gets the block's peak and its quality gauge 1 while the
// peak reaches the deck's threshold ("Threshold Left" / "Threshold Right").
// A calibration listens to the deck's signal for one second and finds a
// signal when most of the blocks that came in reached the threshold.
// The program installs it when TANDRO_EXTERNAL_CONTROL is "scope".

#include <druvo/deck_engine/druvo_ControlMediaManager.h>

#include <array>
#include <atomic>

namespace druvo
{
class ScopeControlMediaManager : public FakeControlMediaManager
{
public:
    /** Scopes one side feeds at most (a deck view's and a settings page's, and room). */
    static constexpr int maxScopes = 4;

    explicit ScopeControlMediaManager (settings::SettingsManager* settings);
    ~ScopeControlMediaManager() override;

    /** Audio thread, called under getLock (which the caller only tried):
        feeds the side's views from the block; decodes no frames. */
    void decodeFrames (ControlFrames& result, int controlChannel, const juce::AudioBuffer<float>& input) override;

    // Message thread; each takes getLock. A scope beyond maxScopes is not fed.
    void addPhaseMeter (ControlScopeSink* meter, int side) override;
    void removePhaseMeter (ControlScopeSink* meter, int side) override;
    void setLevelMeter (ControlLevelSink* meter, int side) override;
    void setDeckView (ControlDeckValues* view, int side) override;
    void setQualityDisplay (SettableValue<double>* gauge, int side) override;
    /** The page's scopes are fed as the phase meters are. */
    void addSignalDisplay (ControlScopeSink* scope, int side) override { addPhaseMeter (scope, side); }
    void removeSignalDisplay (ControlScopeSink* scope, int side) override { removePhaseMeter (scope, side); }

    // Message thread. The measurement's end comes on the side's timer.
    void calibrate (int side) override;
    bool isCalibrating (int side) override;
    juce::String getCalibrationMessage (int side) override;
    void timerCallback (int side) override;

    /** How long a calibration listens. */
    static constexpr int calibrationMilliseconds = 1000;

    /** The deck-assignment rule of the fake manager, and the thresholds. */
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** The largest magnitude of the usable samples (finite, within ±1) of both channels. */
    static float blockPeak (const float* left, const float* right, int numFrames) noexcept;
    /** The side's threshold as a linear level. */
    float getThreshold (int side) const noexcept;
    int getNumPhaseMeters (int side) const;

private:
    struct Side
    {
        std::array<ControlScopeSink*, maxScopes> scopes {};
        ControlLevelSink* level = nullptr;
        SettableValue<double>* quality = nullptr;
        ControlDeckValues* view = nullptr;
        std::atomic<float> threshold { 0.01f };
        // Counted on the audio side while calibrating is set.
        std::atomic<bool> calibrating { false };
        std::atomic<int> blocksHeard { 0 }, blocksWithSignal { 0 };
        juce::String calibrationMessage;
    };

    void readThreshold (settings::SettingsManager& manager, int side);
    static bool isSide (int side) noexcept { return side == 0 || side == 1; }

    std::array<Side, 2> sides;
};

class ScopeExternalControlFactory : public ExternalControlFactory
{
public:
    bool isAvailable() const override { return true; }
    ControlMediaManager* createControlMediaManager (settings::SettingsManager* settings) override
    {
        return new ScopeControlMediaManager (settings);
    }

    /** Installs this factory when the variable TANDRO_EXTERNAL_CONTROL is
        "scope"; answers whether it did. Read once, before the settings
        providers are asked for the external-control page. */
    static bool installFromEnvironment();
};
} // namespace druvo
