#include <druvo/remote/druvo_CoverThumbnails.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <string_view>

namespace druvo
{
CoverThumbnails::CoverThumbnails (Maker m, size_t budgetBytes, int workers)
    : maker (m), budget (budgetBytes), workerCount (juce::jmax (0, workers))
{
}

CoverThumbnails::~CoverThumbnails()
{
    if (pool != nullptr)
        pool->removeAllJobs (true, 10000);
}

CoverThumbnails::Key CoverThumbnails::keyOf (const juce::MemoryBlock& cover)
{
    Key key;
    key.size = cover.getSize();
    const auto* bytes = static_cast<const char*> (cover.getData());
    key.first = (uint64_t) std::hash<std::string_view>() (std::string_view (bytes, key.size));
    // A second hash of another kind: a cover is only taken for another when both agree.
    uint64_t h = 0x9e3779b97f4a7c15ull ^ (uint64_t) key.size;
    size_t i = 0;
    for (; i + 8 <= key.size; i += 8)
    {
        uint64_t word;
        std::memcpy (&word, bytes + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    for (; i < key.size; ++i)
        h = (h ^ (uint8_t) bytes[i]) * 0x100000001b3ull;
    key.second = h ^ (h >> 32);
    return key;
}

std::vector<juce::MemoryBlock> CoverThumbnails::make (const std::vector<juce::MemoryBlock>& covers)
{
    std::vector<juce::MemoryBlock> out (covers.size());
    std::vector<Key> keys (covers.size());
    std::vector<size_t> missing;
    {
        const std::lock_guard<std::mutex> held (keptLock);
        for (size_t i = 0; i < covers.size(); ++i)
        {
            if (covers[i].isEmpty())
                continue;
            keys[i] = keyOf (covers[i]);
            const auto found = kept.find (keys[i]);
            if (found == kept.end())
            {
                missing.push_back (i);
                continue;
            }
            recent.splice (recent.begin(), recent, found->second);
            out[i] = found->second->second;
        }
    }
    // A cover met twice on one page is made once.
    std::map<Key, size_t> firstOf;
    std::vector<size_t> toMake;
    for (const auto i : missing)
        if (firstOf.emplace (keys[i], i).second)
            toMake.push_back (i);
    makeAll (covers, toMake, out);
    const std::lock_guard<std::mutex> held (keptLock);
    for (const auto i : missing)
    {
        const auto first = firstOf[keys[i]];
        if (first != i)
            out[i] = out[first];
        else
            keep (keys[i], out[i]);
    }
    return out;
}

void CoverThumbnails::makeAll (const std::vector<juce::MemoryBlock>& covers, const std::vector<size_t>& indices, std::vector<juce::MemoryBlock>& out)
{
    if (indices.empty())
        return;
    made += (int) indices.size();
    // Held by the helpers as well: the last one still touches it after the
    // caller may have gone on.
    struct Batch
    {
        std::atomic<size_t> next { 0 };
        std::mutex lock;
        std::condition_variable done;
        int running = 0;
    };
    const auto batch = std::make_shared<Batch>();
    auto work = [&covers, &indices, &out, this, b = batch.get()] {
        for (size_t n; (n = b->next.fetch_add (1)) < indices.size();)
        {
            const auto i = indices[n];
            out[i] = maker (covers[i].getData(), covers[i].getSize());
        }
    };
    // The calling thread makes its share too; helpers only for what is left.
    const int helpers = juce::jmin (workerCount, (int) indices.size() - 1);
    if (helpers > 0 && pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (workerCount, 0, juce::Thread::Priority::normal);
    batch->running = juce::jmax (helpers, 0);
    for (int h = 0; h < helpers; ++h)
        pool->addJob ([work, batch] {
            work();
            const std::lock_guard<std::mutex> held (batch->lock);
            if (--batch->running == 0)
                batch->done.notify_all();
        });
    work();
    std::unique_lock<std::mutex> held (batch->lock);
    batch->done.wait (held, [&batch] { return batch->running == 0; });
}

void CoverThumbnails::keep (const Key& key, const juce::MemoryBlock& thumbnail)
{
    if (kept.count (key) != 0 || thumbnail.getSize() > budget)
        return;
    recent.emplace_front (key, thumbnail);
    kept[key] = recent.begin();
    bytesKept += thumbnail.getSize();
    while (bytesKept > budget && ! recent.empty())
    {
        bytesKept -= recent.back().second.getSize();
        kept.erase (recent.back().first);
        recent.pop_back();
    }
}

void CoverThumbnails::forgetAll()
{
    const std::lock_guard<std::mutex> held (keptLock);
    kept.clear();
    recent.clear();
    bytesKept = 0;
}

size_t CoverThumbnails::getNumKept() const
{
    const std::lock_guard<std::mutex> held (keptLock);
    return kept.size();
}

size_t CoverThumbnails::getBytesKept() const
{
    const std::lock_guard<std::mutex> held (keptLock);
    return bytesKept;
}
} // namespace druvo
