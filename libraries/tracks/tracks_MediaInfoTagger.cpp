// The one unit that includes MediaInfoLib: its build flags define UNICODE,
// which no other unit of the library sees (CMakeLists.txt).

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <lube/objects/lube_ImageLoading.h>

#include <MediaInfo/MediaInfo.h>
#include <ZenLib/Ztring.h>

namespace tracks
{
namespace
{
juce::String parameter (MediaInfoLib::MediaInfo& info, MediaInfoLib::stream_t kind, const wchar_t* name)
{
    const ZenLib::Ztring text (info.Get (kind, 0, name));
    return juce::String::fromUTF8 (text.To_UTF8().c_str());
}

void storeWhenNotEmpty (juce::String& field, const juce::String& text)
{
    if (text.isNotEmpty())
        field = text;
}
} // namespace

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out (bytes, false);
    const auto clean = text.removeCharacters (" \r\n\t");
    if (clean.isEmpty() || clean.length() % 4 != 0 || ! clean.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
        return false;
    return juce::Base64::convertFromBase64 (out, clean);
}

bool MediaInfoTagger::readAll (bool readArtworkToo)
{
    auto& info = fileInfo;
    if (! info.file.existsAsFile())
        return false;
    MediaInfoLib::MediaInfo media;
    media.Open (ZenLib::Ztring().From_UTF8 (toMediaLibraryPath (info.file)));
    using MediaInfoLib::Stream_Audio;
    using MediaInfoLib::Stream_General;
    using MediaInfoLib::Stream_Video;

    storeWhenNotEmpty (info.album, parameter (media, Stream_General, L"Album"));
    storeWhenNotEmpty (info.title, parameter (media, Stream_General, L"Title"));
    auto artist = parameter (media, Stream_General, L"Performer");
    if (artist.isEmpty())
        artist = parameter (media, Stream_General, L"Author");
    storeWhenNotEmpty (info.artist, artist);
    storeWhenNotEmpty (info.comments, parameter (media, Stream_General, L"Comment"));
    storeWhenNotEmpty (info.genre, parameter (media, Stream_General, L"Genre"));
    if (const auto year = parameter (media, Stream_General, L"Year"); year.isNotEmpty())
        info.year = year.getIntValue();
    storeWhenNotEmpty (info.producer, parameter (media, Stream_General, L"Producer"));
    storeWhenNotEmpty (info.label, parameter (media, Stream_General, L"Label"));

    auto duration = parameter (media, Stream_Audio, L"Duration");
    if (duration.isEmpty())
        duration = parameter (media, Stream_Video, L"Duration");
    if (duration.isNotEmpty())
        info.duration = duration.getDoubleValue();
    if (const auto rate = parameter (media, Stream_Audio, L"SamplingRate"); rate.isNotEmpty())
        info.sampleRate = rate.getIntValue();
    if (const auto depth = parameter (media, Stream_Audio, L"BitDepth"); depth.isNotEmpty())
        info.bitDepth = (int16_t) depth.getIntValue();
    if (const auto bits = parameter (media, Stream_Audio, L"BitRate"); bits.isNotEmpty())
        info.bitRate = bits.getIntValue() / 1000;

    const auto width = parameter (media, Stream_Video, L"Width");
    const auto height = parameter (media, Stream_Video, L"Height");
    if (width.isNotEmpty() && height.isNotEmpty())
    {
        info.videoResolution = width + "x" + height;
        info.mediaType = 1;
        auto ratio = parameter (media, Stream_Video, L"DisplayAspectRatio_String");
        if (ratio.isNotEmpty() && ! ratio.containsChar (':'))
            ratio << ":1";
        info.aspectRatio = ratio;
    }
    // MediaInfoLib 23.04 leaves the old codec text empty; its format names the codec then.
    auto codec = parameter (media, Stream_Video, L"Codec_String");
    if (codec.isEmpty())
        codec = parameter (media, Stream_Video, L"Format");
    storeWhenNotEmpty (info.videoCodec, codec);
    storeWhenNotEmpty (info.colorBitDepth, parameter (media, Stream_Video, L"BitDepth_String"));
    if (const auto fps = parameter (media, Stream_Video, L"FrameRate"); fps.isNotEmpty())
        info.frameRate = fps.getDoubleValue();
    if (const auto bits = parameter (media, Stream_Video, L"BitRate"); bits.isNotEmpty())
        info.videoBitRate = bits.getIntValue() / 1000;

    if (readArtworkToo)
        info.artwork = readCover();
    media.Close();
    return true;
}

juce::Image MediaInfoTagger::readCover()
{
    if (! fileInfo.file.existsAsFile())
        return {};
    MediaInfoLib::MediaInfo media;
    // MediaInfoLib hands the cover's bytes over only when asked to.
    media.Option (L"Cover_Data", L"base64");
    media.Open (ZenLib::Ztring().From_UTF8 (toMediaLibraryPath (fileInfo.file)));
    if (! parameter (media, MediaInfoLib::Stream_General, L"Cover").equalsIgnoreCase ("yes"))
        return {};
    juce::MemoryBlock bytes;
    if (decodeBase64 (parameter (media, MediaInfoLib::Stream_General, L"Cover_Data"), bytes) && ! bytes.isEmpty())
        if (auto image = lube::loadImage (bytes.getData(), bytes.getSize()); image.isValid())
            return image;
    // A cover MediaInfo cannot hand over as a picture: the artwork extractors
    // (a loaded video plug-in) may read it.
    return ArtworkExtractors::getInstance()->extract (fileInfo.file);
}
} // namespace tracks
