#include <settings/settings_SettingsFile.h>
#include <core/core_SetAside.h>
#include <settings/settings_AudioSettings.h>
#include <settings/settings_SettingsGroup.h>
#include <skarn_text/skarn_Strings.h>
#include <xmlsafe/xmlsafe_XmlReader.h>
#include <xmlsafe/xmlsafe_XmlWriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace settings
{
namespace
{

juce::PropertiesFile::Options fileOptions (const juce::String& applicationName, const juce::String& folderName,
                                           const juce::String& suffix, const SettingsFile::FileOptions& behaviour)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = suffix;
    options.folderName = folderName;
    options.osxLibrarySubFolder = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = behaviour.ignoreCaseOfKeyNames;
    // Zero would write at every change; the program's file is never written by itself.
    options.millisecondsBeforeSaving = behaviour.millisecondsBeforeSaving > 0 ? behaviour.millisecondsBeforeSaving : -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}
// A settings file is small; anything near this size is not one of ours.
constexpr size_t maxFileBytes = size_t (16) << 20;

juce::File readingAsideFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".reading");
}

// The entries of a settings file that does not read whole (cut short, a
// value nested too deep or broken by a hand edit): each "<VALUE" up to the
// next is read on its own, and one that does not read is dropped with a log
// line. Null when the text is not a settings file or no entry reads. The
// file is taken as bytes, not text: a damaged one may hold bytes that are not
// UTF-8 (a character cut short), which would walk the framework's string
// functions past the text's end; the XML reader checks each entry's bytes.
std::string_view trimmedEnd (std::string_view text)
{
    while (! text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix (1);
    return text;
}

std::unique_ptr<juce::XmlElement> readEntriesOneByOne (const juce::File& file)
{
    if (file.getSize() > (juce::int64) maxFileBytes)
        return nullptr;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return nullptr;
    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    constexpr std::string_view valueTag ("<VALUE"), closing ("</PROPERTIES>"), nameAttribute ("name=\"");
    const auto root = text.find ("<PROPERTIES");
    auto start = root == std::string_view::npos ? root : text.find (valueTag, root);
    if (start == std::string_view::npos)
        return nullptr;

    auto document = std::make_unique<juce::XmlElement> ("PROPERTIES");
    while (start != std::string_view::npos)
    {
        const auto next = text.find (valueTag, start + valueTag.size());
        auto entry = trimmedEnd (text.substr (start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos && entry.size() >= closing.size() && entry.substr (entry.size() - closing.size()) == closing)
            entry = trimmedEnd (entry.substr (0, entry.size() - closing.size()));
        auto parsed = xmlsafe::parse (entry.data(), entry.size(), file.getFullPathName());
        if (parsed.wasOk() && parsed.element->hasTagName ("VALUE"))
            document->addChildElement (parsed.element.release());
        else
        {
            const auto at = entry.find (nameAttribute);
            auto name = at == std::string_view::npos ? std::string_view() : entry.substr (at + nameAttribute.size());
            name = name.substr (0, std::min (name.find ('"'), (size_t) 80));
            juce::Logger::writeToLog ("The setting \"" + skarn::stringFromUtf8OrLatin1 (name.data(), name.size())
                                      + "\" in the settings file cannot be read ("
                                      + (parsed.wasOk() ? juce::String ("not a value") : parsed.getErrorMessage()) + "); it is dropped");
        }
        start = next;
    }
    return document->getNumChildElements() > 0 ? std::move (document) : nullptr;
}
} // namespace

juce::File SettingsFile::keepUnreadableFile (const juce::File& file, const juce::String& why, const juce::String& usedInstead)
{
    const auto backup = core::setAsideUnreadableFile (file);
    if (backup == juce::File())
    {
        juce::Logger::writeToLog ("The settings file " + file.getFullPathName() + " is unreadable (" + why
                                  + ") and could not be set aside; " + usedInstead + " and the file is left as it is");
        return {};
    }

    juce::Logger::writeToLog ("The settings file " + file.getFullPathName() + " is unreadable (" + why
                              + "); it was kept as " + backup.getFullPathName() + " and " + usedInstead);
    return backup;
}

SettingsFile::SettingsFile (CmdLineOptions& overrides, const juce::String& appName, const juce::String& folder,
                            const juce::String& suffix)
    : applicationName (appName), filenameSuffix (suffix), folderName (folder)
{
    open (overrides, getDefaultFile (appName, folder, suffix));
}

SettingsFile::SettingsFile (CmdLineOptions& overrides, const juce::File& file)
    : applicationName (file.getFileNameWithoutExtension()),
      filenameSuffix (file.getFileExtension().trimCharactersAtStart (".")),
      folderName (file.getParentDirectory().getFileName())
{
    open (overrides, file);
}

SettingsFile::SettingsFile (const juce::File& file, FileOptions behaviour)
    : applicationName (file.getFileNameWithoutExtension()),
      filenameSuffix (file.getFileExtension().trimCharactersAtStart (".")),
      folderName (file.getParentDirectory().getFileName()),
      propertiesOptions (behaviour)
{
    CmdLineOptions none;
    open (none, file);
}

void SettingsFile::open (CmdLineOptions& overrides, const juce::File& file)
{
    // A write that was cut short left its temporary file; the file itself is
    // the last version written whole.
    if (const int removed = FileWriter::removeLeftovers (file); removed > 0)
        juce::Logger::writeToLog ("The settings file " + file.getFullPathName() + " was being written when the program ended; "
                                  + juce::String (removed) + " unfinished cop" + (removed == 1 ? "y" : "ies")
                                  + " removed, the last whole version is used");

    // A start that ended while the file was set aside below left it there.
    const auto aside = readingAsideFile (file);
    if (! file.exists() && aside.existsAsFile())
        aside.moveFileTo (file);

    // The file is read by the program's own XML reader. The framework's
    // properties file would read it too when made, with a parser that is not
    // safe on damaged text, so it is made while the file is set aside, and is
    // then given the entries read here.
    std::unique_ptr<juce::XmlElement> document;
    if (file.existsAsFile())
    {
        xmlsafe::Limits limits;
        limits.maxBytes = maxFileBytes;
        auto parsed = xmlsafe::parseFile (file, limits);
        if (! parsed.wasOk())
        {
            // What can be read is kept; the whole file is kept beside.
            document = readEntriesOneByOne (file);
            backupFile = keepUnreadableFile (file, parsed.getErrorMessage(),
                                             document != nullptr ? "the " + juce::String (document->getNumChildElements())
                                                                       + " stored values that could be read are used"
                                                                 : juce::String ("the default settings are used"));
        }
        else if (! parsed.element->hasTagName ("PROPERTIES"))
            backupFile = keepUnreadableFile (file, "its root element is <" + parsed.element->getTagName()
                                                       + ">, not <PROPERTIES>");
        else
            document = std::move (parsed.element);
    }

    // A file kept as unreadable is gone already: nothing to set aside.
    const bool gone = ! file.exists();
    const bool setAside = document != nullptr && ! gone && file.moveFileTo (aside);
    if (document != nullptr && ! gone && ! setAside)
        juce::Logger::writeToLog ("The settings file " + file.getFullPathName() + " could not be set aside while it is read");

    if (document == nullptr || setAside || gone)
    {
        propertiesFile = std::make_unique<juce::PropertiesFile> (file, fileOptions (applicationName, folderName, filenameSuffix, propertiesOptions));
        if (setAside && ! aside.moveFileTo (file))
            juce::Logger::writeToLog ("The settings file " + aside.getFullPathName() + " could not be moved back to "
                                      + file.getFullPathName());
    }
    else
    {
        // It could not be set aside, so it cannot be replaced by a save
        // either: the properties are bound to a free path beside it, and
        // start with the entries read here.
        propertiesFile = std::make_unique<juce::PropertiesFile> (aside.getNonexistentSibling(),
                                                                 fileOptions (applicationName, folderName, filenameSuffix, propertiesOptions));
    }

    if (document != nullptr)
    {
        // The entries as the framework stores them: a value in "val", or an
        // XML value as the element inside, kept as one line by the
        // program's own writer (text beside the elements included).
        for (auto* element : document->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = element->getStringAttribute ("name");
            if (name.isEmpty())
                continue;
            if (auto* inner = element->getFirstChildElement(); inner != nullptr && ! inner->isTextElement())
                propertiesFile->getAllProperties().set (name, xmlsafe::toSingleLine (*inner));
            else
                propertiesFile->getAllProperties().set (name, element->getStringAttribute ("val"));
        }
        propertiesFile->setNeedsToBeSaved (false);
    }

    // Overrides replace only keys that the file holds.
    const auto& stored = propertiesFile->getAllProperties();
    const auto keys = stored.getAllKeys();
    for (const auto& key : keys)
        if (overrides.containsKey (key))
            propertiesFile->setValue (key, overrides.getValue (key));
}

SettingsFile::~SettingsFile()
{
    stopTimer();
    // The properties are written once more if they changed since their last
    // write; a failure can only be logged here. The writer then finishes what
    // its thread still holds.
    if (propertiesFile != nullptr)
        saveIfNeeded();
    writer.reset();
    propertiesFile.reset();
}

std::string SettingsFile::documentBytes() const
{
    // The framework's own layout, so that either reads what the other wrote:
    // a value that is an XML document is stored as the element, any other in
    // "val". Whether it is one is the program's own reader's word: a value
    // may be what a damaged file held, and is looked at every 2 s.
    juce::XmlElement document ("PROPERTIES");
    const auto& properties = propertiesFile->getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", properties.getAllKeys()[i]);
        const auto& value = properties.getAllValues()[i];
        auto parsed = value.trimStart().startsWithChar ('<') ? xmlsafe::parse (value, "a setting's value") : xmlsafe::Result();
        if (parsed.wasOk())
            entry->addChildElement (parsed.element.release());
        else
            entry->setAttribute ("val", value);
    }
    return document.toString().toStdString();
}

FileWriter& SettingsFile::getWriter()
{
    if (writer == nullptr)
    {
        writer = std::make_unique<FileWriter> (propertiesFile->getFile());
        writer->setFailureListener ([this] (const juce::Result&, int error) { unsavedNotice.post (error); });
    }
    return *writer;
}

void SettingsFile::setUnsavedTeller (UnsavedTeller teller)
{
    unsavedNotice.teller = std::move (teller);
}

juce::String SettingsFile::unsavedTitle()
{
    return TRANS ("Settings not saved");
}

juce::String SettingsFile::describeUnsaved (int error)
{
    juce::String reason;
    switch (error)
    {
        case ENOSPC: reason = TRANS ("the disk is full"); break;
        case EDQUOT: reason = TRANS ("the disk quota is used up"); break;
        case EROFS:
        case EACCES:
        case EPERM: reason = TRANS ("the settings folder is read-only"); break;
        case EISDIR: reason = TRANS ("a folder stands where the settings file goes"); break;
        case 0: reason = TRANS ("the write failed"); break;
        default: reason = TRANS ("the system refused the write") + " (" + juce::String (std::strerror (error)) + ")"; break;
    }
    return TRANS ("The settings could not be saved: REASON.").replace ("REASON", reason) + " "
           + TRANS ("Changes made now are lost when the program ends.");
}

void SettingsFile::UnsavedNotice::post (int error)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        pendingError = error;
    }
    triggerAsyncUpdate();
}

void SettingsFile::UnsavedNotice::handleAsyncUpdate()
{
    int error = 0;
    {
        const std::lock_guard<std::mutex> held (lock);
        error = pendingError;
    }
    if (! teller)
        return;
    const auto title = unsavedTitle();
    const auto message = describeUnsaved (error);
    juce::Logger::writeToLog (title + ": " + message);
    teller (title, message);
}

bool SettingsFile::writeProperties()
{
    // The writer says a failure once, not at every write of a full disk.
    if (getWriter().write (documentBytes()).failed())
        return false;
    propertiesFile->setNeedsToBeSaved (false);
    return true;
}

void SettingsFile::waitUntilWritten()
{
    if (writer != nullptr)
        writer->waitUntilWritten();
}

int SettingsFile::getNumFileWrites() const
{
    return writer != nullptr ? writer->getNumWrites() : 0;
}

double SettingsFile::nowMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool SettingsFile::saveIfNeeded()
{
    return ! propertiesFile->needsToBeSaved() || writeProperties();
}

juce::File SettingsFile::getDefaultFile (const juce::String& appName, const juce::String& folder,
                                         const juce::String& suffix)
{
    juce::File configFolder;
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        configFolder = juce::File (juce::String::fromUTF8 (xdg));
    else
        configFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    auto name = appName;
    if (suffix.isNotEmpty())
        name << (suffix.startsWithChar ('.') ? "" : ".") << suffix;

    return configFolder.getChildFile (folder.isNotEmpty() ? folder : appName).getChildFile (name);
}

bool SettingsFile::applyUpgrader (SettingsUpgrader* upgrader)
{
    return upgrader != nullptr && upgrader->upgrade (*propertiesFile);
}

bool SettingsFile::fileExisted() const
{
    return propertiesFile->getFile().existsAsFile();
}

juce::Result SettingsFile::loadStage (bool audio, bool controllers)
{
    auto result = juce::Result::ok();
    saveBlocked = true;

    if (audio)
    {
        if (auto* group = getAudioSettings())
            result = group->loadFrom (*propertiesFile);
        audioLoaded = true;
    }

    if (controllers)
    {
        if (auto* group = getKeyboardSettings())
            group->loadFrom (*propertiesFile);
        keyboardLoaded = true;

        if (auto* group = getMidiSettings())
            group->loadFrom (*propertiesFile);
        midiLoaded = true;
    }

    if (! audio && ! controllers)
    {
        loadFrom (*propertiesFile);
        settingsLoaded = true;
    }

    if (audioLoaded && keyboardLoaded && midiLoaded && settingsLoaded)
    {
        saveBlocked = false;
        if (saveWhenLoaded)
            save();
        saveWhenLoaded = false;
    }

    return result;
}

void SettingsFile::saveSoon()
{
    if (saveBlocked)
        saveWhenLoaded = true;
    else
        save();
}

void SettingsFile::onSettingChanged()
{
    if (! saveBlocked)
        scheduleWrite();
}

void SettingsFile::scheduleWrite()
{
    // A running countdown already covers this change: restarting it at every
    // change would put the write off for as long as changes keep coming.
    if (isTimerRunning())
        return;
    const auto now = nowMs();
    writeDueMs = std::max (now + gatherMs, lastGatheredWriteMs + minimumWriteSpacingMs);
    startTimer (std::max (1, (int) std::ceil (writeDueMs - now)));
}

void SettingsFile::timerCallback()
{
    if (saveBlocked)
    {
        startTimer (gatherMs);
        return;
    }
    const auto now = nowMs();
    if (now < writeDueMs)
    {
        startTimer (std::max (1, (int) std::ceil (writeDueMs - now)));
        return;
    }
    stopTimer();

    // The copy is made here on the message thread; the disk is the writer's
    // thread's, so a slow disk does not hold the program.
    saveTo (*propertiesFile);
    lastGatheredWriteMs = now;
    getWriter().post (documentBytes());
    propertiesFile->setNeedsToBeSaved (false);
}

void SettingsFile::releaseAudioSettings()
{
    applyPendingWrites();
    if (! saveBlocked)
        saveTo (*propertiesFile);
    setAudioSettings (nullptr);
}

juce::Result SettingsFile::save()
{
    // Writes still waiting from other threads belong in this save.
    applyPendingWrites();

    if (saveBlocked)
        return juce::Result::fail ("The settings are not saved before they have been loaded");

    saveTo (*propertiesFile);
    stopTimer();
    lastGatheredWriteMs = nowMs();

    if (! writeProperties())
        return juce::Result::fail ("The settings file " + propertiesFile->getFile().getFullPathName() + " could not be written");
    return juce::Result::ok();
}
} // namespace settings
