#include <druvo/analysis/druvo_GainAnalyser.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace druvo
{
namespace
{
// 50 ms of every used channel, in channel-samples.
int windowLengthFor (double sampleRate, int channels)
{
    return juce::jmax (1, (int) std::lround (sampleRate * 50.0 * channels / 1000.0));
}

// The channels the measures copy: at most the first two.
int usedChannels (int channels) { return juce::jlimit (1, 2, channels); }

// Copies the block's first channels into the work buffer (kept between blocks).
int copyBlock (const juce::AudioSourceChannelInfo& block, juce::AudioBuffer<float>& work, int channels)
{
    const int n = block.numSamples;
    const int available = juce::jmin (channels, block.buffer != nullptr ? block.buffer->getNumChannels() : 0);
    work.setSize (channels, juce::jmax (n, 1), false, false, true);
    for (int c = 0; c < channels; ++c)
    {
        if (c < available)
            work.copyFrom (c, 0, *block.buffer, c, block.startSample, n);
        else
            work.clear (c, 0, n);
    }
    return n;
}
// Adds the squares of the used channels, sample by sample (channel by
// channel within a sample), and hands the mean square of every full window
// on (single-precision sums, in that order).
template <typename OnWindow>
void sumWindows (const juce::AudioBuffer<float>& work, int n, int channels, int windowLength, float& sum, int& counter,
                 OnWindow&& onWindow)
{
    const float* l = work.getReadPointer (0);
    const float* r = channels > 1 ? work.getReadPointer (1) : nullptr;
    int i = 0, c = 0; // next sample and channel
    while (i < n)
    {
        // Whole samples that leave the window open run without a test.
        const int room = windowLength - counter - 1;
        int frames = juce::jmin (n - i, c == 0 ? room / channels : 0);
        float s = sum;
        if (r != nullptr)
            for (const int end = i + frames; i < end; ++i)
            {
                s += l[i] * l[i];
                s += r[i] * r[i];
            }
        else
            for (const int end = i + frames; i < end; ++i)
                s += l[i] * l[i];
        sum = s;
        counter += frames * channels;
        if (i >= n)
            break;

        // One channel-sample at a time up to the window's end.
        const float x = c == 0 ? l[i] : r[i];
        sum += x * x;
        if (++c == channels)
        {
            c = 0;
            ++i;
        }
        if (++counter < windowLength)
            continue;
        onWindow (sum / (float) counter);
        sum = 0.0f;
        counter = 0;
    }
}
} // namespace

//==============================================================================
StereoIirFilterBank::StereoIirFilterBank (int channels)
{
    for (int c = 0; c < juce::jmax (1, channels); ++c)
    {
        stage1.push_back (lunet::IIRFilter::create());
        stage2.push_back (lunet::IIRFilter::create());
    }
}

void StereoIirFilterBank::configure (double sampleRate)
{
    if (sampleRate == rate)
    {
        for (auto& f : stage1)
            f->reset();
        for (auto& f : stage2)
            f->reset();
        return;
    }

    rate = sampleRate;
    auto setUp = [sampleRate] (std::vector<std::unique_ptr<lunet::IIRFilter>>& stage, int order, int kind)
    {
        lunet::RiaaFilterDesc description (sampleRate, order, 1, kind);
        const bool ok = description.computeCoefficients();
        for (auto& f : stage)
        {
            if (ok)
            {
                f->setDescription (description);
                f->reset();
            }
            f->setBypass (! ok);
        }
        return ok;
    };

    const bool first = setUp (stage1, 10, lunet::IIRFilterDesc::replayGainYuleWalk);
    const bool second = setUp (stage2, 2, lunet::IIRFilterDesc::replayGainHighPass);
    valid = first && second;
}

void StereoIirFilterBank::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (! valid)
        return;

    const int channels = juce::jmin (buffer.getNumChannels(), (int) stage1.size());
    if (channels == 2)
    {
        // Both channels through both stages in one pass.
        lunet::IIRFilter* left[] = { stage1[0].get(), stage2[0].get() };
        lunet::IIRFilter* right[] = { stage1[1].get(), stage2[1].get() };
        lunet::IIRFilter::processStereoChain (left, right, 2, buffer.getWritePointer (0), buffer.getWritePointer (1),
                                              numSamples);
        return;
    }
    for (int c = 0; c < channels; ++c)
    {
        stage1[(size_t) c]->process (buffer.getWritePointer (c), numSamples);
        stage2[(size_t) c]->process (buffer.getWritePointer (c), numSamples);
    }
}

//==============================================================================
GainAnalyser::GainAnalyser (int kind, double sampleRate, int channels)
{
    switch (kind)
    {
        case 0: gainProcess = std::make_unique<PeakGainProcess>(); break;
        case 1: gainProcess = std::make_unique<ReplayGainProcess> (sampleRate, channels); break;
        case 2: gainProcess = std::make_unique<EnvGainProcess> (sampleRate, channels); break;
        case 3: gainProcess = std::make_unique<LocalRMSGainProcess> (sampleRate, channels, false); break;
        case 4: gainProcess = std::make_unique<LocalRMSGainProcess> (sampleRate, channels, true); break;
        default: break;
    }
}

GainAnalyser::~GainAnalyser() = default;

int GainAnalyser::process (const juce::AudioSourceChannelInfo& block)
{
    if (! isReady())
        return block.numSamples;
    return gainProcess->process (block);
}

float GainAnalyser::getGainDb() const { return isReady() ? gainProcess->getGainDb() : 0.0f; }

bool GainAnalyser::isReady() const { return gainProcess != nullptr && gainProcess->isReady(); }

//==============================================================================
int PeakGainProcess::process (const juce::AudioSourceChannelInfo& block)
{
    if (block.buffer != nullptr && block.numSamples > 0)
        maximum = juce::jmax (maximum, block.buffer->getMagnitude (block.startSample, block.numSamples));
    return block.numSamples;
}

float PeakGainProcess::getGainDb() const
{
    return maximum > 0.0f ? -20.0f * std::log10 (maximum) : GainAnalyser::silentGain;
}

//==============================================================================
ReplayGainProcess::ReplayGainProcess (double sampleRate, int channelCount)
    : channels (usedChannels (channelCount)),
      windowLength (windowLengthFor (sampleRate, usedChannels (channelCount))),
      filters (usedChannels (channelCount))
{
    filters.configure (sampleRate);
}

int ReplayGainProcess::process (const juce::AudioSourceChannelInfo& block)
{
    const int n = copyBlock (block, work, channels);
    filters.process (work, n);
    sumWindows (work, n, channels, windowLength, sum, counter, [this] (float meanSquare)
    {
        const int32_t bin = meanSquare <= 0.0f ? INT32_MIN
                                               : (int32_t) std::lround (100.0 * 10.0 * std::log10 ((double) meanSquare));
        ++histogram[bin];
        ++windows;
    });
    return n;
}

float ReplayGainProcess::getGainDb() const
{
    if (windows == 0)
        return 0.0f;

    int skip = (int) std::lround ((float) windows * 0.05f);
    int32_t bin = INT32_MIN;
    for (auto it = histogram.rbegin(); it != histogram.rend(); ++it)
    {
        if (std::next (it) == histogram.rend())
        {
            // The lowest bin is never counted down.
            if (skip > 0)
                return 0.0f;
            bin = it->first;
            break;
        }
        skip -= it->second;
        if (skip <= 0)
        {
            bin = it->first;
            break;
        }
    }

    // A track of silence alone (under ten windows) ends in the silence bin:
    // no level to measure, the same 0 that longer silent tracks give.
    if (bin == INT32_MIN)
        return 0.0f;

    return (-31.46f - (float) bin / 100.0f) + 14.0f;
}

//==============================================================================
EnvGainProcess::EnvGainProcess (double sampleRate, int channelCount) : channels (channelCount)
{
    for (auto* f : { &left, &right })
    {
        f->setSampleRate (sampleRate);
        f->setAttack (0.025);
        f->setRelease (0.025);
    }
}

int EnvGainProcess::process (const juce::AudioSourceChannelInfo& block)
{
    if (block.buffer == nullptr || block.buffer->getNumChannels() == 0)
        return block.numSamples;

    const int n = block.numSamples;
    const bool stereo = channels == 2 && block.buffer->getNumChannels() >= 2;
    const float* l = block.buffer->getReadPointer (0, block.startSample);
    const float* r = stereo ? block.buffer->getReadPointer (1, block.startSample) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        float v = left.process (std::abs (l[i]));
        if (r != nullptr)
            v = juce::jmax (v, right.process (std::abs (r[i])));
        maximum = juce::jmax (maximum, v);
    }
    return n;
}

float EnvGainProcess::getGainDb() const
{
    return maximum > 0.0f ? -6.0f - 20.0f * std::log10 (maximum) : GainAnalyser::silentGain;
}

//==============================================================================
LocalRMSGainProcess::LocalRMSGainProcess (double sampleRate, int channelCount, bool filter)
    : channels (usedChannels (channelCount)),
      windowLength (windowLengthFor (sampleRate, usedChannels (channelCount))),
      filtered (filter)
{
    if (filtered)
    {
        filters = std::make_unique<StereoIirFilterBank> (channels);
        filters->configure (sampleRate);
    }
}

int LocalRMSGainProcess::process (const juce::AudioSourceChannelInfo& block)
{
    const int n = copyBlock (block, work, channels);
    if (filters != nullptr)
        filters->process (work, n);
    sumWindows (work, n, channels, windowLength, sum, counter,
                [this] (float meanSquare) { maximum = juce::jmax (maximum, std::sqrt (meanSquare)); });
    return n;
}

float LocalRMSGainProcess::getGainDb() const
{
    return maximum > 0.0f ? -5.0f - 20.0f * std::log10 (maximum) : GainAnalyser::silentGain;
}
} // namespace druvo
