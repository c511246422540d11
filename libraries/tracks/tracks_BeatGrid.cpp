#include "tracks_BeatGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace tracks
{
namespace
{
/** Nearest integer, halves to the even neighbour. */
double roundEven (double x) noexcept { return std::nearbyint (x); }

/** Non-negative remainder. */
int64_t modulo (int64_t a, int64_t b) noexcept
{
    const auto r = a % b;
    return r < 0 ? r + b : r;
}

/** Beats further than this from the first beat have no grid point that a
    double can tell from its neighbours; such positions are answered as they
    are, so the stepping loops below always end. */
constexpr double maximumBeatIndex = 1099511627776.0; // 2^40

/** The stepping loops need a handful of rounds by construction; this only
    guards them against input that no track has. */
constexpr int maximumSteps = 64;

/** Largest k * unit (k from maxK down to 1) below limit, or 0. */
double largestFraction (double unit, int maxK, double limit) noexcept
{
    for (int k = maxK; k >= 1; --k)
        if (k * unit < limit)
            return k * unit;
    return 0.0;
}
}

//==============================================================================
BeatGridBase::BeatGridBase (double t, double length, double start, int32_t f)
    : flags (f), tempo (t == 0.0 ? 120.0 : t), trackLength (length), gridStart (start)
{
}

BeatGridBase::BeatGridBase (const BeatGridBase& other)
    : displayOption (other.displayOption), masterDownBeat (other.masterDownBeat), flags (other.flags),
      tempo (other.tempo), trackLength (other.trackLength), gridStart (other.gridStart)
{
}

BeatGridBase::~BeatGridBase() = default;

BeatGridRange BeatGridBase::getRangeFromGridStart (double x) const
{
    if (gridStart <= x && x < trackLength)
        return { gridStart, trackLength - gridStart };
    return {};
}

juce::String BeatGridBase::formatBarAndBeat (int64_t distance)
{
    const int64_t bar = (distance - modulo (distance, 4)) / 4 + 1;
    return juce::String (bar) + "." + juce::String (modulo (distance, 4) + 1);
}

double BeatGridBase::getNearestBeat (double position, int resolution, double offset) const
{
    const double previous = getPreviousBeat (position, resolution, offset);
    const double next = getNextBeat (position, resolution, offset);
    return position - previous < next - position ? previous : next;
}

void BeatGridBase::setMasterDownBeatNear (double position)
{
    const double previous = getPreviousBeat (position, oneBeat, 0.0);
    const double next = getNextBeat (position, oneBeat, 0.0);
    setMasterDownBeatAt (position - previous < next - position ? previous : next);
    flags |= editedByUser;
}

//==============================================================================
EmptyBeatGrid::EmptyBeatGrid() : BeatGridBase (0.0, 0.0, 0.0, 0)
{
    tempo = 0.0;
}

std::unique_ptr<BeatGridBase> EmptyBeatGrid::clone() const { return std::make_unique<EmptyBeatGrid>(); }
std::unique_ptr<BeatGridBase> EmptyBeatGrid::createSubGrid (BeatGridRange) const { return std::make_unique<EmptyBeatGrid>(); }

//==============================================================================
StraightBeatGrid::StraightBeatGrid (double t, double fb, double length, double start)
    : StraightBeatGrid (t, fb, length, start, constantTempo)
{
}

StraightBeatGrid::StraightBeatGrid (double t, double fb, double length, double start, int32_t f)
    : BeatGridBase (t, length, start, f), firstBeat (fb)
{
}

double StraightBeatGrid::getMasterDownBeatPosition (double) const
{
    return firstBeat + getBeatLength() * masterDownBeat;
}

void StraightBeatGrid::setMasterDownBeatAt (double x)
{
    if (! std::isfinite (x) || tempo <= 0.0)
        return;
    const double index = roundEven ((x - firstBeat) / getBeatLength());
    if (! (std::abs (index) <= maximumBeatIndex))
        return;
    masterDownBeat = (int32_t) modulo ((int64_t) index, 16);
}

void StraightBeatGrid::setTempo (double, double t)
{
    if (t == tempo || ! (t > 0.0 && t < 1000.0))
        return;

    // The beats are respaced around the master downbeat; a grid without one
    // keeps its first beat in place (and still has no master downbeat).
    const bool withDownBeat = masterDownBeat >= 0;
    double p = withDownBeat ? getMasterDownBeatPosition() : firstBeat;
    const double c = 60000.0 / t;
    const double d = gridStart + c;

    if (p >= d)
    {
        // The smallest count >= 1 with p - count * c < d, worked out at once
        // and then settled by single steps against rounding.
        double count = std::max (1.0, std::floor ((p - d) / c) + 1.0);
        while (count > 1.0 && p - (count - 1.0) * c < d)
            count -= 1.0;
        for (int i = 0; i < maximumSteps && p - count * c >= d; ++i)
            count += 1.0;
        p -= count * c;
        masterDownBeat = (int32_t) std::min (count, (double) std::numeric_limits<int32_t>::max());
    }
    else
    {
        masterDownBeat = 0;
    }
    if (! withDownBeat)
        masterDownBeat = -1;

    tempo = t;
    firstBeat = p;
}

void StraightBeatGrid::shift (double, double amount)
{
    if (! std::isfinite (amount) || tempo <= 0.0)
        return;

    const double length = getBeatLength();
    firstBeat += amount;

    if (firstBeat < 0.0)
    {
        // One beat later and one master-downbeat index less (wrapping to the
        // fourth beat of a bar) per round, as many rounds as beats are needed.
        double rounds = std::ceil (-firstBeat / length);
        while (rounds > 0.0 && firstBeat + rounds * length < 0.0)
            rounds += 1.0;
        while (rounds > 1.0 && firstBeat + (rounds - 1.0) * length >= 0.0)
            rounds -= 1.0;
        firstBeat += rounds * length;

        auto step = [this]
        {
            const int32_t old = masterDownBeat;
            masterDownBeat = old - 1;
            if (masterDownBeat < 0)
                masterDownBeat = old + 3;
        };
        while (rounds > 0.0 && (masterDownBeat < 0 || masterDownBeat > 3))
        {
            step();
            rounds -= 1.0;
        }
        for (int i = (int) std::fmod (rounds, 4.0); i > 0; --i)
            step();
    }

    gridStart = std::min (firstBeat, gridStart);
}

void StraightBeatGrid::moveBeat (double a, double b)
{
    if (! std::isfinite (a) || ! std::isfinite (b) || tempo <= 0.0)
        return;

    const double c = getNearestBeat (a, oneBeat, 0.0);
    double h = a + b;
    const double p = getMasterDownBeatPosition();
    if (h == p)
        return;

    const double index = roundEven ((c - firstBeat) / getBeatLength());
    if (! (std::abs (index) <= maximumBeatIndex))
        return;
    auto l = (int64_t) index;
    if (l == masterDownBeat)
        ++l;

    int64_t m;
    if (masterDownBeat < l)
    {
        m = l - masterDownBeat;
        h = h - p;
    }
    else
    {
        m = masterDownBeat - l;
        h = p - h;
    }
    setTempo (a, 60000.0 / (h / (double) m));
}

BeatGridRange StraightBeatGrid::getRange (double x) const
{
    return getRangeFromGridStart (x);
}

double StraightBeatGrid::getPreviousBeat (double p, int r, double o) const
{
    const double length = getBeatLength();
    if (! std::isfinite (p) || ! (length > 0.0) || ! std::isfinite (length))
        return p;

    int64_t f = 0;
    if (! (p <= firstBeat || isNearlyZero (p - firstBeat)))
    {
        const double g = (p - firstBeat) / length;
        if (! (g <= maximumBeatIndex))
            return p;
        f = (int64_t) (isNearlyZero (g - roundEven (g)) ? roundEven (g) : std::floor (g));
    }

    double h = firstBeat + (double) f * length;
    const double diff = p - h;
    double step = length;
    const int64_t m = masterDownBeat % 4;

    switch (r)
    {
        case eighthBeat:
            step = length / 8.0;
            h += largestFraction (step, 7, diff);
            break;
        case quarterBeat:
            step = length / 4.0;
            h += largestFraction (step, 3, diff);
            break;
        case halfBeat:
            step = length / 2.0;
            if (diff > step)
                h += step;
            break;
        case twoBeats:
            if (f - m >= 0 && (f - m) % 2 != 0)
                --f;
            h = firstBeat + (double) m * length + (double) (f - m) * length;
            step = 2.0 * length;
            break;
        case oneBar:
            f -= modulo (f - m, 4);
            h = firstBeat + (double) m * length + (double) (f - m) * length;
            step = 4.0 * length;
            break;
        case sixteenBeats:
            f -= modulo (f - masterDownBeat, 16);
            h = getMasterDownBeatPosition() + (double) (f - masterDownBeat) * length;
            step = 16.0 * length;
            break;
        default:
            break;
    }

    h -= o;

    if (p < h)
    {
        for (int i = 0; i < maximumSteps && p < h; ++i)
            h -= step;
    }
    else
    {
        for (int i = 0; i < maximumSteps && p - h > step; ++i)
            h += step;
    }
    return h;
}

double StraightBeatGrid::getNextBeat (double p, int r, double o) const
{
    const double length = getBeatLength();
    if (! std::isfinite (p) || ! (length > 0.0) || ! std::isfinite (length))
        return p;

    int64_t f = 0;
    if (! (p < firstBeat || isNearlyZero (p - firstBeat)))
    {
        const double g = (p - firstBeat) / length;
        if (! (g <= maximumBeatIndex))
            return p;
        f = (int64_t) (isNearlyZero (g - roundEven (g)) ? roundEven (g) : std::ceil (g));
    }

    double h = firstBeat + (double) f * length;
    const double diff = h - p;
    double step = length;
    const int64_t m = masterDownBeat % 4;

    switch (r)
    {
        case eighthBeat:
            step = length / 8.0;
            h -= largestFraction (step, 7, diff);
            break;
        case quarterBeat:
            step = length / 4.0;
            h -= largestFraction (step, 3, diff);
            break;
        case halfBeat:
            step = length / 2.0;
            if (diff > step)
                h -= step;
            break;
        case twoBeats:
            // The even beats counted from the master downbeat, two beats a
            // step, as the previous grid point takes them.
            if ((f - m) % 2 != 0)
                ++f;
            h = firstBeat + (double) m * length + (double) (f - m) * length;
            step = 2.0 * length;
            break;
        case oneBar:
        {
            f += modulo (m - f, 4);
            const double base = firstBeat + (double) m * length;
            h = base + (double) (f - m - 4) * length;
            step = 4.0 * length;
            if (p > h)
                h = base + (double) (f - m) * length;
            break;
        }
        case sixteenBeats:
        {
            const int64_t boundary = f + modulo (masterDownBeat - f, 16);
            const double q = getMasterDownBeatPosition() + (double) (boundary - masterDownBeat - 16) * length;
            h = p <= q ? q : getMasterDownBeatPosition() + (double) (boundary - masterDownBeat) * length;
            step = 16.0 * length;
            break;
        }
        default:
            break;
    }

    h -= o;

    if (p > h)
    {
        for (int i = 0; i < maximumSteps && h < p; ++i)
            h += step;
    }
    else
    {
        for (int i = 0; i < maximumSteps && h - p > step; ++i)
            h -= step;
    }
    return h;
}

juce::String StraightBeatGrid::getBeatLabel (double position) const
{
    const double length = getBeatLength();
    if (! std::isfinite (position) || ! (length > 0.0))
        return {};
    const double index = roundEven ((position - firstBeat) / length);
    if (! (std::abs (index) <= maximumBeatIndex))
        return {};
    return formatBarAndBeat ((int64_t) index - std::max (masterDownBeat, 0));
}

std::unique_ptr<BeatGridBase> StraightBeatGrid::clone() const
{
    return std::unique_ptr<BeatGridBase> (new StraightBeatGrid (*this));
}

std::unique_ptr<BeatGridBase> StraightBeatGrid::createSubGrid (BeatGridRange range) const
{
    const double s = range.start;
    auto grid = std::make_unique<StraightBeatGrid> (getTempoAt (s), getNextBeat (s, oneBeat, 0.0) - s, range.length,
                                                    gridStart - s, constantTempo);
    grid->setMasterDownBeatAt (getNextBeat (s, sixteenBeats, 0.0) - s);
    return grid;
}

bool StraightBeatGrid::isThirdBeatOfBar (int64_t beatIndex) const noexcept
{
    const int64_t distance = beatIndex - masterDownBeat;
    return distance % 2 == 0 && distance % 4 != 0;
}

//==============================================================================
GenericBeatGrid::GenericBeatGrid (double t, double length, double start, int32_t f)
    : BeatGridBase (t, length, start, f & genericMask)
{
}

uint8_t GenericBeatGrid::flagsForDistance (int64_t distance, bool eightOnlyOffPhrase)
{
    uint8_t result = 0;
    const auto c4 = modulo (distance, 4), c8 = modulo (distance, 8), c16 = modulo (distance, 16);
    if (c4 == 0)
        result |= barFlag;
    else if (c4 % 2 == 0)
        result |= thirdBeatFlag;
    if (c8 == 0 && ! (eightOnlyOffPhrase && c16 == 0))
        result |= eightBeatsFlag;
    if (c16 == 0)
        result |= phraseFlag;
    return result;
}

double GenericBeatGrid::getMasterDownBeatPosition (double) const
{
    return masterDownBeat >= 0 && (size_t) masterDownBeat < beats.size() ? beats[(size_t) masterDownBeat].position : 0.0;
}

int GenericBeatGrid::findPreviousBeat (double p, int r) const
{
    auto it = std::lower_bound (beats.begin(), beats.end(), p, [] (const Beat& b, double x) { return b.position < x; });
    if (it == beats.end())
        return -1;
    auto q = (int) (it - beats.begin());
    if (beats[(size_t) q].position != p && q > 0)
        --q;

    auto has = [this] (int i, uint8_t flag) { return i >= 0 && (beats[(size_t) i].flags & flag) != 0; };

    if (r == twoBeats)
    {
        while (q > 0 && ! has (q, barFlag) && ! has (q - 2, barFlag))
            --q;
    }
    else if (r == oneBar)
    {
        while (q > 0 && ! has (q, barFlag))
            --q;
    }
    return q;
}

int GenericBeatGrid::findNextBeat (double p, int r) const
{
    auto it = std::upper_bound (beats.begin(), beats.end(), p, [] (double x, const Beat& b) { return x < b.position; });
    if (it == beats.end())
        return -1;
    auto q = (int) (it - beats.begin());
    if (q == 0)
        return 0;
    if (beats[(size_t) q - 1].position == p)
        return q - 1;

    const int n = (int) beats.size();
    auto has = [this, n] (int i, uint8_t flag) { return i < n && (beats[(size_t) i].flags & flag) != 0; };

    if (r == twoBeats)
    {
        while (q < n && ! has (q, barFlag) && ! has (q + 2, barFlag))
            ++q;
    }
    else if (r == oneBar)
    {
        while (q < n && ! has (q, barFlag))
            ++q;
    }
    return q < n ? q : -1;
}

double GenericBeatGrid::getTempoAt (double p) const
{
    if (beats.empty() || ! (p > beats.front().position) || p > beats.back().position || beats.size() < 2)
        return tempo;
    auto q = findPreviousBeat (p, oneBeat);
    if (q < 0)
        return tempo;
    if (q == (int) beats.size() - 1)
        --q;
    const double interval = beats[(size_t) q + 1].position - beats[(size_t) q].position;
    return interval > 0.0 ? 60000.0 / interval : tempo;
}

void GenericBeatGrid::markMasterDownBeat (double x, bool recompute)
{
    auto it = std::lower_bound (beats.begin(), beats.end(), x, [] (const Beat& b, double v) { return b.position < v; });
    if (it == beats.end() || it->position != x || (it->flags & masterDownBeatFlag) != 0)
        return;

    if (masterDownBeat >= 0 && (size_t) masterDownBeat < beats.size())
        beats[(size_t) masterDownBeat].flags &= (uint8_t) ~masterDownBeatFlag;
    it->flags |= masterDownBeatFlag;
    masterDownBeat = (int32_t) (it - beats.begin());

    if (recompute)
        for (size_t j = 0; j < beats.size(); ++j)
            beats[j].flags = (uint8_t) ((beats[j].flags & masterDownBeatFlag)
                                        | flagsForDistance ((int64_t) j - masterDownBeat, false));
}

void GenericBeatGrid::setTempo (double, double t)
{
    if (t == tempo || ! (t > 0.0 && t < 1000.0))
        return;

    tempo = t;
    if ((flags & constantTempo) != 0 && masterDownBeat >= 0 && (size_t) masterDownBeat < beats.size())
    {
        const double length = 60000.0 / t;
        for (auto i = masterDownBeat - 1; i >= 0; --i)
            beats[(size_t) i].position = beats[(size_t) i + 1].position - length;
        for (auto i = (size_t) masterDownBeat + 1; i < beats.size(); ++i)
            beats[i].position = beats[i - 1].position + length;
    }
    flags |= editedByUser;
}

void GenericBeatGrid::shift (double, double a)
{
    if (a == 0.0 || ! std::isfinite (a) || (flags & constantTempo) == 0)
        return;

    const double length = 60000.0 / tempo;
    if (! (length > 0.0) || ! std::isfinite (length))
        return;

    if (a < 0.0)
    {
        auto firstKept = std::find_if (beats.begin(), beats.end(), [a] (const Beat& b) { return b.position + a >= 0.0; });
        beats.erase (beats.begin(), firstKept);

        if (masterDownBeat >= 0)
        {
            masterDownBeat = -1;
            for (int i = 0; i < std::min (4, (int) beats.size()); ++i)
                if ((beats[(size_t) i].flags & barFlag) != 0)
                {
                    masterDownBeat = i;
                    break;
                }
        }

        if (! beats.empty())
        {
            for (double next = beats.back().position + length; next < trackLength; next += length)
                beats.push_back ({ next, flagsForDistance ((int64_t) beats.size() - masterDownBeat, true) });
            gridStart = std::min (gridStart, beats.front().position);
        }
    }
    else
    {
        while (! beats.empty() && beats.back().position + a > trackLength)
            beats.pop_back();

        if (! beats.empty())
        {
            std::vector<double> earlier;
            for (double previous = beats.front().position - length; previous >= gridStart; previous -= length)
                earlier.push_back (previous);

            const auto added = (int64_t) earlier.size();
            masterDownBeat = (int32_t) ((masterDownBeat + added) % 4);

            std::vector<Beat> prepended;
            prepended.reserve (earlier.size());
            for (auto i = (int64_t) earlier.size() - 1; i >= 0; --i)
            {
                const auto index = (int64_t) prepended.size();
                prepended.push_back ({ earlier[(size_t) i], flagsForDistance (index - masterDownBeat, true) });
            }
            beats.insert (beats.begin(), prepended.begin(), prepended.end());
        }
    }

    for (auto& b : beats)
        b.position += a;
    flags |= editedByUser;
}

void GenericBeatGrid::moveBeat (double a, double b)
{
    if (! std::isfinite (a) || ! std::isfinite (b) || beats.empty())
        return;

    const int previous = findPreviousBeat (a, oneBeat);
    const int next = findNextBeat (a, oneBeat);
    int chosen;
    if (previous < 0)
        chosen = next;
    else if (next < 0)
        chosen = previous;
    else
        chosen = a - beats[(size_t) previous].position < beats[(size_t) next].position - a ? previous : next;
    if (chosen < 0)
        return;

    if ((flags & constantTempo) != 0)
    {
        if (masterDownBeat < 0 || (size_t) masterDownBeat >= beats.size() || chosen == masterDownBeat)
            return;
        const double span = b + beats[(size_t) chosen].position - beats[(size_t) masterDownBeat].position;
        setTempo (a, 60000.0 / (span / (double) (chosen - masterDownBeat)));
    }
    else
    {
        beats[(size_t) chosen].position += b;
    }
    flags |= editedByUser;
}

BeatGridRange GenericBeatGrid::getRange (double x) const
{
    return getRangeFromGridStart (x);
}

double GenericBeatGrid::getPreviousBeat (double p, int r, double) const
{
    if (std::isnan (p))
        return p;
    const int search = (r == twoBeats || r == oneBar) ? r : oneBeat;
    const int q = findPreviousBeat (p, search);
    if (q < 0)
        return p;
    const double qp = beats[(size_t) q].position;
    if (r < eighthBeat || r > halfBeat)
        return qp;

    const int s = qp != p ? findNextBeat (p, oneBeat) : findNextBeat (p + 0.001, oneBeat);
    double c;
    if (s >= 0)
        c = beats[(size_t) s].position - qp;
    else
    {
        const int before = findPreviousBeat (qp - 0.001, oneBeat);
        c = before >= 0 ? qp - beats[(size_t) before].position : 0.0;
    }
    if (c == 0.0)
        return qp;

    const double b = p - qp;
    switch (r)
    {
        case eighthBeat: return qp + largestFraction (c / 8.0, 7, b);
        case quarterBeat: return qp + largestFraction (c / 4.0, 3, b);
        default: return qp + (c / 2.0 < b ? c / 2.0 : 0.0);
    }
}

double GenericBeatGrid::getNextBeat (double p, int r, double) const
{
    if (std::isnan (p))
        return p;
    const int search = (r == twoBeats || r == oneBar) ? r : oneBeat;
    const int q = findNextBeat (p, search);
    if (q < 0)
        return p;
    const double qp = beats[(size_t) q].position;
    if (r < eighthBeat || r > halfBeat)
        return qp;

    const int previous = findPreviousBeat (p, oneBeat);
    if (previous == q || previous < 0)
        return qp;

    const double c = qp - beats[(size_t) previous].position;
    const double b = qp - p;
    switch (r)
    {
        case eighthBeat: return qp - largestFraction (c / 8.0, 7, b);
        case quarterBeat: return qp - largestFraction (c / 4.0, 3, b);
        default: return qp - (c / 2.0 < b ? c / 2.0 : 0.0);
    }
}

juce::String GenericBeatGrid::getBeatLabel (double position) const
{
    if (beats.empty() || std::isnan (position))
        return {};
    int q = findPreviousBeat (position, oneBeat);
    if (q < 0)
        q = (int) beats.size() - 1;
    return formatBarAndBeat ((int64_t) q - std::max (masterDownBeat, 0));
}

std::unique_ptr<BeatGridBase> GenericBeatGrid::clone() const
{
    return std::unique_ptr<BeatGridBase> (new GenericBeatGrid (*this));
}

void GenericBeatGrid::sortBeats()
{
    std::stable_sort (beats.begin(), beats.end(), [] (const Beat& a, const Beat& b) { return a.position < b.position; });
}

std::unique_ptr<StraightBeatGrid> GenericBeatGrid::toStraightBeatGrid() const
{
    auto grid = std::make_unique<StraightBeatGrid> (tempo, getFirstBeatPosition(), trackLength, gridStart,
                                                    constantTempo | flags);
    const double p = getMasterDownBeatPosition();
    grid->shift (0.0, p - grid->getNearestBeat (p, oneBeat, 0.0));
    grid->setMasterDownBeatAt (p);
    return grid;
}

//==============================================================================
ComposedBeatGrid::ComposedBeatGrid (double t, double length) : BeatGridBase (t, length, 0.0, composed) {}

ComposedBeatGrid::ComposedBeatGrid (double t, double length, double start, int32_t f) : BeatGridBase (t, length, start, f) {}

ComposedBeatGrid::ComposedBeatGrid (const BeatGridBase& grid)
    : BeatGridBase (grid.getTempo(), grid.getTrackLength(), 0.0, composed)
{
    subGrids.push_back (grid.clone());
}

bool ComposedBeatGrid::isEdited() const
{
    if (subGrids.empty())
        return false;
    return subGrids.size() == 1 ? subGrids.front()->isEdited() : true;
}

bool ComposedBeatGrid::isStraight() const
{
    return subGrids.size() == 1 && subGrids.front()->isStraight();
}

int ComposedBeatGrid::findSubGrid (double x, bool strict) const
{
    if (subGrids.empty())
        return -1;
    if (x < subGrids.front()->getFirstBeatPosition (x))
        return strict ? -1 : 0;
    for (size_t i = subGrids.size(); i-- > 0;)
        if (subGrids[i]->getFirstBeatPosition (x) <= x)
            return (int) i;
    return strict ? -1 : (int) subGrids.size() - 1;
}

double ComposedBeatGrid::getTempoAt (double x) const
{
    const int i = findSubGrid (x, false);
    return i < 0 ? tempo : subGrids[(size_t) i]->getTempoAt (x);
}

void ComposedBeatGrid::setMasterDownBeatAt (double x)
{
    const int i = findSubGrid (x, true);
    if (i >= 0)
        subGrids[(size_t) i]->setMasterDownBeatAt (x);
}

double ComposedBeatGrid::getMasterDownBeatPosition (double x) const
{
    const int i = findSubGrid (x, false);
    return i < 0 ? 0.0 : subGrids[(size_t) i]->getMasterDownBeatPosition (x);
}

double ComposedBeatGrid::getFirstBeatPosition (double x) const
{
    const int i = findSubGrid (x, false);
    return i < 0 ? 0.0 : subGrids[(size_t) i]->getFirstBeatPosition (x);
}

void ComposedBeatGrid::setTempo (double x, double t)
{
    if (! (t > 0.0 && t < 1000.0))
        return;
    if (subGrids.empty())
    {
        tempo = t;
        return;
    }
    const int i = findSubGrid (x, true);
    if (i < 0)
        return;
    if (askToMakeBeatGridConstant (subGrids[(size_t) i], true))
        subGrids[(size_t) i]->setTempo (x, t);
}

void ComposedBeatGrid::shift (double x, double a)
{
    const int i = findSubGrid (x, true);
    if (i < 0)
        return;
    subGrids[(size_t) i]->shift (x, a);
    subGrids[(size_t) i]->snapGridStartToFirstBeat();
    sortSubGrids();
}

void ComposedBeatGrid::moveBeat (double x, double a)
{
    const int i = findSubGrid (x, true);
    if (i < 0)
        return;
    subGrids[(size_t) i]->moveBeat (x, a);
    sortSubGrids();
}

void ComposedBeatGrid::addSubGrid (double x, double t)
{
    if (! std::isfinite (x))
        return;
    if (subGrids.empty())
    {
        auto grid = std::make_unique<StraightBeatGrid> (t, x, trackLength, x);
        grid->setMasterDownBeatAt (x);
        subGrids.push_back (std::move (grid));
        return;
    }
    const int i = findSubGrid (x, true);
    if (i >= 0 && subGrids[(size_t) i]->getFirstBeatPosition (x) == x)
        return;
    auto grid = std::make_unique<StraightBeatGrid> (getTempoAt (x), x, trackLength, x);
    grid->setMasterDownBeatAt (x);
    subGrids.push_back (std::move (grid));
    sortSubGrids();
}

void ComposedBeatGrid::removeSubGrid (double x)
{
    const int i = findSubGrid (x, true);
    if (i >= 0)
        subGrids.erase (subGrids.begin() + i);
}

BeatGridRange ComposedBeatGrid::getRange (double x) const
{
    if (! (0.0 <= x && x < trackLength))
        return {};
    const int i = findSubGrid (x, true);
    if (i < 0)
        return {};
    auto range = subGrids[(size_t) i]->getRange (x);
    if ((size_t) i + 1 < subGrids.size())
        range.length = subGrids[(size_t) i + 1]->getGridStart() - range.start;
    return range;
}

double ComposedBeatGrid::getPreviousBeat (double x, int r, double o) const
{
    const int i = findSubGrid (x, false);
    return i < 0 ? x : subGrids[(size_t) i]->getPreviousBeat (x, r, o);
}

double ComposedBeatGrid::getNextBeat (double x, int r, double o) const
{
    const int i = findSubGrid (x, false);
    return i < 0 ? x : subGrids[(size_t) i]->getNextBeat (x, r, o);
}

juce::String ComposedBeatGrid::getBeatLabel (double x) const
{
    const int i = findSubGrid (x, true);
    if (i < 0)
        return {};
    return juce::String::charToString ((juce::juce_wchar) ('A' + i)) + " " + subGrids[(size_t) i]->getBeatLabel (x);
}

std::unique_ptr<BeatGridBase> ComposedBeatGrid::clone() const
{
    auto copy = std::make_unique<ComposedBeatGrid> (tempo, trackLength, gridStart, flags);
    copy->masterDownBeat = masterDownBeat;
    copy->displayOption = displayOption;
    for (const auto& sub : subGrids)
        copy->subGrids.push_back (sub->clone());
    copy->sortSubGrids();
    return copy;
}

std::unique_ptr<BeatGridBase> ComposedBeatGrid::createSubGrid (BeatGridRange range) const
{
    const double s = range.start;
    const int i = findSubGrid (s, true);
    if (i < 0)
        return std::make_unique<ComposedBeatGrid> (getTempoAt (s), range.length, 0.0, composed);

    auto result = std::make_unique<ComposedBeatGrid> (subGrids[(size_t) i]->getTempoAt (s), range.length, 0.0, composed);
    if (auto part = subGrids[(size_t) i]->createSubGrid (range))
        result->subGrids.push_back (std::move (part));
    for (size_t j = (size_t) i + 1; j < subGrids.size(); ++j)
    {
        const double start = subGrids[j]->getGridStart();
        if (s <= start && start <= s + range.length)
            if (auto part = subGrids[j]->createSubGrid (range))
                result->subGrids.push_back (std::move (part));
    }
    result->sortSubGrids();
    return result;
}

void ComposedBeatGrid::appendSubGrid (std::unique_ptr<BeatGridBase> grid)
{
    if (grid == nullptr)
        return;
    subGrids.push_back (std::move (grid));
    sortSubGrids();
}

void ComposedBeatGrid::sortSubGrids()
{
    std::stable_sort (subGrids.begin(), subGrids.end(), [] (const auto& a, const auto& b)
                      { return a->getFirstBeatPosition (0.0) < b->getFirstBeatPosition (0.0); });
}

std::unique_ptr<StraightBeatGrid> ComposedBeatGrid::toStraightBeatGrid() const
{
    const double t = subGrids.empty() ? tempo : subGrids.front()->getTempoAt (0.0);
    const double first = subGrids.empty() ? gridStart : subGrids.front()->getFirstBeatPosition (0.0);
    auto grid = std::make_unique<StraightBeatGrid> (t, first, trackLength, 0.0);
    const double p = getMasterDownBeatPosition (0.0);
    grid->shift (0.0, p - grid->getNearestBeat (p, oneBeat, 0.0));
    grid->setMasterDownBeatAt (p);
    return grid;
}

//==============================================================================
namespace
{
BeatGridQuestion& questionSeam()
{
    static BeatGridQuestion question;
    return question;
}
}

void setBeatGridQuestionForTesting (BeatGridQuestion question)
{
    questionSeam() = std::move (question);
}

bool askToMakeBeatGridConstant (std::unique_ptr<BeatGridBase>& grid, bool acceptComposed, const juce::String& title,
                                const juce::String& message)
{
    if (grid == nullptr)
        return true;
    const auto gridFlags = grid->getFlags();
    if ((gridFlags & BeatGridBase::constantTempo) != 0 || (acceptComposed && (gridFlags & BeatGridBase::composed) != 0))
        return true;

    auto* generic = dynamic_cast<GenericBeatGrid*> (grid.get());
    auto* composedGrid = dynamic_cast<ComposedBeatGrid*> (grid.get());
    if (generic == nullptr && composedGrid == nullptr)
        return true;

    const auto questionTitle = title.isNotEmpty() ? title : TRANS ("Convert Beatgrid");
    const auto questionText = message.isNotEmpty()
                                  ? message
                                  : TRANS ("The current Beatgrid's bpm needs to be made constant. Are you sure you want to continue?");

    bool agreed;
    if (questionSeam())
        agreed = questionSeam() (questionTitle, questionText);
    else
        agreed = juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, questionTitle, questionText);
    if (! agreed)
        return false;

    if (composedGrid != nullptr)
        grid = composedGrid->toStraightBeatGrid();
    else
        grid = generic->toStraightBeatGrid();
    return true;
}

bool ensureComposedBeatGrid (std::unique_ptr<BeatGridBase>& grid, double trackLength)
{
    if (grid != nullptr && grid->isComposed())
        return true;
    if (grid == nullptr || grid->isEmpty())
        grid = std::make_unique<ComposedBeatGrid> (0.0, trackLength);
    else
        grid = std::make_unique<ComposedBeatGrid> (*grid);
    return true;
}
}
