#include <druvo/device/druvo_RoutingAudioProcessor.h>

#include <lunet/lunet_Primitives.h>

namespace druvo
{
RoutingAudioProcessor::RouteTable RoutingAudioProcessor::RouteTable::fromMapping (const core::IndexMapping& mapping)
{
    RouteTable table;
    for (const auto& [source, destination] : mapping.getPairs())
    {
        if (source < 0 || source >= maxChannels || destination < 0 || destination >= maxChannels)
            continue;
        table.destination[static_cast<std::size_t> (source)] = destination;
        table.sourceUsed[static_cast<std::size_t> (source)] = true;
        ++table.sourcesPerDestination[static_cast<std::size_t> (destination)];
    }
    for (int d = 0; d < maxChannels; ++d)
        table.severalSources[static_cast<std::size_t> (d)] = table.sourcesPerDestination[static_cast<std::size_t> (d)] > 1;
    return table;
}

RoutingAudioProcessor::RoutingAudioProcessor (int numSources, int numDestinations)
    : DruvoAudioProcessor ("Routing", maxChannels, maxChannels), routes (numSources, numDestinations, true)
{
    updateRoutingFlags();
    front = middle.exchange (front) & 3; // the first table is in force at once
}

void RoutingAudioProcessor::setMapping (const core::IndexMapping& mapping)
{
    routes = mapping;
    updateRoutingFlags();
}

void RoutingAudioProcessor::setRoute (int source, int destination, bool on)
{
    routes.set (source, destination, on);
    updateRoutingFlags();
}

void RoutingAudioProcessor::setIdentity()
{
    routes.setIdentity();
    updateRoutingFlags();
}

void RoutingAudioProcessor::clearRoutes()
{
    routes.clear();
    updateRoutingFlags();
}

bool RoutingAudioProcessor::hasSource (int destination) const
{
    for (const auto& [source, d] : routes.getPairs())
        if (d == destination)
            return true;
    return false;
}

void RoutingAudioProcessor::updateRoutingFlags()
{
    slots[static_cast<std::size_t> (back)] = RouteTable::fromMapping (routes);
    back = middle.exchange (back | dirtyBit, std::memory_order_acq_rel) & 3;
}

void RoutingAudioProcessor::adoptPublished() noexcept
{
    if ((middle.load (std::memory_order_relaxed) & dirtyBit) != 0)
        front = middle.exchange (front, std::memory_order_acq_rel) & 3;
}

void RoutingAudioProcessor::applyTableNow (const RouteTable& table) noexcept
{
    adoptPublished();
    slots[static_cast<std::size_t> (front)] = table;
}

void RoutingAudioProcessor::prepareToPlay (double, int maximumBlockSize)
{
    copyCapacity = juce::jmax (1, 2 * maximumBlockSize);
    copyData.calloc (static_cast<std::size_t> (maxChannels) * static_cast<std::size_t> (copyCapacity));
}

bool RoutingAudioProcessor::isSourceRouted (int source) const noexcept
{
    if (source < 0 || source >= maxChannels)
        return false;
    const auto& table = slots[static_cast<std::size_t> (front)];
    return table.destination[static_cast<std::size_t> (source)] >= 0;
}

void RoutingAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    adoptPublished();
    routeAdopted (buffer);
}

void RoutingAudioProcessor::routeAdopted (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto& table = slots[static_cast<std::size_t> (front)];
    const int channels = juce::jmin (buffer.getNumChannels(), maxChannels);
    const int total = buffer.getNumSamples();

    if (copyCapacity == 0)
    {
        // Not prepared: nothing can be copied aside, so nothing is routed.
        for (int c = 0; c < channels; ++c)
            lunet::zeroFloat (buffer.getWritePointer (c), total);
        return;
    }

    // Blocks longer than the prepared copy space are routed in pieces.
    for (int offset = 0; offset < total; offset += copyCapacity)
    {
        const int n = juce::jmin (copyCapacity, total - offset);
        auto copy = [this] (int c) { return copyData.get() + static_cast<std::size_t> (c) * static_cast<std::size_t> (copyCapacity); };

        for (int c = 0; c < channels; ++c)
            if (table.sourceUsed[static_cast<std::size_t> (c)])
                lunet::copyFloat (copy (c), buffer.getReadPointer (c, offset), n);

        for (int c = 0; c < channels; ++c)
            lunet::zeroFloat (buffer.getWritePointer (c, offset), n);

        for (int source = 0; source < channels; ++source)
        {
            const int destination = table.destination[static_cast<std::size_t> (source)];
            if (destination < 0 || destination >= channels)
                continue;
            float* out = buffer.getWritePointer (destination, offset);
            if (table.severalSources[static_cast<std::size_t> (destination)])
                lunet::addFloat (out, copy (source), n);
            else
                lunet::copyFloat (out, copy (source), n);
        }
    }
}
} // namespace druvo
