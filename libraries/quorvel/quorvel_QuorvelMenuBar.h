#pragma once

// The model of the main window's menu bar: "File", "View" and "Help", built
// from the main-window commands each time a menu opens, so that tick marks,
// enable states, shortcut keys and the recent-collection entries are always
// current. Each menu is written as a list of entries first, which a loaded
// plug-in may edit, and then made into the popup menu. The names are redone
// when the language changes, the shortcut texts when the keyboard mapping
// changes.

#include <babylon/babylon_LocalisationListener.h>
#include <druvo/widgets/druvo_MenuItemList.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace control { class ControlCenter; class EventMappingSet; }
namespace settings { class SettingsManager; }

namespace quorvel
{
class QuorvelMenuBar : public juce::MenuBarModel, public babylon::LocalisationListener
{
public:
    /** Neither is owned; both outlive the model. Without a control centre the
        menus carry only the recent collections. */
    QuorvelMenuBar (control::ControlCenter* centre, settings::SettingsManager* settings);
    ~QuorvelMenuBar() override;

    /** The translations of "File", "View" and "Help". */
    juce::StringArray getMenuBarNames() override;
    /** The menu of that index (0 File, 1 View, 2 Help), made anew from its
        list of entries after the plug-in editor (if any) has edited it; an
        index without entries gives an empty menu. */
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    /** A recent-collection entry (0x20030 .. 0x20037) invokes its command
        asynchronously through the control centre's command manager; other
        ids reach their commands without passing here. */
    void menuItemSelected (int itemId, int menuIndex) override;

    void languageChanged (babylon::Localisation&) override { menuItemsChanged(); }

    /** Redraws the shortcut texts whenever the set's mappings change (the
        keyboard mapping's events); the set outlives the watch or is let go
        with stopWatchingKeyMappings. */
    void watchKeyMappings (control::EventMappingSet& set);
    void stopWatchingKeyMappings();

    /** The recent-collection sub-menu: the existing files of the recent
        list (at most eight), full paths, ids 0x20030 + list position. */
    juce::PopupMenu makeRecentCollectionsMenu() const;

    /** Edits the list of a top-level menu (list, menu index) before it is
        built: the plug-in host's place to add and remove entries. Without
        one the menus carry only their own entries. */
    using MenuEditor = std::function<void (druvo::MenuItemList&, int)>;
    void setMenuEditor (MenuEditor editor) { menuEditor = std::move (editor); }

private:
    class KeyMappingWatch;

    /** The entries of the menu of that index into the list, for the
        top-level menu and its one sub-menu (which they fill before the
        sub-menu entry that attaches it). */
    void writeMenuEntries (int menuIndex, juce::PopupMenu& top, juce::PopupMenu& sub, druvo::MenuItemList& list) const;
    druvo::MenuItemEntry commandEntry (juce::PopupMenu& menu, int commandId) const;

    control::ControlCenter* centre;
    settings::SettingsManager* settings;
    std::unique_ptr<KeyMappingWatch> keyMappingWatch;
    MenuEditor menuEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelMenuBar)
};
} // namespace quorvel
