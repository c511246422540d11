#include "quorvel_SettingsUpgrader.h"

#include <babylon/babylon_Localisation.h>
#include <core/core_NumberText.h>
#include <druvo/settings/druvo_DefaultFolders.h>
#include <program/program_Program.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace quorvel
{
namespace
{
const char* const writeTagsKey = "Write in files tags";
const char* const doNotWriteTagsKey = "Do not write in files tags";
const char* const recentSessionsKey = "recentSessions";
const char* const recentCollectionsKey = "recentCollections";
const char* const defaultCollectionFileName = "main.tandrodb";

int getHighestLanguageIndex()
{
    auto* localisation = babylon::Localisation::getInstance();
    return localisation != nullptr ? (int) localisation->getNumLanguages() - 1 : 0;
}

// The first column of a stored layout no longer offers sorting by artwork.
bool dropArtworkSorting (juce::PropertySet& properties, const juce::String& key, const juce::String& layout)
{
    auto parsed = xmlsafe::parse (layout, "setting \"" + key + "\"");
    if (! parsed.wasOk())
        return false;
    auto& document = parsed.element;

    auto* firstColumn = document->getFirstChildElement();
    if (firstColumn == nullptr || ! firstColumn->hasAttribute ("id")
        || firstColumn->getStringAttribute ("id") != "artwork" || ! firstColumn->hasAttribute ("headerSortable"))
        return false;

    firstColumn->removeAttribute ("headerSortable");
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    properties.setValue (key, document->toString (format));
    return true;
}
}

SettingsUpgrader::SettingsUpgrader (FolderProvider folderProvider)
    : defaultCollectionFolder (std::move (folderProvider))
{
}

bool SettingsUpgrader::upgrade (juce::PropertiesFile& file)
{
    return upgradeProperties (file);
}

const juce::StringArray& SettingsUpgrader::getTableHeaderKeys()
{
    static const juce::StringArray keys { "TableHeader-ITunesCollection", "TableHeader-ITunesPlaylist",
                                          "TableHeader-Files",            "TableHeader-Playlist",
                                          "TableHeader-Music",            "TableHeader-History",
                                          "TableHeader-Prepare",          "TableHeader-Autoplay",
                                          "TableHeader-Missing" };
    return keys;
}

bool SettingsUpgrader::upgradeProperties (juce::PropertySet& properties) const
{
    bool changed = false;

    const auto enterDefaultCollection = [&]
    {
        const auto folder = defaultCollectionFolder ? defaultCollectionFolder() : druvo::getDefaultCollectionFolder();
        properties.setValue (recentCollectionsKey, folder.getChildFile (defaultCollectionFileName).getFullPathName());
        changed = true;
    };

    // Column layouts of the browser tables.
    for (const auto& key : getTableHeaderKeys())
    {
        if (! properties.containsKey (key))
            continue;

        const auto stored = properties.getValue (key);
        // Until none is left: a replacement can make a new occurrence from the
        // quote that ends it ("Released"Release Date"), and a second run must
        // find nothing to do. Each pass shortens the text, so this ends.
        auto layout = stored;
        while (layout.contains ("\"Release Date\""))
            layout = layout.replace ("\"Release Date\"", "\"Released\"");
        if (layout != stored)
        {
            properties.setValue (key, layout);
            changed = true;
        }

        if (dropArtworkSorting (properties, key, layout))
            changed = true;
    }

    // Tag writing used to be stored negated.
    if (! properties.containsKey (writeTagsKey) && properties.containsKey (doNotWriteTagsKey))
    {
        properties.setValue (writeTagsKey, ! properties.getBoolValue (doNotWriteTagsKey, false));
        properties.removeValue (doNotWriteTagsKey);
        changed = true;
    }

    // One switch per recorded input became a word of bits.
    if (! properties.containsKey ("recInput"))
    {
        int inputs = 0;
        if (properties.getBoolValue ("recPlayerA", false))   inputs |= 1;
        if (properties.getBoolValue ("recPlayerB", false))   inputs |= 2;
        if (properties.getBoolValue ("recMasterMix", false)) inputs |= 4;

        if (inputs != 0)
        {
            properties.setValue ("recInput", inputs);
            changed = true;
        }
    }

    // The three pitch-bend amounts became one.
    if (properties.containsKey ("Fine Bend Value"))
    {
        properties.setValue ("Bend Value", properties.getIntValue ("Fine Bend Value", 0));
        properties.removeValue ("Normal Bend Value");
        properties.removeValue ("Fine Bend Value");
        properties.removeValue ("Coarse Bend Value");
        changed = true;
    }

    // A file of this version, or a new one.
    if (! properties.containsKey (recentSessionsKey))
    {
        if (! properties.containsKey (recentCollectionsKey))
            enterDefaultCollection();
        return changed;
    }

    // A file of the versions that had sessions.
    // Cleared once: an entry that is already empty is left alone, so that a
    // second run changes nothing.
    const bool displayModeCleared = properties.containsKey ("displayMode") && properties.getValue ("displayMode").isEmpty();
    if (! displayModeCleared && core::parseInteger (properties.getValue ("displayMode", "0").toStdString()).value_or (0) >= 0)
    {
        properties.setValue ("displayMode", juce::String());
        changed = true;
    }

    const auto storedLanguage = core::parseInteger (properties.getValue ("Language", "0").toStdString());
    const auto highestLanguage = getHighestLanguageIndex();
    if (! storedLanguage || *storedLanguage < 0 || *storedLanguage > highestLanguage)
    {
        properties.setValue ("Language", storedLanguage == 5 ? 4 : 0);
        changed = true;
    }

    if (properties.containsKey ("snapActive"))
        return changed;

    const bool snap = properties.getIntValue ("snapActiveA", 0) != 0 || properties.getIntValue ("snapActiveB", 0) != 0;
    properties.setValue ("snapActive", snap ? 1 : 0);
    changed = true;

    if (properties.containsKey (recentCollectionsKey))
        return true;

    const auto sessions = properties.getValue (recentSessionsKey);
    if (sessions.isNotEmpty())
    {
        properties.setValue (recentCollectionsKey, sessions);
        return true;
    }

    enterDefaultCollection();
    return changed;
}
}
