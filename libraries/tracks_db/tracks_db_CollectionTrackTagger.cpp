#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_TagWriteWarnings.h>

#include <core/core_AtShutdown.h>

#include <lube/types/lube_DoubleType.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_MediaTagger.h>
#include <tracks/tracks_TagFields.h>
#include <tracks/tracks_TrackProperties.h>

#include <atomic>
#include <cmath>

namespace tracks_db
{
namespace p = tracks::property;

namespace
{
std::atomic<bool> writeTagsEnabled { true };

using tracks::tagNumberOf;
using tracks::tagTextOf;

// Fields that TagLib's generic tag also carries: the way in when the file's
// kind has no format tagger of its own.
bool writeGeneric (const juce::File& file, uint64_t property, const lube::Value& value)
{
    using F = tracks::GenericTagField;
    switch (property)
    {
        case p::name: return tracks::setGenericTag (file, F::title, tagTextOf (value));
        case p::artist: return tracks::setGenericTag (file, F::artist, tagTextOf (value));
        case p::album: return tracks::setGenericTag (file, F::album, tagTextOf (value));
        case p::genre: return tracks::setGenericTag (file, F::genre, tagTextOf (value));
        case p::comments: return tracks::setGenericTag (file, F::comment, tagTextOf (value));
        case p::year: return tagNumberOf (value) >= 0 && tracks::setGenericTag (file, F::year, (unsigned int) tagNumberOf (value));
        case p::track: return tagNumberOf (value) >= 0 && tracks::setGenericTag (file, F::track, (unsigned int) tagNumberOf (value));
        default: return false;
    }
}

std::mutex cacheLock;
std::unique_ptr<CollectionTrackTaggerCache> cacheInstance;
}

CollectionTrackTagger::CollectionTrackTagger (const juce::String& filePath) : path (filePath)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    cannotTag = path.isEmpty() || ! file.existsAsFile();
    if (! cannotTag)
    {
        info = std::make_unique<tracks::TrackFileInfo> (file, false);
        info->writeThrough = true;
    }
}

CollectionTrackTagger::~CollectionTrackTagger()
{
    if (isTimerRunning())
        flush();
    stopTimer();
    info.reset();
}

bool CollectionTrackTagger::isWriteTagsEnabled() noexcept { return writeTagsEnabled.load(); }
void CollectionTrackTagger::setWriteTagsEnabled (bool enabled) noexcept { writeTagsEnabled = enabled; }

const std::vector<uint64_t>& CollectionTrackTagger::tagProperties()
{
    static const std::vector<uint64_t> order { p::name,     p::artist,    p::album, p::genre,     p::comments,
                                               p::year,     p::rating,    p::counter, p::bpm,     p::track,
                                               p::remixedBy, p::producer, p::label, p::key,       p::grouping,
                                               p::albumArtist, p::disc,   p::mixName, p::originalArtist, p::gainDb };
    return order;
}

bool CollectionTrackTagger::queueTagWrite (uint64_t property, const lube::Value& value, bool deferred, uint64_t markNumber)
{
    if (cannotTag || ! isWriteTagsEnabled())
        return false;
    auto it = std::find_if (pending.begin(), pending.end(), [&] (const auto& e) { return e.property == property; });
    if (it != pending.end())
    {
        it->value = value;
        it->markNumber = markNumber;
    }
    else
        pending.push_back ({ property, value, markNumber });
    if (deferred)
        startTimer (delayMs); // restarts: written a second after the last edit
    else
        flush();
    return true;
}

void CollectionTrackTagger::flush()
{
    stopTimer();
    const bool any = ! pending.empty();
    Done done;
    while (! pending.empty())
    {
        const auto entry = pending.back();
        pending.pop_back();
        writeProperty (entry.property, entry.value);
        if (! lastWriteWaits())
            done.emplace_back (entry.property, entry.markNumber);
    }
    if (any && onWritten)
        onWritten (done);
}

bool CollectionTrackTagger::writeProperty (uint64_t property, const lube::Value& value)
{
    lastOutcome = cannotTag ? tracks::TagWriteOutcome::missing : tracks::TagWriteOutcome::refused;
    if (cannotTag || (property >> 32) != 0)
        return false;
    const auto& known = tagProperties();
    if (std::find (known.begin(), known.end(), property) == known.end())
        return false;
    // A field the file's format has no place for (the tempo of a FLAC file,
    // any tag of a WAV file beyond the generic ones) is not attempted: each
    // analysis writes tempo, key and gain, and their refusal is no fault of
    // the file.
    if (! holdsField (property))
        return false;
    const bool written = write (property, value);
    // The DJ hears of every write the file did not take (one box a burst);
    // a file that took one is named again at its next failure.
    if (written)
        TagWriteWarnings::noteWritten (path);
    else if (tracks::isTagWriteToTell (lastOutcome))
        TagWriteWarnings::note (path, lastOutcome);
    if (! written)
    {
        failures.add ("property " + juce::String ((juce::int64) property) + ": the tags of \"" + path
                      + "\" could not be written (" + tracks::describeTagWriteOutcome (lastOutcome) + ")");
        juce::Logger::writeToLog ("Tag write failed: " + failures[failures.size() - 1]);
    }
    return written;
}

bool CollectionTrackTagger::holdsField (uint64_t property) const
{
    if (info == nullptr)
        return false;
    if (const auto* tagger = info->getTagger(); tagger != nullptr && tagger->holdsField (property))
        return true;
    // The generic tag is the way in only for kinds without a tagger of their
    // own: a format tagger that keeps no such field (WAV, AIFF) means the
    // file has none.
    return ! tracks::hasMediaTaggerFactory (info->kind) && tracks::GenericFieldsTagger::isGenericField (property);
}

bool CollectionTrackTagger::write (uint64_t property, const lube::Value& value)
{
    // A rating outside the byte is refused, not written through the generic
    // tag: no file could take it, and no later try would.
    if (property == p::rating && (tagNumberOf (value) < 0 || tagNumberOf (value) > 255))
    {
        lastOutcome = tracks::TagWriteOutcome::refused;
        return false;
    }
    // The generic tag is tried only when the format's tagger did not reach
    // the file: a file that refused one write refuses the other too.
    tracks::noteTagWriteOutcome (tracks::TagWriteOutcome::refused);
    bool written = tracks::setTagField (*info, property, value);
    if (! written && tracks::lastTagWriteOutcome() == tracks::TagWriteOutcome::refused)
        written = writeGeneric (info->file, property, value);
    lastOutcome = written ? tracks::TagWriteOutcome::written : tracks::lastTagWriteOutcome();
    if (! written && lastOutcome == tracks::TagWriteOutcome::written)
        lastOutcome = tracks::TagWriteOutcome::failed;
    return written;
}

bool CollectionTrackTagger::writeAllTags (const std::map<uint64_t, lube::Value>& values)
{
    if (cannotTag)
        return false;
    for (const auto property : tagProperties())
    {
        const auto found = values.find (property);
        const lube::Value value = found != values.end() ? found->second : lube::Value();
        if (property == p::bpm && ! value.isVoid())
            writeProperty (property, lube::Value::of<lube::DoubleType> ((double) std::llround (value.getNumeric())));
        else
            writeProperty (property, value);
    }
    return true;
}

//==============================================================================
CollectionTrackTaggerCache* CollectionTrackTaggerCache::getInstance()
{
    const std::lock_guard<std::mutex> held (cacheLock);
    if (cacheInstance == nullptr)
    {
        cacheInstance = std::make_unique<CollectionTrackTaggerCache>();
        // A process that never shuts the module down must still drop its
        // taggers while the framework lives: their timers stop against the
        // framework's timer lock, which is gone by the time statics die.
        core::callAtShutdown (&CollectionTrackTaggerCache::shutdown);
    }
    return cacheInstance.get();
}

void CollectionTrackTaggerCache::shutdown()
{
    // The taggers write what is pending as they go; a write not made then
    // keeps its mark for the next start, and no box is made while the
    // program closes.
    TagWriteWarnings::closing();
    std::unique_ptr<CollectionTrackTaggerCache> gone;
    {
        const std::lock_guard<std::mutex> held (cacheLock);
        gone = std::move (cacheInstance);
    }
    gone.reset();
}
}
