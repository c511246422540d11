#pragma once

// The channel-routing stage: each source channel goes to at most one
// destination; several sources on one destination are summed. The message
// thread edits a core::IndexMapping; every edit builds a complete route table
// aside and publishes it through a three-slot exchange, which the audio thread
// adopts at the start of its next block. A block therefore always sees one
// whole table, and neither side waits for the other.

#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <core/core_IndexMapping.h>

#include <array>
#include <atomic>

namespace druvo
{
class RoutingAudioProcessor : public DruvoAudioProcessor
{
public:
    static constexpr int maxChannels = 16;

    /** A complete route set with its derived flags: a plain value, built off
        the audio thread and copied whole. */
    struct RouteTable
    {
        std::array<int, maxChannels> destination {}; // -1: no route
        std::array<bool, maxChannels> sourceUsed {};
        std::array<bool, maxChannels> severalSources {};
        std::array<int, maxChannels> sourcesPerDestination {};

        RouteTable() { destination.fill (-1); }
        /** The routes of a mapping (indices of 16 and above are dropped) and their flags. */
        static RouteTable fromMapping (const core::IndexMapping& mapping);
    };

    RoutingAudioProcessor (int numSources, int numDestinations);

    // Message thread
    void setMapping (const core::IndexMapping& mapping);
    void setRoute (int source, int destination, bool on);
    void setIdentity();
    void clearRoutes();
    bool hasSource (int destination) const;
    const core::IndexMapping& getMapping() const noexcept { return routes; }

    /** Audio thread, between blocks: adopts a prebuilt table at once. Later
        message-thread edits replace it again. Real-time safe. */
    void applyTableNow (const RouteTable& table) noexcept;

    /** Audio thread: adopts a table published since the last block, as
        processBlock does first. routeAdopted then routes by the table in
        force without taking a newer one, so that a caller that asked
        isSourceRouted before routes by the table it was answered from. */
    void adoptPublishedTable() noexcept { adoptPublished(); }
    /** Audio thread: the table in force routes the source channel somewhere. */
    bool isSourceRouted (int source) const noexcept;
    void routeAdopted (juce::AudioBuffer<float>& buffer) noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    void updateRoutingFlags();
    void adoptPublished() noexcept;

    core::IndexMapping routes;

    // slots[front] is the audio thread's, slots[back] the message thread's;
    // middle holds the third slot's index, with dirtyBit when it was published
    // since the audio thread last took it.
    static constexpr int dirtyBit = 4;
    std::array<RouteTable, 3> slots;
    int front = 0;
    int back = 1;
    std::atomic<int> middle { 2 };

    juce::HeapBlock<float> copyData;
    int copyCapacity = 0; // frames per copy channel
};
} // namespace druvo
