#pragma once

// Small prediction filters of the deck engine, and the moving average it
// keeps of speeds and levels over a window of audio time.

#include <atomic>
#include <cstdint>
#include <vector>

namespace druvo
{
/** The base of the prediction filters; live instances are counted. */
class Predictor
{
public:
    Predictor() noexcept { ++live; }
    Predictor (const Predictor&) noexcept { ++live; }
    virtual ~Predictor() { --live; }

    virtual void reset (double value) = 0;
    virtual double predict (double input) = 0;

    static int liveInstances() noexcept { return live.load(); }

private:
    static inline std::atomic<int> live { 0 };
};

/** Adaptive smoothing that holds back large jumps: the weight of the previous
    input grows with the size of the step, up to k1. */
class SimplePredictor final : public Predictor
{
public:
    SimplePredictor (double initialPrevious, double k1ToUse, double k2ToUse) noexcept
        : k1 (k1ToUse), k2 (k2ToUse), previous (initialPrevious) {}

    void reset (double value) override { previous = value; }
    double predict (double input) override;

private:
    double k1, k2, previous;
};

/** A circular buffer of doubles with the sum of what it holds. Its storage is
    reserved up front; growing within the reserve never allocates. */
class RunningSum
{
public:
    explicit RunningSum (int capacity = 0) { setCapacity (capacity); }

    /** Room for this many values without allocating (message or prepare thread). */
    void reserve (int values);

    void push (double x) noexcept;
    void popOldest() noexcept;
    void clear() noexcept;
    /** Keeps the newest values that fit and recomputes the sum from them. Beyond
        the reserve it allocates, so the audio thread stays within it. */
    void setCapacity (int n);

    double sum() const noexcept { return count > 0 ? total : 0.0; }
    int size() const noexcept { return count; }
    int capacity() const noexcept { return cap; }
    int reserved() const noexcept { return (int) storage.size(); }

private:
    void linearise() noexcept;

    std::vector<double> storage;
    int cap = 0, head = 0, count = 0;
    double total = 0.0;
};

/** The mean of a value over the last window of milliseconds of audio,
    whatever the block sizes. */
class MovingAverage
{
public:
    explicit MovingAverage (int windowMs);

    /** Sizes the window for the rate; the audio thread's later pushes do not allocate. */
    void configure (double sampleRate, int blockSize);
    double push (double value, int frames) noexcept;
    double mean() const noexcept;
    int size() const noexcept { return values.size(); }
    void clear() noexcept;

    int getWindowFrames() const noexcept { return windowFrames; }

private:
    RunningSum values, weights;
    int windowMs = 0;
    int windowFrames = 0;
    double sampleRate = 44100.0;
};
} // namespace druvo
