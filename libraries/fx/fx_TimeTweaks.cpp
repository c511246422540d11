#include <fx/fx_TimeTweaks.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fx
{
namespace
{
const double fullBeats[14] = { 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1, 2, 3, 4, 5, 6, 7, 8, 16 };
const char* const fullLabels[14] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "3", "4", "5", "6", "7", "8", "16" };
const double evenBeats[10] = { 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1, 2, 4, 8, 16 };
const char* const evenLabels[10] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16" };

const char* const optionSuffixes[4] = { "SyncOnBeat", "DiscardOddBeats", "BeatDivisions", "SyncOnBeatContinuous" };
const int optionKinds[4] = { TweakInfo::switchKind, TweakInfo::switchKind, TweakInfo::continuousKind, TweakInfo::switchKind };

constexpr double divisionEpsilon = 2.220446049250313e-16;
constexpr double beatLengthEpsilon = 0.001;
}

Tweak& TimeTweaks::Entry::option (int o) noexcept
{
    switch (o)
    {
        case syncOption: return sync;
        case discardOddOption: return discardOdd;
        case divisionOption: return division;
        default: return continuous;
    }
}

TimeTweaks::TimeTweaks (Tweakable& ownerToUse, ParametersWrapper& w)
    : effect (ownerToUse), wrapper (w), relay (ownerToUse)
{
    std::vector<ParametersWrapper::Parameter> list;
    wrapper.listParameters (list);
    entries.resize (list.size());

    for (std::size_t p = 0; p < list.size(); ++p)
    {
        auto& e = entries[p];
        e.isTime = list[p].isTime != 0;
        e.freeValue.setValue (list[p].defaultValue);
        if (! e.isTime)
            continue;

        for (int o = 0; o < optionsPerParameter; ++o)
        {
            TweakInfo info;
            info.name = list[p].name + optionSuffixes[o];
            info.kind = optionKinds[o];
            info.flag = 1;
            info.access = 3;
            info.defaultValue = list[p].defaultValue;
            info.channels = 0;
            infos.push_back (std::move (info));
            entryOfInfo.push_back (static_cast<int> (p));
        }
    }
}

TimeTweaks::~TimeTweaks() = default;

double TimeTweaks::divisionBeats (bool discardOdd, int index) noexcept
{
    index = std::clamp (index, 0, divisionCount (discardOdd) - 1);
    return discardOdd ? evenBeats[index] : fullBeats[index];
}

const char* TimeTweaks::divisionLabel (bool discardOdd, int index) noexcept
{
    index = std::clamp (index, 0, divisionCount (discardOdd) - 1);
    return discardOdd ? evenLabels[index] : fullLabels[index];
}

int TimeTweaks::divisionIndex (double value, bool discardOdd) noexcept
{
    // NaN counts as 0.
    const double v = value > 0.0 ? std::min (value, 1.0) : 0.0;
    const float single = static_cast<float> (v);
    const int steps = divisionCount (discardOdd) - 1;
    return static_cast<int> (std::trunc (static_cast<double> (single) * steps));
}

bool TimeTweaks::locate (int index, int& entry, int& option) const noexcept
{
    const int j = index - getOwnCount();
    if (j < 0 || j >= static_cast<int> (infos.size()))
        return false;
    entry = entryOfInfo[static_cast<std::size_t> (j)];
    option = j % optionsPerParameter;
    return entry >= 0;
}

const TweakInfo& TimeTweaks::getTweakInfo (int index) const
{
    const int j = index - getOwnCount();
    if (j < 0 || j >= static_cast<int> (infos.size()))
        throw std::out_of_range ("time option index");
    return infos[static_cast<std::size_t> (j)];
}

Tweak& TimeTweaks::getTweak (int index)
{
    int e = 0, o = 0;
    if (! locate (index, e, o))
        return InvalidTweak::instance;
    return entries[static_cast<std::size_t> (e)].option (o);
}

void TimeTweaks::setTweak (int index, const Tweak& tweak)
{
    int e = 0, o = 0;
    if (! locate (index, e, o))
        return;
    auto& entry = entries[static_cast<std::size_t> (e)];
    auto& option = entry.option (o);
    const double value = tweak.firstValue();
    const double old = option.firstValue();

    switch (o)
    {
        case syncOption:
        case discardOddOption:
            if (value == old)
                return;
            option.setValue (value);
            restoreOrRecompute (e);
            break;

        case divisionOption:
            if (std::abs (value - old) <= divisionEpsilon)
                return;
            option.setValue (value);
            if (entry.sync.getBool())
                for (int p = 0; p < getOwnCount(); ++p)
                    if (entries[static_cast<std::size_t> (p)].isTime && entries[static_cast<std::size_t> (p)].sync.getBool())
                        applyTime (p, false);
            break;

        default:
            if (value != old)
                option.setValue (value);
            break;
    }
}

void TimeTweaks::restoreOrRecompute (int parameter)
{
    auto& entry = entries[static_cast<std::size_t> (parameter)];
    if (entry.sync.getBool())
        applyTime (parameter, false);
    else
        wrapper.setFromTime (parameter, entry.freeValue.getValue(), true);
}

void TimeTweaks::applyTime (int parameter, bool continuous)
{
    wrapper.setFromTime (parameter, timeForParameter (parameter, continuous), false);
}

std::string TimeTweaks::getTweakText (int index, int)
{
    int e = 0, o = 0;
    if (! locate (index, e, o))
        return {};
    const auto& entry = entries[static_cast<std::size_t> (e)];
    if (o == divisionOption)
    {
        const bool discardOdd = entry.discardOdd.getBool();
        return divisionLabel (discardOdd, divisionIndex (entry.division.getValue(), discardOdd));
    }
    return const_cast<Entry&> (entry).option (o).getBool() ? "On" : "Off";
}

double TimeTweaks::timeForParameter (int parameter, bool continuous) const
{
    if (parameter < 0 || parameter >= getOwnCount())
        return 0.0;
    const auto& entry = entries[static_cast<std::size_t> (parameter)];
    const bool discardOdd = entry.discardOdd.getBool();
    const int last = divisionCount (discardOdd) - 1;
    int index = divisionIndex (entry.division.getValue(), discardOdd);
    const double beat = getBeatLength (continuous);
    double ms = divisionBeats (discardOdd, index) * beat;

    double minMs = 0.0, maxMs = 0.0;
    wrapper.getTimeRange (parameter, minMs, maxMs);

    if (ms < minMs)
    {
        while (ms < minMs && index < last)
            ms = divisionBeats (discardOdd, ++index) * beat;
    }
    else
    {
        while (ms > maxMs && index > 0)
            ms = divisionBeats (discardOdd, --index) * beat;
    }

    return std::clamp (ms, minMs, std::max (minMs, maxMs));
}

void TimeTweaks::updateTimeParameters (bool continuous)
{
    bool updated = false;
    for (int p = 0; p < getOwnCount(); ++p)
    {
        const auto& entry = entries[static_cast<std::size_t> (p)];
        if (! entry.isTime || ! entry.sync.getBool())
            continue;
        if (continuous && ! entry.continuous.getBool())
            continue;
        applyTime (p, continuous);
        updated = true;
    }
    if (updated)
        notifyEffect();
}

void TimeTweaks::notifyEffect()
{
    if (relay.isMessageThread())
        effect.notifyChanged();
    else
        relay.triggerAsyncUpdate();
}

void TimeTweaks::setBeatLength (double ms, bool continuous)
{
    if (! (ms > 0.0))
        ms = defaultBeatLengthMs;

    if (! continuous)
        storeRelaxed (continuousBeatLength, ms);

    double& compared = continuous ? continuousBeatLength : beatLength;
    if (std::abs (ms - loadRelaxed (compared)) > beatLengthEpsilon)
    {
        storeRelaxed (compared, ms);
        updateTimeParameters (continuous);
    }
}

double TimeTweaks::getBeatLength (bool continuous) const noexcept
{
    return loadRelaxed (continuous ? continuousBeatLength : beatLength);
}

void TimeTweaks::setFreeValue (int parameter, const Tweak& tweak) noexcept
{
    if (parameter >= 0 && parameter < getOwnCount())
        entries[static_cast<std::size_t> (parameter)].freeValue.setValue (tweak.firstValue());
}

double TimeTweaks::getFreeValue (int parameter) const noexcept
{
    if (parameter < 0 || parameter >= getOwnCount())
        return 0.0;
    return entries[static_cast<std::size_t> (parameter)].freeValue.getValue();
}
}
