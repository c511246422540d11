#include "AudioFiles.h"

#include <cstring>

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
juce::MemoryBlock mp3Bytes (int frames, const juce::String& title, int paddingBytes, bool withId3v1)
{
    juce::MemoryOutputStream out;
    const auto text = title.toStdString();
    const auto frameSize = (uint32_t) (1 + text.size()); // encoding byte, Latin-1 text
    const auto tagSize = (uint32_t) (10 + frameSize + (uint32_t) juce::jmax (0, paddingBytes));
    const auto synchsafe = [&out] (uint32_t v)
    {
        for (int shift = 21; shift >= 0; shift -= 7)
            out.writeByte ((char) ((v >> shift) & 0x7f));
    };
    out.write ("ID3\x03\x00\x00", 6);
    synchsafe (tagSize);
    out.write ("TIT2", 4);
    out.writeIntBigEndian ((int) frameSize); // ID3v2.3: a plain size
    out.writeShort (0);
    out.writeByte (0);
    out.write (text.data(), text.size());
    out.writeRepeatedByte (0, (size_t) juce::jmax (0, paddingBytes));
    // A frame of silence: the header, then side information and main data
    // all zero (no bits of any granule).
    for (int i = 0; i < frames; ++i)
    {
        out.write ("\xff\xfb\x90\x64", 4);
        out.writeRepeatedByte (0, 417 - 4);
    }
    if (withId3v1)
    {
        char v1[128] = { 'T', 'A', 'G' };
        std::memcpy (v1 + 3, text.data(), juce::jmin ((size_t) 30, text.size()));
        v1[127] = (char) 255; // no genre
        out.write (v1, sizeof (v1));
    }
    return out.getMemoryBlock();
}

bool writeMp3 (const juce::File& file, int frames, const juce::String& title, int paddingBytes, bool withId3v1)
{
    file.getParentDirectory().createDirectory();
    const auto bytes = mp3Bytes (frames, title, paddingBytes, withId3v1);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace tandro::test
