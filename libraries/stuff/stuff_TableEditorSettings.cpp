#include <stuff/stuff_TableEditorSettings.h>
#include <stuff/stuff_NodeCommands.h>

#include <lube/objects/lube_PropertyNames.h>
#include <services/services_Services.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace stuff
{
namespace
{
SettingsProvider* rowsTableHeaderProvider = nullptr;
bool rowsTableHeaderProviderDeleted = false;
}

int32_t SettingsProvider::nextId = SettingsProvider::firstId;

SettingsProvider::SettingsProvider() : MultipleProfileSettingsProvider (providerName, &nextId) {}

SettingsProvider::~SettingsProvider()
{
    if (rowsTableHeaderProvider == this)
    {
        rowsTableHeaderProvider = nullptr;
        rowsTableHeaderProviderDeleted = true;
    }
}

SettingsProvider* SettingsProvider::getInstance()
{
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    if (rowsTableHeaderProvider == nullptr && ! rowsTableHeaderProviderDeleted)
        rowsTableHeaderProvider = new SettingsProvider();
    return rowsTableHeaderProvider;
}

bool SettingsProvider::hasSetting (int32_t id) const { return getKey (id).isNotEmpty(); }

void SettingsProvider::store (settings::SettingsManager& settingsManager, const juce::String& name, juce::TableHeaderComponent& header)
{
    int32_t id = 0;
    if (! findSettingId (name, id) || ! settingsManager.hasSetting (id))
        return;
    const auto state = header.toString();
    if (state != settingsManager.getValue (id).getString())
        settingsManager.setValue (id, settings::PropertyValue (state));
}

bool SettingsProvider::restore (settings::SettingsManager& settingsManager, int32_t id, juce::TableHeaderComponent& header)
{
    if (! settingsManager.hasSetting (id))
        return false;
    const auto state = settingsManager.getValue (id).getString();
    // A text that does not read, or is no header state, leaves the header's
    // columns as they are; the header reads only a text that passed.
    const auto read = xmlsafe::parse (state, "RowsTableHeader");
    if (! read.wasOk() || ! read.element->hasTagName ("TABLELAYOUT"))
        return false;
    header.restoreFromString (state);
    return true;
}

//==============================================================================
TableEditorSettings::TableEditorSettings (TableEditor& editor, settings::SettingsManager* managerToUse)
    : pipes::ComponentPortHolder (editor), tableEditor (editor),
      manager (managerToUse != nullptr ? managerToUse : program::getSettings())
{
    tableEditor.getHeader().addListener (this);
    if (manager != nullptr)
        manager->addListener (this);
    addPort (&nodeInput);
}

TableEditorSettings::~TableEditorSettings()
{
    tableEditor.getHeader().removeListener (this);
    if (manager != nullptr)
        manager->removeListener (this);
    removePort (&nodeInput);
}

void TableEditorSettings::portsChanged()
{
    if (hasChanged (&nodeInput))
        restore();
}

juce::String TableEditorSettings::settingsNameOf (Node& node) const
{
    if (auto provider = NodeCommandProvider::getInstance())
        return provider->getSettingsProfile (node.getUri());
    return {};
}

void TableEditorSettings::addDefaultColumns (juce::TableHeaderComponent& header, const Rows& rows)
{
    if (header.getNumColumns (false) > 0)
        return;
    const auto& columns = rows.getColumns();
    for (int i = 0; i < columns.getNumColumns(); ++i)
    {
        const auto id = columns.getColumnId (i);
        const auto& name = lube::getPropertyName (id);
        const auto headerId = (int) (uint32_t) id.get();
        if (name.isEmpty() || headerId <= 0 || header.getIndexOfColumnId (headerId, false) >= 0)
            continue;
        header.addColumn (juce::translate (name), headerId, 120, 30, -1, juce::TableHeaderComponent::defaultFlags);
    }
}

void TableEditorSettings::restore()
{
    const auto node = nodeInput.getReference();
    if (node == nullptr)
        return;
    const auto rows = node->getRows();
    if (rows == nullptr)
        return;
    addDefaultColumns (tableEditor.getHeader(), *rows);
    auto* provider = SettingsProvider::getInstance();
    int32_t id = 0;
    if (manager != nullptr && provider != nullptr && provider->findSettingId (settingsNameOf (*node), id))
        provider->restore (*manager, id, tableEditor.getHeader());
}

void TableEditorSettings::save()
{
    const auto node = nodeInput.getReference();
    auto* provider = SettingsProvider::getInstance();
    if (node == nullptr || manager == nullptr || provider == nullptr)
        return;
    const juce::ScopedValueSetter<bool> flag (saving, true);
    provider->store (*manager, settingsNameOf (*node), tableEditor.getHeader());
}

void TableEditorSettings::settingChanged (settings::SettingsManager&, int32_t id)
{
    auto* provider = SettingsProvider::getInstance();
    if (! saving && tableEditor.isShowing() && provider != nullptr && provider->hasSetting (id))
        restore();
}
}
