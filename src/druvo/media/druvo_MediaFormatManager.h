#pragma once

// Every audio file the program plays, previews or analyses is opened here:
// the format lists (the newest registration first), the choice between
// decoding into memory and streaming, the cache that lets several players
// share one decoded copy, and the load error codes.

#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>
#include <druvo/media/druvo_CachedAudioReader.h>

#include <core/core_RegularFile.h>
#include <settings/settings_SettingsManager.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace druvo
{
class MediaSource;
class ExtendedSampleMemoryReadWriter;
class PitchShifter;
using PitchShifterFactory = std::function<std::unique_ptr<PitchShifter> (int semitones, double sampleRate, int blockSize)>;

/** The load error codes of the media layer. */
enum SampleLoadError : int32_t
{
    noError = 0,
    fileTooBig = 1,
    unknownFormat = 2,
    invalidFile = 3,
    accessRestricted = 4,
    unspecifiedError = 5,
    fileNotFound = 6,
    checkAudioSettings = 7
};

/** The text shown for a load error code. */
juce::String sampleLoadErrorText (int32_t code);

/** The reference-counted reader handle that media sources and the cache hold:
    an asynchronous reader (owned) over the reader chain. */
class ExtendedAudioFormatReader : public AudioFormatReaderDecorator<AsynchronousAudioFormatReader>
{
public:
    ~ExtendedAudioFormatReader() override = default;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Start and length, as fractions of the file, of what is in memory. */
    virtual const LoadedRange& getLoadedRange() = 0;
    /** Frames the memory holds. */
    virtual juce::int64 getMemoryLength() = 0;
    /** Samples of the file read so far that were no finite number (NaN,
        infinity in a float file): they play as 0. Any thread; nothing is
        logged where they are met. */
    virtual juce::int64 getNonFiniteSamples() const = 0;
    /** The first frame of a file decoded into memory that its disk did not
        give, or -1 (CachedAudioReader::getUnreadableFrom). Any thread. */
    virtual juce::int64 getUnreadableFrom() const { return -1; }
    /** Why its disk did not give the rest (an errno, or
        core::StreamHealth::endedEarly); 0 when unknown or all was read. */
    virtual int getUnreadableError() const { return 0; }

    bool isMemoryResident() const noexcept { return memoryResident != 0; }
    int getReferenceCount() const noexcept { return referenceCount.load(); }
    void retain() noexcept { ++referenceCount; }
    /** Lowers the count; true when it reached 0. Any thread: a streamed
        file's window gives its reference back on its filling thread. */
    bool releaseReference() noexcept { return --referenceCount <= 0; }
    juce::AudioFormatReader* getSource() const noexcept { return source; }
    AsynchronousAudioFormatReader* getAsynchronousReader() const noexcept { return reader; }

protected:
    ExtendedAudioFormatReader (juce::AudioFormatReader* sourceReader, bool ownsSource, bool memoryResidentReader, bool sparse);

private:
    int32_t memoryResident;
    std::atomic<int32_t> referenceCount { 1 };
    juce::AudioFormatReader* source;
};

/** A file decoded into memory in the background. */
class ExtendedCachedAudioFormatReader : public ExtendedAudioFormatReader
{
public:
    /** Takes the format's reader; health is the record its file's stream
        notes refused reads in (none: only a short read is seen). */
    explicit ExtendedCachedAudioFormatReader (juce::AudioFormatReader* formatReader,
                                              std::shared_ptr<const core::StreamHealth> health = {});
    const LoadedRange& getLoadedRange() override;
    juce::int64 getMemoryLength() override;
    CachedAudioReader& getCachedReader() const noexcept;
    juce::int64 getNonFiniteSamples() const override;
    juce::int64 getUnreadableFrom() const override;
    int getUnreadableError() const override;
    /** Gives the format's reader back (the memory could not be set up). */
    juce::AudioFormatReader* releaseFormatReader();
};

/** A file streamed through the block cache. */
class ExtendedStreamedAudioFormatReader : public ExtendedAudioFormatReader
{
public:
    /** Takes the format's reader; health is the record its file's stream
        notes refused reads in (none: failures are not told), reopen what
        opens the file anew after a refused read, on the reading thread. */
    explicit ExtendedStreamedAudioFormatReader (juce::AudioFormatReader* formatReader,
                                                std::shared_ptr<core::StreamHealth> health = {},
                                                std::function<juce::AudioFormatReader*()> reopen = {});
    /** What the reads of the file met (null without a record). */
    std::shared_ptr<const core::StreamHealth> getStreamHealth() const noexcept { return streamHealth; }
    const LoadedRange& getLoadedRange() override;
    juce::int64 getMemoryLength() override { return 0; }
    juce::int64 getNonFiniteSamples() const override;

private:
    std::shared_ptr<core::StreamHealth> streamHealth;
};

class MediaFormatManager : public settings::SettingsListener
{
public:
    /** The running druvo::Engine's manager (over the settings the engine was
        given); null while no engine runs. Any thread. */
    static MediaFormatManager* getInstance() noexcept;

    /** A manager of its own (the engine's, or a test's); registers with the
        settings when given. */
    explicit MediaFormatManager (settings::SettingsManager* settings);
    ~MediaFormatManager() override;

    /** Puts the format in front of both lists (it stays the caller's). */
    void registerFormat (juce::AudioFormat* format);
    /** Removes the format's first occurrence from both lists without deleting it. */
    void unregisterFormat (juce::AudioFormat* format);

    /** The first format in list order that accepts the file and opens it; the caller owns the reader.
        With cutShort, every read of the file asks it first and reads nothing once it says so
        (the work was called off): the reader then ends at the read under way. */
    juce::AudioFormatReader* createReaderFor (const juce::File& file, const std::function<bool()>& cutShort = {});
    /** The same over the preview list, wrapped for streaming; not cached. */
    std::unique_ptr<ExtendedStreamedAudioFormatReader> createStreamedReader (const juce::File& file);
    /** The work of createStreamedReader for any thread: it touches neither the
        cache nor the manager (it may outlive it). */
    std::function<std::unique_ptr<ExtendedStreamedAudioFormatReader>()> makeStreamedOpening (const juce::File& file) const;

    /** The shared reader of a path (one reference for the caller), or null with
        the error code set: memory-resident readers come from and go into the
        cache, streamed ones are opened anew. */
    ExtendedAudioFormatReader* openReader (const juce::String& path, int32_t& error);

    /** A new source over the path's shared reader (see openReader), or null
        with the error code set. The caller owns the source. */
    MediaSource* createMediaSource (const juce::String& path, int32_t& error);

    /** What opening a file found: the format's reader, its header read and its
        real length found, or the error code. */
    struct OpenedFile
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioFormat* format = nullptr;
        int32_t error = noError;
        /** What the file's stream notes of refused reads. */
        std::shared_ptr<core::StreamHealth> health;
        /** The file's disk gives its bytes too slowly for the file to be read
            through on the message thread (see readsSlowly). */
        bool readsSlowly = false;
    };

    /** The work of opening the path, for any thread: it looks at the file,
        reads its header and its length (all a slow disk makes wait), then
        how fast the disk gives the file's first bytes (readsSlowly), and
        touches neither the cache nor the manager (it may outlive it). */
    std::function<OpenedFile()> makeFileOpening (const juce::String& path) const;

    /** Whether the stream's disk gives its bytes too slowly for a read of
        the whole file to stay short: its first megabyte, read 4 KB at a time
        as an analysis reads, takes over slowReadProbeMs, or a read of the
        whole stream at that pace would take over slowWholeReadMs. A disk that
        finds a file at once (its opening quick) may still give it slowly.
        The reads are made on the calling thread: never the message thread. */
    static bool readsSlowly (juce::InputStream& in);
    static constexpr double slowReadProbeMs = 50.0;
    static constexpr double slowWholeReadMs = 250.0;

    /** A new source over what makeFileOpening's work gave (message thread),
        or null with the error code set: the cached reader of the path when
        another load filed one meanwhile, the opened file then closed on a
        thread of its own. The caller owns the source. */
    MediaSource* createMediaSource (const juce::String& path, OpenedFile opened, int32_t& error);

    /** Closes a format's reader on a thread of its own: a file on a slow disk
        may take its time to close. */
    static void closeElsewhere (std::unique_ptr<juce::AudioFormatReader> reader);

    /** A sample memory of a range of the reader (start and count in its
        samples), at the rate given (0: the reader's, at most 44100), transposed
        by semitones; filed under a "SampleMemory_" key, one reference for the
        caller. Null, with a warning, when it does not fit the audio cache. */
    ExtendedSampleMemoryReadWriter* createSampleMemory (ExtendedAudioFormatReader* reader, int32_t startSample, int32_t sampleCount,
                                                        double sampleRate, int32_t semitones);

    /** What transposes captures (the engine's time-stretcher); none: captures
        are not transposed. */
    void setPitchShifterFactory (PitchShifterFactory factory) { pitchShifters = std::move (factory); }

    /** Gives back one reference. */
    void releaseReader (ExtendedAudioFormatReader* reader);

    /** Files the reader under the path as well (a sample memory saved to that
        file), unless the path is taken or the reader is known by another path;
        a temporary "SampleMemory_" key it had goes. */
    void rekeyReader (ExtendedAudioFormatReader* reader, const juce::String& path);

    /** The reader cached under the path, or null. */
    ExtendedAudioFormatReader* getCachedReader (const juce::String& path) const;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** Whether a file of this length decodes into memory. */
    static bool fitsInAudioCache (juce::int64 sampleCount, int32_t channelCount);
    /** Bytes the in-memory copy of a file takes. */
    static juce::int64 bytesInAudioCache (juce::int64 sampleCount, int32_t channelCount);
    static bool isSupportedFormat (const juce::AudioFormat* format);

    /** The audio cache limit in percent (process-wide). */
    static int32_t getAudioCacheLimit() noexcept;
    static void setAudioCacheLimit (int32_t percent) noexcept;

    int getNumCachedReaders() const { return (int) readerCache.size(); }
    /** Readers let go while their file was still being decoded whose
        deletion has not ended yet. */
    int getNumReadersClosing() const;
    juce::StringArray getFormatNames() const;

private:
    class FormatList;
    ExtendedAudioFormatReader* openReaderOrThrow (const juce::String& path, int32_t& error);
    static OpenedFile openFile (FormatList& formats, const juce::String& path);
    static std::unique_ptr<ExtendedStreamedAudioFormatReader> openStreamed (const std::shared_ptr<FormatList>& formats, const juce::File& file);
    ExtendedAudioFormatReader* shareOpenedFile (const juce::String& path, OpenedFile opened, int32_t& error);
    /** A new source over the shared reader (null: none, the error kept). */
    MediaSource* sourceOver (ExtendedAudioFormatReader* shared, int32_t& error);

    /** Deletes a reader nobody holds any more: a file still being decoded
        into memory on a thread of its own, as the decoder's step in progress
        may be long on a slow disk; any other at once. */
    void dispose (ExtendedAudioFormatReader* reader);

    class Closers;
    std::shared_ptr<FormatList> mainFormats;
    std::shared_ptr<FormatList> previewFormats;
    std::unique_ptr<Closers> closers;
    std::map<juce::String, ExtendedAudioFormatReader*> readerCache;
    PitchShifterFactory pitchShifters;
    settings::SettingsManager* settingsManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MediaFormatManager)
};
} // namespace druvo
