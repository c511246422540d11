#include <legacy/legacy_LegacyTrackProperties.h>

#include <core/core_Singleton.h>
#include <skarn_text/skarn_Strings.h>

#include <cmath>
#include <limits>
#include <vector>

namespace legacy
{
namespace
{
struct KeyAndLabel
{
    const char* key;
    const char* label;
};

constexpr KeyAndLabel propertyKeys[DruvoMediaPropertiesManager::numPropertyKeys] = {
    { "State", "" },
    { "Name", "Name" },
    { "Artist", "Artist" },
    { "Album", "Album" },
    { "Total Time", "Duration" },
    { "Genre", "Genre" },
    { "Comments", "Comments" },
    { "Year", "Year" },
    { "Rating", "Rating" },
    { "Counter", "Counter" },
    { "Last Played", "Last Played" },
    { "BPM", "BPM" },
    { "Track Number", "Track" },
    { "Remixed By", "Remixed by" },
    { "Producer", "Producer" },
    { "Label", "Label" },
    { "Key", "Key" },
    { "Grouping", "Grouping" },
    { "File Type", "File Type" },
    { "Bitrate", "Bitrate" },
    { "Location", "Location" },
    { "Add Time", "Date added" },
    { "Creation Time", "Date created" },
    { "File Name", "File Name" },
    { "Track Gain", "Track Gain (dB)" },
};

constexpr const char* extraPropertyKeys[DruvoMediaPropertiesManager::numExtraPropertyKeys] = {
    "Track ID", "Friendly Name", "PersistentID", "Size", "Sample Rate", "Channel Mode", "Extension", "Modification Time", "ID3 Version"
};

core::Singleton<DruvoMediaPropertiesManager>& managerHolder()
{
    static core::Singleton<DruvoMediaPropertiesManager> holder (core::Singleton<DruvoMediaPropertiesManager>::AfterDeletion::refuse);
    return holder;
}

// Leading white space, an optional sign, then digits; the magnitude stops
// growing at the limit so that a long run of digits cannot overflow.
template <class Integer>
Integer readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    constexpr auto max = std::numeric_limits<Integer>::max();
    // The magnitude may reach max + 1 when negative.
    const auto limit = (uint64_t) max + (negative ? 1u : 0u);
    uint64_t magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        const auto digit = (uint64_t) (p.getAndAdvance() - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == (uint64_t) max + 1u ? std::numeric_limits<Integer>::min() : (Integer) - (int64_t) magnitude;
    return (Integer) magnitude;
}

int hexDigitValue (uint8_t c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

juce::String valueOf (const TrackMap& map, const char* key)
{
    return map.getValue (key, absentValue);
}

template <class Field, class Convert>
void readField (const TrackMap& map, const char* key, std::optional<Field>& field, Convert&& convert)
{
    const auto value = valueOf (map, key);
    if (value != absentValue)
        field = convert (value);
}
} // namespace

//==============================================================================
DruvoMediaPropertiesManager* DruvoMediaPropertiesManager::getInstance()
{
    return managerHolder().get ([] { return new DruvoMediaPropertiesManager(); });
}

void DruvoMediaPropertiesManager::deleteInstance()
{
    managerHolder().deleteInstance();
}

DruvoMediaPropertiesManager::DruvoMediaPropertiesManager()
{
    for (int i = 0; i < numPropertyKeys; ++i)
        keys.add (getPropertyKey (i));
    for (int i = 0; i < numExtraPropertyKeys; ++i)
        extraKeys.add (getExtraPropertyKey (i));
}

DruvoMediaPropertiesManager::~DruvoMediaPropertiesManager()
{
    (void) managerHolder().release();
}

juce::String DruvoMediaPropertiesManager::getPropertyKey (int index) const
{
    return juce::isPositiveAndBelow (index, numPropertyKeys) ? juce::String (propertyKeys[index].key) : juce::String();
}

juce::String DruvoMediaPropertiesManager::getPropertyLabel (int index) const
{
    return juce::isPositiveAndBelow (index, numPropertyKeys) ? juce::String (propertyKeys[index].label) : juce::String();
}

juce::String DruvoMediaPropertiesManager::getExtraPropertyKey (int index) const
{
    return juce::isPositiveAndBelow (index, numExtraPropertyKeys) ? juce::String (extraPropertyKeys[index]) : juce::String();
}

juce::String DruvoMediaPropertiesManager::getExtraPropertyLabel (int index) const
{
    return getExtraPropertyKey (index);
}

//==============================================================================
std::map<juce::String, juce::String> buildKeyToAttributeTable()
{
    std::map<juce::String, juce::String> table;
    const auto addKeysWithSpaces = [&table] (const juce::StringArray& keys)
    {
        for (const auto& key : keys)
            if (key.containsChar (' '))
                table[key] = key.removeCharacters (" ");
    };
    // Built from the lists themselves, as the manager holds them.
    const DruvoMediaPropertiesManager* manager = DruvoMediaPropertiesManager::getInstance();
    if (manager != nullptr)
    {
        addKeysWithSpaces (manager->getPropertyKeys());
        addKeysWithSpaces (manager->getExtraPropertyKeys());
    }
    else
    {
        // After shut-down: the same keys from the tables.
        juce::StringArray keys;
        for (const auto& row : propertyKeys)
            keys.add (row.key);
        for (const auto* key : extraPropertyKeys)
            keys.add (key);
        addKeysWithSpaces (keys);
    }
    return table;
}

void AttributeNameTable::add (const juce::String& attributeName, const juce::String& key)
{
    keys[attributeName.toLowerCase()] = key;
}

juce::String AttributeNameTable::keyFor (const juce::String& attributeName) const
{
    const auto found = keys.find (attributeName.toLowerCase());
    return found != keys.end() ? found->second : attributeName;
}

AttributeNameTable buildAttributeNameTable()
{
    AttributeNameTable table;
    for (const auto& [key, attribute] : buildKeyToAttributeTable())
        table.add (attribute, key);
    return table;
}

//==============================================================================
int32_t readDecimalInteger (const juce::String& text)
{
    return readLeadingInteger<int32_t> (text);
}

int64_t readDecimalInteger64 (const juce::String& text)
{
    return readLeadingInteger<int64_t> (text);
}

double readDecimalNumber (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

void readTextField (const TrackMap& map, const char* key, std::optional<juce::String>& field)
{
    readField (map, key, field, [] (const juce::String& v) { return v; });
}

void readIntegerField (const TrackMap& map, const char* key, std::optional<int32_t>& field)
{
    readField (map, key, field, readDecimalInteger);
}

void readRealField (const TrackMap& map, const char* key, std::optional<double>& field)
{
    readField (map, key, field, readDecimalNumber);
}

void readBitrateField (const TrackMap& map, const char* key, std::optional<double>& field)
{
    readField (map, key, field, [] (const juce::String& v)
    {
        const auto rate = readDecimalNumber (v);
        return v.contains ("VBR") ? -rate : rate;
    });
}

void readTimeField (const TrackMap& map, const char* key, std::optional<int64_t>& field)
{
    readField (map, key, field, readDecimalInteger64);
}

void readDurationField (const TrackMap& map, const char* key, std::optional<double>& field)
{
    readField (map, key, field, [] (const juce::String& v) { return readDecimalNumber (v) / 1000.0; });
}

//==============================================================================
std::optional<LegacyTrackRecord> buildTrackRecord (TrackMap map, bool extended)
{
    if (extended)
        percentDecodeValues (map);

    LegacyTrackRecord record;
    record.location = map.getValue ("Location", {});

    const auto idText = valueOf (map, "Track ID");
    if (idText == absentValue)
        return std::nullopt;
    record.id = readDecimalInteger (idText);
    if (record.id == 0)
        return std::nullopt;

    readTextField (map, "Name", record.name);
    readTextField (map, "Artist", record.artist);
    readTextField (map, "Album", record.album);
    readTextField (map, "Genre", record.genre);
    readTextField (map, "Comments", record.comments);
    readIntegerField (map, "Year", record.year);
    readIntegerField (map, "Rating", record.rating);
    readIntegerField (map, "Counter", record.counter);
    readRealField (map, "BPM", record.bpm);
    readIntegerField (map, "Track", record.trackNumber);
    readTextField (map, "Remixed By", record.remixedBy);
    readTextField (map, "Producer", record.producer);
    readTextField (map, "Label", record.label);
    readTextField (map, "Key", record.key);
    readTextField (map, "Grouping", record.grouping);
    readTextField (map, "File Type", record.fileType);
    readBitrateField (map, "Bitrate", record.bitrate);
    readTimeField (map, "Last Played", record.lastPlayed);
    readTimeField (map, "Add Time", record.addTime);
    readTimeField (map, "Creation Time", record.creationTime);
    readTimeField (map, "Modification Time", record.modificationTime);
    readDurationField (map, "Total Time", record.totalTime);
    readRealField (map, "Sample Rate", record.sampleRate);

    if (extended)
    {
        record.savedCuePoints = map.getValue ("locationSave", {});
        record.savedLoops = map.getValue ("loopSave", {});
        record.startPosition = map.getValue ("startPosition", {});
        record.year = readDecimalInteger (map.getValue ("date", {}));
        const auto rating = readDecimalInteger (map.getValue ("rating", {}));
        record.rating = rating > 0 ? rating + 1 : rating;
        record.key = map.getValue ("keysong", {});
        auto gain = juce::jlimit (-12.0, 12.0, readDecimalNumber (map.getValue ("gainMedia", {})));
        if (gain == 1.0)
            gain = 0.0;
        record.gain = gain;
    }
    return record;
}

juce::String percentDecode (const juce::String& value)
{
    if (! value.containsChar ('%'))
        return value;

    const auto* bytes = reinterpret_cast<const uint8_t*> (value.toRawUTF8());
    const auto size = value.getNumBytesAsUTF8();
    std::vector<uint8_t> decoded;
    decoded.reserve (size);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] == '%' && i + 2 < size && hexDigitValue (bytes[i + 1]) >= 0 && hexDigitValue (bytes[i + 2]) >= 0)
        {
            decoded.push_back ((uint8_t) ((hexDigitValue (bytes[i + 1]) << 4) | hexDigitValue (bytes[i + 2])));
            i += 2;
        }
        else
            decoded.push_back (bytes[i]);
    }
    return skarn::stringFromUtf8OrLatin1 (decoded.data(), decoded.size());
}

void percentDecodeValues (TrackMap& map)
{
    const auto keys = map.getAllKeys();
    const auto values = map.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        map.set (keys[i], percentDecode (values[i]));
}
} // namespace legacy
