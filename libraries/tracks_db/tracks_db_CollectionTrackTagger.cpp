#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_TagWriteThread.h>
#include <tracks_db/tracks_db_TagWriteWarnings.h>

#include <core/core_AtShutdown.h>

#include <lube/types/lube_DoubleType.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_MediaTagger.h>
#include <tracks/tracks_TagFields.h>
#include <tracks/tracks_TrackProperties.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>

#include <sys/stat.h>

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

struct CollectionTrackTagger::Writer
{
    explicit Writer (const juce::String& p) : path (p) {}

    const juce::String path;
    std::atomic<bool> cannotTag { false };
    /** Held while the file is written: the tag write thread's, or a direct
        write of a test. */
    mutable std::recursive_mutex lock;
    std::unique_ptr<tracks::TrackFileInfo> info;
    juce::StringArray failures;
    tracks::TagWriteOutcome lastOutcome = tracks::TagWriteOutcome::refused;
    /** Each handed-over value's number, and the last one of each property:
        a write again of a value a later one replaced is not made. */
    uint64_t lastNumber = 0;
    std::map<uint64_t, uint64_t> latest;

    /** The collection knows the track as missing: its file's absence is
        refused without a word (a disk that fails is still told). */
    std::atomic<bool> knownMissing { false };
    /** The file was there at an earlier write: its absence now is told. */
    bool reachedOnce = false;

    /** The file as it is now: its tag record made (again after a disk
        that gave nothing); false, with the outcome, when it is missing or
        its disk fails. */
    bool reach()
    {
        struct stat s {};
        if (::stat (path.toRawUTF8(), &s) != 0)
        {
            const int error = errno;
            if (error == EIO || error == ENXIO || error == ENODEV)
                lastOutcome = tracks::TagWriteOutcome::unreadable;
            else
            {
                cannotTag = true;
                // Missing from the first look: a track whose file was gone
                // before its first edit, refused without a word, as one the
                // collection knows as missing.
                lastOutcome = knownMissing || ! reachedOnce ? tracks::TagWriteOutcome::refused : tracks::TagWriteOutcome::missing;
            }
            return false;
        }
        reachedOnce = true;
        if (info == nullptr || lastOutcome == tracks::TagWriteOutcome::unreadable)
        {
            info = std::make_unique<tracks::TrackFileInfo> (juce::File (path), false);
            info->writeThrough = true;
        }
        return true;
    }

    bool holdsField (uint64_t property) const
    {
        if (info == nullptr)
            return false;
        if (const auto* tagger = info->getTagger(); tagger != nullptr && tagger->holdsField (property))
            return true;
        // The generic tag is the way in only for kinds without a tagger of
        // their own: a format tagger that keeps no such field (WAV, AIFF)
        // means the file has none.
        return ! tracks::hasMediaTaggerFactory (info->kind) && tracks::GenericFieldsTagger::isGenericField (property);
    }

    bool write (uint64_t property, const lube::Value& value)
    {
        // A rating outside the byte is refused, not written through the
        // generic tag: no file could take it, and no later try would.
        if (property == p::rating && (tagNumberOf (value) < 0 || tagNumberOf (value) > 255))
        {
            lastOutcome = tracks::TagWriteOutcome::refused;
            return false;
        }
        // The generic tag is tried only when the format's tagger did not
        // reach the file: a file that refused one write refuses the other too.
        tracks::noteTagWriteOutcome (tracks::TagWriteOutcome::refused);
        bool written = tracks::setTagField (*info, property, value);
        if (! written && tracks::lastTagWriteOutcome() == tracks::TagWriteOutcome::refused)
            written = writeGeneric (info->file, property, value);
        lastOutcome = written ? tracks::TagWriteOutcome::written : tracks::lastTagWriteOutcome();
        if (! written && lastOutcome == tracks::TagWriteOutcome::written)
            lastOutcome = tracks::TagWriteOutcome::failed;
        return written;
    }

    /** One property into the file; told tells the DJ of a write not made. */
    bool writeProperty (uint64_t property, const lube::Value& value, bool told = true)
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
        lastOutcome = cannotTag ? tracks::TagWriteOutcome::missing : tracks::TagWriteOutcome::refused;
        if (cannotTag || (property >> 32) != 0)
            return false;
        const auto& known = tagProperties();
        if (std::find (known.begin(), known.end(), property) == known.end())
            return false;
        bool written = false;
        const bool reached = reach();
        if (! reached && lastOutcome == tracks::TagWriteOutcome::refused)
            return false; // missing from the first look: nothing to tell
        if (reached)
        {
            // A field the file's format has no place for (the tempo of a
            // FLAC file, any tag of a WAV file beyond the generic ones) is
            // not attempted: each analysis writes tempo, key and gain, and
            // their refusal is no fault of the file.
            lastOutcome = tracks::TagWriteOutcome::refused;
            if (! holdsField (property))
                return false;
            written = write (property, value);
        }
        // The DJ hears of every write the file did not take (one box a
        // burst); a file that took one is named again at its next failure.
        if (written)
            TagWriteWarnings::noteWritten (path);
        else if (told && tracks::isTagWriteToTell (lastOutcome))
            TagWriteWarnings::note (path, lastOutcome);
        if (! written)
        {
            failures.add ("property " + juce::String ((juce::int64) property) + ": the tags of \"" + path
                          + "\" could not be written (" + tracks::describeTagWriteOutcome (lastOutcome) + ")");
            juce::Logger::writeToLog ("Tag write failed: " + failures[failures.size() - 1]);
        }
        return written;
    }

    bool writeAllTags (const std::map<uint64_t, lube::Value>& values)
    {
        const std::lock_guard<std::recursive_mutex> held (lock);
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
};

namespace
{
struct Handed
{
    uint64_t property;
    lube::Value value;
    uint64_t markNumber, number;
    bool told;
};

/** The handed-over writes, the last queued first, on the tag write
    thread; those whose disk gave nothing are tried again later, untold. */
void writeHanded (const std::shared_ptr<CollectionTrackTagger::Writer>& writer, std::vector<Handed> entries,
                  const std::function<void (const CollectionTrackTagger::Done&)>& onWritten)
{
    CollectionTrackTagger::Done done;
    std::vector<Handed> waiting;
    bool any = false;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        {
            const std::lock_guard<std::recursive_mutex> held (writer->lock);
            if (writer->latest[it->property] != it->number)
                continue; // a later value of it has its own write
        }
        any = true;
        writer->writeProperty (it->property, it->value, it->told);
        const auto outcome = writer->lastOutcome;
        if (outcome == tracks::TagWriteOutcome::unreadable)
        {
            waiting.push_back (*it);
            waiting.back().told = false;
        }
        else if (! tracks::isTagWriteToRetry (outcome))
            done.emplace_back (it->property, it->markNumber);
    }
    if (any && onWritten)
        onWritten (done);
    if (! waiting.empty())
    {
        std::reverse (waiting.begin(), waiting.end());
        TagWriteThread::runLater (CollectionTrackTagger::retryMs,
                                  [writer, waiting, onWritten] { writeHanded (writer, waiting, onWritten); });
    }
}
}

CollectionTrackTagger::CollectionTrackTagger (const juce::String& filePath)
    : path (filePath), writer (std::make_shared<Writer> (filePath))
{
    writer->cannotTag = path.isEmpty() || ! juce::File::isAbsolutePath (path);
}

CollectionTrackTagger::~CollectionTrackTagger()
{
    if (isTimerRunning())
        flush();
    stopTimer();
}

void CollectionTrackTagger::setKnownMissing (bool missing) noexcept
{
    writer->knownMissing = missing;
}

bool CollectionTrackTagger::canTag() const noexcept
{
    return ! writer->cannotTag.load();
}

tracks::TagWriteOutcome CollectionTrackTagger::getLastOutcome() const noexcept
{
    const std::lock_guard<std::recursive_mutex> held (writer->lock);
    return writer->lastOutcome;
}

juce::StringArray CollectionTrackTagger::getFailures() const
{
    const std::lock_guard<std::recursive_mutex> held (writer->lock);
    return writer->failures;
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
    if (! canTag() || ! isWriteTagsEnabled())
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
    if (pending.empty())
        return;
    std::vector<Handed> entries;
    {
        const std::lock_guard<std::recursive_mutex> held (writer->lock);
        for (const auto& e : pending)
        {
            entries.push_back ({ e.property, e.value, e.markNumber, ++writer->lastNumber, true });
            writer->latest[e.property] = writer->lastNumber;
        }
    }
    pending.clear();
    TagWriteThread::run ([w = writer, entries = std::move (entries), callback = onWritten] { writeHanded (w, entries, callback); });
}

bool CollectionTrackTagger::writeProperty (uint64_t property, const lube::Value& value)
{
    return writer->writeProperty (property, value);
}

bool CollectionTrackTagger::writeAllTags (const std::map<uint64_t, lube::Value>& values)
{
    return writer->writeAllTags (values);
}

bool CollectionTrackTagger::writeAllTagsLater (const std::map<uint64_t, lube::Value>& values)
{
    if (! canTag())
        return false;
    TagWriteThread::run ([w = writer, values] { w->writeAllTags (values); });
    return true;
}

void CollectionTrackTagger::writeMarked (const juce::String& path, const std::vector<std::pair<uint64_t, lube::Value>>& writes,
                                         const std::function<void (uint64_t property, bool done)>& done)
{
    // What a stopped write left beside the track goes first (a write into
    // the file cut short is finished from its copy), tag writing on or off.
    const auto left = juce::File::isAbsolutePath (path) ? tracks::finishLeftTagWritesOf (juce::File (path)) : tracks::LeftTagWrites();
    if (left.keepsWritesWaiting())
    {
        // A copy kept beside the file (the file changed since, or unable
        // to take it now): nothing goes over the file as it is.
        const auto why = left.keptChanged > 0 ? tracks::TagWriteOutcome::changedWhileWaiting : left.unfinishedBecause;
        TagWriteWarnings::note (path, why);
        juce::Logger::writeToLog ("Tag writes left pending by the last run wait (" + tracks::describeTagWriteOutcome (why) + "): " + path);
        for (const auto& write : writes)
            done (write.first, false);
        return;
    }
    if (! isWriteTagsEnabled())
        return; // left marked while tag writing is off: written once it is on again
    Writer writer (path);
    writer.cannotTag = path.isEmpty() || ! juce::File::isAbsolutePath (path);
    for (const auto& [property, value] : writes)
    {
        writer.writeProperty (property, value);
        // A write a later try may make keeps its mark (the DJ was told of it).
        done (property, ! tracks::isTagWriteToRetry (writer.lastOutcome));
    }
}

//==============================================================================
CollectionTrackTaggerCache* CollectionTrackTaggerCache::getInstance()
{
    const std::lock_guard<std::mutex> held (cacheLock);
    if (cacheInstance == nullptr)
    {
        // Tag writes run again after an earlier shut-down of the module.
        TagWriteThread::restart();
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
    // What the taggers handed over is written within the quit's bound; the
    // rest keeps its marks for the next start.
    if (const int left = TagWriteThread::stop (TagWriteThread::quitBoundMs); left > 0)
        juce::Logger::writeToLog ("Tag writes not made before the quit: " + juce::String (left) + " kept marked for the next start");
}
}
