#include <audio/audio_BiFilterUnit.h>

#include <audio/audio_ParameterChange.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>

namespace audio
{
namespace
{
constexpr double fadedOutQ = 0.1;
constexpr double fadedOutGain = 1.0;
}

BiFilterUnit::Section::Section (int kind, double m, double base, double gain)
    : description (0.0, base, 0.5, gain, kind), multiplier (m), baseFrequency (base), targetGain (gain)
{
}

BiFilterUnit::BiFilterUnit (int channelCount)
    : BusUnit (std::clamp (channelCount, 0, ChannelsBuffer<float>::maxChannels)),
      sections { Section (lunet::IIRFilterDesc::highShelf, 2.0, 250.0, 1.0),
                 Section (lunet::IIRFilterDesc::lowShelf, 0.5, 2000.0, 0.1) }
{
    for (auto& s : sections)
        for (int c = 0; c < channels; ++c)
            s.filters.push_back (lunet::IIRFilter::create());
}

BiFilterUnit::~BiFilterUnit()
{
    release();
}

void BiFilterUnit::setActiveSection (int n) noexcept
{
    if (n != active)
        modeChanged = true;
    active = n;
}

void BiFilterUnit::setFrequency (Section& s, double hz) noexcept
{
    if (changedBeyondRounding (s.baseFrequency, hz))
        s.stale = true;
    s.baseFrequency = hz;
}

void BiFilterUnit::setQ (Section& s, double q) noexcept
{
    if (changedBeyondRounding (s.targetQ, q))
        s.stale = true;
    s.targetQ = q;
}

void BiFilterUnit::setGain (Section& s, double g) noexcept
{
    if (changedBeyondRounding (s.targetGain, g))
        s.stale = true;
    s.targetGain = g;
}

int BiFilterUnit::getSectionState (int section) const noexcept
{
    return section == 0 || section == 1 ? sections[static_cast<std::size_t> (section)].state : sectionOff;
}

int BiFilterUnit::getSectionCounter (int section) const noexcept
{
    return section == 0 || section == 1 ? sections[static_cast<std::size_t> (section)].counter : 0;
}

const lunet::IIRShelfDesc& BiFilterUnit::getSectionDescription (int section) const noexcept
{
    return sections[section == 1 ? 1u : 0u].description;
}

int BiFilterUnit::getFadeFrames() const noexcept
{
    return static_cast<int> (sampleRate * 0.001 * fadeMs);
}

void BiFilterUnit::prepare (const ProcessSetup& setup)
{
    sampleRate = setup.sampleRate;
    dry.allocate (1, std::max (0, setup.maxBlockSize));
    filtered.allocate (1, std::max (0, setup.maxBlockSize));
    for (auto& s : sections)
        s.stale = true;
}

void BiFilterUnit::release()
{
    for (auto& s : sections)
        for (auto& f : s.filters)
            if (f != nullptr)
                f->reset();
    dry.free();
    filtered.free();
    sampleRate = 0.0;
}

void BiFilterUnit::update (Section& s, int frames) noexcept
{
    const int fade = getFadeFrames();
    switch (s.state)
    {
        case sectionOn:
            if (! s.stale)
                return;
            s.stale = false;
            s.description.q = s.targetQ;
            s.description.gain = s.targetGain;
            break;

        case fadingIn:
        case fadingOut:
        {
            s.counter += frames;
            if (s.counter > fade)
            {
                s.state = s.state == fadingIn ? sectionOn : sectionOff;
                return;
            }
            const double g = fade > 0 ? static_cast<double> (s.counter) / fade : 1.0;
            const double endQ = s.state == fadingIn ? s.targetQ : fadedOutQ;
            const double endGain = s.state == fadingIn ? s.targetGain : fadedOutGain;
            s.description.q = s.startQ + g * (endQ - s.startQ);
            s.description.gain = s.startGain + g * (endGain - s.startGain);
            break;
        }

        default:
            return;
    }

    const double nyquistLimit = std::floor (sampleRate / 2.0) - 1.0;
    s.description.frequency = std::min (s.baseFrequency * s.multiplier, nyquistLimit);
    s.description.sampleRate = sampleRate;
    if (s.description.computeCoefficients())
        for (auto& f : s.filters)
            f->setDescription (s.description);
}

void BiFilterUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || sampleRate <= 0.0 || dry.isEmpty())
        return;
    auto& block = *context.buffer;
    const int count = channelsToProcess (block);
    const int frames = block.getNumSamples();
    auto& low = sections[0];
    auto& high = sections[1];

    if (modeChanged)
    {
        for (auto& s : sections)
        {
            s.startQ = s.description.q;
            s.startGain = s.description.gain;
            s.counter = 0;
            s.stale = true;
        }
        auto fadeOutIfOn = [] (Section& s) {
            if (s.state == sectionOn)
                s.state = fadingOut;
        };
        if (active == lowPass)
        {
            low.state = fadingIn;
            fadeOutIfOn (high);
        }
        else if (active == highPass)
        {
            high.state = fadingIn;
            fadeOutIfOn (low);
        }
        else
        {
            fadeOutIfOn (low);
            fadeOutIfOn (high);
        }
        modeChanged = false;
    }

    update (low, frames);
    update (high, frames);

    const bool lowActive = low.state != sectionOff;
    const bool highActive = high.state != sectionOff;
    const double share = lowActive && highActive ? mix / 2.0 : mix;
    const float wLow = lowActive ? static_cast<float> (share) : 0.0f;
    const float wHigh = highActive ? static_cast<float> (share) : 0.0f;
    const float dryWeight = 1.0f - wLow - wHigh;

    float* d = dry.getChannel (0);
    float* f = filtered.getChannel (0);
    for (int ch = 0; ch < count; ++ch)
    {
        // A block longer than prepared is taken in pieces of the work size.
        for (int start = 0; start < frames; start += dry.getNumFrames())
        {
            const int n = std::min (dry.getNumFrames(), frames - start);
            float* x = block.getWritePointer (ch, start);
            lunet::copyFloat (d, x, n);
            lunet::multiplyScalarFloat (x, dryWeight, n);

            lunet::copyFloat (f, d, n);
            low.filters[static_cast<std::size_t> (ch)]->process (f, n);
            if (lowActive)
                lunet::addProductScalarFloat (x, f, wLow, n);

            lunet::copyFloat (f, d, n);
            high.filters[static_cast<std::size_t> (ch)]->process (f, n);
            if (highActive)
                lunet::addProductScalarFloat (x, f, wHigh, n);
        }
    }
}
}
