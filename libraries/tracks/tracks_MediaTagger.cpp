#include <tracks/tracks_MediaTagger.h>
#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TagFileWrite.h>

#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <map>
#include <mutex>

namespace tracks
{
namespace
{
std::mutex& factoryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, MediaTaggerFactory>& factories()
{
    static std::map<int, MediaTaggerFactory> table;
    return table;
}
}

void setMediaTaggerFactory (int kind, MediaTaggerFactory factory)
{
    const std::lock_guard<std::mutex> lock (factoryLock());
    if (factory)
        factories()[kind] = std::move (factory);
    else
        factories().erase (kind);
}

bool hasMediaTaggerFactory (int kind)
{
    const std::lock_guard<std::mutex> lock (factoryLock());
    return factories().count (kind) != 0;
}

std::unique_ptr<MediaTagger> createMediaTagger (int kind, TrackFileInfo& info)
{
    MediaTaggerFactory factory;
    {
        const std::lock_guard<std::mutex> lock (factoryLock());
        if (const auto it = factories().find (kind); it != factories().end())
            factory = it->second;
    }
    if (factory)
        if (auto tagger = factory (info))
            return tagger;
    return std::make_unique<UnsupportedMediaTagger> (info);
}

//==============================================================================
namespace
{
template <class Apply>
bool writeGenericTag (const juce::File& file, Apply&& apply)
{
    return writeTagsSafely (file, [&] (TagLib::IOStream& stream)
    {
        TagLib::FileRef ref (&stream, false);
        if (ref.isNull() || ref.tag() == nullptr || ! ref.file()->isValid())
            return false;
        // An ".mp3" that holds no MPEG audio frame is not an MP3: saving would
        // put a tag into a file that is something else.
        if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (ref.file()))
            if (mpeg->firstFrameOffset() < 0)
                return false;
        apply (*ref.tag());
        return ref.save();
    }) == TagWriteOutcome::written;
}

TagLib::String toTagLibText (const juce::String& text)
{
    return TagLib::String (text.toRawUTF8(), TagLib::String::UTF8);
}
}

bool setGenericTag (const juce::File& file, GenericTagField field, const juce::String& text)
{
    if (field == GenericTagField::year || field == GenericTagField::track)
        return setGenericTag (file, field, (unsigned int) juce::jmax (0, text.getIntValue()));
    return writeGenericTag (file, [&] (TagLib::Tag& tag)
    {
        const auto s = toTagLibText (text);
        switch (field)
        {
            case GenericTagField::title: tag.setTitle (s); break;
            case GenericTagField::artist: tag.setArtist (s); break;
            case GenericTagField::album: tag.setAlbum (s); break;
            case GenericTagField::genre: tag.setGenre (s); break;
            case GenericTagField::comment: tag.setComment (s); break;
            case GenericTagField::year:
            case GenericTagField::track: break;
        }
    });
}

bool setGenericTag (const juce::File& file, GenericTagField field, unsigned int number)
{
    if (field != GenericTagField::year && field != GenericTagField::track)
        return setGenericTag (file, field, juce::String (number));
    return writeGenericTag (file, [&] (TagLib::Tag& tag)
    {
        if (field == GenericTagField::year)
            tag.setYear (number);
        else
            tag.setTrack (number);
    });
}
}
