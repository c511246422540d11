#include <stuff/stuff_ColumnsViewSettings.h>

#include <settings/settings_Setting.h>

#include <xmlsafe/xmlsafe_XmlReader.h>

namespace stuff
{
MultipleProfileSettingsProvider::MultipleProfileSettingsProvider (const juce::String& name, int32_t* idCounter)
    : providerName (name), counter (idCounter)
{
}

int32_t MultipleProfileSettingsProvider::addProfile (const juce::String& profileName, const juce::String& defaultText)
{
    const auto id = *counter;
    profileNames[id] = profileName;
    profileDefaults[id] = defaultText;
    *counter = (int32_t) ((uint32_t) *counter + 1);
    return id;
}

bool MultipleProfileSettingsProvider::findProfile (const juce::String& profileName, int32_t& settingId) const
{
    // Ascending id order is the order of addition (ids may wrap past the
    // sign bit, so compare them as unsigned).
    std::vector<int32_t> ids;
    for (auto& [id, name] : profileNames)
        ids.push_back (id);
    std::sort (ids.begin(), ids.end(), [] (int32_t a, int32_t b) { return (uint32_t) a < (uint32_t) b; });
    for (auto id : ids)
        if (profileNames.at (id) == profileName)
        {
            settingId = id;
            return true;
        }
    return false;
}

juce::String MultipleProfileSettingsProvider::getKey (int32_t settingId) const
{
    auto found = profileNames.find (settingId);
    return found == profileNames.end() ? juce::String() : providerName + "-" + found->second;
}

void MultipleProfileSettingsProvider::getSettingIds (juce::Array<int32_t>& ids)
{
    for (auto& [id, name] : profileNames)
        ids.add (id);
}

void MultipleProfileSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    auto found = profileNames.find (id);
    if (found == profileNames.end())
        return;
    record.define (providerName + "-" + found->second, settings::PropertyValue (profileDefaults[id]));
}

int32_t TableHeaderColumnSettingsProvider::nextId = TableHeaderColumnSettingsProvider::firstId;

namespace
{
TableHeaderColumnSettingsProvider* tableHeaderProvider = nullptr;
}

TableHeaderColumnSettingsProvider::TableHeaderColumnSettingsProvider() : MultipleProfileSettingsProvider ("TableHeader", &nextId)
{
}

TableHeaderColumnSettingsProvider::~TableHeaderColumnSettingsProvider()
{
    if (tableHeaderProvider == this)
        tableHeaderProvider = nullptr;
}

TableHeaderColumnSettingsProvider* TableHeaderColumnSettingsProvider::getInstance()
{
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    if (tableHeaderProvider == nullptr)
        tableHeaderProvider = new TableHeaderColumnSettingsProvider();
    return tableHeaderProvider;
}

//==============================================================================
namespace
{
// One process-wide provider per class, made on first use under its own lock.
template <typename Provider>
Provider* providerInstance (Provider*& slot)
{
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    if (slot == nullptr)
        slot = new Provider();
    return slot;
}
SpotlightColumnSettingsProvider* spotlightProvider = nullptr;
ColumnNavigationColumnsViewSettingsProvider* navigatorProvider = nullptr;
}

int32_t SpotlightColumnSettingsProvider::nextId = SpotlightColumnSettingsProvider::firstId;
SpotlightColumnSettingsProvider::SpotlightColumnSettingsProvider() : MultipleProfileSettingsProvider ("Spotlight", &nextId) {}
SpotlightColumnSettingsProvider::~SpotlightColumnSettingsProvider()
{
    if (spotlightProvider == this)
        spotlightProvider = nullptr;
}
SpotlightColumnSettingsProvider* SpotlightColumnSettingsProvider::getInstance() { return providerInstance (spotlightProvider); }

int32_t ColumnNavigationColumnsViewSettingsProvider::nextId = ColumnNavigationColumnsViewSettingsProvider::firstId;
ColumnNavigationColumnsViewSettingsProvider::ColumnNavigationColumnsViewSettingsProvider() : MultipleProfileSettingsProvider ("Navigator", &nextId) {}
ColumnNavigationColumnsViewSettingsProvider::~ColumnNavigationColumnsViewSettingsProvider()
{
    if (navigatorProvider == this)
        navigatorProvider = nullptr;
}
ColumnNavigationColumnsViewSettingsProvider* ColumnNavigationColumnsViewSettingsProvider::getInstance() { return providerInstance (navigatorProvider); }

//==============================================================================
ColumnsViewSettings::ColumnsViewSettings (juce::Component& componentToUse, settings::SettingsManager& settingsManager)
    : pipes::ComponentPortHolder (componentToUse), manager (settingsManager)
{
    addPort (&profileNameInput);
    profileNameInput.setValue (juce::String());
    manager.addListener (this);
}

ColumnsViewSettings::~ColumnsViewSettings()
{
    removePort (&profileNameInput);
    manager.removeListener (this);
    columnsViewPort.setReference (nullptr);
}

bool ColumnsViewSettings::findCurrentSetting (int32_t& settingId)
{
    return getSettingsProvider().findProfile (profileNameInput.getValue(), settingId);
}

void ColumnsViewSettings::portsChanged()
{
    int32_t id = 0;
    if (hasChanged (&profileNameInput) && findCurrentSetting (id))
        load (id);
}

core::Ref<lube::ColumnsView> ColumnsViewSettings::readDefaultView (const juce::String& defaultText)
{
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    if (const auto xml = xmlsafe::parse (defaultText, "default column view settings").element)
        view->fromXml (*xml, lube::ViewableColumnFactory::getInstance());
    return view;
}

core::Ref<lube::ColumnsView> ColumnsViewSettings::readStoredView (const juce::String& storedText, const lube::ColumnsView& defaultView)
{
    const auto stored = xmlsafe::parse (storedText, "column view settings").element;
    if (stored == nullptr)
        return {};
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    view->fromXml (*stored, lube::ViewableColumnFactory::getInstance());
    if (view->getNumColumns() < defaultView.getNumColumns())
        view->addMissingColumns (defaultView);
    else if (view->getNumColumns() > defaultView.getNumColumns())
        view->assign (defaultView);
    return view;
}

void ColumnsViewSettings::load (int32_t settingId)
{
    const auto defaultView = readDefaultView (manager.getDefaultValue (settingId).getString());
    auto view = readStoredView (manager.getValue (settingId).getString(), *defaultView);
    if (view == nullptr)
    {
        // A broken stored text would leave the header without columns: show
        // the default columns instead; the text stays until the user changes
        // the columns, which stores them anew.
        juce::Logger::writeToLog ("Column settings \"" + getSettingsProvider().getKey (settingId)
                                  + "\" do not read; the default columns are shown");
        columnsViewPort.setReference (defaultView);
        return;
    }
    columnsViewPort.setReference (view);
}

juce::String ColumnsViewSettings::toText (const lube::ColumnsView& view)
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return view.toXml()->toString (format);
}

void ColumnsViewSettings::store (int32_t settingId)
{
    auto view = columnsViewPort.getReference();
    if (view == nullptr)
        return;
    const auto text = toText (*view);
    if (text != manager.getValue (settingId).getString())
        manager.setValue (settingId, settings::PropertyValue (text));
}

void ColumnsViewSettings::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (storing || ! isComponentShowing())
        return;
    int32_t current = 0;
    if (findCurrentSetting (current) && current == id)
        load (id);
}

void ColumnsViewSettings::columnsChanged (lube::ColumnsView*)
{
    int32_t id = 0;
    if (! findCurrentSetting (id))
        return;
    const juce::ScopedValueSetter<bool> guard (storing, true);
    store (id);
}

void ColumnsViewSettings::resetToDefault (lube::ColumnsView*)
{
    int32_t id = 0;
    if (findCurrentSetting (id))
        manager.resetToDefault (id);
}

//==============================================================================
TableHeaderColumnsViewSettings::TableHeaderColumnsViewSettings (TableHeaderColumnsView& served, settings::SettingsManager& settingsManager)
    : ColumnsViewSettings (served.getComponent(), settingsManager), view (served)
{
    view.addColumnsViewListener (this);
    if (auto* header = dynamic_cast<TableEditorHeader*> (&view.getHeader()))
        header->addColumnsViewListener (this);
    view.columnsViewInput.connect (&columnsViewPort, true);
}

TableHeaderColumnsViewSettings::~TableHeaderColumnsViewSettings()
{
    view.removeColumnsViewListener (this);
    if (auto* header = dynamic_cast<TableEditorHeader*> (&view.getHeader()))
        header->removeColumnsViewListener (this);
}
}
