#include <druvo/media/druvo_SampleMemory.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/media/druvo_PositionableResamplingAudioSource.h>

#include <lunet/lunet_Primitives.h>

#include <cmath>
#include <limits>

namespace druvo
{
//==============================================================================
// The end of a save, handed to the message thread; cancelled with the memory.
struct SampleMemoryReadWriter::Completion : public juce::AsyncUpdater
{
    explicit Completion (SampleMemoryReadWriter& m) : memory (m) {}
    ~Completion() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        SaveCallback callback;
        juce::String error;
        {
            const juce::ScopedLock sl (memory.writeLock);
            callback = std::move (memory.saveCallback);
            memory.saveCallback = nullptr;
            error = memory.writeError;
        }
        if (callback)
            callback (memory, error);
    }

    SampleMemoryReadWriter& memory;
};

SampleMemoryReadWriter::SampleMemoryReadWriter()
    : juce::AudioFormatReader (nullptr, "SampleMemoryReadWriter"), completion (std::make_unique<Completion> (*this))
{
    writeDone.signal();
}

SampleMemoryReadWriter::~SampleMemoryReadWriter() { stopWriting(); }

void SampleMemoryReadWriter::stopWriting()
{
    SharedSampleMemoryWritingThread::remove (this);
    completion->cancelPendingUpdate();
    const juce::ScopedLock sl (writeLock);
    writer.reset();
    if (writing.exchange (false))
        writeDone.signal();
}

namespace
{
std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aif")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".ogg")
        return std::make_unique<juce::OggVorbisAudioFormat>();
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return {};
}
} // namespace

bool SampleMemoryReadWriter::writeToStream (std::unique_ptr<juce::OutputStream> stream, const juce::File& file, double rate,
                                            int channels, int bits, SaveCallback callback)
{
    auto format = formatForExtension (file);
    if (format == nullptr || stream == nullptr || isWriting())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> made (format->createWriterFor (stream.get(), rate, (unsigned int) juce::jmax (1, channels),
                                                                             bits, {}, 0));
    if (made != nullptr)
        stream.release(); // the writer owns it now
    {
        const juce::ScopedLock sl (writeLock);
        saveCallback = std::move (callback);
        writer = std::move (made);
        writeError.clear();
        samplesWritten.store (0, std::memory_order_relaxed);
        writeDone.reset();
        writing.store (true, std::memory_order_release);
    }
    if (SharedSampleMemoryWritingThread::add (this))
        return true;
    // No engine runs: nothing is written and nobody is called.
    const juce::ScopedLock sl (writeLock);
    writer.reset();
    saveCallback = nullptr;
    writing.store (false, std::memory_order_release);
    writeDone.signal();
    return false;
}

bool SampleMemoryReadWriter::writeNextChunk()
{
    const juce::ScopedLock sl (writeLock);
    if (! isWriting())
        return false;
    if (writer == nullptr)
    {
        endWrite (TRANS ("Error while writing."));
        return false;
    }
    const auto written = samplesWritten.load (std::memory_order_relaxed);
    if (written >= lengthInSamples)
    {
        endWrite ({});
        return false;
    }
    // A save during the copy follows it: the part not copied yet comes
    // once it is (the same samples as a save after the copy).
    const auto n = (int) juce::jmin ((juce::int64) writeChunkFrames, lengthInSamples - written, getSamplesReady() - written);
    if (n <= 0)
        return true;
    if (! writer->writeFromAudioReader (*this, written, n))
    {
        endWrite (TRANS ("Error while writing."));
        return false;
    }
    samplesWritten.store (written + n, std::memory_order_relaxed);
    return true;
}

void SampleMemoryReadWriter::endWrite (const juce::String& error)
{
    // Deleting the writer finishes the file (and closes it) before anyone
    // hears of the end.
    writer.reset();
    writeError = error;
    writing.store (false, std::memory_order_release);
    writeDone.signal();
    completion->triggerAsyncUpdate();
}

bool SampleMemoryReadWriter::waitForWrite (int timeoutMs) const { return writeDone.wait ((double) timeoutMs); }

juce::String SampleMemoryReadWriter::getWriteError() const
{
    const juce::ScopedLock sl (writeLock);
    return writeError;
}

//==============================================================================
SharedSampleMemoryWritingThread::SharedSampleMemoryWritingThread() : SharedChunkThread ("SharedSampleMemoryWritingThread") {}

SharedSampleMemoryWritingThread::~SharedSampleMemoryWritingThread() { stopForGood(); }

bool SharedSampleMemoryWritingThread::add (SampleMemoryReadWriter* memory)
{
    auto* thread = EngineSlot<SharedSampleMemoryWritingThread>::get();
    if (thread == nullptr || memory == nullptr)
        return false;
    thread->addItem (memory);
    return true;
}

void SharedSampleMemoryWritingThread::remove (SampleMemoryReadWriter* memory)
{
    if (auto* thread = EngineSlot<SharedSampleMemoryWritingThread>::get())
        thread->removeItem (memory);
}

//==============================================================================
// The deck's reader as a positionable source (first two channels, floats),
// remembering whether its last read was complete.
class SampleMemoryReadWriterFromReader::ReaderPull : public juce::PositionableAudioSource
{
public:
    explicit ReaderPull (juce::AudioFormatReader& r) : reader (r) {}

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void setNextReadPosition (juce::int64 p) override { position = p; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return reader.lengthInSamples; }
    bool isLooping() const override { return false; }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        const int n = info.numSamples;
        if (n <= 0)
            return;
        auto* buffer = info.buffer;
        int* channels[3] {};
        const int count = juce::jmin (2, buffer->getNumChannels());
        for (int c = 0; c < count; ++c)
            channels[c] = reinterpret_cast<int*> (buffer->getWritePointer (c, info.startSample));
        // A range past the track's end reads as zeros.
        if (! reader.read (channels, count, position, n, true))
            complete = false;
        if (! reader.usesFloatingPointData)
            for (int c = 0; c < count; ++c)
                juce::FloatVectorOperations::convertFixedToFloat (buffer->getWritePointer (c, info.startSample), channels[c],
                                                                  1.0f / (float) std::numeric_limits<int>::max(), n);
        position += n;
    }

    bool complete = true;

private:
    juce::AudioFormatReader& reader;
    juce::int64 position = 0;
};

struct SampleMemoryReadWriterFromReader::Stages
{
    std::unique_ptr<ReaderPull> pull;
    std::unique_ptr<PositionableResamplingAudioSource> resampling;
    std::unique_ptr<PitchShifter> shifter;
    juce::AudioBuffer<float> input;
};

namespace
{
std::int32_t framesAt (double rate, double sourceRate, std::int64_t frames)
{
    if (sourceRate <= 0.0)
        return 0;
    const auto n = std::llround (rate / sourceRate * (double) frames);
    return (std::int32_t) juce::jlimit ((long long) 0, (long long) std::numeric_limits<std::int32_t>::max(), n);
}

// A deck reader whose own file is still being decoded into memory.
bool isStillDecoding (ExtendedAudioFormatReader* reader)
{
    auto* cached = dynamic_cast<ExtendedCachedAudioFormatReader*> (reader);
    return cached != nullptr && cached->getCachedReader().getSamplesLoaded() < cached->getCachedReader().lengthInSamples;
}
} // namespace

SampleMemoryReadWriterFromReader::SampleMemoryReadWriterFromReader (ExtendedAudioFormatReader* sourceReader, int32_t start,
                                                                    int32_t length, double rate, int32_t semitonesToUse,
                                                                    MediaFormatManager* managerToUse, const PitchShifterFactory& factory)
    : source (sourceReader),
      manager (managerToUse),
      rangeStart (start),
      rangeLength (juce::jmax (0, length)),
      // A slice cut before the track's start begins with silence.
      memoryStart (sourceReader != nullptr && sourceReader->sampleRate > 0.0
                       ? (int32_t) std::llround (rate / sourceReader->sampleRate * (double) start)
                       : 0),
      semitones (semitonesToUse),
      sourceRate (sourceReader != nullptr ? sourceReader->sampleRate : 0.0),
      shifters (factory),
      memory (sourceReader != nullptr && sourceReader->numChannels > 0 ? 2 : 0,
              framesAt (rate, sourceReader != nullptr ? sourceReader->sampleRate : 0.0, juce::jmax (0, length)))
{
    sampleRate = rate;
    numChannels = sourceReader != nullptr ? juce::jmin (2u, sourceReader->numChannels) : 0;
    lengthInSamples = memory.getLength();
    bitsPerSample = 32;
    usesFloatingPointData = true;
    if (sourceReader == nullptr || lengthInSamples <= 0 || numChannels == 0)
    {
        lengthInSamples = 0;
        samplesLoaded.store (0);
        source.store (nullptr);
        return;
    }
    sourceReader->retain();
    direct = makeStages (directBlockFrames, memoryStart);
    directBuffer.setSize (2, directBlockFrames);
    registered = true;
    SharedCachableLoadingThread::add (this);
}

SampleMemoryReadWriterFromReader::~SampleMemoryReadWriterFromReader()
{
    stopWriting();
    if (registered)
        SharedCachableLoadingThread::remove (this);
    cancelPendingUpdate();
    {
        const juce::SpinLock::ScopedLockType sl (directLock);
        direct.reset();
    }
    copy.reset();
    giveSourceBack();
}

std::unique_ptr<SampleMemoryReadWriterFromReader::Stages> SampleMemoryReadWriterFromReader::makeStages (int blockSize,
                                                                                                        juce::int64 position) const
{
    auto* reader = source.load();
    if (reader == nullptr)
        return {};
    auto stages = std::make_unique<Stages>();
    stages->pull = std::make_unique<ReaderPull> (*reader);
    stages->resampling = std::make_unique<PositionableResamplingAudioSource> (stages->pull.get(), false, sourceRate);
    stages->resampling->prepareToPlay (blockSize, sampleRate);
    stages->resampling->setNextReadPosition (position);
    if (semitones != 0 && shifters)
        if ((stages->shifter = shifters (semitones, sampleRate, blockSize)) != nullptr)
            stages->input.setSize (2, juce::jmax (blockSize, stages->shifter->getMaxFramesNeeded()));
    return stages;
}

bool SampleMemoryReadWriterFromReader::pull (Stages& stages, juce::AudioBuffer<float>& out, int offset, int count)
{
    stages.pull->complete = true;
    if (stages.shifter == nullptr)
    {
        stages.resampling->getNextAudioBlock (juce::AudioSourceChannelInfo (&out, offset, count));
        return stages.pull->complete;
    }
    const int needed = juce::jlimit (0, stages.input.getNumSamples(), stages.shifter->getFramesNeeded (count));
    if (needed > 0)
        stages.resampling->getNextAudioBlock (juce::AudioSourceChannelInfo (&stages.input, 0, needed));
    stages.shifter->process (juce::AudioSourceChannelInfo (&stages.input, 0, needed), juce::AudioSourceChannelInfo (&out, offset, count));
    return stages.pull->complete;
}

bool SampleMemoryReadWriterFromReader::loadNextChunk()
{
    const auto loaded = samplesLoaded.load (std::memory_order_relaxed);
    if (loaded >= lengthInSamples)
    {
        copy.reset();
        triggerAsyncUpdate();
        return false;
    }
    if (copy == nullptr)
    {
        const bool transposing = semitones != 0 && shifters;
        const int chunk = transposing ? transposedChunkFrames : chunkFrames;
        copy = makeStages (chunk, memoryStart + loaded);
        if (copy == nullptr)
            return false;
        copyBuffer.setSize (2, chunk);
    }
    const int chunk = copyBuffer.getNumSamples();
    const auto n = (int) juce::jmin ((juce::int64) chunk, lengthInSamples - loaded);
    // A range whose own file is still being decoded waits for it: zeros copied
    // now would stay in the sample for good.
    const bool decoding = isStillDecoding (source.load());
    if (copy->shifter == nullptr)
        copy->resampling->setNextReadPosition (memoryStart + loaded);
    const bool complete = pull (*copy, copyBuffer, 0, n);
    if (! complete && decoding)
    {
        if (copy->shifter != nullptr)
            copy.reset(); // the shifter's stream starts again at the same place
        return true;
    }
    memory.storeFloats (copyBuffer, (std::int32_t) loaded, n, 0);
    lastChunk.store (n, std::memory_order_relaxed);
    samplesLoaded.store (loaded + n, std::memory_order_release);
    return true;
}

void SampleMemoryReadWriterFromReader::handleAsyncUpdate()
{
    if (! isComplete())
        return;
    {
        const juce::SpinLock::ScopedLockType sl (directLock);
        direct.reset();
    }
    giveSourceBack();
}

void SampleMemoryReadWriterFromReader::giveSourceBack()
{
    if (auto* reader = source.exchange (nullptr))
    {
        if (manager != nullptr)
            manager->releaseReader (reader);
        else if (reader->releaseReference())
            delete reader;
    }
}

bool SampleMemoryReadWriterFromReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                    juce::int64 start, int count)
{
    if (count <= 0 || destChannels == nullptr)
        return true;
    float* dest[2] {};
    const int channels = juce::jlimit (0, 2, numDestChannels);
    for (int c = 0; c < channels; ++c)
        dest[c] = destChannels[c] != nullptr ? reinterpret_cast<float*> (destChannels[c] + startOffsetInDestBuffer) : nullptr;
    // Channels asked beyond the two kept are silent.
    for (int c = 2; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            lunet::zeroInt32 (destChannels[c] + startOffsetInDestBuffer, count);
    auto zero = [&] (int from, int n)
    {
        if (n > 0)
            for (int c = 0; c < channels; ++c)
                if (dest[c] != nullptr)
                    juce::FloatVectorOperations::clear (dest[c] + from, n);
    };

    int written = 0;
    if (start < 0)
    {
        const auto lead = (int) juce::jmin (-start, (juce::int64) count);
        zero (0, lead);
        written = lead;
        start = 0;
    }
    if (written == count)
        return true;

    const auto loaded = getSamplesLoaded();
    if (start < loaded)
    {
        const auto n = (int) juce::jmin ((juce::int64) (count - written), loaded - start);
        for (int c = 0; c < channels; ++c)
            if (dest[c] != nullptr)
                lunet::convertInt16ToFloat (dest[c] + written, memory.getRow (juce::jmin (c, memory.getNumChannels() - 1)) + start, n);
        written += n;
        start += n;
    }
    if (written == count)
        return true;
    if (start >= lengthInSamples)
    {
        zero (written, count - written);
        return loaded >= lengthInSamples || start > loaded;
    }

    // Not copied yet: from the track, when the track is in memory (a streamed
    // file would read the disk here, on whatever thread plays the sample).
    const juce::SpinLock::ScopedTryLockType sl (directLock);
    auto* reader = source.load (std::memory_order_acquire);
    if (! sl.isLocked() || direct == nullptr || reader == nullptr || ! reader->isMemoryResident())
    {
        zero (written, count - written);
        return false;
    }
    bool complete = true;
    auto remaining = (int) juce::jmin ((juce::int64) (count - written), lengthInSamples - start);
    const int tail = (count - written) - remaining;
    if (start != directNext)
    {
        direct->resampling->setNextReadPosition (memoryStart + start);
        if (direct->shifter != nullptr)
            direct->shifter->reset();
    }
    while (remaining > 0)
    {
        const int n = juce::jmin (remaining, directBlockFrames);
        complete = pull (*direct, directBuffer, 0, n) && complete;
        for (int c = 0; c < channels; ++c)
            if (dest[c] != nullptr)
                juce::FloatVectorOperations::copy (dest[c] + written, directBuffer.getReadPointer (c), n);
        written += n;
        start += n;
        remaining -= n;
        directFrames.fetch_add (n, std::memory_order_relaxed);
    }
    directNext = start;
    zero (written, tail);
    return complete;
}

//==============================================================================
ExtendedSampleMemoryReadWriter::ExtendedSampleMemoryReadWriter (SampleMemoryReadWriterFromReader* memoryToOwn)
    : ExtendedAudioFormatReader (memoryToOwn, true, true, false)
{
    range.start = 0.0;
    range.length = 1.0;
}

bool ExtendedSampleMemoryReadWriter::saveToStream (std::unique_ptr<juce::OutputStream> stream, const juce::File& file, double rate,
                                                   int channels, int bits, std::function<void (const juce::String&)> callback)
{
    const bool toFile = dynamic_cast<juce::FileOutputStream*> (stream.get()) != nullptr;
    const auto path = file.getFullPathName();
    retain();
    auto release = [this]
    {
        if (auto* formats = MediaFormatManager::getInstance())
            formats->releaseReader (this);
        else if (releaseReference())
            delete this;
    };
    const bool started = getMemory().writeToStream (std::move (stream), file, rate, channels, bits,
                                                    [this, toFile, path, callback, release] (SampleMemoryReadWriter&, const juce::String& error)
    {
        // Only a complete file stands for the memory.
        if (toFile && error.isEmpty())
            if (auto* formats = MediaFormatManager::getInstance())
                formats->rekeyReader (this, path);
        if (callback)
            callback (error);
        release();
    });
    if (! started)
        release();
    return started;
}
} // namespace druvo
