#include <druvo/media/druvo_PreferredBlockSize.h>

namespace druvo
{
int preferredBlockSizeOf (const juce::AudioFormatReader* reader) noexcept
{
    if (reader == nullptr)
        return 0;
    if (auto* stated = dynamic_cast<const PreferredBlockSize*> (reader))
        return stated->getPreferredBlockSize();
    const auto& name = reader->getFormatName();
    if (name == "WAV file" || name == "AIFF file" || name == "FLAC file" || name == "Ogg-Vorbis file")
        return 1;
    return 0;
}
} // namespace druvo
