#include "FuzzTargets.h"

#include <skarn/skarn_PlaylistFile.h>
#include <itracks/itracks_LibraryReader.h>
#include <legacy/legacy_LegacyLibrary.h>
#include <legacy/legacy_Peak.h>
#include <hid_control/hid_control_HID.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ColumnsViewSettings.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionRepair.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_MissingTracks.h>
#include <tracks_db/tracks_db_TracksTable.h>
#include <tracks/tracks_DecodableLength.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_TagFileWrite.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_XmlLibrary.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <tracks/tracks_TrackProperties.h>

#include <cstring>

#include <control/control_ControlAddress.h>
#include <control/control_ControlValue.h>
#include <control/control_ControllerInfo.h>
#include <control/control_XmlControllerDocument.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/druvo_Engine.h>
#include <druvo/remote/druvo_DruvoHttpServer.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <hid_control/hid_control_HID.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_FloatType.h>
#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_Int8Type.h>
#include <lube/lube_Library.h>
#include <lube/objects/lube_PropertyNames.h>
#include <lube/text/lube_NumberFormatter.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_TimeType.h>
#include <lube/types/lube_Uint16Type.h>
#include <lube/types/lube_Uint32Type.h>
#include <lube/types/lube_Uint64Type.h>
#include <lube/types/lube_Uint8Type.h>
#include <lube/types/lube_Value.h>
#include <mapped/mapped_GraphModel.h>
#include <mapped/mapped_Plugin.h>
#include <plugin_registrator/plugin_registrator_XmlRegistry.h>
#include <program/program_SingleInstance.h>
#include <program/program_UpdateCheck.h>
#include <program/program_Version.h>
#include <quorvel/quorvel_SettingsUpgrader.h>
#include <settings/settings_PropertyValue.h>
#include <settings/settings_SettingsFile.h>
#include <settings/settings_StringArrayPropertyValue.h>
#include <skarn_text/skarn_Strings.h>
#include <tracks/tracks_BeatGrid.h>
#include <xmlsafe/xmlsafe_XmlReader.h>
#include <xmlsafe/xmlsafe_XmlStream.h>
#include <xmlsafe/xmlsafe_XmlWriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tandro::test
{
const char* mediaInfoReaderPath() noexcept;
}

namespace tandro::fuzz
{
namespace
{
juce::File scratchFolder;

// The bytes as text: UTF-8 when they are, else one character per byte.
juce::String textOf (const uint8_t* data, size_t size)
{
    return skarn::stringFromUtf8OrLatin1 (data, size);
}

juce::File writeScratch (const char* name, const uint8_t* data, size_t size)
{
    // Plain writes: the framework's stream syncs to the disk on every flush.
    auto file = scratchFolder.getChildFile (name);
    std::FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr || (size > 0 && std::fwrite (data, 1, size, out) != size) || std::fclose (out) != 0)
        fail ("cannot write " + file.getFullPathName().toStdString());
    return file;
}

void require (bool condition, const juce::String& what)
{
    if (! condition)
        fail (what.toStdString());
}

// A fixed message costs nothing until it is needed: the media target checks
// every sample of each read, and a text made per check was most of its time
// under AddressSanitizer.
void require (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

/** Reads the text into a new T; when it is accepted, what T then writes must
    read back and write the same text again. */
template <class T>
int readsBackWhatItWrites (const juce::String& text, const char* what)
{
    T first;
    if (! first.parseText (text))
        return 0;
    const auto written = first.serialize();
    T again;
    require (again.parseText (written), juce::String (what) + " does not read back: " + written);
    require (again.serialize() == written, juce::String (what) + " reads back differently: " + written);
    return 1;
}

// Logs of refused input would flood the output. A framework assertion (logged
// in a build with JUCE_LOG_ASSERTIONS) is a broken promise, except the advice
// of XmlElement::hasTagName that a tag differing only in case should not
// reach it: outside documents may have any case, and the readers refuse it.
struct QuietLogger final : juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure") && ! message.contains ("juce_XmlElement.cpp:476"))
            fail (message.toStdString());
    }
};
} // namespace

void fail (const std::string& what)
{
    std::fprintf (stderr, "fuzz: broken promise: %s\n", what.c_str());
    std::fflush (stderr);
    std::abort();
}

namespace
{
// The media layer's threads and format lists: the media target decodes into
// memory through the engine's loading thread.
std::unique_ptr<druvo::Engine>& engine()
{
    static std::unique_ptr<druvo::Engine> running;
    return running;
}
} // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);
    // What is reported at exit (the leak check) must not reach the logger once it is gone.
    std::atexit ([] { juce::Logger::setCurrentLogger (nullptr); });
    lube::initialise();
    // As in the program, this thread is the message thread: analysis results
    // and other models post their change notices through it.
    juce::MessageManager::getInstance();
    // In memory when the system offers it: the file targets write every input.
    const juce::File shm ("/dev/shm");
    const auto temp = shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    scratchFolder = temp.getChildFile ("tandro-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                       + juce::String (juce::Random::getSystemRandom().nextInt()));
    scratchFolder.createDirectory();
    std::atexit ([] { scratchFolder.deleteRecursively(); });
    engine() = std::make_unique<druvo::Engine>();
    tracks::registerFormatTaggers();
}

void releaseHttpFixture();

void tearDown()
{
    releaseHttpFixture();
    engine().reset();
    juce::DeletedAtShutdown::deleteAll();
    lube::shutdown();
    // With the notices it still holds, which no loop delivers here.
    juce::MessageManager::deleteInstance();
}

//==============================================================================
namespace
{
// The events of a stream, and of a tree, as one comparable text.
class StreamEventText : public xmlsafe::StreamHandler
{
public:
    bool startElement (std::string_view name, const xmlsafe::Attributes& attributes, int depth) override
    {
        log << depth << "<" << juce::String::fromUTF8 (name.data(), (int) name.size());
        for (int i = 0; i < attributes.size(); ++i)
            log << " " << juce::String::fromUTF8 (attributes.getName (i).data(), (int) attributes.getName (i).size()) << "="
                 << juce::String::fromUTF8 (attributes.getValue (i).data(), (int) attributes.getValue (i).size());
        log << ">\n";
        return true;
    }

    bool endElement (std::string_view, int depth) override
    {
        log << depth << "/\n";
        return true;
    }

    bool text (std::string_view utf8, int depth) override
    {
        log << depth << "'" << juce::String::fromUTF8 (utf8.data(), (int) utf8.size()) << "'\n";
        return true;
    }

    static void addTree (const juce::XmlElement& element, int depth, juce::String& out)
    {
        if (element.isTextElement())
        {
            out << (depth - 1) << "'" << element.getText() << "'\n";
            return;
        }
        out << depth << "<" << element.getTagName();
        for (int i = 0; i < element.getNumAttributes(); ++i)
            out << " " << element.getAttributeName (i) << "=" << element.getAttributeValue (i);
        out << ">\n";
        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            addTree (*child, depth + 1, out);
        out << depth << "/\n";
    }

    juce::String log;
};
} // namespace

namespace
{
bool hasCarriageReturnInText (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return element.getText().containsChar ('\r');
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (hasCarriageReturnInText (*child))
            return true;
    return false;
}
} // namespace

int fuzzXml (const uint8_t* data, size_t size)
{
    xmlsafe::Limits limits;
    limits.maxBytes = 1 << 20;
    const auto result = xmlsafe::parse (data, size, "fuzz", limits);

    // The stream reader keeps the tree reader's rules: it accepts and refuses
    // the same documents, and tells of the tree's content in its order,
    // however the bytes are split.
    xmlsafe::StreamLimits streamLimits;
    streamLimits.maxBytes = limits.maxBytes;
    streamLimits.blockBytes = 1 + size % 61;
    StreamEventText events;
    const auto streamed = xmlsafe::parseStream (data, size, "fuzz", events, streamLimits);
    require (streamed.wasOk() == result.wasOk(), "the stream reader and the tree reader disagree: " + streamed.getErrorMessage()
                                                     + " / " + result.getErrorMessage());

    if (! result.wasOk())
    {
        require (result.element == nullptr && result.what.isNotEmpty(), "a failure without a reason");
        // Where the bytes are split can change which of two faults expat
        // names first (an invalid token or junk after the root), not whether.
        require (streamed.what.isNotEmpty() && ! streamed.stopped, "a stream failure without a reason");
        return 0;
    }
    juce::String treeEvents;
    StreamEventText::addTree (*result.element, 1, treeEvents);
    require (events.log == treeEvents, "the stream tells of another tree:\n" + events.log + "\n" + treeEvents);
    // What the program's writer and the framework's write of the tree read
    // back as the same tree; the framework writes a carriage return in a
    // text as it is, which any reader takes for a line feed.
    const auto single = xmlsafe::toSingleLine (*result.element);
    const auto readSingle = xmlsafe::parse (single, "rewritten");
    require (readSingle.wasOk(), "the tree written on one line does not read back: " + readSingle.getErrorMessage() + "\n" + single);
    require (readSingle.element->isEquivalentTo (result.element.get(), false), "the tree written on one line reads back differently:\n" + single);
    const auto written = result.element->toString();
    const auto again = xmlsafe::parse (written, "rewritten");
    require (again.wasOk(), "the written tree does not read back: " + again.getErrorMessage() + "\n" + written);
    require (hasCarriageReturnInText (*result.element) || again.element->isEquivalentTo (result.element.get(), false),
             "the written tree reads back differently:\n" + written);
    return 1;
}

int fuzzValueTexts (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto text = textOf (data + 1, size - 1);

    using Maker = std::function<lube::Value()>;
    static const Maker makers[] = {
        [] { return lube::Value::of<lube::DoubleType> (0.0); },     [] { return lube::Value::of<lube::FloatType> (0.0f); },
        [] { return lube::Value::of<lube::Int8Type> ((int8_t) 0); }, [] { return lube::Value::of<lube::Int16Type> ((int16_t) 0); },
        [] { return lube::Value::of<lube::Int32Type> (0); },         [] { return lube::Value::of<lube::Int64Type> ((int64_t) 0); },
        [] { return lube::Value::of<lube::Uint8Type> ((uint8_t) 0); }, [] { return lube::Value::of<lube::Uint16Type> ((uint16_t) 0); },
        [] { return lube::Value::of<lube::Uint32Type> (0u); },       [] { return lube::Value::of<lube::Uint64Type> ((uint64_t) 0); },
        [] { return lube::Value::of<lube::SampleRateType> (44100.0); }, [] { return lube::Value::of<lube::TimeType> ((int64_t) 0); },
        [] { return lube::Value (true); },
    };
    constexpr int numMakers = (int) (sizeof (makers) / sizeof (makers[0]));
    const int kind = data[0] % (numMakers + 7);
    int accepted = 0;

    if (kind < numMakers)
    {
        auto value = makers[kind]();
        if (value.parseText (text))
        {
            const auto written = value.serialize();
            auto again = makers[kind]();
            require (again.parseText (written), "a value's text does not read back: " + written);
            require (again.serialize() == written, "a value's text reads back differently: " + written);
            accepted = 1;
        }
    }
    else if (kind == numMakers)
    {
        accepted = readsBackWhatItWrites<lube::IdSelection> (text, "an id selection");
    }
    else if (kind == numMakers + 1)
    {
        accepted = readsBackWhatItWrites<lube::IndexSelection> (text, "an index selection");
    }
    else if (kind == numMakers + 2)
    {
        lube::DecimalNumberFormatter formatter ((int) (data[0] % 4) - 1, (data[0] & 8) != 0 ? " dB" : "", (data[0] & 16) != 0);
        double number = 0.0;
        if (formatter.parse (text, number))
        {
            const auto written = formatter.format (number);
            double again = 0.0;
            require (formatter.parse (written, again), "a formatted number does not read back: " + written);
            require (formatter.format (again) == written, "a formatted number reads back differently: " + written);
            accepted = 1;
        }
    }
    else if (kind == numMakers + 3)
    {
        const auto version = program::Version::parse (text);
        const auto written = version.toString (true, true);
        require (program::Version::parse (written).toString (true, true) == written, "a version reads back differently: " + written);
        accepted = 1;
    }
    else if (kind == numMakers + 4)
    {
        settings::StringArrayPropertyValue list;
        list.fromString (text);
        settings::StringArrayPropertyValue again;
        again.fromString (list.toString());
        require (again.strings == list.strings, "a string list reads back differently: " + list.toString());
        accepted = 1;
    }
    else if (kind == numMakers + 5)
    {
        // A string's plain text form is not quoted and is not meant to read
        // back; reading it must only be safe.
        auto value = lube::Value (juce::String ("x"));
        accepted = value.parseText (text) ? 1 : 0;
    }
    else
    {
        // A setting of each basic kind read from the text.
        juce::PropertySet set;
        set.setValue ("k", text);
        for (auto prototype : { settings::PropertyValue (false), settings::PropertyValue ((int32_t) 1), settings::PropertyValue (0.5) })
        {
            settings::PropertyValue value (prototype);
            value.readFrom ("k", set, prototype);
            juce::PropertySet written;
            value.writeTo ("k", written);
            settings::PropertyValue again (prototype);
            again.readFrom ("k", written, settings::PropertyValue());
            require (again.toString() == value.toString(), "a setting reads back differently: " + value.toString());
        }
        accepted = 1;
    }
    return accepted;
}

int fuzzControlAddresses (const uint8_t* data, size_t size)
{
    const auto text = textOf (data, size);
    int accepted = 0;

    control::ControlAddress address;
    if (address.parse (text))
    {
        const auto written = address.toString();
        control::ControlAddress again;
        require (again.parse (written), "an address does not read back: " + written);
        require (again.toString() == written, "an address reads back differently: " + written);
        accepted = 1;
    }

    control::ControlValue value;
    if (value.parse (text))
    {
        const auto written = value.toString();
        control::ControlValue again;
        require (again.parse (written), "a control value does not read back: " + written);
        require (again.toString() == written, "a control value reads back differently: " + written);
        accepted = 1;
    }
    return accepted;
}

int fuzzGraphDocuments (const uint8_t* data, size_t size)
{
    static core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    static graph::SingleGraphPluginFactory factory (plugin.get());
    graph::GraphDocumentReader reader (factory);
    const bool read = reader.read (textOf (data, size));
    require (read == (reader.getModel() != nullptr), "a graph document read without a model, or refused with one");
    require (read || reader.getError().isNotEmpty(), "a graph document refused without a reason");
    return read ? 1 : 0;
}

int fuzzSettingsFile (const uint8_t* data, size_t size)
{
    const auto file = writeScratch ("fuzz.settings", data, size);
    for (auto& f : scratchFolder.findChildFiles (juce::File::findFiles, false, "fuzz.settings.bad-*"))
        f.deleteFile();

    settings::CmdLineOptions none;
    settings::SettingsFile settingsFile (none, file);
    const bool kept = settingsFile.getUnreadableFileBackup().existsAsFile();
    require (kept || file.existsAsFile() || size == 0, "the settings file vanished without a backup");

    // Every stored entry read as each kind of setting.
    const auto keys = settingsFile.getPropertiesFile().getAllProperties().getAllKeys();
    for (int i = 0; i < juce::jmin (keys.size(), 64); ++i)
    {
        const auto& key = keys[i];
        for (auto prototype : { settings::PropertyValue (false), settings::PropertyValue ((int32_t) 1), settings::PropertyValue (0.5),
                                settings::PropertyValue (juce::String()),
                                settings::PropertyValue (settings::StringArrayPropertyValue()) })
        {
            settings::PropertyValue value (prototype);
            value.readFrom (key, settingsFile.getPropertiesFile(), prototype);
        }
    }

    // What was read is written whole and reads back the same.
    if (settingsFile.saveIfNeeded() && settingsFile.getPropertiesFile().getAllProperties().size() > 0)
    {
        settingsFile.getPropertiesFile().setNeedsToBeSaved (true);
        require (settingsFile.saveIfNeeded(), "a settings file that was read could not be written");
        const auto stored = settingsFile.getPropertiesFile().getAllProperties();
        settings::CmdLineOptions again;
        settings::SettingsFile reread (again, settingsFile.getFile());
        require (! reread.getUnreadableFileBackup().existsAsFile(), "a settings file written whole does not read back");
        const auto& readBack = reread.getPropertiesFile().getAllProperties();
        require (readBack.size() == stored.size(), "a settings file written whole lost entries");
        for (int i = 0; i < juce::jmin (stored.size(), 64); ++i)
            require (readBack[stored.getAllKeys()[i]].isNotEmpty() || stored.getAllValues()[i].isEmpty(),
                     "a settings file written whole lost a value");
    }
    return kept ? 0 : 1;
}

int fuzzSettingsUpgrader (const uint8_t* data, size_t size)
{
    // Lines of "key=value" as the stored entries.
    juce::PropertySet properties;
    juce::StringArray lines;
    lines.addLines (textOf (data, size));
    for (const auto& line : lines)
        if (line.containsChar ('=') && ! line.startsWithChar ('='))
            properties.setValue (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    const auto collections = scratchFolder.getChildFile ("collections");
    quorvel::SettingsUpgrader upgrader ([collections] { collections.createDirectory(); return collections; });
    const bool changed = upgrader.upgradeProperties (properties);

    auto once = properties.getAllProperties();
    const bool changedAgain = upgrader.upgradeProperties (properties);
    auto twice = properties.getAllProperties();
    // Without translations here, the "5 becomes 4" language rule names a
    // language this process does not know, which a second run resets.
    const bool languageUnknownHere = once["Language"].getIntValue() > 0;
    once.remove ("Language");
    twice.remove ("Language");
    require (twice == once, "a second upgrade changed the entries");
    require (! changedAgain || languageUnknownHere, "a second upgrade reported a change");
    return changed ? 1 : 0;
}

int fuzzPluginRegistry (const uint8_t* data, size_t size)
{
    const auto file = writeScratch ("pluginLocationRegistry.xml", data, size);
    plugin_registrator::XmlRegistry registry (file);
    juce::String name, productId, version, versionText;
    int api = 0;
    registry.lookup (juce::File ("/plugins/a.so"), name, productId, version, versionText, api);
    return api >= 0 ? 1 : 0;
}

int fuzzUpdateAnswer (const uint8_t* data, size_t size)
{
    const auto answer = program::parseUpdateAnswer (textOf (data, size));
    return answer.failed ? 0 : 1;
}

int fuzzSingleInstanceMessage (const uint8_t* data, size_t size)
{
    juce::StringArray arguments;
    return program::SingleInstance::decodeMessage (data, size, "Tandro DJ Kv", arguments) ? 1 : 0;
}

int fuzzBeatGrid (const uint8_t* data, size_t size)
{
    juce::String error;
    auto grid = tracks::BeatGrid::fromXmlText (textOf (data, size), error);
    require (grid != nullptr, "a beat grid document read as no grid");
    if (error.isNotEmpty())
        return 0;

    // An accepted grid writes a document that reads back as the same grid.
    const auto written = grid->toXml()->toString();
    juce::String againError;
    auto again = tracks::BeatGrid::fromXmlText (written, againError);
    require (againError.isEmpty(), "a written beat grid does not read back (" + againError + "): " + written);
    require (again->toXml()->toString() == written, "a beat grid reads back differently: " + written);
    for (double position : { -1000.0, 0.0, 1234.5, 600000.0 })
        for (int resolution = 0; resolution <= 6; ++resolution)
        {
            const double a = grid->getNearestBeat (position, resolution, 0.0);
            const double b = again->getNearestBeat (position, resolution, 0.0);
            require ((std::isnan (a) && std::isnan (b)) || a == b, "a read-back beat grid has other beats: " + written);
        }
    return 1;
}

//==============================================================================
int fuzzAnalysisDocument (const uint8_t* data, size_t size)
{
    const auto file = writeScratch ("fuzz.analysis", data, size);
    tracks_db::AnalysisDocument::readAudioPath (file);
    tracks_db::AnalysisDocument document (file, {});
    if (document.getLoadError().isNotEmpty())
        return 0;

    // An accepted document saves one that loads as the same result.
    const auto written = document.getResult().toXml()->toString();
    const auto again = scratchFolder.getChildFile ("fuzz-again.analysis");
    require (tracks_db::analysisDocument::save (again, document.getResult(), "/music/a.mp3").isEmpty(),
             "an accepted analysis document does not save");
    require (tracks_db::AnalysisDocument::readAudioPath (again) == "/music/a.mp3", "a saved audio path does not read back");
    tracks_db::AnalysisDocument back (again, {});
    require (back.getLoadError().isEmpty(), "a saved analysis document does not load: " + written);
    require (back.getResult().toXml()->toString() == written, "an analysis document loads back differently: " + written);
    return 1;
}

namespace
{
// Takes what a controller document is made of from the bytes of an input, one
// choice at a time; an input that runs out chooses zeros.
class ByteChoices
{
public:
    ByteChoices (const uint8_t* d, size_t n) : data (d), size (n) {}

    int next() { return at < size ? data[at++] : 0; }
    int pick (int count) { return count > 0 ? next() % count : 0; }
    template <size_t N>
    const char* pick (const char* const (&options)[N]) { return options[pick ((int) N)]; }

    /** Up to maxLength characters of the bytes: mostly printable, some markup and some beyond ASCII. */
    juce::String text (int maxLength)
    {
        juce::String out;
        for (int length = pick (maxLength + 1); --length >= 0;)
        {
            const int b = next();
            if (b < 200)
                out << juce::String::charToString ((juce::juce_wchar) (0x20 + b % 0x5f));
            else if (b < 240)
                out << juce::String::charToString ((juce::juce_wchar) (0xa0 + b));
            else
                out << juce::String::charToString ((juce::juce_wchar) "<>&\"'\t\n.+/="[b % 11]);
        }
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// The envelope of a controller document built from random bytes: the bytes
// choose which of its parts are there and what they hold, so that random
// inputs reach the mappings instead of being refused at the first tag.
juce::String controllerDocumentFrom (const uint8_t* data, size_t size)
{
    static const char* const kinds[] = { "keyboard", "midi", "hid", "" };
    static const char* const numbers[] = { "1", "0", "2", "-1", "2147483648", "x" };
    static const char* const controls[] = { "app(ActivateNextPlayer)", "fam(Player)[@].PlayPause", "fam(Player)[0].Volume",
                                            "fam(Player)[1].Cue", "app(ExpandCollapseCollection)", "nothing(at).all", "" };
    static const char* const keys[] = { "tab", "return", "ctrl + a", "shift + F1", "space", "" };
    static const char* const presets[] = { "Trigger Button", "Toggler Button", "Fader", "Encoder", "" };
    static const char* const objects[] = { "metronom", "invert", "scale", "" };
    static const char* const parameters[] = { "Repeat Time", "Start Time", "on", "min", "max", "" };
    ByteChoices in (data, size);
    const int parts = in.next(); // each bit leaves one part out
    juce::XmlElement root ((parts & 1) != 0 ? "mian" : "main");
    if ((parts & 2) == 0)
    {
        auto* version = root.createNewChildElement ("version");
        version->setAttribute ("major", (parts & 0x40) != 0 ? in.pick (numbers) : "1");
        version->setAttribute ("minor", (parts & 0x80) != 0 ? in.pick (numbers) : "0");
    }
    auto* controller = root.createNewChildElement ("controller");
    controller->setAttribute ("kind", in.pick (kinds));
    if ((parts & 4) == 0)
        controller->createNewChildElement ("id")->setAttribute ("ID", in.pick (4) == 0 ? in.text (12) : juce::String (in.next() * 65599 - 40000));
    if ((parts & 8) == 0)
    {
        auto* properties = controller->createNewChildElement ("properties");
        for (int i = 0; i < control::ControllerInfo::getNumProperties (false); ++i)
            if (in.pick (2) == 0)
                properties->setAttribute (control::ControllerInfo::getPropertyName (i), in.text (20));
    }
    if ((parts & 16) == 0)
        controller->createNewChildElement ("icon")->setAttribute ("Data", juce::String (in.pick (8)) + "." + in.text (40));
    if ((parts & 32) == 0)
    {
        auto* mappings = controller->createNewChildElement ("mappings");
        for (const auto* list : { "input-mappings", "output-mappings" })
        {
            if (in.pick (16) == 15)
                continue;
            auto* mappingList = mappings->createNewChildElement (list);
            for (int m = in.pick (6); --m >= 0;)
            {
                auto* mapping = mappingList->createNewChildElement ("mapping");
                mapping->setAttribute ("control", in.pick (3) == 0 ? in.text (30) : juce::String (in.pick (controls)));
                mapping->createNewChildElement (in.pick (2) == 0 ? "keyboard" : "midi")->setAttribute ("keys", in.pick (keys));
                if (in.pick (3) == 0)
                    continue;
                auto* preset = mapping->createNewChildElement ("preset");
                preset->setAttribute ("name", in.pick (presets));
                auto* values = preset->createNewChildElement ("parameters");
                for (int k = in.pick (4); --k >= 0;)
                {
                    auto* parameter = values->createNewChildElement ("parameter");
                    parameter->setAttribute ("object", in.pick (objects));
                    parameter->setAttribute ("key", in.pick (parameters));
                    parameter->setAttribute ("value", in.pick (2) == 0 ? in.text (8) : juce::String (in.next() - 64));
                }
            }
        }
    }
    return root.toString();
}
} // namespace

int fuzzControllerDocument (const uint8_t* data, size_t size)
{
    // A controller document from the user's folder: refused or read, it
    // always leaves a document with its mapping lists, and what it keeps
    // reads again. An input that is no markup builds its document from its
    // bytes (see controllerDocumentFrom); one that starts with a tag is the
    // text itself.
    const bool markup = size > 0 && (data[0] == '<' || data[0] == 0xef);
    const auto text = markup ? textOf (data, size) : controllerDocumentFrom (data, size);
    control::XmlControllerDocument document (control::XmlControllerDocument::keyboardKind);
    const bool read = document.parse (text);
    if (document.getMappings() == nullptr)
        std::abort();
    (void) document.getInputMappings();
    (void) document.getOutputMappings();
    if (auto* info = document.getControllerInfo())
        for (int i = 0; i < control::ControllerInfo::getNumProperties (false); ++i)
            (void) info->getProperty (i);
    juce::MemoryBlock bytes;
    if (control::XmlControllerDocument::decodeBase64 (text, bytes))
    {
        juce::MemoryBlock again;
        if (! control::XmlControllerDocument::decodeBase64 (control::XmlControllerDocument::encodeBase64 (bytes), again) || again != bytes)
            std::abort();
    }
    return read ? 1 : 0;
}

int fuzzColumnsViewSettings (const uint8_t* data, size_t size)
{
    static const auto defaultView = []
    {
        auto* names = lube::PropertyNames::getInstance();
        names->add ("title", 1);
        names->add ("artist", 2);
        names->add ("genre", 3);
        stuff::registerColumnKinds();
        return stuff::ColumnsViewSettings::readDefaultView (
            "<ColumnsView class=\"TableHeaderColumn\" sortId=\"1\" sortForwards=\"1\">"
            "<c id=\"title\" label=\"Title\" headerSize=\"150\" headerVisible=\"1\"/>"
            "<c id=\"artist\" label=\"Artist\" headerSize=\"120\" headerVisible=\"1\"/>"
            "<c id=\"genre\" label=\"Genre\" headerSize=\"80\" headerVisible=\"0\"/></ColumnsView>");
    }();
    const auto view = stuff::ColumnsViewSettings::readStoredView (textOf (data, size), *defaultView);
    if (view == nullptr)
        return 0;

    // What an accepted text gives stores a text that reads. A view whose
    // class differs from the default's columns it took in reads those as its
    // own kind once; from then on what is stored reads back the same.
    const auto written = stuff::ColumnsViewSettings::toText (*view);
    const auto again = stuff::ColumnsViewSettings::readStoredView (written, *defaultView);
    require (again != nullptr, "a stored column view does not read back: " + written);
    const auto settled = stuff::ColumnsViewSettings::toText (*again);
    const auto last = stuff::ColumnsViewSettings::readStoredView (settled, *defaultView);
    require (last != nullptr && stuff::ColumnsViewSettings::toText (*last) == settled,
             "a column view reads back differently: " + settled);
    return 1;
}

//==============================================================================
// A small collection made once; an input that is not a whole database file
// is read as patches over it (two offset bytes, one length byte, the bytes),
// so the mutations reach the pages behind SQLite's header.
static juce::MemoryBlock collectionTemplate()
{
    static juce::MemoryBlock bytes = []
    {
        const auto folder = scratchFolder.getChildFile ("collection-template");
        folder.deleteRecursively();
        const auto file = folder.getChildFile ("main.tandrodb");
        {
            tracks_db::CollectionDatabase db;
            bool isNew = false;
            if (! tracks_db::openCollectionDatabase (db, file, isNew))
                fail ("cannot make the collection template");
            for (int i = 0; i < 8; ++i)
            {
                tracks_db::PlainMusicTrack track;
                track.setMusicValue (20, tracks_db::MusicValue::ofText (i % 2 == 0 ? "/m/" + juce::String (i) + ".mp3"
                                                                                  : "Music\\" + juce::String (i) + ".mp3"));
                track.setMusicValue (2, tracks_db::MusicValue::ofText ("name " + juce::String (i)));
                track.setMusicValue (10, tracks_db::MusicValue::ofReal (120.0 + i));
                tracks_db::TracksRecord record (track);
                db.getTracksTable().insert (record);
            }
            db.close();
        }
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        folder.deleteRecursively();
        return block;
    }();
    return bytes;
}

int fuzzCollectionFile (const uint8_t* data, size_t size)
{
    juce::MemoryBlock bytes;
    static const char header[] = "SQLite format 3";
    if (size >= sizeof (header) && std::memcmp (data, header, sizeof (header)) == 0)
        bytes.append (data, size);
    else
    {
        bytes = collectionTemplate();
        for (size_t at = 0; at + 3 <= size;)
        {
            const size_t offset = ((size_t) data[at] << 8 | data[at + 1]) % bytes.getSize();
            const size_t length = juce::jmin ((size_t) data[at + 2], size - at - 3, bytes.getSize() - offset);
            std::memcpy (static_cast<uint8_t*> (bytes.getData()) + offset, data + at + 3, length);
            at += 3 + length;
        }
    }

    const auto folder = scratchFolder.getChildFile ("collection");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("main.tandrodb");
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        fail ("cannot write the collection");

    tracks_db::CollectionDatabase db;
    db.setRetryLimitMs (0);
    bool isNew = false;
    if (! tracks_db::openCollectionDatabase (db, file, isNew))
    {
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        require (after == bytes, "a refused collection file was changed");
        require (folder.getNumberOfChildFiles (juce::File::findFiles) == 1, "a refused collection left files beside it");

        // What the DJ is told, and the repaired copy offered for a damaged one.
        const auto report = tracks_db::inspectCollectionFile (file);
        require (report.readableTracks <= report.totalTracks, "more tracks read than the file holds");
        if (report.state == tracks_db::CollectionFileReport::damaged)
        {
            const auto copy = folder.getChildFile ("repaired.tandrodb");
            int copied = 0;
            if (tracks_db::copyReadableCollection (file, copy, copied))
            {
                require (copied <= report.readableTracks, "the copy holds tracks that could not be read");
                tracks_db::CollectionDatabase repaired;
                require (tracks_db::openCollectionDatabase (repaired, copy, isNew), "the repaired copy does not open");
            }
            juce::MemoryBlock kept;
            file.loadFileAsData (kept);
            require (kept == bytes, "repairing changed the damaged file");
        }
        return 0;
    }

    // Every row read (relative paths written back as full ones), and each
    // looked up again by its path; no loop gives more rows than the table
    // holds.
    int rows = 0;
    // Without a count, no table holds more rows than the file has bytes.
    auto held = (int64_t) bytes.getSize();
    {
        sqlite_wrapper::Statement count (db, "SELECT count(*) FROM Music;");
        if (db.prepare (count) && count.step() && count.hasRow())
            held = count.firstColumnInt64();
    }
    if (db.getTracksTable().select())
    {
        tracks_db::PlainMusicTrack track;
        tracks_db::TracksRecord record (track, &db.getTracksTable());
        while (db.getTracksTable().next (record))
        {
            require (rows < held, "the tracks loop gave more rows than the table holds");
            ++rows;
            tracks_db::MusicValue path;
            if (track.getMusicValue (20, path) && path.text.isNotEmpty())
            {
                // A damaged index may miss it: SQLite's answer, not a broken promise.
                int32_t id = 0;
                db.getTracksTable().findIdByPath (path.text, id);
            }
            track = {};
        }
    }
    db.close();
    return 1;
}

int fuzzHidReportDescriptor (const uint8_t* data, size_t size)
{
    const auto info = hid_control::HID::parseReportDescriptor (data, size);
    if (info.inputReportLength < 0 || info.outputReportLength < 0)
        fail ("a report descriptor gave a negative report length");
    return info.valid ? 1 : 0;
}

int fuzzPlaylistFile (const uint8_t* data, size_t size)
{
    // The first byte picks the extension, so each of the readers sees every input.
    static const char* const extensions[] = { ".m3u", ".m3u8", ".pls" };
    const auto* ext = extensions[size > 0 ? data[0] % 3 : 0];
    const auto file = writeScratch ((juce::String ("fuzz") + ext).toRawUTF8(), size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    skarn::PlaylistFile playlist (file);
    const bool read = playlist.read();
    for (int i = 0; i < playlist.getNumEntries(); ++i)
    {
        // Every entry's location resolves, and stays within the longest line a path may take.
        const auto location = playlist.getLocation (i);
        skarn::PlaylistFile::isAddress (location);
        require (location.length() <= (int) skarn::PlaylistFile::maxLineBytes + file.getParentDirectory().getFullPathName().length() + 1,
                 "an entry longer than its line");
    }
    require (playlist.getNumSkipped() >= (int) playlist.getSkippedLines().size() && playlist.getSkippedLines().size() <= 10,
             "the lines passed over miscounted");
    return read ? 1 : 0;
}

int fuzzStoredLocation (const uint8_t* data, size_t size)
{
    // A track's location as a library of any system stores it: split, its
    // folder and name taken, and moved as the additional relocations move it.
    // Its text is decoded as the readers decode theirs.
    const auto location = skarn::stringFromUtf8OrLatin1 (data, size);
    const auto parts = tracks_db::locationParts (location);
    for (int i = 0; i < parts.size(); ++i)
    {
        require (parts[i] != "." && parts[i] != "..", "a dot name left in a location's parts");
        require (parts[i].isNotEmpty() || (i < 2 && parts[0].isEmpty()), "an empty name after a location's root");
    }
    const auto folder = tracks_db::locationFolder (location);
    const auto name = tracks_db::locationName (location);
    require (location.startsWith (folder) && location.endsWith (name), "a location's folder or name is not its own");
    require (folder.length() + name.length() <= location.length(), "a location's folder and name overlap");
    const juce::File moved ("/fuzz-moved/Set/A");
    for (const auto& old : { folder, juce::String ("C:/Music/Set/A"), juce::String ("//nas/music/Set/A") })
    {
        tracks_db::AdditionalRelocationsAttemptStep step ({}, old, moved);
        const auto candidate = step.candidateFor (location);
        if (candidate.isEmpty())
            continue;
        // Only a location below the moved folder moves, into the new one.
        require (candidate.startsWith ("/fuzz-moved/"), "a candidate outside the new folder: " + candidate);
        require (tracks_db::locationParts (location).size() > step.getOldKeepIndex() + 1, "the moved folder itself made a candidate");
        require (! candidate.contains ("/../") && ! candidate.endsWith ("/.."), "a candidate that climbs out of the new folder");
    }
    return parts.isEmpty() ? 0 : 1;
}

int fuzzLegacyFiles (const uint8_t* data, size_t size)
{
    // The first byte picks the extension: the earlier program's library in
    // both forms under each of its names, and its peak files.
    static const char* const extensions[] = { ".drux", ".tlz", ".dru", ".xml", ".dpk" };
    const auto* ext = extensions[size > 0 ? data[0] % 5 : 0];
    const auto file = writeScratch ((juce::String ("legacy") + ext).toRawUTF8(), size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);

    if (juce::String (ext) == ".dpk")
    {
        legacy::PeakFileInfo info;
        if (! info.read (file))
            return 0;
        require (info.numColumns == (int) info.peakPairs.size(), "a column count other than the peaks'");
        require (info.numColumns <= (int) size, "more columns than the file holds");
        require (std::isfinite (info.tempo) && std::isfinite (info.columnPeriodMs), "a tempo or period that is not a number");
        for (const auto& cue : info.cues)
            require (cue.index >= 0 && std::isfinite (cue.position) && cue.position >= 0.0, "a cue without a place");
        return 1;
    }

    legacy::LegacyLibrary library (file.getFullPathName());
    if (! library.load())
    {
        require (library.getTrackLocations().isEmpty() && library.getPlaylists().empty(), "a failed load that kept something");
        return 0;
    }
    const auto& records = library.getState().getRecords();
    require (library.getTrackLocations().size() == (int) records.size(), "locations and records differ");
    for (const auto& record : records)
    {
        require (record.id != 0, "a record without an id");
        require (library.findTrackById (record.id) != nullptr, "a record its id does not find");
        require (library.findTrackIdByLocation (record.location) != 0, "a record its location does not find");
        require (std::abs (record.gain) <= 12.0, "a gain beyond 12 dB");
    }
    return 1;
}

namespace
{
/** What the collection's door makes of a location a library gave: the same
    answer each time, and a track only of a track's name, outside the
    kernel's trees, at a real place outside them too. */
void judgeLocation (const juce::String& location)
{
    require (core::lexicallyNormalPath (core::lexicallyNormalPath (location)) == core::lexicallyNormalPath (location),
             "a normal path that is not normal: " + location);
    require (core::liesInSystemTree (location) == core::liesInSystemTree (core::lexicallyNormalPath (location)),
             "dots that lead into or out of the kernel's trees: " + location);
    juce::String real;
    const auto verdict = tracks::judgeTrackLocation (location, &real);
    require (verdict == tracks::judgeTrackLocation (location), "two judgements of one location: " + location);
    if (verdict == core::TrackLocation::track)
        require (tracks::isTrackFileName (location) && ! core::liesInSystemTree (location) && ! core::liesInSystemTree (real)
                     && tracks::isTrackFileName (real),
                 "a track the door should have refused: " + location + " at " + real);
    if (core::liesInSystemTree (location))
        require (verdict == core::TrackLocation::notAFile, "a place in the kernel's trees taken: " + location);
}
} // namespace

int fuzzOtherLibraries (const uint8_t* data, size_t size)
{
    // The first byte picks the reader: rekordbox, Traktor, VirtualDJ or iTunes.
    const int kind = size > 0 ? data[0] % 4 : 0;
    const auto file = writeScratch (kind == 1 ? "collection.nml" : "library.xml", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    if (kind == 3)
    {
        itracks::ITunesLibrary library;
        itracks::ITunesLibraryRapidXmlReader reader (library);
        if (! reader.open (file))
            return 0;
        reader.readPlaylists();
        reader.read();
        require (reader.getNumNotFiles() >= 0 && reader.getNumNotTrackFiles() >= 0, "a negative count of tracks left out");
        require (reader.getNumPlaylistItemsLeftOut() >= reader.getNumPlaylistsMadeEmpty() && reader.getNumPlaylistsMadeEmpty() >= 0,
                 "a list made empty without an item left out");
        for (const auto& track : library.getTracksInOrder())
            {
                const auto location = track->location.serialize();
                judgeLocation (location);
                require (core::isStored (tracks::judgeTrackLocation (location)), "an iTunes track kept that the door refuses: " + location);
            }
        return reader.getError().isEmpty() ? 1 : 0;
    }
    tracks::RkbLibrary library;
    std::unique_ptr<tracks::XmlLibraryReader> reader;
    if (kind == 0)
        reader = std::make_unique<tracks::RkbLibraryReader> (library);
    else if (kind == 1)
        reader = std::make_unique<tracks::TraktorLibraryReader> (library);
    else
        reader = std::make_unique<tracks::VdjLibraryReader> (library);
    if (! reader->open (file) || ! reader->read())
    {
        require (library.getNumTracks() == 0, "a library that failed and kept entries");
        return 0;
    }
    for (int i = 0; i < library.getNumTracks(); ++i)
        if (auto track = library.getTrack (i))
        {
            require (track->getLocation() == core::lexicallyNormalPath (track->getLocation()), "a location kept with its dots");
            require (! core::holdsLineBreak (track->getLocation()), "a location kept with a line break");
            require (track->getLocation().isEmpty() || track->getRefusedPath().isEmpty(), "an entry both located and refused");
            judgeLocation (track->getLocation());
        }
    // A list names entries of the collection only, kept or refused.
    std::vector<tracks::XmlPlaylistModel::Ptr> lists (library.getTopLevelPlaylists());
    for (size_t i = 0; i < lists.size() && i < 100000; ++i)
    {
        for (const auto& entry : lists[i]->tracks)
            require (entry != nullptr && library.findTrackById (entry->getId()) != nullptr, "a list entry that is no entry of the collection");
        lists.insert (lists.end(), lists[i]->children.begin(), lists[i]->children.end());
    }
    return 1;
}

int fuzzFlacFrames (const uint8_t* data, size_t size)
{
    // The length a FLAC stream's frames show, for a claim taken from the
    // input's first five bytes (up to the 36 bits a stream header holds).
    juce::int64 claim = 0;
    for (size_t i = 0; i < 5 && i < size; ++i)
        claim = (claim << 8) | data[i];
    claim &= (((juce::int64) 1) << 36) - 1;
    const size_t skip = size < 5 ? size : 5;
    juce::MemoryInputStream in (data + skip, size - skip, false);
    const auto held = tracks::flacDecodableLength (in, claim);
    require (held >= 0 && (held <= claim || claim <= 0), "a length beyond the claim");
    return held < claim ? 1 : 0;
}

int fuzzMediaFile (const uint8_t* data, size_t size)
{
    // The first byte's low three bits pick the extension, so every format's
    // reader sees every input; its bit 3 picks memory or streaming below.
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".m4a", ".aac", ".mp4" };
    const auto* ext = extensions[size > 0 ? data[0] % 8 : 0];
    const auto file = writeScratch ((juce::String ("fuzz") + ext).toRawUTF8(), size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);

    auto& manager = engine()->getMediaFormatManager();
    int accepted = 0;

    // The plain reader: the start, a seek near the claimed end and past it.
    if (std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file)); reader != nullptr)
    {
        accepted = 1;
        require (reader->numChannels > 0 || reader->lengthInSamples <= 0, "a reader of frames without channels");
        juce::AudioBuffer<float> buffer (2, 8192);
        const auto length = reader->lengthInSamples;
        for (const juce::int64 at : { (juce::int64) 0, (juce::int64) 8192, length - 100, length + 10, (juce::int64) -50 })
        {
            buffer.clear();
            reader->read (&buffer, 0, 8192, at, true, true);
            // Integer samples always convert to finite values (a float file may hold anything).
            if (! reader->usesFloatingPointData)
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 8192; ++i)
                        require (std::isfinite (buffer.getSample (c, i)), "a sample that is not a number");
        }
    }

    // The media layer: streamed, or decoded into memory (and released while
    // that may still run); a load code, or a reader that reads on.
    druvo::MediaFormatManager::setAudioCacheLimit (size > 0 && (data[0] & 8) != 0 ? 1 : 0);
    int32_t error = -1;
    if (auto* shared = manager.openReader (file.getFullPathName(), error))
    {
        require (error == 0 && shared->lengthInSamples > 0, "a reader with a load error or no length");
        std::vector<int> left (4096), right (4096);
        int* channels[] = { left.data(), right.data() };
        shared->readSamples (channels, 2, 0, 0, 4096);
        shared->readSamples (channels, 2, 0, shared->lengthInSamples - 10, 4096);
        manager.releaseReader (shared);
    }
    else
        require (error > 0 && error <= 6, "no reader and no load code");
    return accepted;
}

int fuzzTagFiles (const uint8_t* data, size_t size)
{
    // This program does not sit beside the MediaInfo reader as the program does.
    [[maybe_unused]] static const bool readerSet = [] {
        tracks::setMediaInfoReader (juce::File (tandro::test::mediaInfoReaderPath()));
        return true;
    }();
    // The first byte picks the extension, so every tagger sees every input;
    // the record is read with its picture, then the picture alone.
    static const char* const extensions[] = { ".mp3", ".m4a", ".flac", ".ogg", ".mp4", ".wav" };
    const auto* ext = extensions[size > 0 ? data[0] % 6 : 0];
    const auto file = writeScratch ((juce::String ("tags") + ext).toRawUTF8(), size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    const tracks::TrackFileInfo info (file, true);
    require (std::isfinite (info.duration) && info.duration >= 0.0, "a length that is negative or not a number");
    require (info.rating >= 0 && info.rating <= 255, "a rating outside 0 to 255");
    require (info.playCount >= 0, "a negative play count");
    tracks::readArtworkFromFile (file, {});
    return info.wasRead() ? 1 : 0;
}

int fuzzTagWrites (const uint8_t* data, size_t size)
{
    // The first byte picks the extension and the field: the tempo goes
    // through the format's own frames, the title through the generic tag.
    static const char* const extensions[] = { ".mp3", ".m4a", ".flac", ".ogg" };
    const auto pick = size > 0 ? data[0] : 0;
    const auto* ext = extensions[pick % 4];
    const auto file = writeScratch ((juce::String ("tagwrite") + ext).toRawUTF8(), size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    juce::MemoryBlock before;
    file.loadFileAsData (before);
    // A file of two names takes a write that grows it into itself, through
    // a copy beside it.
    const auto otherName = file.getSiblingFile ("second-name-of-the-track");
    otherName.deleteFile();
    if ((pick & 8) != 0)
        require (::link (file.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()) == 0, "no second name");
    tracks::TrackFileInfo info (file, false);
    info.writeThrough = true;
    // A write the tagger refuses before it reaches the file leaves this.
    tracks::noteTagWriteOutcome (tracks::TagWriteOutcome::refused);
    const bool written = (pick & 4) != 0 ? info.setTitle ("Fuzzed Title") : info.setBpm (127.6);
    const auto outcome = tracks::lastTagWriteOutcome();
    require (written == (outcome == tracks::TagWriteOutcome::written), "a tagger's answer that is not its write's outcome");
    require (outcome == tracks::TagWriteOutcome::written || outcome == tracks::TagWriteOutcome::refused,
             "a scratch file refused for a reason of its disk: " + tracks::describeTagWriteOutcome (outcome));
    // A write that did not happen leaves the file as it was, and none leaves
    // a temporary file behind.
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    require (written || after == before, "a refused write changed the file");
    require (scratchFolder.findChildFiles (juce::File::findFiles, false, "*tagwrite-*").isEmpty(), "a temporary file stayed");
    if ((pick & 8) != 0)
    {
        juce::MemoryBlock underTheOtherName;
        otherName.loadFileAsData (underTheOtherName);
        require (underTheOtherName == after, "the file's two names were split");
    }
    return written ? 1 : 0;
}

/** The bytes of the track a left copy is put beside: 4 KB of a pattern. */
const std::string& leftCopyTrackBytes()
{
    static const std::string bytes = []
    {
        std::string b (4096, '\0');
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = (char) ((i * 7 + i / 251) & 0xff);
        return b;
    }();
    return bytes;
}

int fuzzLeftTagCopies (const uint8_t* data, size_t size)
{
    // The input is a copy a cut tag write left beside the track; its trailer
    // (of either kind) is made to name the track's inode, so that the
    // matching of the copy to the file is reached.
    const auto track = scratchFolder.getChildFile ("leftcopy-track.mp3");
    const auto& trackBytes = leftCopyTrackBytes();
    require (track.replaceWithData (trackBytes.data(), trackBytes.size()), "the track could not be written");
    struct stat s {};
    require (::stat (track.getFullPathName().toRawUTF8(), &s) == 0, "the track is not there");
    std::string copy (reinterpret_cast<const char*> (data), size);
    for (const auto& [magic, trailer] : { std::pair<const char*, size_t> ("TDTAGW2\n", 112), std::pair<const char*, size_t> ("TDTAGW1\n", 40) })
        if (copy.size() >= trailer && copy.compare (copy.size() - trailer, 8, magic) == 0)
        {
            const auto inode = (uint64_t) s.st_ino;
            std::memcpy (&copy[copy.size() - trailer + 24], &inode, sizeof (inode));
        }
    const auto left = track.getSiblingFile (".leftcopy-track.mp3.tagwrite-Fuzz01");
    require (left.replaceWithData (copy.data(), copy.size()), "the copy could not be written");
    const auto result = tracks::finishLeftTagWritesOf (track);
    juce::MemoryBlock after;
    track.loadFileAsData (after);
    const std::string now (static_cast<const char*> (after.getData()), after.getSize());
    // The track is as it was, or holds the copy's bytes (a finished write).
    require (now == trackBytes || (result.finished == 1 && copy.compare (0, now.size(), now) == 0),
             "the track holds bytes that are neither its own nor the copy's");
    require (result.finished + result.keptChanged + result.keptUnfinished <= result.met, "more copies counted than met");
    left.deleteFile();
    return result.finished;
}

//==============================================================================
//==============================================================================
namespace
{
/** The remote server bound to a small collection of its own: five tracks
    with their files, with genres, artists, albums and tempos to browse. */
struct HttpFixture
{
    juce::File folder, music;
    core::Ref<tracks_db::Collection> collection;
    std::unique_ptr<druvo::DruvoHttpServer> server;
    std::vector<juce::String> trackFiles;

    HttpFixture()
    {
        folder = scratchFolder.getChildFile ("http");
        music = folder.getChildFile ("music");
        music.createDirectory();
        // The smart lists' rules name their columns as the program's start-up registered them.
        tracks::registerTrackPropertyNames();
        tracks_db::initialise();
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        require (collection != nullptr, "the remote target's collection was not made");
        auto& db = collection->getCollectionRepository()->getDatabase();
        static const char* const names[] = { "track1.wav", "track2.wav", "track3.wav", "Caf\xc3\xa9 del Mar.wav", "R&B <3.wav" };
        static const char* const genres[] = { "House", "Techno", "House", "", "Disco" };
        for (int n = 0; n < 5; ++n)
        {
            const auto file = music.getChildFile (juce::String::fromUTF8 (names[n]));
            writeWav (file);
            trackFiles.push_back (file.getFullPathName());
            sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, artist, album, genre, fullpath, fileName, bpm) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
            require (db.prepare (insert), "the remote target's track was not stored");
            insert.bindText ("Track " + juce::String (n + 1));
            insert.bindText ("Artist " + juce::String (n % 2));
            insert.bindText ("Album " + juce::String (n % 3));
            insert.bindText (genres[n]);
            insert.bindText (file.getFullPathName());
            insert.bindText (file.getFileName());
            insert.bindDouble (118.0 + n * 4.0);
            require (insert.step(), "the remote target's track was not stored");
        }
        require (db.execute ("INSERT INTO Playlists (folder, parentID, name) VALUES (0, 0, 'Warm-up')"), "no playlist");
        for (const int track : { 3, 1, 2 })
            require (db.execute ("INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo) VALUES (" + juce::String (track)
                                 + ", 1, " + juce::String (track) + ")"),
                     "no playlist track");
        // Not stored as tracks, and never to be sent.
        folder.getChildFile ("private.txt").replaceWithText ("not for the tablet");
        druvo::getCollectionPort().setReference (collection);
        druvo::DruvoHttpServer::setParseErrorsPrinted (false);
        server = std::make_unique<druvo::DruvoHttpServer>();
        server->openDatabase();
        require (server->isCollectionAvailable(), "the remote target's collection is not served");
    }

    ~HttpFixture()
    {
        server.reset();
        druvo::getCollectionPort().setReference (nullptr);
        collection->close();
        collection = nullptr;
    }

    static void writeWav (const juce::File& file)
    {
        juce::AudioBuffer<float> sound (2, 441);
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample (0, i, std::sin ((float) i * 0.06f) * 0.5f), sound.setSample (1, i, 0.0f);
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream());
        require (out != nullptr, "cannot write a track of the remote target");
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 2, 16, {}, 0));
        require (writer != nullptr, "cannot write a track of the remote target");
        out.release();
        writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }

    bool isTrackFile (const juce::String& path) const
    {
        return std::find (trackFiles.begin(), trackFiles.end(), path) != trackFiles.end();
    }
};

std::unique_ptr<HttpFixture> httpFixture;
} // namespace

void releaseHttpFixture() { httpFixture.reset(); }

int fuzzHttpRequest (const uint8_t* data, size_t size)
{
    if (httpFixture == nullptr)
        httpFixture = std::make_unique<HttpFixture>();
    auto& f = *httpFixture;
    // The seeds name the collection's folder "/@music/": it is put where the
    // target made it, so that the device's file requests find its tracks.
    std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto musicPath = f.music.getFullPathName().toStdString() + "/";
    for (auto at = bytes.find ("/@music/"); at != std::string::npos; at = bytes.find ("/@music/", at + musicPath.size()))
        bytes.replace (at, 8, musicPath);

    druvo::HttpServerRequest request;
    request.parse (bytes.data(), bytes.size(), "test", f.server->limits);
    juce::MemoryOutputStream answer;
    request.output = &answer;
    const bool refused = request.refusal.isNotEmpty();
    if (! refused)
    {
        // What the handler gets the framework's text can step through.
        for (const auto* text : { &request.line, &request.target, &request.body })
        {
            const auto* raw = text->toRawUTF8();
            require (druvo::HttpServerRequest::isWellFormedUtf8 (raw, std::strlen (raw)), "the handler got text that is not UTF-8");
        }
    }
    f.server->answer (request);
    if (refused)
        require (request.status == request.refusal && ! request.serveFile, "a refused request was handled");
    if (request.serveFile)
        require (f.isTrackFile (request.content), "a file that is no track of the collection was to be sent: " + request.content);
    request.writeResponse();
    f.server->takePendingAction();

    const auto text = answer.toString();
    require (text.startsWith ("HTTP/1.1 " + request.status + "\n"), "the answer does not begin with its status: " + text.substring (0, 80));
    const auto head = juce::String::fromUTF8 (static_cast<const char*> (answer.getData()),
                                              (int) juce::jmin ((size_t) 4096, answer.getDataSize()));
    const auto end = head.indexOf ("\n\n");
    require (end > 0, "the answer has no end of its head");
    const auto length = head.fromFirstOccurrenceOf ("Content-Length: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    require ((size_t) length.getLargeIntValue() == answer.getDataSize() - (size_t) head.substring (0, end + 2).getNumBytesAsUTF8(),
             "the answer's length is not its body's: " + head.substring (0, end));
    return refused ? 0 : 1;
}

const std::vector<Target>& getTargets()
{
    static const std::vector<Target> targets {
        { "xml", &fuzzXml,
          { "<", ">", "</", "/>", "<?", "?>", "<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&#x41;", "&#", "=\"", "\"",
            "\xE1", "\xC3\xA9", "<!DOCTYPE a [", "<!ENTITY x \"y\">", "&x;", "]>", "<?xml version=\"1.0\"?>",
            "encoding=\"UTF-16\"", "\xFF\xFE" } },
        { "values", &fuzzValueTexts,
          { "-", ".", "e", "e+", "e-", "inf", "nan", "1e999", "5e+09", "2147483648", "99999999999", "18446744073709551616",
            "#", "@", "{", "}", "[", "]", ",", ";", "\"", "\\", "\t", " ", "#{", "#}", "n =", "filteredItems" } },
        { "control", &fuzzControlAddresses,
          { "@", "ctl", "cmd", "app", "mod", "fam", "dev", "grp", "cat", "nil", "true", "false", "th", "[", "]", "{", "}",
            ".", ".[", ".{", "~{", "-", ",", "*", "inf", "nan", "0.5", "2147483648" } },
        { "graph", &fuzzGraphDocuments,
          { "<graph plugin=\"mapped\">", "</graph>", "<objects>", "</objects>", "<object id=\"1\" classname=\"LogicInvert\">",
            "</object>", "<flow-connections>", "</flow-connections>", "<connection ", "source-object-id=\"1\" ",
            "destination-object-id=\"2\" ", "source-name=\"output\" ", "destination-name=\"input\"/>", "<port name=\"on\" value=\"on\"/>",
            "classname=\"KeyboardEventSource\"" } },
        { "settings", &fuzzSettingsFile,
          { "<PROPERTIES>", "</PROPERTIES>", "<VALUE name=\"", "\" val=\"", "\"/>", "</VALUE>", "2147483648", "1e3192233720",
            "inf", "<?p?>", "\xE1", "&#x41", "PROP" } },
        { "upgrader", &fuzzSettingsUpgrader,
          { "\nrecentSessions=x", "\ndisplayMode=", "\nLanguage=5", "\nsnapActive=0", "\nrecentCollections=/c.db",
            "\nTableHeader-Files=<TABLELAYOUT><COLUMN id=\"artwork\" headerSortable=\"0\"/></TABLELAYOUT>", "\"Release Date\"",
            "\nDo not write in files tags=1", "\nrecPlayerA=1", "\nFine Bend Value=3", "\nsnapActiveA=1" } },
        { "plugins", &fuzzPluginRegistry,
          { "<plugins>", "</plugins>", "<PluginEntry file=\"/plugins/a.so\">", "</PluginEntry>", "<description api=\"2\"/>",
            "api=\"", "\\", "/" } },
        { "update", &fuzzUpdateAnswer,
          { "<answer>", "</answer>", "<error>", "</error>", "<message>", "</message>", "<update>", "</update>", "<version>",
            "</version>", "<description>", "</description>", "<link>", "</link>", "%41", "+", "%" } },
        { "collection", &fuzzCollectionFile,
          { std::string ("SQLite format 3\0", 16), std::string ("\0\0\x10", 3), std::string ("\0\x1c\x04\xff\xff\xff\xff", 7),
            "CREATE TABLE", "Music", "fullpath", std::string ("\x0d\0\0\0", 4), "\xff\xff\xff\xff" } },
        { "media", &fuzzMediaFile,
          { "RIFF", "WAVE", "fmt ", "data", "FORM", "AIFF", "COMM", "SSND", "fLaC", "OggS", "\x01vorbis", "ID3", "\xFF\xFB",
            "\xFF\xF3", "Xing", "Info", std::string ("\0\0\0\0", 4), "\xFF\xFF\xFF\x7F", "ftyp", "moov", "mdat", "trak",
            "mdia", "minf", "stbl", "stsd", "mp4a", "esds", "stts", "stsz", "stco", "edts", "elst", "\xFF\xF1", "iTunSMPB" } },
        { "tags", &fuzzTagFiles,
          { "ID3", std::string ("\x03\0\0", 3), "POPM", "APIC", "COMM", "TBPM", "TDRL", "TPOS", "Quorvel", "Quorvel_BPM",
            "Quorvel_Gain", "image/png", "\x89PNG\r\n\x1a\n", "IHDR", "\xff\xd8\xff", "\xFF\xFB", "Xing", "Info",
            "ftyp", "moov", "udta", "meta", "ilst", "----", "mean", "name", "data", "covr", "tmpo", "trkn", "fLaC",
            "OggS", "\x03vorbis", "DISCNUMBER=", std::string ("\xff\xff\xff\x7f", 4) } },
        { "tagwrite", &fuzzTagWrites,
          { "ID3", std::string ("\x03\0\0", 3), std::string ("\x04\0\0", 3), "TBPM", "COMM", "TIT2", "TAG", "\xFF\xFB",
            "Xing", "Info", "ftyp", "moov", "udta", "meta", "ilst", "free", "mdat", "tmpo", "fLaC", "OggS", "\x03vorbis",
            std::string ("\0\0\0\0", 4), std::string ("\xff\xff\xff\x7f", 4) } },
        { "leftcopy", &fuzzLeftTagCopies, { "TDTAGW2\n", "TDTAGW1\n", std::string ("\0\0\0\0\0\0\0\0", 8) } },
        { "hid", &fuzzHidReportDescriptor,
          { "\x05\x01", "\x09\x06", "\xa1\x01", "\x85\x01", "\x75\x08", "\x95\x40", "\x81\x02", "\x91\x02",
            "\xc0", "\xfe\xff", std::string ("\x27\xff\xff\xff\x7f", 5), std::string ("\x96\0\x80", 3) } },
        { "legacy", &fuzzLegacyFiles,
          { "<TLZ version=\"1\">", "</TLZ>", "<Collection>", "</Collection>", "<Tracks>", "</Tracks>", "<Playlists>",
            "</Playlists>", "<Groups>", "</Groups>", "<T TrackID=\"", "Location=\"file://localhost/", "BPM=\"", "\"/>",
            "gainMedia=\"", "rating=\"", "%2", "%", "&amp;", "&amp", "<plist>", "</plist>", "<dict>", "</dict>", "<key>",
            "</key>", "<array>", "</array>", "<string>", "</string>", "Track ID", "Date Added", "2009-03-15T12:34:56Z",
            "ExtCuePositions", std::string ("\0", 1), std::string ("\x03\0", 2), "\xff\xff\xff\x7f", "\x01\0\0\0" } },
        { "libraries", &fuzzOtherLibraries,
          { "<DJ_PLAYLISTS Version=\"1.0.0\">", "<COLLECTION Entries=\"", "<TRACK TrackID=\"", "Location=\"file://localhost/",
            "<NML VERSION=\"19\">", "<ENTRY TITLE=\"", "<LOCATION DIR=\"/:", "/:", "FILE=\"", "VOLUME=\"", "<VirtualDJ_Database Version=\"8\">",
            "<Song FilePath=\"", "<plist version=\"1.0\">", "<key>Tracks</key>", "<dict>", "</dict>", "<key>Location</key>",
            "<key>Track ID</key>", "<integer>", "</integer>", "<string>", "</string>", "../", "/..", "%2E%2E/", "/proc/self/",
            "/dev/", "/sys/", "//", "C:\\", ".mp3", ".WAV", ".txt", "\"/>", "%00", "%" } },
        { "flac", &fuzzFlacFrames,
          { "fLaC", std::string ("\0\0\0\x22", 4), std::string ("\x10\0\x10\0", 4), "\xff\xf8", "\xff\xf9",
            std::string ("\xc9\x08", 2), std::string ("\x69\x08", 2), "\xfe", "\xc2\x80" } },
        { "playlist", &fuzzPlaylistFile,
          { "#EXTM3U", "#EXTINF:", "#EXTINF:-1,", ",", "\r\n", "\n", "[playlist]", "File1=", "Title1=", "Length1=",
            "NumberOfEntries=", "http://", "/music/", "../", "\xEF\xBB\xBF", "\xE1", "file://", "file:///C:/", "%20", "%",
            "\\", "C:\\", "#EXTVLCOPT:", "\xFF\xFE", "\xFE\xFF", std::string ("\0\xD8", 2), "File3=", "file2=", "FILE10=",
            "File=", "File99999999999=" } },
        { "location", &fuzzStoredLocation,
          { "C:", "C:\\", "c:/", "\\\\server\\share\\", "//nas/share/", "/", "\\", "..", ".", "/../", "\\..\\", "Set", "A",
            "Music", " ", "\xC3\xA9", "\xE1", std::string ("\0", 1), "file://localhost/", "%20" } },
        { "instance", &fuzzSingleInstanceMessage,
          { std::string ("\0\0\0\x0e", 4), std::string ("Tandro DJ Kv/\0", 14), std::string ("\0", 1), "\xff\xff\xff\xff", "\xE1" } },
        { "analysis", &fuzzAnalysisDocument,
          { "<Analysis", "</Analysis>", " AudioPath=\"", "<Info ", "Tempo=\"", "Gain=\"", "Length=\"", "\"/>", "<Peak>",
            "</Peak>", "NumSamples=\"", "GrainMs=\"", "<LeftBuffer Data=\"", "<RightBuffer Data=\"", "<BeatGrid>",
            "</BeatGrid>", "<?p?>", "<Peak><Peak><Peak><Peak>", "4000000000", "nan", "-1", "6.AB" } },
        { "columns", &fuzzColumnsViewSettings,
          { "<ColumnsView", "</ColumnsView>", " class=\"TableHeaderColumn\"", " class=\"NavigatorColumn\"", "<c ",
            "id=\"title\"", "id=\"artist\"", "id=\"genre\"", "id=\"nothing\"", "label=\"", "headerSize=\"",
            "headerVisible=\"1\"", "sortId=\"", "sortForwards=\"0\"", "\"/>", "<?p?>", "<c><c><c><c>", "-1",
            "2147483648" } },
        { "controllers", &fuzzControllerDocument,
          { "<main>", "</main>", "<version major=\"1\" minor=\"0\"/>", "<version major=\"2\" minor=\"1\"/>",
            "<controller kind=\"keyboard\">", "<controller kind=\"midi\">", "</controller>", "<id>", "</id>",
            "<properties>", "</properties>", "<icon>", "</icon>", "<mappings>", "</mappings>", "<input-mappings>",
            "</input-mappings>", "<output-mappings/>", "4.", "4.AAAA", "-2147483648", "4294967296", "<?p?>" } },
        { "http", &fuzzHttpRequest,
          { "GET ", "POST ", " HTTP/1.1\r\n", " HTTP/1.0\n", "\r\n", "\n", "\r\n\r\n", "Content-Length: ", "Content-Length: 0",
            "Host: 127.0.0.1:1077\r\n", "/@music/track1.wav", "/@music/", "%00", "%2F", "%2E%2E", "%C3%A9", "%3C", "%3E", "%26",
            "%3CNolva_Collection%3E", "%3C%2FNolva_Collection%3E", "%3CQuery_type%3E", "%3C%2FQuery_type%3E", "loadA", "offset",
            "%3CTab%3Ecollection%3C%2FTab%3E", "\"", "\x80", "\xa0", "\xc0\xa0", "\xc3\xa9", "\xed\xa0\x80", "\xff", "\t",
            std::string ("\0", 1), "99999999999999999999", "-1" } },
        { "beatgrid", &fuzzBeatGrid,
          { "<BeatGrid>", "</BeatGrid>", "<Info ", "Bpm=\"", "Flags=\"", "TrackLength=\"", "MasterDownBeat=\"", "\"/>",
            "<Data>", "</Data>", "<Data/>", "<FirstBeat Position=\"", "<Beat Position=\"", "<SubGrid>", "</SubGrid>",
            "Flags=\"1\"", "Flags=\"4\"", "Flags=\"8\"", "Flags=\"9\"", "nan", "inf", "-", "1e300", "2147483648", "0.5" } },
    };
    return targets;
}
} // namespace tandro::fuzz
