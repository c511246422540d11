#include <druvo/media/druvo_PreferredBlockSize.h>

#include <media/media_SeekableUMCReader.h>

namespace druvo
{
int preferredBlockSizeOf (const juce::AudioFormatReader* reader) noexcept
{
    if (reader == nullptr)
        return 0;
    if (auto* stated = dynamic_cast<const PreferredBlockSize*> (reader))
        return stated->getPreferredBlockSize();
    if (auto* seekable = dynamic_cast<const media::SeekableUMCReader*> (reader))
        return seekable->getPreferredBlockSize();
    const auto& name = reader->getFormatName();
    if (name == "WAV file" || name == "AIFF file" || name == "FLAC file" || name == "Ogg-Vorbis file")
        return 1;
    return 0;
}
} // namespace druvo
