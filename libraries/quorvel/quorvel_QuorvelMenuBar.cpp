#include "quorvel_QuorvelMenuBar.h"

#include "quorvel_ProgramEditor.h"

#include <control/control_ControlCenter.h>
#include <mapped/mapped_MappingSet.h>
#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <settings/settings_SettingsManager.h>

namespace quorvel
{
class QuorvelMenuBar::KeyMappingWatch final : public control::EventMappingSetListener
{
public:
    KeyMappingWatch (QuorvelMenuBar& m, control::EventMappingSet& s) : model (m), set (s) { set.addListener (this); }
    ~KeyMappingWatch() override { set.removeListener (this); }
    void mappingsChanged (control::EventMappingSet*) override { model.menuItemsChanged(); }

private:
    QuorvelMenuBar& model;
    control::EventMappingSet& set;
};

QuorvelMenuBar::QuorvelMenuBar (control::ControlCenter* c, settings::SettingsManager* s)
    : centre (c), settings (s)
{
}

QuorvelMenuBar::~QuorvelMenuBar() = default;

void QuorvelMenuBar::watchKeyMappings (control::EventMappingSet& set)
{
    keyMappingWatch = std::make_unique<KeyMappingWatch> (*this, set);
}

void QuorvelMenuBar::stopWatchingKeyMappings() { keyMappingWatch.reset(); }

juce::StringArray QuorvelMenuBar::getMenuBarNames()
{
    return { TRANS ("File"), TRANS ("View"), TRANS ("Help") };
}

void QuorvelMenuBar::addCommand (juce::PopupMenu& menu, int commandId) const
{
    if (centre == nullptr)
        return;
    // A main-window command shows its description (its short name is the
    // control's name, "ShowFXs"); the framework's quit command its short name.
    juce::String text;
    if (auto* command = centre->getCommandManager().getCommandForID (commandId))
    {
        const bool framework = commandId == juce::StandardApplicationCommandIDs::quit || command->description.isEmpty();
        text = juce::translate (framework ? command->shortName : command->description);
    }
    centre->addCommandToMenu (menu, commandId, text);
}

juce::PopupMenu QuorvelMenuBar::makeRecentCollectionsMenu() const
{
    juce::PopupMenu recent;
    auto* list = settings != nullptr ? settings->getRecentSessions() : nullptr;
    if (list == nullptr)
        return recent;
    const int count = juce::jmin (list->getNumItems(), CommandIds::openRecentCollectionLast - CommandIds::openRecentCollection + 1);
    for (int i = 0; i < count; ++i)
    {
        const auto file = list->getItem (i);
        if (file.existsAsFile())
            recent.addItem (CommandIds::openRecentCollection + i, file.getFullPathName());
    }
    return recent;
}

juce::PopupMenu QuorvelMenuBar::getMenuForIndex (int menuIndex, const juce::String&)
{
    using namespace CommandIds;
    juce::PopupMenu menu;
    // A separator right after another one is dropped by the menu itself.
    switch (menuIndex)
    {
        case 0:
            for (const int id : { importFile, importDirectory, importPlaylist, importXmlCollection })
                addCommand (menu, id);
            menu.addSeparator();
            for (const int id : { newCollection, openCollection, resolveAllMissingTracks })
                addCommand (menu, id);
            menu.addSeparator();
            menu.addSubMenu (TRANS ("Recent collections"), makeRecentCollectionsMenu());
            menu.addSeparator();
            addCommand (menu, preferences);
            menu.addSeparator();
           #if ! JUCE_MAC
            menu.addSeparator();
            addCommand (menu, juce::StandardApplicationCommandIDs::quit);
           #endif
            break;
        case 1:
        {
            for (const int id : { showBeatmatcher, showFXs, showSyncZone })
                addCommand (menu, id);
            juce::PopupMenu players;
            addCommand (players, showLocators);
            addCommand (players, showCovers);
            menu.addSubMenu (TRANS ("Players"), players);
            for (const int id : { showSamplers, expandCollapseCollection })
                addCommand (menu, id);
            menu.addSeparator();
            addCommand (menu, CommandIds::fullScreen);
            break;
        }
        case 2:
            addCommand (menu, about);
            break;
        default:
            break;
    }
    return menu;
}

void QuorvelMenuBar::menuItemSelected (int itemId, int)
{
    if (centre == nullptr || itemId < CommandIds::openRecentCollection || itemId > CommandIds::openRecentCollectionLast)
        return;
    centre->getCommandManager().invoke (juce::ApplicationCommandTarget::InvocationInfo (itemId), true);
}
} // namespace quorvel
