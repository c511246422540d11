#include "AudioFiles.h"

namespace tandro::test
{
namespace
{
bool writeInto (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream, const juce::AudioBuffer<float>& buffer,
                double sampleRate, int bitsPerSample, int qualityOption)
{
    if (stream == nullptr)
        return false;
    if (qualityOption < 0)
        qualityOption = format.isCompressed() ? 5 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bitsPerSample, {}, qualityOption));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer,
                     double sampleRate, int bitsPerSample, int qualityOption)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    return writeInto (format, std::move (stream), buffer, sampleRate, bitsPerSample, qualityOption);
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample)
{
    juce::WavAudioFormat wav;
    return writeAudioFile (wav, file, buffer, sampleRate, bitsPerSample);
}

juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock block;
    juce::WavAudioFormat wav;
    if (! writeInto (wav, std::make_unique<juce::MemoryOutputStream> (block, false), buffer, sampleRate, bitsPerSample, 0))
        block.reset();
    return block;
}
} // namespace tandro::test
