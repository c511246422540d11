#include <rec/rec_RecorderThread.h>

namespace rec
{
namespace
{
struct StemKind
{
    uint32_t bit;
    int slot;
    const char* suffix;
    const char* label;
};

// In the order a recording opens them; the master mix has no suffix when it
// is recorded alone.
const StemKind stemKinds[] = {
    { Inputs::channelA, 0, " Channel A", "A" },
    { Inputs::channelB, 1, " Channel B", "B" },
    { Inputs::channelC, 3, " Channel C", "C" },
    { Inputs::channelD, 4, " Channel D", "D" },
    { Inputs::auxInput, 5, " Aux Input", "aux" },
    { Inputs::masterMix, 2, " Master Mix", "mix" },
};

juce::File defaultRecordingsFolder()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    const juce::String name = app != nullptr ? app->getApplicationName() : juce::String ("TandroDeck");
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (name);
}

/** x × 32767, clamped to ±32767, rounded, in the upper half of an int. */
int toSixteenBits (float x) noexcept
{
    const float scaled = juce::jlimit (-32767.0f, 32767.0f, x * 32767.0f);
    return (int) std::lround (scaled) * 65536;
}
} // namespace

RecorderThread::RecorderThread()
    : BufferingAudioSinkThread ("Recorder", blockFrames, fifoFrames, numChannels),
      folder (defaultRecordingsFolder()),
      freeSpace ([] (const juce::File& f) { return f.getBytesFreeOnVolume(); }),
      converted ((size_t) (2 * blockFrames))
{
    naming.setPattern (FileNaming::defaultPattern);
    freeBytes = freeSpace (folder) - 1024;
}

RecorderThread::~RecorderThread()
{
    setAccepting (false);
    stopThread (-1);
    format.reset();
    closeAllStems();
    // The shared writing thread is the process's, not this recorder's: the
    // program's shut-down deletes it, and a recorder made after this one
    // (or beside it) still writes through it.
}

void RecorderThread::setExternal (int channel, bool value) noexcept
{
    if (channel >= 0 && channel < 4)
        external[(size_t) channel] = value;
}

void RecorderThread::setFormat (std::unique_ptr<juce::AudioFormat> newFormat)
{
    const juce::ScopedLock held (writersLock);
    if (newFormat.get() != format.get())
        format = std::move (newFormat);
}

void RecorderThread::setFolder (const juce::File& f)
{
    const juce::ScopedLock held (writersLock);
    folder = f;
}

juce::File RecorderThread::getFolder() const
{
    const juce::ScopedLock held (writersLock);
    return folder;
}

juce::String RecorderThread::getProblem() const
{
    const juce::ScopedLock held (problemLock);
    return problem;
}

void RecorderThread::report (const juce::String& text)
{
    {
        const juce::ScopedLock held (problemLock);
        problem = text;
    }
    sendChangeMessage();
}

void RecorderThread::setPausedAndAnnounce (bool value)
{
    paused = value;
    sendChangeMessage();
}

void RecorderThread::setPaused (bool value)
{
    if (paused.load() == value)
        return;
    paused = value;
    if (value)
        diskFull = false;
    sendChangeMessage();
}

void RecorderThread::triggerAutoStart()
{
    if (! isRunning() || ! autoStart.load() || triggered.load())
        return;
    if (paused.load())
        setPausedAndAnnounce (false);
    triggered = true;
}

bool RecorderThread::startRecording (std::unique_ptr<juce::AudioFormat> newFormat, uint32_t newMask)
{
    if (newFormat != nullptr)
        setFormat (std::move (newFormat));
    if (format == nullptr)
        setFormat (std::make_unique<juce::WavAudioFormat>());
    const auto recordings = getFolder();
    {
        const juce::ScopedLock held (problemLock);
        problem.clear();
    }

    if (! recordings.isDirectory() && ! recordings.createDirectory().wasOk())
    {
        report ("The recordings folder \"" + recordings.getFullPathName() + "\" cannot be created.");
        return false;
    }

    naming.setFolder (recordings.getFullPathName());
    naming.setExtension (format->getFileExtensions()[0]);
    const auto start = juce::Time::getCurrentTime();
    const uint32_t oldMask = mask.load();
    const bool mixAlone = (newMask & Inputs::all) == Inputs::masterMix;

    std::vector<int> opened;
    juce::String failure;
    for (const auto& kind : stemKinds)
    {
        const bool wanted = (newMask & kind.bit) != 0, recording = (oldMask & kind.bit) != 0;
        if (wanted && ! recording)
        {
            naming.setSuffix (kind.bit == Inputs::masterMix && mixAlone ? "" : kind.suffix);
            auto stem = std::make_unique<StemWriter>();
            stem->label = kind.label;
            stem->slot = kind.slot;
            stem->file = naming.makeFileName (start);
            auto stream = std::make_unique<juce::FileOutputStream> (stem->file, 32768);
            if (! stream->openedOk())
            {
                failure = "The file \"" + stem->file.getFullPathName() + "\" cannot be written: "
                          + stream->getStatus().getErrorMessage();
                break;
            }
            stem->stream = std::move (stream);
            const juce::ScopedLock held (writersLock);
            stems[(size_t) kind.slot].push_back (std::move (stem));
            opened.push_back (kind.slot);
        }
    }

    if (failure.isNotEmpty())
    {
        // Nothing half-open is left behind: the files this call made go again.
        for (int slot : opened)
            closeSlot (slot);
        report (failure);
        return false;
    }

    for (const auto& kind : stemKinds)
        if ((oldMask & kind.bit) != 0 && (newMask & kind.bit) == 0)
            closeSlot (kind.slot);

    mask = newMask;
    return (newMask & Inputs::all) != 0;
}

void RecorderThread::createWriter (StemWriter& stem)
{
    auto* output = new AsynchronousOutputStream (stem.stream.release(), true);
    if (format == nullptr)
        format = std::make_unique<juce::WavAudioFormat>();
    stem.writer.reset (format->createWriterFor (output, sampleRate.load(), 2, 16, {}, juce::jmax (0, quality.load() - 1)));
    if (stem.writer == nullptr)
    {
        delete output;
        stem.noWriter = true;
        report ("The recording format cannot write \"" + stem.file.getFullPathName() + "\".");
        return;
    }
    stem.output = output;
}

bool RecorderThread::blockTriggers (const juce::AudioBuffer<float>& block) const
{
    struct Trigger { int channel; int external; uint32_t bit; };
    static constexpr Trigger triggers[] = { { 0, 0, Inputs::channelA }, { 2, 1, Inputs::channelB },
                                            { 6, 2, Inputs::channelC }, { 8, 3, Inputs::channelD } };
    const uint32_t m = mask.load();
    for (const auto& t : triggers)
    {
        if (! external[(size_t) t.external].load() || (m & (t.bit | Inputs::masterMix)) == 0 || t.channel + 1 >= block.getNumChannels())
            continue;
        const int n = block.getNumSamples();
        if (block.getMagnitude (t.channel, 0, n) > 1.0e-5f || block.getMagnitude (t.channel + 1, 0, n) > 1.0e-5f)
            return true;
    }
    return false;
}

void RecorderThread::process (juce::AudioBuffer<float>& block)
{
    running = true;
    if (autoStart.load() && ! triggered.load())
    {
        if (! paused.load())
            setPausedAndAnnounce (true);
        if (! blockTriggers (block))
            return;
        if (paused.load())
            setPausedAndAnnounce (false);
        triggered = true;
    }

    const int n = block.getNumSamples();
    juce::String failedFile;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int left = 2 * slot, right = left + 1;
        if (right >= block.getNumChannels())
            continue;
        const juce::ScopedLock held (writersLock);
        for (auto& stem : stems[(size_t) slot])
        {
            if (stem->writer == nullptr && ! stem->noWriter)
                createWriter (*stem);
            if (stem->writer == nullptr || paused.load())
                continue;
            if (stem->writer->isFloatingPoint())
            {
                const float* pair[] = { block.getReadPointer (left), block.getReadPointer (right) };
                stem->writer->writeFromFloatArrays (pair, 2, n);
            }
            else
            {
                int* l = converted.data();
                int* r = converted.data() + blockFrames;
                const float* sl = block.getReadPointer (left);
                const float* sr = block.getReadPointer (right);
                for (int i = 0; i < n; ++i)
                {
                    l[i] = toSixteenBits (sl[i]);
                    r[i] = toSixteenBits (sr[i]);
                }
                const int* pair[] = { l, r, nullptr };
                stem->writer->write (pair, n);
            }
            // The header tells the length written so far at least once a
            // second: a recording cut by a crash or a kill still plays to
            // within a second of its end.
            stem->framesSinceHeader += n;
            if ((double) stem->framesSinceHeader >= 0.5 * sampleRate.load())
            {
                stem->writer->flush();
                stem->framesSinceHeader = 0;
            }
            if (stem->output != nullptr && stem->output->hasFailed() && failedFile.isEmpty())
                failedFile = stem->file.getFullPathName();
        }
    }

    if (! paused.load())
        recordedFrames += n;

    if (failedFile.isNotEmpty() && ! paused.load())
    {
        paused = true;
        report ("Writing \"" + failedFile + "\" failed (is the disk full?): the recording is paused.");
    }

    const auto recordings = getFolder();
    freeBytes = freeSpace (recordings) - 1024;
    if (freeBytes.load() < minimumFreeBytes)
    {
        const bool wasPaused = paused.exchange (true);
        diskFull = true;
        if (! wasPaused)
            report ("The disk of \"" + recordings.getFullPathName() + "\" is nearly full: the recording is paused.");
        else
            sendChangeMessage();
    }
}

void RecorderThread::closeSlot (int slot)
{
    const juce::ScopedLock held (writersLock);
    auto& writers = stems[(size_t) slot];
    for (auto it = writers.rbegin(); it != writers.rend(); ++it)
    {
        auto& stem = **it;
        if (stem.writer == nullptr)
        {
            stem.stream.reset();
            if (stem.file.existsAsFile() && stem.file.getSize() == 0)
                stem.file.deleteFile();
        }
        else
        {
            stem.writer.reset();
        }
    }
    writers.clear();
}

void RecorderThread::closeStem (int slot)
{
    if (slot >= 0 && slot < numSlots)
        closeSlot (slot);
}

void RecorderThread::closeAllStems()
{
    for (int slot = 0; slot < numSlots; ++slot)
        closeSlot (slot);
    running = false;
    paused = false;
    recordedFrames = 0;
    mask = 0;
}

juce::Array<juce::File> RecorderThread::getStemFiles()
{
    juce::Array<juce::File> files;
    const juce::ScopedLock held (writersLock);
    for (auto& slot : stems)
        for (auto& stem : slot)
            files.add (stem->file);
    return files;
}
} // namespace rec
