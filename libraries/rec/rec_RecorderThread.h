#pragma once

// The recorder's back end: the thread "Recorder" takes the twelve recorded
// channels out of the ring in blocks of 16384 frames and writes each
// requested stereo stem (channels A to D, the master mix, the auxiliary
// input) to its own 16-bit file through the framework's format writers and an
// AsynchronousOutputStream, so neither the audio thread nor this one waits
// for the disk. It also pauses, starts by audio level (automatic start) and
// pauses when the disk is nearly full or a write fails.
//
// Threads: the setters, startRecording, setPaused, triggerAutoStart and the
// closing calls on the message thread; process on "Recorder"; the sink's
// device callbacks on the audio thread. Flags are atomics; every stem writer
// is used under writersLock, so no file is closed while a block goes into it.
// State changes (pause, un-pause, automatic start, full disk, failed write)
// are announced as change messages.

#include <rec/rec_AsynchronousOutputStream.h>
#include <rec/rec_BufferingAudioSinkThread.h>
#include <rec/rec_FileNaming.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace rec
{
/** The input bits of a recording: one stereo stem each. */
namespace Inputs
{
enum : uint32_t { channelA = 1, channelB = 2, masterMix = 4, channelC = 8, channelD = 16, auxInput = 32, all = 63 };
}

/** One stem file of a recording; its writer is made at the first block. */
struct StemWriter
{
    juce::String label;
    int slot = 0;
    juce::File file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<juce::OutputStream> stream;     // until the writer takes it
    AsynchronousOutputStream* output = nullptr;     // owned by the writer
    bool noWriter = false;                          // the format gave none: nothing is written
    juce::int64 framesSinceHeader = 0;              // written since the header last told the length
};

class RecorderThread : public juce::ChangeBroadcaster, public BufferingAudioSinkThread
{
public:
    static constexpr int blockFrames = 0x4000, fifoFrames = 0x20000, numChannels = 12, numSlots = 6;
    /** Below this many free bytes (plus 1024) the recording pauses. */
    static constexpr juce::int64 minimumFreeBytes = 1048576;

    /** How much room is left on the volume of a folder. */
    using FreeSpaceQuery = std::function<juce::int64 (const juce::File& folder)>;

    RecorderThread();
    ~RecorderThread() override;

    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    void setQuality (int value) noexcept { quality = value; }
    int getQuality() const noexcept { return quality.load(); }
    void setAutoStart (bool value) noexcept { autoStart = value; }
    void setExternal (int channel, bool value) noexcept;
    bool isPaused() const noexcept { return paused.load(); }
    bool isDiskFull() const noexcept { return diskFull.load(); }

    /** The folder and format of the next recording (a running one keeps its
        files; its writers are made under writersLock, as these change). */
    void setFolder (const juce::File& f);
    juce::File getFolder() const;
    void setFormat (std::unique_ptr<juce::AudioFormat> newFormat);
    juce::AudioFormat* getFormat() const noexcept { return format.get(); }
    juce::String getNamingPattern() const { return naming.getPattern(); }
    void setNamingPattern (const juce::String& pattern) { naming.setPattern (pattern); }
    /** Replaces the volume's free-space query (tests). */
    void setFreeSpaceQuery (FreeSpaceQuery query) { freeSpace = std::move (query); }

    void setPaused (bool value);
    void triggerAutoStart();
    /** Opens the files of the stems in the new mask that are not recording
        yet and closes those no longer in it. False, with nothing left open
        by this call, when the folder cannot be made or a file opened. */
    bool startRecording (std::unique_ptr<juce::AudioFormat> newFormat, uint32_t newMask);
    void closeStem (int slot);
    void closeAllStems();

    uint32_t getMask() const noexcept { return mask.load(); }
    juce::int64 getRecordedFrames() const noexcept { return recordedFrames.load(); }
    /** The files of the stems open now (message thread). */
    juce::Array<juce::File> getStemFiles();
    /** The last failure, for the alert ("" while none); it stays until the
        next startRecording. Any thread. */
    juce::String getProblem() const;
    /** Tells the DJ what happened to the recordings, as a problem is told. */
    void tell (const juce::String& message) { report (message); }
    int getOverflowCount() const noexcept { return overflows.load(); }

    void process (juce::AudioBuffer<float>& block) override;
    void overflow() noexcept override { ++overflows; }

private:
    void setPausedAndAnnounce (bool value);
    void report (const juce::String& problem);
    void createWriter (StemWriter& stem);
    void closeSlot (int slot);
    bool blockTriggers (const juce::AudioBuffer<float>& block) const;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> quality { 3 };
    std::array<std::vector<std::unique_ptr<StemWriter>>, numSlots> stems;
    std::atomic<bool> paused { false }, autoStart { false }, diskFull { false };
    std::array<std::atomic<bool>, 4> external {};
    std::atomic<uint32_t> mask { 0 };
    juce::File folder;
    FileNaming naming;
    std::unique_ptr<juce::AudioFormat> format;
    mutable juce::CriticalSection writersLock;
    std::atomic<juce::int64> recordedFrames { 0 };
    std::atomic<juce::int64> freeBytes { 0 };
    FreeSpaceQuery freeSpace;
    std::atomic<int> overflows { 0 };
    mutable juce::CriticalSection problemLock;
    juce::String problem;
    std::vector<int> converted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderThread)
};
} // namespace rec
