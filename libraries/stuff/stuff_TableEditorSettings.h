#pragma once

// The column layout of a rows editor's table kept in the settings, one
// setting per kind of node ("RowsTableHeader-" and the node's settings
// name): restored when the edited node changes, stored when the user resizes
// columns.
//
// "TableHeader-" keys already hold the column views' documents; the header's
// own state text lives under keys of its own so that neither overwrites the
// other.

#include <stuff/stuff_ColumnsViewSettings.h>
#include <stuff/stuff_RowFilterStages.h>
#include <stuff/stuff_TableEditor.h>

#include <pipes/pipes_ComponentPortHolder.h>

namespace stuff
{
/** The header-state settings, one per settings name, as hidden texts with
    an empty default. */
class SettingsProvider : public MultipleProfileSettingsProvider, public juce::DeletedAtShutdown
{
public:
    static constexpr int32_t firstId = (int32_t) 0xEE88CC11u;
    static constexpr const char* providerName = "RowsTableHeader";

    SettingsProvider();
    ~SettingsProvider() override;

    /** The process-wide provider, made on first use; null once deleted. */
    static SettingsProvider* getInstance();

    bool findSettingId (const juce::String& name, int32_t& id) const { return findProfile (name, id); }
    bool hasSetting (int32_t id) const;

    /** Writes the header's state when it differs from the stored text. */
    void store (settings::SettingsManager& settingsManager, const juce::String& name, juce::TableHeaderComponent& header);
    /** Gives the stored state to the header; false (and the header as it
        was) when there is no stored state or it does not read. */
    bool restore (settings::SettingsManager& settingsManager, int32_t id, juce::TableHeaderComponent& header);

private:
    static int32_t nextId;
};

class TableEditorSettings : public pipes::ComponentPortHolder,
                            public juce::TableHeaderComponent::Listener,
                            public settings::SettingsListener
{
public:
    /** Without a manager, the program's settings. */
    explicit TableEditorSettings (TableEditor& editor, settings::SettingsManager* manager = nullptr);
    ~TableEditorSettings() override;

    juce::String getPortHolderName() const override { return "TableEditorSettings"; }
    void portsChanged() override;

    void tableColumnsChanged (juce::TableHeaderComponent*) override {}
    void tableColumnsResized (juce::TableHeaderComponent*) override { save(); }
    void tableSortOrderChanged (juce::TableHeaderComponent*) override {}
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    void restore();
    void save();

    /** One column per column of the rows that has a property name, when
        the header has none. */
    static void addDefaultColumns (juce::TableHeaderComponent& header, const Rows& rows);

    pipes::Input<NodePort> nodeInput;

private:
    juce::String settingsNameOf (Node& node) const;

    TableEditor& tableEditor;
    settings::SettingsManager* manager;
    bool saving = false;
};
}
