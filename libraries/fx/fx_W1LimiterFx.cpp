#include <fx/fx_W1LimiterFx.h>

#include <core/core_NumberText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace fx
{
namespace
{
constexpr int mask = W1LimiterCore::delayLength - 1;

class W1LimiterParametersWrapper final : public EmptyParametersWrapper
{
public:
    bool wantsPolling() const override { return true; }
    int getNumParameters() const override { return W1LimiterFx::parameterCount; }
};

const std::array<TweakInfo, W1LimiterFx::parameterCount>& limiterInfos()
{
    static const std::array<TweakInfo, W1LimiterFx::parameterCount> infos = [] {
        std::array<TweakInfo, W1LimiterFx::parameterCount> list;
        const char* names[] = { "Threshold", "Ceiling", "Release", "LimitAmount" };
        for (int i = 0; i < W1LimiterFx::parameterCount; ++i)
        {
            auto& info = list[static_cast<std::size_t> (i)];
            info.name = names[i];
            info.kind = TweakInfo::continuousKind;
            info.flag = 0;
            info.access = i == W1LimiterFx::limitAmount ? 1 : 3;
            info.defaultValue = 0.0;
            info.channels = 1;
        }
        return list;
    }();
    return infos;
}

template <std::size_t Size>
double holdStage (std::array<double, Size>& ring, int index, double m) noexcept
{
    auto& slot = ring[static_cast<std::size_t> (index) & (Size - 1)];
    const double old = slot;
    slot = m;
    return std::max (m, old);
}
}

W1LimiterCore::W1LimiterCore()
{
    reset();
    setParameters (1.0, 1.0, 0.2, 44100.0);
    inputGain = 1.0f;
    outputGain = static_cast<float> (1.0 / boxLength);
}

void W1LimiterCore::setParameters (double threshold, double ceiling, double releaseSeconds, double rate) noexcept
{
    storeRelaxed (inputGainTarget, 1.0 / threshold);
    storeRelaxed (outputGainTarget, ceiling / (threshold * boxLength));
    storeRelaxed (releaseCoef, std::pow (0.1, 1.0 / (releaseSeconds * rate)));
}

void W1LimiterCore::reset() noexcept
{
    sum1 = sum2 = acc1 = acc2 = 0.0;
    index = 0;
    ring1.fill (0.0);
    ring2.fill (0.0);
    delayL.fill (0.0);
    delayR.fill (0.0);
    hold = 1.0;
    hold2.fill (1.0);
    hold4.fill (1.0);
    hold8.fill (1.0);
    hold16.fill (1.0);
    hold32.fill (1.0);
    gain = 1.0;
    inputGain = static_cast<float> (loadRelaxed (inputGainTarget));
    outputGain = static_cast<float> (loadRelaxed (outputGainTarget));
}

double W1LimiterCore::getReleaseCoefficient() const noexcept { return loadRelaxed (releaseCoef); }
double W1LimiterCore::getInputGainTarget() const noexcept { return loadRelaxed (inputGainTarget); }
double W1LimiterCore::getOutputGainTarget() const noexcept { return loadRelaxed (outputGainTarget); }

float W1LimiterCore::process (const float* inL, const float* inR, float* outL, float* outR, int count, int stride) noexcept
{
    const float inTarget = static_cast<float> (loadRelaxed (inputGainTarget));
    const float outTarget = static_cast<float> (loadRelaxed (outputGainTarget));
    const double coef = loadRelaxed (releaseCoef);
    double r = 1.0;

    for (int frame = 0; frame < count; ++frame)
    {
        inputGain += (inTarget - inputGain) * 0.001f;
        outputGain += (outTarget - outputGain) * 0.001f;

        const double left = *inL, right = *inR;
        double p = inputGain * std::max (std::abs (left), std::abs (right));
        if (p < 1.0)
            p = 1.0;

        double m = std::max (p, hold);
        hold = p;
        m = holdStage (hold2, index, m);
        m = holdStage (hold4, index, m);
        m = holdStage (hold8, index, m);
        m = holdStage (hold16, index, m);
        m = holdStage (hold32, index, m);

        double target = 1.0 / m;
        if (target > gain)
            target = target + coef * (gain - target);
        gain = target;
        const double g = gain;

        if (index == 0)
            acc1 = acc2 = 0.0;

        const double k = outputGain * sum2;

        sum1 = sum1 - ring1[static_cast<std::size_t> ((index + 26) & mask)] + g;
        acc1 += g;
        ring1[static_cast<std::size_t> (index)] = g;
        if (index == 37)
            sum1 = acc1;

        sum2 = sum2 - ring2[static_cast<std::size_t> ((index - 27) & mask)] + sum1;
        acc2 += sum1;
        ring2[static_cast<std::size_t> (index)] = sum1;
        if (index == 26)
            sum2 = acc2;

        const double delayedL = delayL[static_cast<std::size_t> (index)];
        const double delayedR = delayR[static_cast<std::size_t> (index)];
        delayL[static_cast<std::size_t> (index)] = left;
        delayR[static_cast<std::size_t> (index)] = right;
        *outL = static_cast<float> (std::clamp (delayedL * k, -1.0, 1.0));
        *outR = static_cast<float> (std::clamp (delayedR * k, -1.0, 1.0));

        index = (index + 1) & mask;
        r = std::min (r, sum2 / boxLength);

        inL += stride;
        inR += stride;
        outL += stride;
        outR += stride;
    }
    return static_cast<float> (r);
}

W1LimiterFx::W1LimiterFx()
    : Fx ("W1Limiter", std::make_unique<W1LimiterParametersWrapper>()),
      ranges { { { std::pow (10.0, -1.5), 1.0, 1.0 }, { std::pow (10.0, -1.5), 2.0, 1.0 }, { 0.001, 5.0, 0.2 } } }
{
    core.setParameters (1.0, 1.0, 0.2, 44100.0);
    addPolledTweak (limitAmount, 10.0);
}

W1LimiterFx::~W1LimiterFx() = default;

const TweakInfo& W1LimiterFx::getParameterInfo (int index) const
{
    if (index < 0)
        throw std::out_of_range ("limiter parameter index");
    return limiterInfos().at (static_cast<std::size_t> (index));
}

double W1LimiterFx::getValue (int index) const noexcept
{
    if (index < 0 || index >= 3)
        return 0.0;
    return loadRelaxed (ranges[static_cast<std::size_t> (index)].value);
}

Tweak& W1LimiterFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    if (index == limitAmount)
        t.setValue (getLimitAmount());
    else
    {
        const auto& r = ranges[static_cast<std::size_t> (index)];
        t.setValue ((getValue (index) - r.minimum) / (r.maximum - r.minimum));
    }
    return t;
}

void W1LimiterFx::setParameter (int index, const Tweak& tweak)
{
    if (index < 0 || index >= parameterCount)
        return;
    if (index != limitAmount)
    {
        auto& r = ranges[static_cast<std::size_t> (index)];
        // The tweak is kept as given; the limiter itself never leaves its
        // range, where a gain of 0 or below would put NaN on the outputs.
        const double value = r.minimum + (r.maximum - r.minimum) * tweak.getValue (0);
        storeRelaxed (r.value, std::isnan (value) ? loadRelaxed (r.value) : std::clamp (value, r.minimum, r.maximum));
        applyParameters();
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
}

void W1LimiterFx::applyParameters() noexcept
{
    core.setParameters (getValue (threshold), getValue (ceiling), getValue (release), loadRelaxed (sampleRate));
}

std::string W1LimiterFx::getParameterText (int index, int)
{
    char text[formatBufferSize] {};
    switch (index)
    {
        case threshold:
        case ceiling:
            std::snprintf (text, sizeof (text), "%.1fdB", 20.0 * std::log10 (getValue (index)));
            break;
        case release:
            // %.0f rounds halves to even.
            std::snprintf (text, sizeof (text), "%.0fms", getValue (index) * 1000.0);
            break;
        case limitAmount:
            return core::formatNumber (static_cast<double> (getLimitAmount()));
        default:
            break;
    }
    return text;
}

core::Ref<CombinableTweak::Combinator> W1LimiterFx::createCombinator (int index)
{
    if (index < 0 || index >= getNumTweaks())
        return {};
    return combinatorForKind (getTweakInfo (index).kind);
}

void W1LimiterFx::configureBusesImpl (audio::BusLayout& layout)
{
    layout.addInputPair ("w1In_0", "w1In_1");
    layout.addOutputPair ("w1Out_0", "w1Out_1");
}

void W1LimiterFx::prepareImpl (const audio::ProcessSetup& setup)
{
    storeRelaxed (sampleRate, setup.sampleRate);
    applyParameters();
    core.reset();
}

void W1LimiterFx::processImpl (audio::ProcessContext& context)
{
    // The core needs both channels: a mono (or empty) block passes unchanged.
    if (context.buffer == nullptr || context.buffer->getNumChannels() < 2)
        return;
    auto& b = *context.buffer;
    float* left = b.getWritePointer (0);
    float* right = b.getWritePointer (1);
    storeRelaxed (limitAmountValue, core.process (left, right, left, right, b.getNumSamples(), 1));
}
}
