#include <fx/fx_CombinableTweak.h>

#include <cmath>

namespace fx
{
bool BoolTweakCombinator::combine (const CombinableTweak& sources, double& out) const noexcept
{
    out = 0.0;
    bool any = false;
    for (int i = 0; i < sources.getCount(); ++i)
    {
        if (! sources.isActive (i))
            continue;
        any = true;
        if (sources.getBool (i))
        {
            out = 1.0;
            break;
        }
    }
    return any;
}

bool MeanTweakCombinator::combine (const CombinableTweak& sources, double& out) const noexcept
{
    double sum = 0.0;
    int activeCount = 0;
    for (int i = 0; i < sources.getCount(); ++i)
        if (sources.isActive (i))
        {
            sum += sources.valueTweak().getValue (i);
            ++activeCount;
        }
    out = activeCount > 0 ? sum / activeCount : 0.0;
    return activeCount > 0;
}

bool RMSTweakCombinator::combine (const CombinableTweak& sources, double& out) const noexcept
{
    double sum = 0.0;
    int activeCount = 0;
    for (int i = 0; i < sources.getCount(); ++i)
        if (sources.isActive (i))
        {
            const double v = sources.valueTweak().getValue (i);
            sum += v * v;
            ++activeCount;
        }
    out = activeCount > 0 ? std::sqrt (sum / activeCount) : 0.0;
    return activeCount > 0;
}

bool DefaultTweakCombinator::combine (const CombinableTweak& sources, double& out) const noexcept
{
    double product = 1.0;
    bool any = false;
    for (int i = 0; i < sources.getCount(); ++i)
        if (sources.isActive (i))
        {
            product *= sources.valueTweak().getValue (i);
            any = true;
        }
    out = product;
    return any;
}

bool FakeTweakCombinator::combine (const CombinableTweak& sources, double& out) const noexcept
{
    if (sources.isActive (0))
        out = sources.valueTweak().getValue (0);
    return true;
}

core::Ref<CombinableTweak::Combinator> combinatorForKind (int kind)
{
    if (kind == TweakInfo::switchKind)
        return core::Ref<CombinableTweak::Combinator> (new BoolTweakCombinator());
    if (kind == TweakInfo::continuousKind || kind == TweakInfo::bipolarKind)
        return core::Ref<CombinableTweak::Combinator> (new MeanTweakCombinator());
    return {};
}
}
