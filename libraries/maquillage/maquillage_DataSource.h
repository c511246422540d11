#pragma once

// Named lists of items with a selection, which skin components show and
// select in, and the process-wide registry that finds them by name and keeps
// the selections of persistent sources from one start to the next.

#include "maquillage_ComponentAdditionalBehaviour.h"

#include <core/core_Notifier.h>

#include <juce_events/juce_events.h>

#include <map>
#include <memory>

namespace settings { class SettingsManager; }

namespace maquillage
{
/** What changed in a data source, delivered on the message thread. */
class DataSourceMessage : public juce::Message
{
public:
    enum Kind
    {
        itemsChanged = 0,
        selectionChanged = 1
    };

    explicit DataSourceMessage (int kindToUse) noexcept : kind (kindToUse) {}
    const int kind;
};

/** The listener list of a data source and the delivery of its messages.
    Listeners added or removed while they are being told take effect when
    the telling ends. */
class DataSourceBase : public core::Notifier<DataSource, DataSourceListener>,
                       public juce::MessageListener
{
public:
    ~DataSourceBase() override;

    /** Adds the listener and makes this its source. */
    void addListener (DataSourceListener* listener);
    /** Removes the listener and leaves it without a source. */
    void removeListener (DataSourceListener* listener);

    /** Kind 0 tells every listener that the items changed, kind 1 that the
        selection changed; other messages are ignored. */
    void handleMessage (const juce::Message& message) override;

    virtual juce::String getName() const = 0;
    virtual void clearItems() = 0;
    virtual int getNumItems() const = 0;
    virtual juce::PropertySet getItem (int index) const = 0;
    virtual juce::String getItemValue (int index, const juce::String& key) const = 0;
    virtual void select (int index, int flag) = 0;
    virtual bool isSelected (int index) const = 0;
    virtual int getFirstSelected() const = 0;
    virtual void setPersistent (bool shouldBePersistent) = 0;
    virtual bool isPersistent() const = 0;
    virtual void restoreState (const juce::String& text) = 0;
    virtual juce::String getState() = 0;
};

class DataSource : public DataSourceBase
{
public:
    /** selectionBehaviour 0: a selection replaces the last one; else they add up. */
    DataSource (const juce::String& name, int selectionBehaviour);

    juce::String getName() const override { return name; }
    /** Removes every item; the selection stays as it is. */
    void clearItems() override { items.clear(); }
    int getNumItems() const override { return items.size(); }
    /** A copy of the item; an empty set outside the items. */
    juce::PropertySet getItem (int index) const override;
    /** The item's text under the key ("default" for an empty key); empty when absent. */
    juce::String getItemValue (int index, const juce::String& key) const override;
    /** Selects an item that exists and is not selected yet; the listeners
        hear of it later, on the message thread. The flag is not looked at. */
    void select (int index, int flag) override;
    bool isSelected (int index) const override { return selection.contains (index); }
    /** The lowest selected index, 0 when nothing is selected. */
    int getFirstSelected() const override { return selection.isEmpty() ? 0 : selection.getFirst(); }
    void setPersistent (bool shouldBePersistent) override { persistent = shouldBePersistent; }
    bool isPersistent() const override { return persistent; }
    /** Selects the indices of a saved state that fit the items held now;
        text that is no data-source state changes nothing. */
    void restoreState (const juce::String& text) override;
    /** The state text: the name, the selection behaviour and each selected
        item with its properties (kept until the next call). */
    juce::String getState() override;

    /** Appends a copy of the item; nobody is told. */
    void addItem (const juce::PropertySet& item);
    /** Tells the listeners, later, that the selection changed. */
    void postSelectionChanged();
    /** Tells the listeners, later, that the items changed. */
    void postItemsChanged();

    int getSelectionBehaviour() const noexcept { return selectionBehaviour; }
    const juce::SortedSet<int>& getSelection() const noexcept { return selection; }

private:
    juce::String name;
    bool persistent = false;
    juce::OwnedArray<juce::PropertySet> items;
    int selectionBehaviour;
    juce::SortedSet<int> selection;
    juce::String stateText;

    JUCE_DECLARE_NON_COPYABLE (DataSource)
};

/** The data sources of the program by name, and the saved states of the
    persistent ones, kept in one setting. */
class DataSourceRegistry
{
public:
    static constexpr const char* rootElementName = "maquillageDatasourceSettings";

    DataSourceRegistry() = default;
    ~DataSourceRegistry();

    /** The process-wide registry, made on first use; null once deleted. */
    static DataSourceRegistry* getInstance();
    /** Deletes the process-wide registry (at shut-down). */
    static void deleteInstance();

    /** False when the name is taken (nothing changes). A persistent source
        takes the state saved under its name. */
    bool registerDataSource (DataSource* source);
    void unregisterDataSource (DataSource* source);
    DataSource* findDataSource (const juce::String& name) const;

    /** Takes the store's setting and loads it. */
    void setSettings (settings::SettingsManager* settingsManager, int settingId);
    /** Reads the saved states from the setting (a setting that is no store
        leaves none) and restores every persistent source from them. */
    void load();
    /** Keeps the state of every persistent source under its name. */
    void storePersistentStates();
    /** Writes the saved states into the setting. */
    void save();

    /** The saved state under the name; empty when none. */
    juce::String getSavedState (const juce::String& name) const;

private:
    std::map<juce::String, DataSource*> sources;
    // Kept without framework containers: the process-wide registry may
    // outlive the framework's leak checks in programs that never delete it.
    std::map<juce::String, juce::String> savedStates;
    settings::SettingsManager* settingsManager = nullptr;
    int settingId = -1;

    JUCE_DECLARE_NON_COPYABLE (DataSourceRegistry)
};
}
