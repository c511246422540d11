#include <legacy/legacy_DpkFinder.h>

#include <core/core_Singleton.h>
#include <program/program_Program.h>
#include <services/services_Services.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

namespace obsolete
{
namespace
{
core::Singleton<DpkFinder>& finderHolder()
{
    static core::Singleton<DpkFinder> holder (core::Singleton<DpkFinder>::AfterDeletion::refuse);
    return holder;
}

// The running program's application data folder; none without a program.
juce::File programApplicationData()
{
    return program::Program::getInstance() != nullptr ? program::getApplicationDataDirectory() : juce::File();
}
} // namespace

DpkFinder* DpkFinder::getInstance()
{
    return finderHolder().get ([]
    {
        auto* finder = new DpkFinder (program::getSettings(), programApplicationData);
        // The start-up refreshes the list again; this one serves a finder
        // first asked for before that (or in a program without that step).
        finder->refreshDirectories();
        return finder;
    });
}

void DpkFinder::deleteInstance()
{
    finderHolder().deleteInstance();
}

DpkFinder::DpkFinder (settings::SettingsManager* manager, std::function<juce::File()> folder)
    : settings (manager), applicationDataFolder (std::move (folder))
{
    if (settings != nullptr)
        settings->addListener (this);
}

DpkFinder::~DpkFinder()
{
    // The program's finder leaves its holder for good; a finder of its own
    // (a test's) leaves it alone.
    if (finderHolder().getWithoutCreating() == this)
        (void) finderHolder().release();
    {
        const std::lock_guard<std::mutex> held (lock);
        directories.clear();
    }
    if (settings != nullptr)
        settings->removeListener (this);
}

void DpkFinder::refreshDirectories()
{
    const auto folder = applicationDataFolder ? applicationDataFolder() : juce::File();
    if (folder != juce::File())
        addDirectory (folder.getChildFile ("Peak"));
}

void DpkFinder::addDirectory (const juce::File& directory)
{
    if (directory == juce::File())
        return;
    const std::lock_guard<std::mutex> held (lock);
    for (const auto& listed : directories)
        if (listed.getFullPathName().equalsIgnoreCase (directory.getFullPathName()))
            return;
    directories.add (directory);
}

juce::Array<juce::File> DpkFinder::getDirectories() const
{
    const std::lock_guard<std::mutex> held (lock);
    return directories;
}

juce::String DpkFinder::getPeakFileName (const juce::String& trackPath)
{
    const auto lastSeparator = juce::jmax (trackPath.lastIndexOfChar ('/'), trackPath.lastIndexOfChar ('\\'));
    return trackPath.substring (lastSeparator + 1) + ".dpk";
}

juce::File DpkFinder::findPeakFile (const juce::String& trackPath) const
{
    const auto name = getPeakFileName (trackPath);
    for (const auto& directory : getDirectories())
        if (const auto candidate = directory.getChildFile (name); candidate.existsAsFile())
            return candidate;
    return {};
}

void DpkFinder::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != tracks_db::TracksDbSettingsProvider::peakFilesDirectory)
        return;
    const auto value = manager.getValue (id).toString();
    if (juce::File::isAbsolutePath (value))
        addDirectory (juce::File (value));
}
} // namespace obsolete
