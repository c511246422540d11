#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>

#include <core/core_MessageThread.h>

#include <cmath>

namespace druvo
{
/** A streamed file behind its read-ahead window, wrapping round at its end,
    resampled to the device rate when the file's rate differs. */
class TrackPreviewerAudioProcessor::Stream : private juce::AudioSource
{
public:
    explicit Stream (juce::AudioFormatReader* reader)
        : length (reader->lengthInSamples),
          fileRate (reader->sampleRate),
          readerSource (reader, true),
          window (&readerSource, false, 2, 2 * readAheadFrames)
    {
        readerSource.setLooping (false);
    }

    ~Stream() override { window.releaseResources(); }

    /** Message thread, before the stream is published. */
    void prepare (int blockSize, double deviceRate)
    {
        resampler.reset();
        if (fileRate > 0.0 && deviceRate > 0.0 && std::abs (fileRate - deviceRate) > 0.5)
        {
            resampler = std::make_unique<juce::ResamplingAudioSource> (static_cast<juce::AudioSource*> (this), false, 2);
            resampler->setResamplingRatio (fileRate / deviceRate);
            resampler->prepareToPlay (blockSize, deviceRate);
        }
        window.prepareToPlay (juce::jmax (blockSize, 512), fileRate > 0.0 ? fileRate : deviceRate);
        preparedBlock = blockSize;
    }

    void read (juce::AudioBuffer<float>& buffer, int n)
    {
        const juce::AudioSourceChannelInfo info (&buffer, 0, n);
        if (resampler != nullptr)
            resampler->getNextAudioBlock (info);
        else
            getNextAudioBlock (info);
    }

    void seek (juce::int64 frame) { window.setNextReadPosition (juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, length - 1), frame)); }
    juce::int64 position() const { return window.getNextReadPosition(); }
    juce::int64 getLength() const noexcept { return length; }
    int getPreparedBlock() const noexcept { return preparedBlock; }
    BidirectionalBufferingAudioSource& getWindow() noexcept { return window; }

private:
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    // The loop wrap above the window: a block that runs past the end goes on from the start.
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        int done = 0;
        while (done < info.numSamples)
        {
            auto p = window.getNextReadPosition();
            if (p >= length)
            {
                window.setNextReadPosition (0);
                p = 0;
            }
            const int n = (int) juce::jmin ((juce::int64) (info.numSamples - done), length - p);
            if (n <= 0)
            {
                info.buffer->clear (info.startSample + done, info.numSamples - done);
                return;
            }
            window.getNextAudioBlock (juce::AudioSourceChannelInfo (info.buffer, info.startSample + done, n));
            done += n;
        }
    }

    juce::int64 length;
    double fileRate;
    juce::AudioFormatReaderSource readerSource;
    BidirectionalBufferingAudioSource window;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    int preparedBlock = 0;
};

TrackPreviewerAudioProcessor::Opened::Opened() = default;
TrackPreviewerAudioProcessor::Opened::Opened (Opened&&) noexcept = default;
TrackPreviewerAudioProcessor::Opened& TrackPreviewerAudioProcessor::Opened::operator= (Opened&&) noexcept = default;
TrackPreviewerAudioProcessor::Opened::~Opened() = default;

//==============================================================================
TrackPreviewerAudioProcessor::TrackPreviewerAudioProcessor (const juce::String& path, MediaFormatManager* formats)
    : DruvoAudioProcessor ("trackPreviewer", 0, 2), manager (formats), opener ([]
      {
          Opened none;
          none.error = unspecifiedError;
          return none;
      })
{
    loadTrack (path);
    userGain.addChangeListener (this);
    trackGain.addChangeListener (this);
    startTimer (100);
}

TrackPreviewerAudioProcessor::~TrackPreviewerAudioProcessor()
{
    stopTimer();
    userGain.removeChangeListener (this);
    trackGain.removeChangeListener (this);
    userGain.releaseResources();
    trackGain.releaseResources();
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
    delete current;
    current = nullptr;
}

void TrackPreviewerAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &userGain || source == &trackGain)
        sendChangeMessage();
}

bool TrackPreviewerAudioProcessor::hasStream() const noexcept
{
    return pending.load() != nullptr || (pendingSet.load() == false && current != nullptr);
}

bool TrackPreviewerAudioProcessor::isReadAheadSettled() const
{
    CORE_ASSERT_MESSAGE_THREAD;
    return current == nullptr || current->getWindow().isWindowSettled();
}

void TrackPreviewerAudioProcessor::collectRetired()
{
    delete retired.exchange (nullptr, std::memory_order_acq_rel);
}

void TrackPreviewerAudioProcessor::publish (Stream* stream)
{
    collectRetired();
    // A stream published earlier and not yet taken goes at once.
    delete pending.exchange (stream, std::memory_order_acq_rel);
    pendingSet.store (true, std::memory_order_release);
}

TrackPreviewerAudioProcessor::Opened TrackPreviewerAudioProcessor::openStream (
    const std::function<std::unique_ptr<ExtendedStreamedAudioFormatReader>()>& opening, const juce::File& file, int blockSize, double rate)
{
    Opened opened;
    if (! file.existsAsFile())
    {
        opened.error = fileNotFound;
        if (const int why = diskErrorOfOpening (file.getFullPathName()); why != 0)
            opened.trouble = core::StreamHealth::describe (why);
        return opened;
    }
    std::unique_ptr<juce::AudioFormatReader> reader (opening ? opening() : nullptr);
    if (reader == nullptr)
    {
        opened.error = file.hasReadAccess() ? unknownFormat : accessRestricted;
        if (const int why = diskErrorOfOpening (file.getFullPathName()); why != 0)
            opened.trouble = core::StreamHealth::describe (why);
    }
    else if (reader->lengthInSamples <= 0 || reader->numChannels <= 0)
        opened.error = invalidFile;
    else
    {
        // The first stretch is decoded here, where a slow disk holds nothing.
        opened.stream = std::make_unique<Stream> (reader.release());
        opened.stream->prepare (juce::jmax (blockSize, 1), rate > 0.0 ? rate : 44100.0);
    }
    return opened;
}

bool TrackPreviewerAudioProcessor::take (Opened opened)
{
    lastError = opened.error;
    lastTrouble = opened.trouble;
    const bool ok = opened.stream != nullptr;
    trackLength.store (ok ? opened.stream->getLength() : 0);
    currentPosition.store (0.0);
    announcedPosition.store (0.0);
    publish (opened.stream.release());
    return ok;
}

bool TrackPreviewerAudioProcessor::loadTrack (const juce::String& path)
{
    if (path.isEmpty())
        return false;
    if (path == loadedPath)
        return ! opener.isOpening();
    loadedPath = path;

    const juce::File file (path);
    auto* formats = manager != nullptr ? manager : MediaFormatManager::getInstance();
    auto opening = formats != nullptr ? formats->makeStreamedOpening (file) : nullptr;
    const int block = preparedBlock.load();
    const double rate = preparedRate.load();
    // What plays goes at once: the new file replaces it when it is open.
    playRequested.store (false, std::memory_order_release);
    publish (nullptr);
    trackLength.store (0);
    if (UiBehaviour::current().decksOpenFilesHere)
    {
        opener.cancel();
        return take (openStream (opening, file, block, rate));
    }
    auto quick = opener.open ([opening, file, block, rate] { return openStream (opening, file, block, rate); },
                              [this] (Opened opened)
                              {
                                  const bool ok = take (std::move (opened));
                                  if (whenOpened)
                                      whenOpened (ok);
                              },
                              quickOpenMs);
    if (! quick.has_value())
    {
        lastError = noError;
        lastTrouble.clear();
        return false;
    }
    return take (std::move (*quick));
}

void TrackPreviewerAudioProcessor::requestSeekTo (double fraction) noexcept
{
    seekRequest.store ((juce::int64) std::llround ((double) trackLength.load() * fraction), std::memory_order_release);
}

void TrackPreviewerAudioProcessor::start()
{
    requestSeekTo (currentPosition.load());
    playRequested.store (true, std::memory_order_release);
}

void TrackPreviewerAudioProcessor::stop()
{
    playRequested.store (false, std::memory_order_release);
}

void TrackPreviewerAudioProcessor::stopAndRelease()
{
    if (opener.isOpening())
    {
        // The file being opened is not wanted; the same path opens again later.
        opener.cancel();
        loadedPath = {};
    }
    playRequested.store (false, std::memory_order_release);
    publish (nullptr);
    trackLength.store (0);
}

void TrackPreviewerAudioProcessor::setPosition (double x)
{
    currentPosition.store (std::fmod (x, 1.0));
    requestSeekTo (currentPosition.load());
}

void TrackPreviewerAudioProcessor::setTrackGainDb (double dB)
{
    const double minimum = 0.0, maximum = 2.0;
    trackGain.setNormalizedGain ((float) ((std::pow (10.0, dB / 20.0) - minimum) / (maximum - minimum)));
}

//==============================================================================
void TrackPreviewerAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedRate.store (sampleRate);
    preparedBlock.store (maximumBlockSize);
    userGain.prepareToPlay (sampleRate, maximumBlockSize);
    trackGain.prepareToPlay (sampleRate, maximumBlockSize);
    work.setSize (2, 2 * maximumBlockSize);
    meter.prepareToPlay (sampleRate, maximumBlockSize);
}

void TrackPreviewerAudioProcessor::releaseResources()
{
    userGain.releaseResources();
    trackGain.releaseResources();
    meter.releaseResources();
}

void TrackPreviewerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    // Requests of the message thread, taken at the block's start.
    if (pendingSet.load (std::memory_order_acquire) && retired.load (std::memory_order_acquire) == nullptr)
    {
        pendingSet.store (false, std::memory_order_relaxed);
        auto* next = pending.exchange (nullptr, std::memory_order_acq_rel);
        retired.store (current, std::memory_order_release);
        current = next;
    }
    const bool play = playRequested.load (std::memory_order_acquire) && current != nullptr;
    if (play != playing.load (std::memory_order_relaxed))
    {
        playing.store (play, std::memory_order_release);
        announceChange();
    }
    if (const auto seek = seekRequest.exchange (-1, std::memory_order_acq_rel); seek >= 0 && current != nullptr)
    {
        current->seek (seek);
        // While stopped the new place is reported at once; while playing the
        // position is read by whoever follows it.
        if (! play && current->getLength() > 0)
        {
            const double p = (double) current->position() / (double) current->getLength();
            if (std::abs (p - announcedPosition.load (std::memory_order_relaxed)) > epsilon)
            {
                announcedPosition.store (p, std::memory_order_relaxed);
                announceChange();
            }
        }
    }

    work.setSize (2, n, false, false, true);
    if (play)
        current->read (work, n);
    else
        work.clear();

    userGain.processBlock (work, midi);
    trackGain.processBlock (work, midi);
    muting.processBlock (work, midi);
    meter.processBlock (work, midi);

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        buffer.addFrom (c, 0, work, c, 0, n);

    if (play)
    {
        const auto length = current->getLength();
        const double p = length > 0 ? (double) current->position() / (double) length : 0.0;
        currentPosition.store (p);
        announcedPosition.store (p, std::memory_order_relaxed);
    }
}
} // namespace druvo
