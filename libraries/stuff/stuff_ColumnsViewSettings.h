#pragma once

// Column views kept in the application settings, one setting per profile
// (the kind of node a view shows), stored as the view's XML text.

#include <stuff/stuff_TableHeaderColumnsView.h>

#include <pipes/pipes_StringPort.h>
#include <settings/settings_SettingsManager.h>
#include <settings/settings_SettingsProvider.h>

#include <map>

namespace stuff
{
/** Declares one hidden text setting per profile, keyed by the provider's
    name, a hyphen and the profile name. Ids come from a counter that the
    concrete provider class keeps, one per profile in the order added. */
class MultipleProfileSettingsProvider : public settings::SettingsProvider
{
public:
    MultipleProfileSettingsProvider (const juce::String& name, int32_t* idCounter);

    int32_t addProfile (const juce::String& profileName, const juce::String& defaultText);
    /** The lowest id whose profile name is exactly the text. */
    bool findProfile (const juce::String& profileName, int32_t& settingId) const;
    juce::String getKey (int32_t settingId) const;
    const juce::String& getProviderName() const noexcept { return providerName; }

    int32_t getNumSettings() override { return (int32_t) profileNames.size(); }
    void getSettingIds (juce::Array<int32_t>& ids) override;
    void describeSetting (int32_t id, settings::Setting& record) override;

private:
    juce::String providerName;
    std::map<int32_t, juce::String> profileNames;
    std::map<int32_t, juce::String> profileDefaults;
    int32_t* counter;
};

/** The profiles of the table headers: "TableHeader-<profile>". */
class TableHeaderColumnSettingsProvider : public MultipleProfileSettingsProvider, public juce::DeletedAtShutdown
{
public:
    static constexpr int32_t firstId = (int32_t) 0xEE88FF22u;
    TableHeaderColumnSettingsProvider();
    ~TableHeaderColumnSettingsProvider() override;

    /** The process-wide provider, made on first use. */
    static TableHeaderColumnSettingsProvider* getInstance();

private:
    static int32_t nextId;
};

/** The profiles of the spotlight search: "Spotlight-<profile>". */
class SpotlightColumnSettingsProvider : public MultipleProfileSettingsProvider, public juce::DeletedAtShutdown
{
public:
    static constexpr int32_t firstId = (int32_t) 0xFF88FF22u;
    SpotlightColumnSettingsProvider();
    ~SpotlightColumnSettingsProvider() override;
    static SpotlightColumnSettingsProvider* getInstance();

private:
    static int32_t nextId;
};

/** The profiles of the column navigation browser: "Navigator-<profile>". */
class ColumnNavigationColumnsViewSettingsProvider : public MultipleProfileSettingsProvider, public juce::DeletedAtShutdown
{
public:
    static constexpr int32_t firstId = (int32_t) 0xFF88DD33u;
    ColumnNavigationColumnsViewSettingsProvider();
    ~ColumnNavigationColumnsViewSettingsProvider() override;
    static ColumnNavigationColumnsViewSettingsProvider* getInstance();

private:
    static int32_t nextId;
};

/** Publishes the stored view of the current profile and stores every change
    of it at once. */
class ColumnsViewSettings : public pipes::ComponentPortHolder,
                            public settings::SettingsListener,
                            public lube::ColumnsViewListener
{
public:
    ColumnsViewSettings (juce::Component& component, settings::SettingsManager& manager);
    ~ColumnsViewSettings() override;

    /** The loaded view; the view component's columns-view input follows it. */
    pipes::Input<pipes::RefConnectionPort<lube::ColumnsView>> columnsViewPort;
    /** The current profile name. */
    pipes::Input<pipes::StringPort> profileNameInput;

    virtual MultipleProfileSettingsProvider& getSettingsProvider() = 0;
    virtual void load (int32_t settingId);
    virtual void store (int32_t settingId);

    /** The view a stored text gives, merged with the default text's view by
        count: a missing column is added at the default's place, a column too
        many gives the default view. A text that does not read (broken, or
        beyond the reader's limits) gives null, and the caller shows the
        default view. */
    static core::Ref<lube::ColumnsView> readStoredView (const juce::String& storedText, const lube::ColumnsView& defaultView);
    /** The view of a default text; empty when it does not read. */
    static core::Ref<lube::ColumnsView> readDefaultView (const juce::String& defaultText);

    /** The stored text of a view: UTF-8 header, lines wrapped at 60. */
    static juce::String toText (const lube::ColumnsView& view);

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "ColumnsViewSettings"; }
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void columnsChanged (lube::ColumnsView* view) override;
    void resetToDefault (lube::ColumnsView* view) override;

protected:
    bool findCurrentSetting (int32_t& settingId);
    settings::SettingsManager& manager;

private:
    bool storing = false;
};

/** Ties a table header columns view (and its table's header) to the
    "TableHeader" profiles. */
class TableHeaderColumnsViewSettings : public ColumnsViewSettings
{
public:
    TableHeaderColumnsViewSettings (TableHeaderColumnsView& served, settings::SettingsManager& manager);
    ~TableHeaderColumnsViewSettings() override;

    MultipleProfileSettingsProvider& getSettingsProvider() override { return *TableHeaderColumnSettingsProvider::getInstance(); }
    juce::String getPortHolderName() const override { return "TableHeaderColumnsViewSettings"; }

private:
    TableHeaderColumnsView& view;
};
}
