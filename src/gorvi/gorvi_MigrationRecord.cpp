#include "gorvi_MigrationRecord.h"

#include <program/program_Program.h>
#include <tracks_db/tracks_db_Collection.h>

#include <cstdio>

namespace gorvi
{
namespace
{
juce::File applicationDataFolder()
{
    return program::Program::getInstance() != nullptr ? program::getApplicationDataDirectory()
                                                      : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

// One rename: the new name is never missing in between.
bool renameOver (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

const char* const sideSuffixes[] = { "-journal", "-wal", "-shm", ".importing" };
} // namespace

juce::File MigrationRecord::getRecordFile() { return applicationDataFolder().getChildFile ("migration.running"); }

juce::File MigrationRecord::workingFileOf (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + ".migrating");
}

juce::Array<juce::File> MigrationRecord::sideFilesOf (const juce::File& file)
{
    juce::Array<juce::File> files;
    for (const auto* suffix : sideSuffixes)
        files.add (file.getSiblingFile (file.getFileName() + suffix));
    return files;
}

bool MigrationRecord::removeWorkingFiles (const juce::File& target)
{
    const auto working = workingFileOf (target);
    // The copy of a collection merged into, when it was cut short.
    tracks_db::Collection::removeCopyLeftovers (working);
    bool removed = ! working.isDirectory() && working.deleteFile();
    for (const auto& side : sideFilesOf (working))
        removed = ! side.isDirectory() && side.deleteFile() && removed;
    return removed;
}

bool MigrationRecord::moveWorkingFileToTarget (const juce::File& target)
{
    const auto working = workingFileOf (target);
    if (! working.existsAsFile() || target.isDirectory())
        return false;
    const auto from = sideFilesOf (working), to = sideFilesOf (target);
    // The journals of the file replaced go; its list of a stopped import
    // stays unless the working file brings its own.
    for (int i = 0; i < to.size(); ++i)
    {
        const bool listKept = to[i].getFileName().endsWith (".importing") && ! from[i].existsAsFile();
        if (! listKept && ! to[i].deleteFile())
            return false;
    }
    if (! renameOver (working, target))
        return false;
    for (int i = 0; i < from.size(); ++i)
        if (from[i].existsAsFile())
            renameOver (from[i], to[i]);
    return true;
}

bool MigrationRecord::write() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("library", library.getFullPathName());
    object->setProperty ("target", target.getFullPathName());
    object->setProperty ("merge", merge);
    const auto file = getRecordFile();
    file.getParentDirectory().createDirectory();
    // replaceWithText writes a sibling and renames it into place.
    return file.replaceWithText (juce::JSON::toString (juce::var (object)));
}

std::optional<MigrationRecord> MigrationRecord::read()
{
    const auto file = getRecordFile();
    // A record is a few hundred bytes; anything far larger is not one.
    if (! file.existsAsFile() || file.getSize() > 64 * 1024)
        return std::nullopt;
    juce::var parsed;
    if (juce::JSON::parse (file.loadFileAsString(), parsed).failed() || ! parsed.isObject())
        return std::nullopt;
    const auto library = parsed.getProperty ("library", {}).toString();
    const auto target = parsed.getProperty ("target", {}).toString();
    if (! juce::File::isAbsolutePath (library) || ! juce::File::isAbsolutePath (target))
        return std::nullopt;
    return MigrationRecord { juce::File (library), juce::File (target), (bool) parsed.getProperty ("merge", false) };
}

void MigrationRecord::clear() { getRecordFile().deleteFile(); }
} // namespace gorvi
