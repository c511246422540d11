#include <fx/fx_AsyncTweakPoller.h>

#include <cmath>

namespace fx
{
void AsyncTweakPoller::addPolledTweak (int index, double periodMs)
{
    Entry e;
    e.index = index;
    e.period = periodMs;
    entries.push_back (e);
}

void AsyncTweakPoller::prepare (const audio::ProcessSetup& setup)
{
    for (auto& e : entries)
    {
        e.sampleRate = setup.sampleRate;
        e.elapsed = e.start;
    }
}

void AsyncTweakPoller::process (audio::ProcessContext& context)
{
    if (context.buffer == nullptr)
        return;
    const int samples = context.buffer->getNumSamples();

    for (auto& e : entries)
    {
        if (e.sampleRate == 0.0)
            continue;
        const double lastTick = e.elapsed - std::fmod (e.elapsed - e.start, e.period);
        e.elapsed += samples / (e.sampleRate / 1000.0);
        if (e.elapsed - lastTick > e.period)
            triggerAsyncUpdate();
    }
}

void AsyncTweakPoller::release()
{
    for (auto& e : entries)
        e.sampleRate = 0.0;
}
}
