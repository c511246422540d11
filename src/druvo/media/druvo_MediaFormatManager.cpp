#include <druvo/media/druvo_MediaFormatManager.h>
#include <core/core_RegularFile.h>
#include <tracks/tracks_DecodableLength.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/media/druvo_MP3AudioFormatMPG123.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/media/druvo_SparseAudioFormatReader.h>

#include <media/media_SeekableUMCAudioFormat.h>
#include <stuff/stuff_Machine.h>

#include <atomic>
#include <exception>
#include <functional>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>

namespace druvo
{
namespace
{
std::atomic<int32_t> audioCacheLimit { 0 };

const LoadedRange& emptyRange()
{
    static const LoadedRange range;
    return range;
}
} // namespace

juce::String sampleLoadErrorText (int32_t code)
{
    switch (code)
    {
        case noError: return TRANS ("No Error");
        case fileTooBig: return TRANS ("File too big to be loaded into memory");
        case unknownFormat: return TRANS ("Unknown Format");
        case invalidFile: return TRANS ("Invalid File");
        case accessRestricted: return TRANS ("File access is restricted, try relocating the track first");
        case fileNotFound: return TRANS ("File not found");
        case checkAudioSettings: return TRANS ("Check your audio settings");
        default: return TRANS ("Unspecified Error");
    }
}

//==============================================================================
ExtendedAudioFormatReader::ExtendedAudioFormatReader (juce::AudioFormatReader* sourceReader, bool ownsSource, bool memoryResidentReader,
                                                      bool sparse)
    : AudioFormatReaderDecorator (new AsynchronousAudioFormatReader (sparse ? new SparseAudioFormatReader (sourceReader) : sourceReader,
                                                                     sparse || ownsSource, memoryResidentReader),
                                  true),
      memoryResident (memoryResidentReader ? 1 : 0),
      // A streamed file's format reader may be replaced by one opened anew
      // (and closed): its source is the sparse reader, which stays.
      source (sparse ? reader->getWrappedReader() : sourceReader)
{
}

bool ExtendedAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                             juce::int64 startSampleInFile, int numSamples)
{
    return reader->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
}

ExtendedCachedAudioFormatReader::ExtendedCachedAudioFormatReader (juce::AudioFormatReader* formatReader,
                                                                  std::shared_ptr<const core::StreamHealth> health)
    : ExtendedAudioFormatReader (new CachedAudioReader (formatReader, std::move (health)), true, true, false)
{
}

CachedAudioReader& ExtendedCachedAudioFormatReader::getCachedReader() const noexcept
{
    return *static_cast<CachedAudioReader*> (getSource());
}

const LoadedRange& ExtendedCachedAudioFormatReader::getLoadedRange()
{
    return getCachedReader().getLoadedRange();
}

juce::int64 ExtendedCachedAudioFormatReader::getMemoryLength()
{
    return getCachedReader().getMemoryLength();
}

juce::int64 ExtendedCachedAudioFormatReader::getNonFiniteSamples() const
{
    return getCachedReader().getNonFiniteSamples();
}

juce::int64 ExtendedCachedAudioFormatReader::getUnreadableFrom() const
{
    return getCachedReader().getUnreadableFrom();
}

int ExtendedCachedAudioFormatReader::getUnreadableError() const
{
    return getCachedReader().getUnreadableError();
}

juce::AudioFormatReader* ExtendedCachedAudioFormatReader::releaseFormatReader()
{
    return getCachedReader().releaseSource();
}

ExtendedStreamedAudioFormatReader::ExtendedStreamedAudioFormatReader (juce::AudioFormatReader* formatReader,
                                                                      std::shared_ptr<core::StreamHealth> health,
                                                                      std::function<juce::AudioFormatReader*()> reopen)
    : ExtendedAudioFormatReader (formatReader, true, false, true), streamHealth (std::move (health))
{
    if (auto* sparse = dynamic_cast<SparseAudioFormatReader*> (getAsynchronousReader()->getWrappedReader()))
    {
        sparse->setStreamHealth (streamHealth);
        sparse->setReopener (std::move (reopen));
    }
}

namespace
{
/** A WAV, AIFF or FLAC file cut short reads as long as it really is, not
    with the silent tail its header claims. */
void cutToDecodableLength (const juce::File& file, const juce::AudioFormat* format, juce::AudioFormatReader& reader)
{
    if (dynamic_cast<const juce::WavAudioFormat*> (format) != nullptr || dynamic_cast<const juce::AiffAudioFormat*> (format) != nullptr
        || dynamic_cast<const juce::FlacAudioFormat*> (format) != nullptr)
        reader.lengthInSamples = tracks::decodableLengthInSamples (file, reader);
}

/** What opens a streamed file anew with the format that opened it, its
    stream noting into the same record. It keeps the format's list: a read
    that returns after the manager went (a stalled disk at the quit) may
    still open the file anew. */
std::function<juce::AudioFormatReader*()> reopenerFor (const juce::File& file, juce::AudioFormat* format,
                                                       const std::shared_ptr<core::StreamHealth>& health,
                                                       std::shared_ptr<const void> formatList)
{
    if (format == nullptr)
        return {};
    return [file, format, health, formatList]() -> juce::AudioFormatReader*
    {
        auto in = core::openRegularFileStream (file, nullptr, health);
        if (in == nullptr)
            return nullptr;
        try
        {
            // Over a file cut short meanwhile, with the length it now holds.
            auto* reader = format->createReaderFor (new juce::BufferedInputStream (in.release(), 4096, true), true);
            if (reader != nullptr)
                cutToDecodableLength (file, format, *reader);
            return reader;
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    };
}
} // namespace

juce::int64 ExtendedStreamedAudioFormatReader::getNonFiniteSamples() const
{
    const auto* sparse = dynamic_cast<const SparseAudioFormatReader*> (getAsynchronousReader()->getWrappedReader());
    return sparse != nullptr ? sparse->getNonFiniteSamples() : 0;
}

const LoadedRange& ExtendedStreamedAudioFormatReader::getLoadedRange()
{
    return emptyRange();
}

//==============================================================================
// A file stream that gives up at once when its owner's work is called off:
// every read asks first, so a reader on a slow or stalled disk stops after the
// read under way instead of decoding on to its next block.
class CutShortInputStream final : public juce::InputStream
{
public:
    CutShortInputStream (std::unique_ptr<juce::InputStream> source, std::function<bool()> cutShort)
        : in (std::move (source)), isCut (std::move (cutShort))
    {
    }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override { return isCut() || in->isExhausted(); }
    int read (void* dest, int numBytes) override { return isCut() ? 0 : in->read (dest, numBytes); }
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition (juce::int64 pos) override { return ! isCut() && in->setPosition (pos); }

private:
    std::unique_ptr<juce::InputStream> in;
    std::function<bool()> isCut;
};

//==============================================================================
// A format list searched from the front, where registration inserts. Built-in
// formats are owned; registered ones stay their owner's. The lock lets the
// analysis thread look readers up while the message thread registers.
class MediaFormatManager::FormatList
{
public:
    static constexpr unsigned int maxChannels = 64;

    FormatList()
    {
        for (auto* format : std::initializer_list<juce::AudioFormat*> { new juce::WavAudioFormat(), new juce::AiffAudioFormat(),
                                                                        new juce::FlacAudioFormat(), new juce::OggVorbisAudioFormat(),
                                                                        new MP3AudioFormatMPG123(), new media::SeekableUMCAudioFormat() })
        {
            owned.emplace_back (format);
            insertFront (format);
        }
    }

    void insertFront (juce::AudioFormat* format)
    {
        const std::unique_lock<std::shared_mutex> sl (lock);
        order.insert (order.begin(), format);
    }

    void removeFirst (juce::AudioFormat* format)
    {
        const std::unique_lock<std::shared_mutex> sl (lock);
        const auto at = std::find (order.begin(), order.end(), format);
        if (at != order.end())
            order.erase (at);
        if (order.size() * 2 < order.capacity())
            order.shrink_to_fit();
    }

    /** The first reader, wrapping the file in a 4096-byte buffered stream;
        the stream notes its refused reads in the record given, and reads
        nothing more once cutShort answers true. */
    juce::AudioFormatReader* createReaderFor (const juce::File& file, juce::AudioFormat** madeBy,
                                              const std::shared_ptr<core::StreamHealth>& health = {},
                                              const std::function<bool()>& cutShort = {})
    {
        if (madeBy != nullptr)
            *madeBy = nullptr;
        const std::shared_lock<std::shared_mutex> sl (lock);
        for (auto* format : order)
        {
            // Work called off opens no further file (a slow disk's opening
            // takes its time for each format tried).
            if (cutShort && cutShort())
                return nullptr;
            if (! format->canHandleFile (file))
                continue;
            // Only a regular file is read: a FIFO would hold the loading
            // thread for ever, a device would never end.
            auto in = core::openRegularFileStream (file, nullptr, health);
            if (in == nullptr)
                continue;
            if (cutShort)
                in = std::make_unique<CutShortInputStream> (std::move (in), cutShort);
            if (auto* reader = format->createReaderFor (new juce::BufferedInputStream (in.release(), 4096, true), true))
            {
                // A header with a nonsensical channel count, rate or sample type
                // (the AIFF reader takes a negative count as four billion
                // channels, and every later read runs off the channel lists)
                // counts as not opened.
                if (! isPlausible (*reader, format))
                {
                    delete reader;
                    continue;
                }
                cutToDecodableLength (file, format, *reader);
                if (madeBy != nullptr)
                    *madeBy = format;
                return reader;
            }
        }
        return nullptr;
    }

    static bool isPlausible (const juce::AudioFormatReader& reader, const juce::AudioFormat* format)
    {
        // The WAV reader marks a file with the float tag and 8, 16 or 24 bits
        // as float but delivers integers, which then read as garbage floats.
        const bool wavFloatOfIntegers = dynamic_cast<const juce::WavAudioFormat*> (format) != nullptr && reader.usesFloatingPointData
                                        && reader.bitsPerSample != 32;
        // The WAV and AIFF readers decode 8, 16, 24 and 32 bits only; a header
        // with another size opens, and every read then delivers nothing.
        const bool pcmFile = dynamic_cast<const juce::WavAudioFormat*> (format) != nullptr
                             || dynamic_cast<const juce::AiffAudioFormat*> (format) != nullptr;
        const auto bits = reader.bitsPerSample;
        const bool pcmBitsRead = ! pcmFile || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        return reader.numChannels >= 1 && reader.numChannels <= maxChannels && std::isfinite (reader.sampleRate) && reader.sampleRate > 0.0
               && ! wavFloatOfIntegers && pcmBitsRead;
    }

    juce::StringArray names() const
    {
        const std::shared_lock<std::shared_mutex> sl (lock);
        juce::StringArray result;
        for (auto* f : order)
            result.add (f->getFormatName());
        return result;
    }

private:
    mutable std::shared_mutex lock;
    std::vector<juce::AudioFormat*> order;
    std::vector<std::unique_ptr<juce::AudioFormat>> owned;
};

//==============================================================================
// The threads that delete readers whose file was still being decoded; the
// manager waits for them when it goes (the decoding thread outlives it).
class MediaFormatManager::Closers
{
public:
    ~Closers()
    {
        for (auto& closing : running)
            closing.thread.join();
    }

    /** False when no thread could be had. */
    bool close (ExtendedAudioFormatReader* reader)
    {
        joinEnded();
        auto ended = std::make_shared<std::atomic<bool>> (false);
        try
        {
            running.push_back ({ std::thread ([reader, ended]
                                              {
                                                  delete reader;
                                                  ended->store (true);
                                              }),
                                 ended });
            return true;
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }

    int getNumRunning()
    {
        joinEnded();
        return (int) running.size();
    }

private:
    struct Closing
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    void joinEnded()
    {
        for (auto it = running.begin(); it != running.end();)
        {
            if (it->ended->load())
            {
                it->thread.join();
                it = running.erase (it);
            }
            else
                ++it;
        }
    }

    std::vector<Closing> running;
};

void MediaFormatManager::dispose (ExtendedAudioFormatReader* reader)
{
    auto* cached = dynamic_cast<ExtendedCachedAudioFormatReader*> (reader);
    const bool decoding = cached != nullptr && cached->getCachedReader().getSamplesLoaded() < cached->getCachedReader().lengthInSamples;
    if (decoding && closers->close (reader))
        return;
    delete reader;
}

int MediaFormatManager::getNumReadersClosing() const { return closers->getNumRunning(); }

//==============================================================================
MediaFormatManager* MediaFormatManager::getInstance() noexcept
{
    return EngineSlot<MediaFormatManager>::get();
}

MediaFormatManager::MediaFormatManager (settings::SettingsManager* settings)
    : mainFormats (std::make_shared<FormatList>()), previewFormats (std::make_shared<FormatList>()), closers (std::make_unique<Closers>()),
      settingsManager (settings)
{
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

MediaFormatManager::~MediaFormatManager()
{
    // Sample memories that outlive the manager (held by a memory track) give
    // their track's reader back without it.
    for (auto& entry : readerCache)
        if (auto* memory = dynamic_cast<ExtendedSampleMemoryReadWriter*> (entry.second))
            memory->getMemory().detachManager();
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

void MediaFormatManager::registerFormat (juce::AudioFormat* format)
{
    if (format == nullptr)
        return;
    mainFormats->insertFront (format);
    previewFormats->insertFront (format);
}

void MediaFormatManager::unregisterFormat (juce::AudioFormat* format)
{
    if (format == nullptr)
        return;
    mainFormats->removeFirst (format);
    previewFormats->removeFirst (format);
}

juce::StringArray MediaFormatManager::getFormatNames() const
{
    return mainFormats->names();
}

// A file whose claims a reader cannot meet (memory for a length no file has)
// is one the program cannot read: nothing a reader throws goes further.
juce::AudioFormatReader* MediaFormatManager::createReaderFor (const juce::File& file, const std::function<bool()>& cutShort)
{
    try
    {
        // Held for the call: an opening on a disk that stopped answering may
        // return after the quit has deleted this manager.
        const auto formats = mainFormats;
        return formats->createReaderFor (file, nullptr, {}, cutShort);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Cannot read " + file.getFullPathName() + ": " + e.what());
        return nullptr;
    }
}

std::unique_ptr<ExtendedStreamedAudioFormatReader> MediaFormatManager::createStreamedReader (const juce::File& file)
{
    return openStreamed (previewFormats, file);
}

std::function<std::unique_ptr<ExtendedStreamedAudioFormatReader>()> MediaFormatManager::makeStreamedOpening (const juce::File& file) const
{
    return [formats = previewFormats, file] { return openStreamed (formats, file); };
}

std::unique_ptr<ExtendedStreamedAudioFormatReader> MediaFormatManager::openStreamed (const std::shared_ptr<FormatList>& formats, const juce::File& file)
{
    try
    {
        auto health = std::make_shared<core::StreamHealth>();
        juce::AudioFormat* madeBy = nullptr;
        auto* reader = formats->createReaderFor (file, &madeBy, health);
        return reader != nullptr ? std::make_unique<ExtendedStreamedAudioFormatReader> (reader, health, reopenerFor (file, madeBy, health, formats)) : nullptr;
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Cannot read " + file.getFullPathName() + ": " + e.what());
        return nullptr;
    }
}

void MediaFormatManager::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == SettingIds::audioCacheLimit)
        setAudioCacheLimit (manager.getValue (id).getInt());
}

int32_t MediaFormatManager::getAudioCacheLimit() noexcept
{
    return audioCacheLimit.load (std::memory_order_relaxed);
}

void MediaFormatManager::setAudioCacheLimit (int32_t percent) noexcept
{
    audioCacheLimit.store (percent, std::memory_order_relaxed);
}

juce::int64 MediaFormatManager::bytesInAudioCache (juce::int64 sampleCount, int32_t channelCount)
{
    // Two 16-bit rows for any file: the memory copy keeps the two channels
    // decks play (a mono file's one in both).
    return channelCount > 0 ? sampleCount * 2 * 2 : 0;
}

bool MediaFormatManager::fitsInAudioCache (juce::int64 sampleCount, int32_t channelCount)
{
    const auto needed = bytesInAudioCache (sampleCount, channelCount);
    auto limit = (juce::int64) ((double) juce::SystemStats::getMemorySizeInMegabytes()
                                    * ((double) getAudioCacheLimit() * 1048576.0) / 100.0
                                + 0.5);
    limit = juce::jmin (limit, (juce::int64) 4294967295LL);
    const auto available = (juce::int64) machine::getAvailablePhysicalMemory();
    return needed <= limit && needed <= available;
}

bool MediaFormatManager::isSupportedFormat (const juce::AudioFormat* format)
{
    if (format == nullptr)
        return false;
    if (dynamic_cast<const juce::WavAudioFormat*> (format) != nullptr || dynamic_cast<const juce::AiffAudioFormat*> (format) != nullptr
        || dynamic_cast<const juce::OggVorbisAudioFormat*> (format) != nullptr
        || dynamic_cast<const juce::FlacAudioFormat*> (format) != nullptr
        || dynamic_cast<const MP3AudioFormatMPG123*> (format) != nullptr
        || dynamic_cast<const media::SeekableUMCAudioFormat*> (format) != nullptr)
        return true;
    // No plug-in formats are loaded yet: a plug-in owns none.
    return false;
}

ExtendedAudioFormatReader* MediaFormatManager::openReader (const juce::String& path, int32_t& error)
{
    try
    {
        return openReaderOrThrow (path, error);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Cannot read " + path + ": " + e.what());
        error = invalidFile;
        return nullptr;
    }
}

ExtendedAudioFormatReader* MediaFormatManager::openReaderOrThrow (const juce::String& path, int32_t& error)
{
    error = noError;
    if (path.isEmpty())
    {
        error = invalidFile;
        return nullptr;
    }

    if (const auto hit = readerCache.find (path); hit != readerCache.end())
    {
        hit->second->retain();
        return hit->second;
    }
    return shareOpenedFile (path, openFile (*mainFormats, path), error);
}

MediaFormatManager::OpenedFile MediaFormatManager::openFile (FormatList& formats, const juce::String& path)
{
    OpenedFile opened;
    if (path.isEmpty())
    {
        opened.error = invalidFile;
        return opened;
    }
    try
    {
        const juce::File file (path);
        const auto opening = core::checkRegularFile (file);
        opened.health = std::make_shared<core::StreamHealth>();
        if (opening == core::FileOpening::opened)
            opened.reader.reset (formats.createReaderFor (file, &opened.format, opened.health));
        if (opened.reader == nullptr)
        {
            // A folder is no track file to be found; a FIFO or a device is an invalid one.
            if (opening == core::FileOpening::missing || file.isDirectory())
                opened.error = fileNotFound;
            else if (opening == core::FileOpening::notAFile)
                opened.error = invalidFile;
            else
                opened.error = file.hasWriteAccess() ? unknownFormat : accessRestricted;
        }
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Cannot read " + path + ": " + e.what());
        opened.reader.reset();
        opened.error = invalidFile;
    }
    return opened;
}

std::function<MediaFormatManager::OpenedFile()> MediaFormatManager::makeFileOpening (const juce::String& path) const
{
    return [formats = mainFormats, path]
    {
        auto opened = openFile (*formats, path);
        if (opened.reader != nullptr)
        {
            auto in = core::openRegularFileStream (juce::File (path));
            opened.readsSlowly = in == nullptr || readsSlowly (*in);
        }
        return opened;
    };
}

bool MediaFormatManager::readsSlowly (juce::InputStream& in)
{
    const auto size = in.getTotalLength();
    const auto probe = juce::jmin (size, (juce::int64) 1 << 20);
    char block[4096];
    juce::int64 done = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (done < probe)
    {
        const int n = in.read (block, (int) sizeof (block));
        if (n <= 0)
            break;
        done += n;
        if (juce::Time::getMillisecondCounterHiRes() - started > slowReadProbeMs)
            return true;
    }
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    return done > 0 && took * (double) size / (double) done > slowWholeReadMs;
}

void MediaFormatManager::closeElsewhere (std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader == nullptr)
        return;
    try
    {
        std::thread ([r = std::move (reader)]() mutable { r.reset(); }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: closed here after all.
        reader.reset();
    }
}

MediaSource* MediaFormatManager::createMediaSource (const juce::String& path, OpenedFile opened, int32_t& error)
{
    error = noError;
    ExtendedAudioFormatReader* shared = nullptr;
    if (const auto hit = readerCache.find (path); hit != readerCache.end())
    {
        closeElsewhere (std::move (opened.reader));
        hit->second->retain();
        shared = hit->second;
    }
    else
    {
        try
        {
            shared = shareOpenedFile (path, std::move (opened), error);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("Cannot read " + path + ": " + e.what());
            error = invalidFile;
            return nullptr;
        }
    }
    return sourceOver (shared, error);
}

MediaSource* MediaFormatManager::sourceOver (ExtendedAudioFormatReader* shared, int32_t& error)
{
    if (shared == nullptr)
        return nullptr;
    auto* source = new (std::nothrow) MediaSource (shared, this);
    if (source == nullptr)
    {
        releaseReader (shared);
        error = unspecifiedError;
    }
    return source;
}

ExtendedAudioFormatReader* MediaFormatManager::shareOpenedFile (const juce::String& path, OpenedFile opened, int32_t& error)
{
    error = opened.error;
    const juce::File file (path);
    const auto health = opened.health;
    std::unique_ptr<juce::AudioFormatReader> formatReader (std::move (opened.reader));
    if (formatReader == nullptr)
    {
        if (error == noError)
            error = invalidFile;
        return nullptr;
    }
    auto* madeBy = opened.format;

    const bool supported = isSupportedFormat (madeBy);
    std::unique_ptr<ExtendedAudioFormatReader> result;
    if (fitsInAudioCache (formatReader->lengthInSamples, (int32_t) formatReader->numChannels))
        result.reset (new (std::nothrow) ExtendedCachedAudioFormatReader (formatReader.release(), health));
    else if (supported)
        result.reset (new (std::nothrow) ExtendedStreamedAudioFormatReader (formatReader.release(), health, reopenerFor (file, madeBy, health, mainFormats)));
    else
    {
        error = fileTooBig;
        return nullptr;
    }
    if (result == nullptr)
    {
        error = unspecifiedError;
        return nullptr;
    }

    if (result->lengthInSamples <= 0)
    {
        auto* cached = dynamic_cast<ExtendedCachedAudioFormatReader*> (result.get());
        if (cached == nullptr || cached->getMemoryLength() > 0)
        {
            error = invalidFile;
            return nullptr;
        }
        // The memory for the decoded samples could not be had: stream instead.
        formatReader.reset (cached->releaseFormatReader());
        result.reset();
        if (! supported)
        {
            error = fileTooBig;
            return nullptr;
        }
        result.reset (new (std::nothrow) ExtendedStreamedAudioFormatReader (formatReader.release(), health, reopenerFor (file, madeBy, health, mainFormats)));
        if (result == nullptr)
        {
            error = unspecifiedError;
            return nullptr;
        }
        if (result->lengthInSamples <= 0)
        {
            error = invalidFile;
            return nullptr;
        }
    }

    if (result->isMemoryResident())
        readerCache[path] = result.get();
    return result.release();
}

void MediaFormatManager::releaseReader (ExtendedAudioFormatReader* reader)
{
    if (reader == nullptr)
        return;
    for (auto it = readerCache.begin(); it != readerCache.end(); ++it)
        if (it->second == reader)
        {
            if (reader->releaseReference())
            {
                readerCache.erase (it);
                dispose (reader);
            }
            return;
        }
    if (dynamic_cast<ExtendedStreamedAudioFormatReader*> (reader) != nullptr)
    {
        if (reader->releaseReference())
            delete reader;
        return;
    }
    delete reader;
}

MediaSource* MediaFormatManager::createMediaSource (const juce::String& path, int32_t& error)
{
    return sourceOver (openReader (path, error), error);
}

ExtendedSampleMemoryReadWriter* MediaFormatManager::createSampleMemory (ExtendedAudioFormatReader* reader, int32_t startSample,
                                                                        int32_t sampleCount, double sampleRate, int32_t semitones)
{
    if (reader == nullptr || reader->sampleRate <= 0.0 || sampleCount <= 0)
        return nullptr;
    if (sampleRate <= 0.0)
        sampleRate = juce::jmin (reader->sampleRate, 44100.0);
    const auto memorySamples = (juce::int64) std::llround (sampleRate / reader->sampleRate * (double) sampleCount);
    if (! fitsInAudioCache (memorySamples, (int32_t) reader->numChannels))
    {
        const auto title = TRANS ("Not enough available memory");
        const auto text = TRANS ("You should increase your audio cache setting value in general preferences.");
        juce::Logger::writeToLog (title + ": " + text);
        if (auto& show = UiBehaviour::current().showMemoryWarning)
            show (title, text);
        return nullptr;
    }
    auto memory = std::make_unique<SampleMemoryReadWriterFromReader> (reader, startSample, sampleCount, sampleRate, semitones, this,
                                                                     pitchShifters);
    if (memory->lengthInSamples <= 0)
        return nullptr;
    auto* wrapper = new ExtendedSampleMemoryReadWriter (memory.release());
    readerCache["SampleMemory_" + juce::String ((juce::int64) reinterpret_cast<std::intptr_t> (wrapper))] = wrapper;
    return wrapper;
}

ExtendedAudioFormatReader* MediaFormatManager::getCachedReader (const juce::String& path) const
{
    const auto hit = readerCache.find (path);
    return hit != readerCache.end() ? hit->second : nullptr;
}

void MediaFormatManager::rekeyReader (ExtendedAudioFormatReader* reader, const juce::String& path)
{
    if (reader == nullptr || readerCache.count (path) != 0)
        return;
    for (auto it = readerCache.begin(); it != readerCache.end(); ++it)
        if (it->second == reader)
        {
            if (! it->first.startsWith ("SampleMemory_"))
                return;
            readerCache.erase (it);
            break;
        }
    readerCache[path] = reader;
}
} // namespace druvo
