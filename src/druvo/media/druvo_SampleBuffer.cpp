#include <druvo/media/druvo_SampleBuffer.h>
#include <druvo/media/druvo_AudioFormatReaderDecorator.h>

#include <lunet/lunet_Library.h>
#include <lunet/lunet_Primitives.h>

#include <limits>

#if JUCE_LINUX
 #include <sys/mman.h>
#endif

namespace druvo
{
template <typename Sample>
AudioBuffer<Sample>::AudioBuffer (std::int32_t numChannels, std::int32_t samples)
{
    if (numChannels <= 0 || numChannels > maxChannels || samples <= 0
        || strideFor (samples) * numChannels > std::numeric_limits<std::int32_t>::max())
        return;
    const auto rowBytes = (std::int32_t) strideFor (samples);
    data = lunet::allocateBytes (rowBytes * numChannels, 32);
    if (data == nullptr)
        return;
    channels = numChannels;
    length = samples;
    stride = rowBytes;
    totalBytes = rowBytes * numChannels;
    for (int i = 0; i < channels; ++i)
        rows[(std::size_t) i] = reinterpret_cast<Sample*> (static_cast<char*> (data) + (std::size_t) i * (std::size_t) stride);
}

template <typename Sample>
AudioBuffer<Sample>::~AudioBuffer()
{
    lunet::freeAligned (data);
}

template class AudioBuffer<std::int16_t>;
template class AudioBuffer<std::uint8_t>;

//==============================================================================
CachedAudioSampleBuffer::CachedAudioSampleBuffer (std::int32_t numChannels, std::int32_t lengthToUse)
    : AudioBuffer (numChannels, lengthToUse)
{
#if JUCE_LINUX
    // Only the whole large pages inside the block; the rest keeps small ones.
    constexpr std::uintptr_t largePage = 2u << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t> (data) + largePage - 1) & ~(largePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t> (data) + (std::uintptr_t) totalBytes) & ~(largePage - 1);
    if (data != nullptr && end > begin)
        madvise (reinterpret_cast<void*> (begin), end - begin, MADV_HUGEPAGE);
#endif
}

bool CachedAudioSampleBuffer::fillFromReader (juce::AudioFormatReader& reader, const FillRequest& request)
{
    const int count = request.count;
    if (count == 0)
        return true;
    if (count < 0 || channels == 0 || request.destinationStart < 0 || request.destinationStart + count > length)
        return false;

    // Which reader channel goes to which row.
    int sourceForRow[2] = { -1, -1 };
    const bool stereoReader = reader.numChannels >= 2;
    if (request.leftWanted == request.rightWanted)
    {
        sourceForRow[0] = 0;
        if (stereoReader && channels >= 2)
            sourceForRow[1] = 1;
    }
    else if (request.leftWanted || ! stereoReader)
        sourceForRow[0] = 0;
    else
        sourceForRow[0] = 1;

    // A 16-bit decoder's samples go straight into the rows. Through float they
    // would come back unchanged under the accelerated kernels (x / 32768,
    // then x 32768, rounded), so this is the same copy without the trip; the
    // generic kernels scale by 32767 and keep the float route.
    if (auto* sixteen = dynamic_cast<Int16FrameReader*> (&reader); sixteen != nullptr && lunet::Library::acceleratedInForce())
    {
        std::int16_t* bySource[2] = {};
        for (int row = 0; row < 2 && row < channels; ++row)
            if (sourceForRow[row] >= 0)
                bySource[sourceForRow[row]] = rows[(std::size_t) row] + request.destinationStart;
        // As many rows as the float route's read takes from the reader.
        sixteen->readInt16 (bySource, stereoReader ? 2 : 1, request.sourceStart, count);
        if (channels > 1 && sourceForRow[1] < 0)
            lunet::copyInt16 (rows[1] + request.destinationStart, rows[0] + request.destinationStart, count);
        return true;
    }

    if (! ensureScratch (count))
        return false;
    std::int32_t* temp[2] = { scratch[0], scratch[1] };
    const bool result = reader.read (temp, 2, request.sourceStart, count, true);
    for (int row = 0; row < 2 && row < channels; ++row)
    {
        if (sourceForRow[row] < 0)
            continue;
        auto* out = rows[(std::size_t) row] + request.destinationStart;
        const auto* in = temp[sourceForRow[row]];
        if (reader.usesFloatingPointData)
        {
            const auto replaced = zeroNonFiniteSamples (reinterpret_cast<float*> (temp[sourceForRow[row]]), count);
            if (replaced > 0)
                nonFiniteSamples.fetch_add (replaced, std::memory_order_relaxed);
            lunet::convertFloatToInt16 (out, reinterpret_cast<const float*> (in), count);
        }
        else
            lunet::convertInt32ToInt16 (out, in, count);
    }
    if (channels > 1 && sourceForRow[1] < 0)
        lunet::copyInt16 (rows[1] + request.destinationStart, rows[0] + request.destinationStart, count);
    return result;
}

bool CachedAudioSampleBuffer::ensureScratch (int count)
{
    if (count <= scratchCapacity)
        return true;
    releaseScratch();
    scratch[0] = lunet::allocateInt32 (count, 32);
    scratch[1] = lunet::allocateInt32 (count, 32);
    if (scratch[0] == nullptr || scratch[1] == nullptr)
    {
        releaseScratch();
        return false;
    }
    scratchCapacity = count;
    return true;
}

void CachedAudioSampleBuffer::releaseScratch() noexcept
{
    lunet::freeAligned (scratch[0]);
    lunet::freeAligned (scratch[1]);
    scratch[0] = scratch[1] = nullptr;
    scratchCapacity = 0;
}

CachedAudioSampleBuffer::~CachedAudioSampleBuffer() { releaseScratch(); }

void CachedAudioSampleBuffer::copyToFloat (const CopyRequest& r, juce::AudioBuffer<float>& destination) const
{
    if (r.count <= 0 || r.sourceChannel < 0 || r.sourceChannel >= channels || r.sourceStart < 0
        || r.sourceStart + r.count > length || r.destinationChannel < 0 || r.destinationChannel >= destination.getNumChannels()
        || r.destinationStart < 0 || r.destinationStart + r.count > destination.getNumSamples())
        return;
    lunet::convertInt16ToFloat (destination.getWritePointer (r.destinationChannel, r.destinationStart),
                                rows[(std::size_t) r.sourceChannel] + r.sourceStart, r.count);
}

std::int16_t CachedAudioSampleBuffer::toSample (float x) noexcept
{
    if (x >= 0.0f)
        return x > 1.0f ? (std::int16_t) 32767 : (std::int16_t) (x * 32767.0f);
    return x < -1.0f ? (std::int16_t) -32768 : (std::int16_t) (x * 32768.0f);
}

void CachedAudioSampleBuffer::storeFloats (const juce::AudioBuffer<float>& source, std::int32_t destinationStart,
                                           std::int32_t count, std::int32_t sourceOffset)
{
    if (count <= 0 || destinationStart < 0 || destinationStart + count > length || sourceOffset < 0
        || sourceOffset + count > source.getNumSamples())
        return;
    for (int c = 0; c < juce::jmin (2, channels, source.getNumChannels()); ++c)
    {
        const float* in = source.getReadPointer (c, sourceOffset);
        auto* out = rows[(std::size_t) c] + destinationStart;
        for (int i = 0; i < count; ++i)
            out[i] = toSample (in[i]);
    }
}

void CachedAudioSampleBuffer::storeFromSource (juce::PositionableAudioSource& source, std::int32_t destinationStart,
                                               std::int32_t count, juce::int64 sourcePosition)
{
    if (count <= 0)
        return;
    juce::AudioBuffer<float> temp (2, count);
    temp.clear();
    source.setNextReadPosition (sourcePosition);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&temp, 0, count));
    storeFloats (temp, destinationStart, count, 0);
}
} // namespace druvo
