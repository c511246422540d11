#pragma once

// The four-channel DJ mixer. Each channel A to D picks an input pair, runs it
// through its gain, three-band equaliser, channel filter, mute, cue send and
// channel fader with meter, and reaches the master past the crossfader (thru)
// or on one of its sides. The block (at least 18 channels, also the output)
// carries the monitor source in 0-1 and the selectable source pairs; on
// output 0-1 is the headphone pair, 2-3 the master and 4-11 the four direct
// outputs. Two effect sections may run on any channel or on the master.
//
// Channels are numbered 1 to 4 in every control operation; a number outside
// touches nothing (getters answer 0, false or null). Controls run on the
// message thread and store plain values for the next block; the block
// allocates nothing.

#include <druvo/mixer/druvo_ChannelFaderWithVuMeterAudioProcessor.h>
#include <druvo/mixer/druvo_ChannelSelectorAudioProcessor.h>
#include <druvo/mixer/druvo_CrossFaderMixerAudioProcessor.h>
#include <druvo/mixer/druvo_CueingAudioProcessor.h>
#include <druvo/mixer/druvo_EQAudioProcessor.h>
#include <druvo/base/druvo_EnvFollowerRms.h>
#include <druvo/mixer/druvo_GainStageAudioProcessor.h>
#include <druvo/device/druvo_RoutingAudioProcessor.h>
#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <fx/fx_MacroFx.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace druvo
{
class DJMixerAudioProcessor : public DruvoAudioProcessor
{
public:
    enum MixingMode { CueMix = 0, ExternalMixer = 1, SimpleStereo = 2 };

    static constexpr int numChannels = 4;
    static constexpr int numInputs = 18;
    static constexpr int numOutputs = 12;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sideAssignmentChanged (DJMixerAudioProcessor* mixer, int value, int side) = 0;
    };

    DJMixerAudioProcessor();
    ~DJMixerAudioProcessor() override;

    // Audio thread (the session graph)
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void setMixingMode (int mode) noexcept { mixingMode.store (mode, std::memory_order_relaxed); }
    int getMixingMode() const noexcept { return mixingMode.load (std::memory_order_relaxed); }

    /** Side 1 or 2; prepares a new effect when the mixer is prepared, resets the one it replaces. */
    void setSideEffect (fx::Fx* effect, int side);
    fx::Fx* getSideEffect (int side) const noexcept;

    // Controls (message thread)
    void setChannelGain (float x, int channel);
    void setLowGain (float x, int channel);
    void setMidGain (float x, int channel);
    void setHighGain (float x, int channel);
    void setLowKill (bool on, int channel);
    void setMidKill (bool on, int channel);
    void setHighKill (bool on, int channel);
    void setChannelFader (float x, int channel);

    void setFilterOn (bool on, int channel);
    /** Off within 0.005 of the centre (0.005 itself included); the amount is set in every case. */
    void setFilterAmount (double x, int channel);
    bool isFilterOn (int channel) const;
    double getFilterAmount (int channel) const;

    void setInputPairs (int mode, const std::vector<int>& pairs, int channel);
    void setInputMode (int mode, int channel);
    int getInputMode (int channel) const;

    void setCrossfaderAssignment (int assignment, int channel);
    int getCrossfaderAssignment (int channel) const;
    void setCrossfader (float left, float right, float position, int extra);
    void getCrossfaderGains (float& left, float& right) const;
    CrossFaderMixerAudioProcessor& getCrossfader() noexcept { return crossfader; }
    CrossFaderMixerAudioProcessor& getCueMix() noexcept { return cueMix; }

    void setMasterVolume (float level);
    void setCueVolume (float level);
    float getMasterVolume() const noexcept { return masterVolume.getVolume(); }
    float getCueVolume() const noexcept { return cueVolume.getVolume(); }
    void setCueMixGains (float monitorGain, float masterGain);

    void setSideAssignment (int value, int side);
    int getSideAssignment (int side) const noexcept;
    void reportSideAssignments (Listener& listener);
    float getSideLevel1() const noexcept { return sideLevels[0].load (std::memory_order_relaxed); }
    float getSideLevel2() const noexcept { return sideLevels[1].load (std::memory_order_relaxed); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void addFilterListener (int channelIndex, fx::TweakableListener* listener, bool notifyNow);
    void removeFilterListener (int channelIndex, fx::TweakableListener* listener);

    /** -1 the master meter, 1-4 the channel fader's meter. */
    void setMeterListener (int channel, VuMeterListener* display);
    float getMeterLevel (int channel, int meterChannel) const;
    bool isMeterClipping (int channel, int meterChannel) const;
    VuMeterAudioProcessor& getMasterMeter() noexcept { return masterMeter; }

    void copyChannelSettings (int from, int to);

    GainStageAudioProcessor* getGainStage (int channel) const;
    EQAudioProcessor* getEqualizer (int channel) const;
    MutingAudioProcessor* getMuting (int channel) const;
    ChannelFaderWithVuMeterAudioProcessor* getChannelFader (int channel) const;
    ChannelSelectorAudioProcessor* getChannelSelector (int channel) const;
    CueingAudioProcessor* getCueing (int channel) const;
    fx::MultiMicroFx<2>* getChannelFilter (int channel) const;

private:
    struct Channel;

    Channel* channelAt (int channel) const noexcept;
    void applyCrossfaderAssignment (int assignment, int channel);
    void measureSide (int side, int place, juce::AudioSampleBuffer& pair) noexcept;
    void measureSides (int place, juce::AudioSampleBuffer& pair) noexcept;
    void runFilter (Channel& c) noexcept;
    void runMasterSection (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int n, bool cueMixing);

    std::array<std::unique_ptr<Channel>, numChannels> channels;

    juce::AudioSampleBuffer monitorBus { 2, 1 };
    VolumeStageAudioProcessor masterVolume { 2 };
    VolumeStageAudioProcessor directVolume { 8 };
    VolumeStageAudioProcessor cueVolume { 2 };
    RoutingAudioProcessor crossfaderRouting { 8, 6 };
    juce::AudioSampleBuffer crossfaderBus { 8, 1 };
    CrossFaderMixerAudioProcessor crossfader { true };
    CrossFaderMixerAudioProcessor cueMix { false };
    VuMeterAudioProcessor masterMeter { 2, 0.4f, 0.8f, 2.0f };

    std::array<std::atomic<fx::Fx*>, 2> sideEffects {};
    std::array<std::atomic<int>, 2> sideAssignments {};
    std::array<std::atomic<float>, 2> sideLevels {};
    std::array<EnvFollowerRms<float>, 4> sideEnvelopes;

    std::atomic<int> mixingMode { CueMix };
    bool prepared = false;
    double sampleRate = 0.0;
    int blockSize = 0;
    std::vector<Listener*> listeners;
};
} // namespace druvo
