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

druvo::MenuItemEntry QuorvelMenuBar::commandEntry (juce::PopupMenu& menu, int commandId) const
{
    // A main-window command shows its description (its short name is the
    // control's name, "ShowFXs"); the framework's quit command its short name.
    juce::String text;
    if (centre != nullptr)
        if (auto* command = centre->getCommandManager().getCommandForID (commandId))
        {
            const bool framework = commandId == juce::StandardApplicationCommandIDs::quit || command->description.isEmpty();
            text = juce::translate (framework ? command->shortName : command->description);
        }
    return druvo::MenuItemEntry::command (&menu, commandId, text);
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

void QuorvelMenuBar::writeMenuEntries (int menuIndex, juce::PopupMenu& top, juce::PopupMenu& sub, druvo::MenuItemList& list) const
{
    using namespace CommandIds;
    using Entry = druvo::MenuItemEntry;
    const auto commands = [&] (juce::PopupMenu& menu, std::initializer_list<int> ids)
    {
        for (const int id : ids)
            list.push_back (commandEntry (menu, id));
    };
    // A separator right after another one is dropped by the menu itself.
    switch (menuIndex)
    {
        case 0:
            commands (top, { importFile, importDirectory, importPlaylist, importXmlCollection });
            list.push_back (Entry::separator (&top));
            commands (top, { newCollection, openCollection, resolveAllMissingTracks });
            list.push_back (Entry::separator (&top));
            sub = makeRecentCollectionsMenu();
            list.push_back (druvo::makeSubMenuEntry (&top, TRANS ("Recent collections"), &sub));
            list.push_back (Entry::separator (&top));
            commands (top, { preferences });
            list.push_back (Entry::separator (&top));
           #if ! JUCE_MAC
            list.push_back (Entry::separator (&top));
            commands (top, { juce::StandardApplicationCommandIDs::quit });
           #endif
            break;
        case 1:
            commands (top, { showBeatmatcher, showFXs, showSyncZone });
            commands (sub, { showLocators, showCovers });
            list.push_back (druvo::makeSubMenuEntry (&top, TRANS ("Players"), &sub));
            commands (top, { showSamplers, expandCollapseCollection });
            list.push_back (Entry::separator (&top));
            commands (top, { CommandIds::fullScreen });
            break;
        case 2:
            commands (top, { about });
            break;
        default:
            break;
    }
}

juce::PopupMenu QuorvelMenuBar::getMenuForIndex (int menuIndex, const juce::String&)
{
    // The list points at these menus; they outlive its build.
    juce::PopupMenu top, sub;
    druvo::MenuItemList list;
    writeMenuEntries (menuIndex, top, sub, list);
    if (menuEditor)
        menuEditor (list, menuIndex);
    auto* built = druvo::buildPopupMenu (centre, list);
    return built != nullptr ? *built : juce::PopupMenu();
}

void QuorvelMenuBar::menuItemSelected (int itemId, int)
{
    if (centre == nullptr || itemId < CommandIds::openRecentCollection || itemId > CommandIds::openRecentCollectionLast)
        return;
    centre->getCommandManager().invoke (juce::ApplicationCommandTarget::InvocationInfo (itemId), true);
}
} // namespace quorvel
