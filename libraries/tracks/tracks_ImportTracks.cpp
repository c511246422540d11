#include <tracks/tracks_ImportTracks.h>
#include <core/core_RegularFile.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TagFields.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_RatingType.h>
#include <stuff/stuff_RepositoryScheme.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracks
{
namespace p = property;

namespace
{
lube::Value text (const juce::String& s) { return lube::Value::of<lube::LimitedInsensitiveStringType> (s); }
lube::Value plainText (const juce::String& s) { return lube::Value::of<lube::StringType> (s); }
lube::Value dateTime (const juce::Time& t) { return lube::Value::of<lube::DateAndTimeType> ((int64_t) t.toMilliseconds()); }
}

//==============================================================================
FileTrack::FileTrack (stuff::Rows* ownerToUse, const juce::File& f)
    : Track (ownerToUse), file (f), info (f, false), id (idOfPath (f.getFullPathName()))
{
    fillValues();
}

FileTrack::~FileTrack() = default;

lube::Id FileTrack::idOfPath (const juce::String& path)
{
    uint64_t hash = 0;
    for (auto t = path.getCharPointer(); ! t.isEmpty();)
        hash = hash * 101 + (uint64_t) t.getAndAdvance();
    return lube::Id (hash);
}

juce::String FileTrack::getLabel() const { return file.getFileNameWithoutExtension(); }

void FileTrack::fillValues()
{
    const auto& i = info;
    values.clear();
    values[p::name] = text (i.title);
    values[p::artist] = text (i.artist);
    values[p::album] = text (i.album);
    values[p::genre] = lube::Value::of<GenreType> (i.genre);
    values[p::comments] = lube::Value::of<lube::LimitedTextType> (i.comments);
    values[p::year] = lube::Value::of<YearType> (i.year);
    values[p::rating] = lube::Value::of<stuff::RatingType> (i.rating);
    values[p::counter] = lube::Value::of<PlayCountType> (i.playCount);
    values[p::bpm] = lube::Value::of<TempoType> (i.bpm);
    values[p::track] = lube::Value::of<TrackIndexType> (i.trackNumber);
    values[p::remixedBy] = text (i.remixer);
    values[p::producer] = text (i.producer);
    values[p::label] = text (i.label);
    values[p::key] = lube::Value::of<KeyType> (i.key);
    // A file without a gain keeps the column's "no gain".
    values[p::gainDb] = lube::Value::of<GainType> (i.gain != 0.0f ? i.gain : std::numeric_limits<float>::quiet_NaN());
    values[p::grouping] = text (i.grouping);
    values[p::fileType] = lube::Value::of<FileFormatType> (i.fileFormat);
    values[p::bitrate] = lube::Value::of<BitRateType> (i.bitRate);
    values[p::fullpath] = plainText (file.getFullPathName());
    values[p::dateCreated] = dateTime (i.dateCreated);
    values[p::dateModified] = dateTime (i.dateModified);
    values[p::fileName] = plainText (i.fileName);
    values[p::size] = lube::Value::of<lube::BytesType> ((int64_t) i.size);
    values[p::sampleRate] = lube::Value::of<lube::SampleRateType> ((double) i.sampleRate);
    values[p::duration] = lube::Value::of<lube::RelativeTimeType> (i.duration / 1000.0);
    values[p::albumArtist] = text (i.albumArtist);
    values[p::disc] = lube::Value::of<DiscType> ((int16_t) (uint16_t) i.disc);
    values[p::mixName] = text (i.mixName);
    values[p::originalArtist] = text (i.originalArtist);
    values[p::bitdepth] = lube::Value::of<BitDepthType> ((uint32_t) i.bitDepth);
    values[p::dateReleased] = lube::Value::of<lube::DateType> ((int64_t) i.dateReleased.toMilliseconds());
    values[p::videoResolution] = lube::Value::of<ResolutionType> (i.videoResolution);
    values[p::mediaType] = lube::Value::of<MediaTypeType> (i.mediaType);
    values[p::videoCodec] = text (i.videoCodec);
    values[p::aspectRatio] = lube::Value::of<AspectRatioType> (i.aspectRatio);
    values[p::colorBitDepth] = lube::Value::of<ColorBitDepthType> (i.colorBitDepth);
    values[p::frameRate] = lube::Value::of<FrameRateType> (i.frameRate);
    values[p::videoBitrate] = lube::Value::of<BitRateType> (i.videoBitRate);
}

const lube::Value& FileTrack::getValue (lube::Id column) const
{
    switch (column.get())
    {
        case p::status: return getStatusValue();
        case p::artwork:
            if (artwork.isDefined())
                return artwork;
            return getColumnPrototype (column);
        case p::artworkStatus: return getColumnPrototype (column);
        default: break;
    }
    const auto found = values.find (column.get());
    return found != values.end() ? found->second : getEmptyValue();
}

bool FileTrack::storeValue (lube::Id column, const lube::Value& value)
{
    // The tag fields a file track takes; its tempo is stored whole.
    static constexpr uint64_t fields[] = { p::name,  p::artist,    p::album,    p::genre, p::comments, p::year, p::rating,
                                           p::track, p::remixedBy, p::producer, p::label, p::key,      p::grouping };
    const auto columnId = column.get();
    bool stored = false;
    if (columnId == p::bpm)
        stored = info.setBpm (value.isVoid() ? 0.0 : std::nearbyint (value.getNumeric()));
    else if (std::find (std::begin (fields), std::end (fields), columnId) != std::end (fields))
        stored = setTagField (info, columnId, value);
    else
        return false;
    if (stored)
        fillValues();
    return stored;
}

void FileTrack::setArtwork (const lube::Value& newArtwork, int)
{
    artwork = newArtwork;
    notifyChanged (lube::Id (p::artwork), artwork);
}

//==============================================================================
ImportTracks::ImportTracks (stuff::Node* nodeToUse) : Tracks (nodeToUse) {}

ImportTracks::~ImportTracks() = default;

int32_t ImportTracks::importFile (const juce::File& given)
{
    // The track's path is a one-line text: "new\nline.wav" would be kept as
    // "new line.wav", a file that is not there.
    if (core::holdsLineBreak (given.getFullPathName()))
    {
        setRefusalReason (TRANS ("a line break in its name"));
        return -1;
    }
    // Stored as the place it names: no ".", "..", or doubled slashes.
    const juce::File file (core::lexicallyNormalPath (given.getFullPathName()));
    core::Ref<FileTrack> track (new FileTrack (this, file));
    if (! track->wasRead())
    {
        // A file that opens but that no format reads is not audio; a FIFO, a
        // device, a folder or a kernel entry is not a file; one that does not
        // open (gone, a dangling link, no permission) is unreadable.
        const auto opening = core::checkRegularFile (file);
        setRefusalReason (opening == core::FileOpening::opened     ? TRANS ("not audio")
                          : opening == core::FileOpening::notAFile ? TRANS ("not a file")
                                                                   : TRANS ("unreadable"));
        return -1;
    }
    return (int32_t) indexRow (track.get()).get();
}

const juce::FileFilter& ImportTracks::getFileFilter() const { return getTrackFileFilter(); }

//==============================================================================
ImportNode::ImportNode (stuff::Repository* repositoryToUse, const juce::String& nameToUse) : TracksNode (repositoryToUse), name (nameToUse)
{
    setFolder (false);
    setRenamable (false);
}

lube::Id ImportNode::getId() const { return lube::Id ((uint64_t) (int64_t) name.hashCode()); }

core::Ref<stuff::Rows> ImportNode::createRows() { return core::Ref<stuff::Rows> (new ImportTracks (this)); }

ImportRootNode::ImportRootNode (stuff::Repository* repositoryToUse) : stuff::Node (repositoryToUse)
{
    setFolder (true);
}

core::Ref<stuff::Node> ImportRootNode::createChild (const stuff::Node* description)
{
    if (description == nullptr)
        return {};
    return core::Ref<stuff::Node> (new ImportNode (getRepository(), makeUniqueChildName (description->getName())));
}

bool ImportRepository::doOpen (const juce::String&)
{
    auto* root = new ImportRootNode (this);
    setRootNode (root);
    root->ensureChildrenLoaded();
    return true;
}

//==============================================================================
namespace
{
class ImportsScheme final : public stuff::RepositoryScheme
{
public:
    bool showsNodeTree() const override { return true; }
    bool showsRootInTree() const override { return true; }
    juce::String getDisplayName() const override { return "Imports"; }
    juce::String getName() const override { return importsTracksScheme; }
    core::Ref<stuff::Repository> createRepository() override { return core::Ref<stuff::Repository> (new ImportRepository()); }
};
}

void registerImportsScheme()
{
    auto* registry = stuff::RepositorySchemeRegistry::getInstance();
    if (registry == nullptr || registry->find (importsTracksScheme) != nullptr)
        return;
    core::Ref<stuff::RepositoryScheme> scheme (new ImportsScheme());
    registry->registerScheme (importsTracksScheme, scheme.get());
}
}
