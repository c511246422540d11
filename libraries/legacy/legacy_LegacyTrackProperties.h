#pragma once

// The property vocabulary of the earlier program's library and the typed
// record that each of its tracks becomes. A track arrives as a map from
// property key to text (the library readers fill it); the record holds what
// the migration carries over, with the conversions the earlier program's
// texts need (milliseconds to seconds, "VBR" bit rates, the ".drux" extras).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>

namespace legacy
{
/** One track as a library file holds it: property key to text, keys compared
    ignoring case, in the order they were first set. */
using TrackMap = juce::StringPairArray;

/** The marker a lookup gives for a key the map does not hold. */
inline constexpr const char* absentValue = "<NIL>";

class MediaPropertiesManager
{
public:
    virtual ~MediaPropertiesManager() = default;
    virtual juce::String getExtraPropertyKey (int index) const = 0;
    virtual const juce::StringArray& getPropertyKeys() const = 0;
    virtual const juce::StringArray& getExtraPropertyKeys() const = 0;
    virtual juce::String getPropertyKey (int index) const = 0;
    virtual juce::String getPropertyLabel (int index) const = 0;
    virtual juce::String getExtraPropertyLabel (int index) const = 0;
};

/** The 25 keys with their labels and the 9 extra keys (labelled by
    themselves). Process-wide: made on first use, deleted by the shared media
    library at shut-down and not made again after that. */
class DruvoMediaPropertiesManager final : public MediaPropertiesManager
{
public:
    static constexpr int numPropertyKeys = 25;
    static constexpr int numExtraPropertyKeys = 9;

    /** Null once the manager has been deleted at shut-down. */
    static DruvoMediaPropertiesManager* getInstance();
    /** Deletes the manager under its lock (the shared media library's shut-down). */
    static void deleteInstance();

    ~DruvoMediaPropertiesManager() override;

    juce::String getExtraPropertyKey (int index) const override;
    const juce::StringArray& getPropertyKeys() const override { return keys; }
    const juce::StringArray& getExtraPropertyKeys() const override { return extraKeys; }
    juce::String getPropertyKey (int index) const override;
    juce::String getPropertyLabel (int index) const override;
    juce::String getExtraPropertyLabel (int index) const override;

private:
    DruvoMediaPropertiesManager();

    juce::StringArray keys, extraKeys;
};

/** Key to attribute name (the key without its spaces), for every key of both
    lists that holds a space. */
std::map<juce::String, juce::String> buildKeyToAttributeTable();

/** Ignoring case, attribute name to key: the reverse of the table above,
    used to read the attributes of TLZ documents. */
class AttributeNameTable
{
public:
    void add (const juce::String& attributeName, const juce::String& key);
    /** The key the attribute stands for, or the name itself when none does. */
    juce::String keyFor (const juce::String& attributeName) const;
    int size() const noexcept { return (int) keys.size(); }

private:
    std::map<juce::String, juce::String> keys; // lower-case attribute name to key
};

AttributeNameTable buildAttributeNameTable();

/** One track of the earlier library, typed. */
struct LegacyTrackRecord
{
    int32_t id = 0; // never 0 in a stored record
    juce::String location;
    std::optional<juce::String> name, artist, album, genre, comments;
    std::optional<int32_t> year, rating, counter;
    std::optional<double> bpm;
    std::optional<int32_t> trackNumber;
    std::optional<juce::String> remixedBy, producer, label, key, grouping, fileType;
    std::optional<double> bitrate; // negative for a variable bit rate
    std::optional<int64_t> lastPlayed, addTime, creationTime, modificationTime; // ms since 1970
    std::optional<double> totalTime; // seconds
    std::optional<double> sampleRate;
    // ".drux" libraries only, verbatim.
    juce::String savedCuePoints, savedLoops, startPosition;
    double gain = 0.0; // decibels, 0 = none
};

// The texts' numbers: leading white space skipped, an optional sign, digits;
// 0 when there are none, held to the type's range when there are too many.
int32_t readDecimalInteger (const juce::String& text);
int64_t readDecimalInteger64 (const juce::String& text);
/** The decimal number at the start of the text; 0 when there is none or it is
    not finite. */
double readDecimalNumber (const juce::String& text);

// The field readers: the key's value, "<NIL>" when absent; a value of
// "<NIL>" leaves the field absent, anything else sets it converted.
void readTextField (const TrackMap& map, const char* key, std::optional<juce::String>& field);
void readIntegerField (const TrackMap& map, const char* key, std::optional<int32_t>& field);
void readRealField (const TrackMap& map, const char* key, std::optional<double>& field);
void readBitrateField (const TrackMap& map, const char* key, std::optional<double>& field);
void readTimeField (const TrackMap& map, const char* key, std::optional<int64_t>& field);
void readDurationField (const TrackMap& map, const char* key, std::optional<double>& field);

/** The record of one track map, or nothing when it has no usable "Track ID".
    An extended (".drux") library's values are percent-decoded first and its
    extra attributes read. */
std::optional<LegacyTrackRecord> buildTrackRecord (TrackMap map, bool extended);

/** Every "%" with two hexadecimal digits becomes that byte; a "%" without
    them is kept as typed. The bytes are read as UTF-8 (as Latin-1 when they
    are not). */
juce::String percentDecode (const juce::String& value);
/** Replaces every value of the map by its percent-decoded form. */
void percentDecodeValues (TrackMap& map);
} // namespace legacy
