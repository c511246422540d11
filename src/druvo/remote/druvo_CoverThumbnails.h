#pragma once

// The tablet's thumbnails of a page's covers, made side by side on a few
// worker threads and kept by the bytes of their cover: tracks of one album
// share a cover, and a device going back over a list (or building it again)
// asks for the same ones. Used from the request threads, one page at a time.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <mutex>
#include <utility>
#include <vector>

namespace druvo
{
class CoverThumbnails
{
public:
    /** Makes one thumbnail from a cover's bytes (empty when it is no image). */
    using Maker = juce::MemoryBlock (*) (const void* bytes, size_t size);

    explicit CoverThumbnails (Maker maker, size_t budgetBytes = defaultBudgetBytes, int workers = defaultWorkers);
    ~CoverThumbnails();

    /** One thumbnail per cover, in their order (an empty cover gives an
        empty thumbnail); those not kept are made side by side. */
    std::vector<juce::MemoryBlock> make (const std::vector<juce::MemoryBlock>& covers);

    /** Another maker, from the next page on; not while a page is made (tests). */
    void setMaker (Maker newMaker) noexcept { maker = newMaker; }

    /** Lets go of every thumbnail kept. */
    void forgetAll();

    /** The thumbnails kept and their bytes (tests). */
    size_t getNumKept() const;
    size_t getBytesKept() const;
    /** How many thumbnails were made, not found kept (tests). */
    int getNumMade() const noexcept { return made.load(); }

    static constexpr size_t defaultBudgetBytes = 4u * 1024u * 1024u;
    static constexpr int defaultWorkers = 3;

private:
    /** A cover's size and two independent hashes of its bytes. */
    struct Key
    {
        size_t size = 0;
        uint64_t first = 0, second = 0;
        bool operator< (const Key& other) const noexcept
        {
            return std::tie (size, first, second) < std::tie (other.size, other.first, other.second);
        }
    };
    static Key keyOf (const juce::MemoryBlock& cover);

    void keep (const Key& key, const juce::MemoryBlock& thumbnail);
    void makeAll (const std::vector<juce::MemoryBlock>& covers, const std::vector<size_t>& indices, std::vector<juce::MemoryBlock>& out);

    Maker maker;
    const size_t budget;
    const int workerCount;
    std::unique_ptr<juce::ThreadPool> pool;

    mutable std::mutex keptLock;
    // Most recently used first.
    std::list<std::pair<Key, juce::MemoryBlock>> recent;
    std::map<Key, std::list<std::pair<Key, juce::MemoryBlock>>::iterator> kept;
    size_t bytesKept = 0;
    std::atomic<int> made { 0 };
};
} // namespace druvo
