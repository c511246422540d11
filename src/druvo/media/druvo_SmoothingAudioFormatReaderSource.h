#pragma once

// The file's reader as a source, with the first and last 256 frames of the
// file faded, so that playback never starts or stops on a click. Frames past
// the end of the file read as silence; the framework's looping stays off.
// Whether the last block's read was refused (a streamed file whose disk fails
// or that was cut short) is kept: that read's own answer, never what another
// reader of the same file met meanwhile.

#include <druvo/media/druvo_RangeEdgeFader.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace druvo
{
class SmoothingAudioFormatReaderSource : public juce::AudioFormatReaderSource
{
public:
    static constexpr int fadeFrames = 256;

    /** The reader stays the caller's unless owned. */
    SmoothingAudioFormatReaderSource (juce::AudioFormatReader* reader, bool ownsReader);

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    bool isSmoothing() const noexcept { return smoothing; }
    /** Whether the reader refused the last block's read (its frames are zeros). */
    bool wasLastReadRefused() const noexcept { return refused; }

private:
    bool smoothing = true;
    bool refused = false;
    RangeEdgeFader fader { fadeFrames };
};
} // namespace druvo
