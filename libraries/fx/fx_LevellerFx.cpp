#include <fx/fx_LevellerFx.h>

#include <stdexcept>

namespace fx
{
int LevellerFx::countChannels (Fx& fx, bool inputs)
{
    audio::BusLayout layout;
    fx.configureBuses (layout);
    return inputs ? layout.getInputCount() : layout.getOutputCount();
}

LevellerFx::LevellerFx (Fx& w)
    : Fx (w.getName() + "Modulator", nullptr),
      wrapped (&w),
      input (countChannels (w, true)),
      output (countChannels (w, false))
{
}

LevellerFx::~LevellerFx() = default;

const TweakInfo& LevellerFx::getParameterInfo (int index) const
{
    static const TweakInfo infos[parameterCount] = { { "Input gain", TweakInfo::continuousKind, 0, 3, 1.0, 1, 0 },
                                                     { "Output gain", TweakInfo::continuousKind, 0, 3, 1.0, 1, 0 } };
    if (index < 0 || index >= parameterCount)
        throw std::out_of_range ("leveller parameter");
    return infos[index];
}

Tweak& LevellerFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    values[index].setValue (gainMapping.toNormalised (getStage (index).getTargetGain()));
    return values[index];
}

void LevellerFx::setParameter (int index, const Tweak& tweak)
{
    if (index < 0 || index >= parameterCount)
        return;
    const double x = tweak.getValue (0);
    if (! isUsable (x))
        return;
    getStage (index).setTargetGain (gainMapping.toUnit (x));
    values[index].copyFrom (tweak);
}

std::string LevellerFx::getParameterText (int index, int)
{
    if (index < 0 || index >= parameterCount)
        return {};
    return dbText (getStage (index).getTargetGain(), gainMapping.minDb);
}

core::Ref<CombinableTweak::Combinator> LevellerFx::createCombinator (int index)
{
    if (index < 0 || index >= parameterCount)
        return {};
    return core::Ref<CombinableTweak::Combinator> (new RMSTweakCombinator());
}

void LevellerFx::setIdle (bool idle)
{
    input.setUnity (idle);
    output.setUnity (idle);
    wrapped->setIdle (idle);
}

void LevellerFx::prepareImpl (const audio::ProcessSetup& setup)
{
    input.prepare (setup);
    wrapped->prepare (setup);
    output.prepare (setup);
}

void LevellerFx::processImpl (audio::ProcessContext& context)
{
    input.process (context);
    wrapped->process (context);
    output.process (context);
}

void LevellerFx::releaseImpl()
{
    input.release();
    wrapped->release();
    output.release();
}
}
