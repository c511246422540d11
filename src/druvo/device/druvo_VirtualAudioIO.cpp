#include <druvo/device/druvo_VirtualAudioIO.h>

#include <druvo/base/druvo_SettingIds.h>

#include <core/core_MessageThread.h>
#include <lunet/lunet_Primitives.h>

namespace druvo
{
namespace
{
constexpr int outputOrderTable[6][3] = { { 1, 2, 3 }, { 1, 3, 2 }, { 2, 1, 3 }, { 2, 3, 1 }, { 3, 1, 2 }, { 3, 2, 1 } };
}

VirtualAudioIO::VirtualAudioIO (settings::SettingsManager* settings, int inputs, int outputs)
    : numInputs (inputs), numOutputs (outputs), settingsManager (settings)
{
    for (auto& flag : limiterEnabled)
        flag.store (true, std::memory_order_relaxed);
    outputRouter.clearRoutes();
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

VirtualAudioIO::~VirtualAudioIO()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

int VirtualAudioIO::subBlockSizeFor (double rate) noexcept
{
    const auto whole = (long long) rate;
    if (whole == 44100 || whole == 48000)
        return 256;
    if (whole == 88200 || whole == 96000)
        return 512;
    // Other rates: the nearest of the two sizes, never 0 (a split loop of
    // size 0 would never end).
    return rate < 88200.0 ? 256 : 512;
}

int VirtualAudioIO::graphPairFor (int order, int activePair) noexcept
{
    return outputOrderTable[juce::jlimit (0, 5, order)][juce::jlimit (0, 2, activePair)];
}

void VirtualAudioIO::setLimiterEnabled (bool enabled) noexcept
{
    for (auto& flag : limiterEnabled)
        flag.store (enabled, std::memory_order_relaxed);
}

void VirtualAudioIO::setOutputOrder (int order)
{
    outputOrder = juce::jlimit (0, 5, order);
    updateRouting();
}

void VirtualAudioIO::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == SettingIds::limiterEnabled)
        setLimiterEnabled (manager.getValue (id).getBool());
    else if (id == SettingIds::outputChannelOrder)
        setOutputOrder (manager.getValue (id).getInt());
}

void VirtualAudioIO::updateRouting()
{
    if (currentDevice == nullptr)
        return;

    core::IndexMapping routes (6, 6, false);
    const auto active = currentDevice->getActiveOutputChannels();
    const int highest = active.getHighestBit();
    int found = 0;
    for (int c = 0; c < highest && found < numPairs; c += 2)
        if (active[c])
        {
            const int graphPair = graphPairFor (outputOrder, found) - 1;
            routes.set (2 * graphPair, 2 * found, true);
            routes.set (2 * graphPair + 1, 2 * found + 1, true);
            ++found;
        }
    outputRouter.setMapping (routes);
}

void VirtualAudioIO::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    currentDevice = device;
    if (device == nullptr)
        return;
    updateRouting();

    blockSize = device->getCurrentBufferSizeSamples();
    sampleRate = device->getCurrentSampleRate();
    subBlockSize = subBlockSizeFor (sampleRate);
    splitThreshold = 2 * subBlockSize;

    capacity = juce::jmax (1, 2 * blockSize);
    workBuffer.setSize (12, capacity, false, true, false);
    workBuffer.clear();

    const int announced = juce::jmin (splitThreshold, blockSize);
    auto* pending = pendingProcessor.load (std::memory_order_acquire);
    if (currentProcessor != nullptr)
        currentProcessor->prepareToPlay (sampleRate, announced);
    if (pending != nullptr && pending != currentProcessor)
        pending->prepareToPlay (sampleRate, announced);
    outputRouter.prepareToPlay (sampleRate, blockSize);
    for (auto& limiter : limiters)
        limiter.prepare (sampleRate, blockSize);
    prepared = true;
}

void VirtualAudioIO::audioDeviceStopped()
{
    auto* pending = pendingProcessor.load (std::memory_order_acquire);
    if (currentProcessor != nullptr)
        currentProcessor->releaseResources();
    if (pending != nullptr && pending != currentProcessor)
        pending->releaseResources();
    for (auto& limiter : limiters)
        limiter.reset();
    outputRouter.releaseResources();
    currentDevice = nullptr;
    prepared = false;
}

void VirtualAudioIO::setProcessor (juce::AudioProcessor* processor)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (prepared && processor != nullptr && currentDevice != nullptr)
        processor->prepareToPlay (sampleRate, blockSize);
    pendingProcessor.store (processor, std::memory_order_release);
}

void VirtualAudioIO::audioDeviceIOCallbackWithContext (const float* const* inputs, int numIn, float* const* outputs,
                                                       int numOut, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    auto* pending = pendingProcessor.load (std::memory_order_acquire);
    if (pending != currentProcessor)
        currentProcessor = pending;

    if (currentProcessor == nullptr || ! prepared || subBlockSize <= 0)
    {
        for (int c = 0; c < numOut; ++c)
            if (outputs[c] != nullptr)
                lunet::zeroFloat (outputs[c], numSamples);
        return;
    }

    // A device block longer than the prepared buffer is rendered in pieces.
    for (int offset = 0; offset < numSamples; offset += capacity)
        renderChunk (inputs, numIn, outputs, numOut, offset, juce::jmin (capacity, numSamples - offset));
}

void VirtualAudioIO::renderChunk (const float* const* inputs, int numIn, float* const* outputs, int numOut, int offset,
                                  int n) noexcept
{
    const int channels = workBuffer.getNumChannels();
    workBuffer.setSize (channels, n, false, false, true);

    int filled = 0;
    for (int i = 0; i < numIn && filled < numInputs; ++i)
        if (inputs[i] != nullptr)
            lunet::copyFloat (workBuffer.getWritePointer (filled++), inputs[i] + offset, n);
    for (int c = filled; c < channels; ++c)
        lunet::zeroFloat (workBuffer.getWritePointer (c), n);

    auto run = [this, channels] (int start, int frames) {
        for (int c = 0; c < channels; ++c)
            channelPointers[(std::size_t) c] = workBuffer.getWritePointer (c) + start;
        view.setDataToReferTo (channelPointers.data(), channels, frames);
        currentProcessor->processBlock (view, midi);
    };

    int position = 0, remaining = n;
    while (remaining >= splitThreshold)
    {
        run (position, subBlockSize);
        position += subBlockSize;
        remaining -= subBlockSize;
    }
    if (remaining > 0)
        run (position, remaining);

    // The limiters and the routing below see one route table.
    outputRouter.adoptPublishedTable();
    for (int p = 0; p < numPairs; ++p)
    {
        if (! limiterEnabled[(std::size_t) p].load (std::memory_order_relaxed))
            continue;
        auto& resting = limiterResting[(std::size_t) p];
        if (! outputRouter.isSourceRouted (2 * p) && ! outputRouter.isSourceRouted (2 * p + 1))
        {
            resting = true;
            continue;
        }
        // What it held from before its rest would sound now.
        if (resting)
            limiters[(std::size_t) p].clearState();
        resting = false;
        channelPointers[0] = workBuffer.getWritePointer (2 * p);
        channelPointers[1] = workBuffer.getWritePointer (2 * p + 1);
        pairView.setDataToReferTo (channelPointers.data(), 2, n);
        limiters[(std::size_t) p].process (pairView);
    }

    outputRouter.routeAdopted (workBuffer);

    int next = 0;
    for (int c = 0; c < numOut; ++c)
    {
        if (outputs[c] == nullptr)
            continue;
        if (next < channels && next < numOutputs)
            lunet::copyFloat (outputs[c] + offset, workBuffer.getReadPointer (next++), n);
        else
            lunet::zeroFloat (outputs[c] + offset, n);
    }
}
} // namespace druvo
