#include <druvo/deck_engine/druvo_Predictor.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
double SimplePredictor::predict (double x)
{
    const double w = k1 * (1.0 - std::exp (-k2 * std::abs (x - previous)));
    const double y = (1.0 - w) * x + w * previous;
    previous = x;
    return y;
}

//==============================================================================
void RunningSum::reserve (int values)
{
    if (values > (int) storage.size())
    {
        linearise();
        storage.resize ((size_t) values, 0.0);
    }
}

void RunningSum::linearise() noexcept
{
    if (head != 0 && cap > 0)
        std::rotate (storage.begin(), storage.begin() + head, storage.begin() + cap);
    head = 0;
}

void RunningSum::push (double x) noexcept
{
    if (cap <= 0)
        return;

    if (count == cap)
    {
        total -= storage[(size_t) head];
        storage[(size_t) head] = x;
        head = (head + 1) % cap;
    }
    else
    {
        storage[(size_t) ((head + count) % cap)] = x;
        ++count;
    }
    total += x;
}

void RunningSum::popOldest() noexcept
{
    if (count == 0)
        return;
    total -= storage[(size_t) head];
    head = (head + 1) % cap;
    if (--count == 0)
        total = 0.0;
}

void RunningSum::clear() noexcept
{
    head = 0;
    count = 0;
    total = 0.0;
}

void RunningSum::setCapacity (int n)
{
    n = std::max (0, n);
    linearise();
    if (count > n)
    {
        // Keep the newest values.
        std::rotate (storage.begin(), storage.begin() + (count - n), storage.begin() + count);
        count = n;
    }
    if (n > (int) storage.size())
        storage.resize ((size_t) n, 0.0);
    cap = n;
    total = 0.0;
    for (int i = 0; i < count; ++i)
        total += storage[(size_t) i];
}

//==============================================================================
MovingAverage::MovingAverage (int ms) : values (ms), weights (ms), windowMs (ms)
{
    configure (44100.0, 256);
}

void MovingAverage::configure (double rate, int blockSize)
{
    sampleRate = rate;
    windowFrames = (int) std::lround (rate * windowMs / 1000.0);
    const auto capacity = (int) ((std::int64_t) ((double) windowFrames * 2.0 / std::max (1, blockSize) + 1.0) * 2);
    // Blocks smaller than expected need more entries: at most one per frame of
    // the window, plus the newest block.
    const int worstCase = std::max (capacity, windowFrames + 2);
    values.reserve (worstCase);
    weights.reserve (worstCase);
    values.setCapacity (capacity);
    weights.setCapacity (capacity);
    values.clear();
    weights.clear();
}

double MovingAverage::push (double value, int frames) noexcept
{
    while (weights.size() > 0 && weights.sum() >= windowFrames)
    {
        weights.popOldest();
        values.popOldest();
    }

    if (weights.size() == weights.capacity())
    {
        if (weights.capacity() < weights.reserved())
        {
            weights.setCapacity (weights.capacity() + 1);
            values.setCapacity (values.capacity() + 1);
        }
        else
        {
            // Full reserve (blocks of no frames): the oldest entry makes room.
            weights.popOldest();
            values.popOldest();
        }
    }

    weights.push ((double) frames);
    values.push (value);
    return mean();
}

double MovingAverage::mean() const noexcept
{
    if (values.size() == 0)
        return 0.0;
    const double m = values.sum() / values.size();
    return std::abs (m) < 0.0001 ? 0.0 : m;
}

void MovingAverage::clear() noexcept
{
    values.clear();
    weights.clear();
}
} // namespace druvo
