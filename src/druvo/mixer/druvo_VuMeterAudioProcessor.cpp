#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <core/core_MessageThread.h>
#include <lunet/lunet_Primitives.h>

#include <cmath>
#include <thread>

namespace druvo
{
namespace
{
int roundToEven (double x) noexcept
{
    return (int) std::nearbyint (x); // the default rounding mode: ties to even
}

float powBySquaring (float base, int exponent) noexcept
{
    float result = 1.0f;
    while (exponent > 0)
    {
        if ((exponent & 1) != 0)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}
} // namespace

VuMeterAudioProcessor::VuMeterAudioProcessor (int numChannels, float halfLifeSeconds, float holdSeconds, float clipHoldSeconds)
    : DruvoAudioProcessor ("VuMeter", 2, 0), halfLife (halfLifeSeconds), holdTime (holdSeconds), clipHoldTime (clipHoldSeconds),
      meters ((size_t) juce::jmax (0, numChannels)), published ((size_t) juce::jmax (0, numChannels)), scratch ((size_t) chunkSize)
{
}

VuMeterAudioProcessor::~VuMeterAudioProcessor() = default;

void VuMeterAudioProcessor::prepareToPlay (double rate, int)
{
    if (rate <= 0.0)
        return;
    if (sampleRate > 0.0)
        for (auto& m : meters)
            m.holdCounter = roundToEven ((double) m.holdCounter * rate / sampleRate);
    sampleRate = rate;
    decayPerSample = (float) std::pow (0.5, 1.0 / (rate * (double) halfLife));
    holdSamples = roundToEven ((double) holdTime * rate);
    clipHoldSamples = roundToEven (rate * (double) clipHoldTime);
    timer.setSampleRate (rate);
}

void VuMeterAudioProcessor::releaseResources()
{
    timer.stop();
    for (size_t i = 0; i < meters.size(); ++i)
    {
        meters[i] = {};
        published[i].level.store (0.0f, std::memory_order_relaxed);
        published[i].clip.store (false, std::memory_order_relaxed);
    }
    tellDisplay (true);
}

void VuMeterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const bool fired = timer.advance (n);
    const int channels = juce::jmin ((int) meters.size(), buffer.getNumChannels());
    for (int i = 0; i < channels; ++i)
    {
        auto& m = meters[(size_t) i];
        updateChannel (m, buffer.getReadPointer (i), n);
        published[(size_t) i].level.store (m.level, std::memory_order_relaxed);
        published[(size_t) i].clip.store (m.clip, std::memory_order_relaxed);
    }
    if (fired)
        tellDisplay (false);
}

void VuMeterAudioProcessor::updateChannel (ChannelMeter& m, const float* samples, int n) noexcept
{
    int lastPeakOffset = 0;
    int lastClipOffset = 0;
    for (int o = 0; o < n; o += chunkSize)
    {
        const int b = juce::jmin (chunkSize, n - o);
        lunet::absFloat (scratch.data(), samples + o, b);
        float p = lunet::maxFloat (scratch.data(), b);
        if (p < silenceFloor)
            p = 0.0f;

        if (m.level < p)
            m.level = p;
        else
        {
            m.level *= powBySquaring (decayPerSample, b);
            if (m.level < silenceFloor)
                m.level = 0.0f;
        }
        if (m.peak < p)
        {
            m.peak = p;
            m.holdCounter = holdSamples;
            lastPeakOffset = o;
        }
        if (p >= 1.0f)
        {
            m.clip = true;
            m.clipCounter = clipHoldSamples;
            lastClipOffset = o;
        }
    }
    m.holdCounter = juce::jmax (0, m.holdCounter + lastPeakOffset - n);
    if (m.holdCounter == 0)
        m.peak = m.level;
    m.clipCounter = juce::jmax (0, m.clipCounter + lastClipOffset - n);
    if (m.clipCounter == 0)
        m.clip = false;
}

void VuMeterAudioProcessor::tellDisplay (bool) noexcept
{
    int expected = 0;
    if (! busy.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return; // the message thread is replacing the display: skip this time
    if (auto* next = pendingDisplay.load (std::memory_order_acquire); next != currentDisplay)
        currentDisplay = next;
    if (currentDisplay != nullptr && currentDisplay->wantsMeterValues())
        for (size_t i = 0; i < meters.size(); ++i)
        {
            const auto& m = meters[i];
            const float holdFraction = holdSamples > 0 ? (float) m.holdCounter / (float) holdSamples : 0.0f;
            currentDisplay->meterValuesChanged ((int) i, m.level, m.peak, holdFraction, m.clip);
        }
    busy.store (0, std::memory_order_release);
}

void VuMeterAudioProcessor::setListener (VuMeterListener* display)
{
    CORE_ASSERT_MESSAGE_THREAD;
    pendingDisplay.store (display, std::memory_order_release);
    // Take the hand-over: the audio thread holds the word only while it tells
    // the display, so this loop ends within one display call.
    for (;;)
    {
        int expected = 0;
        if (busy.compare_exchange_weak (expected, 2, std::memory_order_acquire))
            break;
        std::this_thread::yield();
    }
    currentDisplay = pendingDisplay.load (std::memory_order_acquire);
    busy.store (0, std::memory_order_release);
}

float VuMeterAudioProcessor::getLevel (int channel) const noexcept
{
    if (channel == -1)
    {
        if (published.empty())
            return 0.0f;
        float sum = 0.0f;
        for (const auto& p : published)
            sum += p.level.load (std::memory_order_relaxed);
        return sum / (float) published.size();
    }
    if (channel < 0 || channel >= (int) published.size())
        return 0.0f;
    return published[(size_t) channel].level.load (std::memory_order_relaxed);
}

bool VuMeterAudioProcessor::isClipping (int channel) const noexcept
{
    if (channel == -1)
    {
        for (const auto& p : published)
            if (p.clip.load (std::memory_order_relaxed))
                return true;
        return false;
    }
    if (channel < 0 || channel >= (int) published.size())
        return false;
    return published[(size_t) channel].clip.load (std::memory_order_relaxed);
}

VuMeterAudioProcessor::ChannelMeter VuMeterAudioProcessor::getChannelMeter (int channel) const noexcept
{
    if (channel < 0 || channel >= (int) meters.size())
        return {};
    return meters[(size_t) channel];
}
} // namespace druvo
