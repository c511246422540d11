#include <media/media_SeekableUMCAudioFormat.h>

#include <media/media_SeekableUMCReader.h>

namespace media
{
namespace
{
// The empty entries let the framework's extension test offer files that have
// no extension; the reader then opens only MPEG-4 and ADTS files among them.
juce::StringArray formatExtensions()
{
    return { ".aac", ".m4a", ".mp4", "", "", "", "", "", "" };
}
} // namespace

SeekableUMCAudioFormat::SeekableUMCAudioFormat() : juce::AudioFormat (SeekableUMCReader::formatName, formatExtensions()) {}

juce::Array<int> SeekableUMCAudioFormat::getPossibleSampleRates()
{
    return { 22050, 32000, 44100, 48000 };
}

juce::Array<int> SeekableUMCAudioFormat::getPossibleBitDepths()
{
    return { 16 };
}

juce::AudioFormatReader* SeekableUMCAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    auto reader = std::make_unique<SeekableUMCReader> (sourceStream);
    if (reader->sampleRate > 0)
        return reader.release();
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}
} // namespace media
