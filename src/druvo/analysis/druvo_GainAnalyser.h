#pragma once

// How loud a whole track is, as the gain in dB that brings it to the
// program's level: five measures, the analysis always uses kind 1 (the
// ReplayGain-style loudness of the loudest 95 % of its 50 ms windows).

#include <druvo/base/druvo_EnvFollowerRms.h>
#include <druvo/analysis/druvo_OfflineAudioProcess.h>

#include <lunet/lunet_IIRFilter.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace druvo
{
/** Two filter stages per channel: the equal-loudness filter, then the
    high-pass of the ReplayGain method; valid only at the rates their tables
    hold (8000 to 96000 Hz, twelve rates). */
class StereoIirFilterBank
{
public:
    explicit StereoIirFilterBank (int channels);

    /** The same rate again resets every filter; another rate takes new coefficients. */
    void configure (double sampleRate);
    /** Channel i in place through stage 1 then stage 2 of filter i; nothing when not valid. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples);
    bool isValid() const noexcept { return valid; }

private:
    std::vector<std::unique_ptr<lunet::IIRFilter>> stage1, stage2;
    double rate = 0.0;
    bool valid = false;
};

class GainAnalyser : public OfflineAudioProcess
{
public:
    /** The interface of the five measures. */
    class AudioGainProcess : public OfflineAudioProcess
    {
    public:
        virtual float getGainDb() const = 0;
        virtual bool isReady() const = 0;
    };

    /** Kinds 0 peak, 1 loudness, 2 envelope, 3 local RMS, 4 filtered local
        RMS; any other kind makes no process (never ready, gain 0). */
    GainAnalyser (int kind, double sampleRate, int channels);
    ~GainAnalyser() override;

    int process (const juce::AudioSourceChannelInfo& block) override;
    /** 0 when not ready. */
    float getGainDb() const;
    bool isReady() const;

    /** The gain a silent measure (a maximum of 0) gives: the largest float. */
    static constexpr float silentGain = 3.4028235e38f;

private:
    std::unique_ptr<AudioGainProcess> gainProcess;
};

/** Kind 0: -20 log10 of the largest sample magnitude. */
class PeakGainProcess : public GainAnalyser::AudioGainProcess
{
public:
    int process (const juce::AudioSourceChannelInfo& block) override;
    float getGainDb() const override;
    bool isReady() const override { return true; }

private:
    float maximum = 0.0f;
};

/** Kind 1: the level just below the loudest 5 % of the 50 ms windows
    brought to -17.46 dB: 14 - 31.46 - L95. */
class ReplayGainProcess : public GainAnalyser::AudioGainProcess
{
public:
    ReplayGainProcess (double sampleRate, int channels);

    int process (const juce::AudioSourceChannelInfo& block) override;
    float getGainDb() const override;
    bool isReady() const override { return filters.isValid(); }

    int getWindowLength() const noexcept { return windowLength; }
    int getNumWindows() const noexcept { return windows; }

private:
    int channels;
    int windowLength;
    std::map<int32_t, int32_t> histogram;
    int windows = 0;
    float sum = 0.0f;
    int counter = 0;
    juce::AudioBuffer<float> work;
    StereoIirFilterBank filters;
};

/** Kind 2: -6 - 20 log10 of the largest 25 ms envelope value. */
class EnvGainProcess : public GainAnalyser::AudioGainProcess
{
public:
    EnvGainProcess (double sampleRate, int channels);

    int process (const juce::AudioSourceChannelInfo& block) override;
    float getGainDb() const override;
    bool isReady() const override { return true; }

private:
    int channels;
    EnvFollowerRms<float> left, right;
    float maximum = 0.0f;
};

/** Kinds 3 and 4: -5 - 20 log10 of the largest 50 ms RMS, kind 4 on the
    equal-loudness-filtered signal. */
class LocalRMSGainProcess : public GainAnalyser::AudioGainProcess
{
public:
    LocalRMSGainProcess (double sampleRate, int channels, bool filtered);

    int process (const juce::AudioSourceChannelInfo& block) override;
    float getGainDb() const override;
    bool isReady() const override { return ! filtered || filters->isValid(); }

private:
    int channels;
    int windowLength;
    float maximum = 0.0f;
    float sum = 0.0f;
    int counter = 0;
    juce::AudioBuffer<float> work;
    bool filtered;
    std::unique_ptr<StereoIirFilterBank> filters;
};
} // namespace druvo
