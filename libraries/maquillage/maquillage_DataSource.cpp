#include "maquillage_DataSource.h"

#include "maquillage_InternalSettings.h"
#include "maquillage_XmlReader.h"

#include <core/core_Singleton.h>

#include <utility>

namespace maquillage
{
namespace
{
core::Singleton<DataSourceRegistry>& dataSourceRegistryHolder()
{
    static core::Singleton<DataSourceRegistry> instance (core::Singleton<DataSourceRegistry>::AfterDeletion::refuse);
    return instance;
}

/** The state text without the XML declarations of its item documents, which
    a reader refuses anywhere but at the start. */
juce::String withoutXmlDeclarations (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    int from = 0;
    for (;;)
    {
        const int start = text.indexOf (from, "<?xml");
        if (start < 0)
            break;
        const int end = text.indexOf (start, "?>");
        if (end < 0)
            break;
        out += text.substring (from, start);
        from = end + 2;
    }
    out += text.substring (from);
    return out;
}
}

//==============================================================================
DataSourceListener::~DataSourceListener()
{
    if (auto* source = std::exchange (listenedSource, nullptr))
        source->removeListener (this);
}

//==============================================================================
DataSourceBase::~DataSourceBase()
{
    for (int i = getNumListeners(); --i >= 0;)
        if (auto* listener = getListener (i); listener->listenedSource == this)
            listener->listenedSource = nullptr;
}

void DataSourceBase::addListener (DataSourceListener* listener)
{
    if (listener == nullptr)
        return;
    Notifier::addListener (listener);
    listener->listenedSource = static_cast<DataSource*> (this);
}

void DataSourceBase::removeListener (DataSourceListener* listener)
{
    if (listener == nullptr)
        return;
    Notifier::removeListener (listener);
    if (listener->listenedSource == this)
        listener->listenedSource = nullptr;
}

void DataSourceBase::handleMessage (const juce::Message& message)
{
    auto* sourceMessage = dynamic_cast<const DataSourceMessage*> (&message);
    if (sourceMessage == nullptr)
        return;

    auto* self = static_cast<DataSource*> (this);
    if (sourceMessage->kind == DataSourceMessage::itemsChanged)
        notify (self, core::NullaryNotification<DataSource, DataSourceListener, &DataSourceListener::dataSourceChanged>());
    else if (sourceMessage->kind == DataSourceMessage::selectionChanged)
        notify (self, core::NullaryNotification<DataSource, DataSourceListener,
                                                &DataSourceListener::dataSourceSelectionChanged>());
}

//==============================================================================
DataSource::DataSource (const juce::String& nameToUse, int behaviour)
    : name (nameToUse), selectionBehaviour (behaviour)
{
}

juce::PropertySet DataSource::getItem (int index) const
{
    juce::PropertySet copy;
    if (auto* item = items[index])
        copy.addAllPropertiesFrom (*item);
    return copy;
}

juce::String DataSource::getItemValue (int index, const juce::String& key) const
{
    if (auto* item = items[index])
        return item->getValue (key.isEmpty() ? juce::String ("default") : key);
    return {};
}

void DataSource::addItem (const juce::PropertySet& item)
{
    auto* copy = items.add (new juce::PropertySet());
    copy->addAllPropertiesFrom (item);
}

void DataSource::select (int index, int)
{
    if (selection.contains (index) || index < 0 || index >= items.size())
        return;
    if (selectionBehaviour == 0)
        selection.clear();
    selection.add (index);
    postSelectionChanged();
}

void DataSource::postSelectionChanged()
{
    postMessage (new DataSourceMessage (DataSourceMessage::selectionChanged));
}

void DataSource::postItemsChanged()
{
    postMessage (new DataSourceMessage (DataSourceMessage::itemsChanged));
}

juce::String DataSource::getState()
{
    const juce::String quote ("\"");
    juce::String text;
    text << "<dataSource uri=" << quote << name << quote << ">"
         << "    <selection selectionBehaviour=" << quote << selectionBehaviour << quote << ">";
    for (const int index : selection)
    {
        text << "    <item index=" << quote << index << quote << ">";
        if (auto* item = items[index])
            text << item->createXml ("propertySet")->toString (detail::storedDocumentFormat());
        text << "      </item>";
    }
    text << "    </selection>"
         << "</dataSource>";
    stateText = text;
    return stateText;
}

void DataSource::restoreState (const juce::String& text)
{
    if (text.isEmpty())
        return;

    juce::String error;
    auto document = detail::parseSkinXml (withoutXmlDeclarations (text), "state of \"" + name + "\"", error);
    if (document == nullptr || ! document->hasTagName ("dataSource"))
        return;
    auto* selectionElement = document->getChildByName ("selection");
    if (selectionElement == nullptr)
        return;

    selectionBehaviour = selectionElement->getIntAttribute ("selectionBehaviour", 0);
    for (auto* item : selectionElement->getChildWithTagNameIterator ("item"))
        select (item->getIntAttribute ("index", 0), 1);
}

//==============================================================================
DataSourceRegistry::~DataSourceRegistry()
{
    dataSourceRegistryHolder().forget (this);
}

DataSourceRegistry* DataSourceRegistry::getInstance()
{
    return dataSourceRegistryHolder().get ([] { return new DataSourceRegistry(); });
}

void DataSourceRegistry::deleteInstance()
{
    delete dataSourceRegistryHolder().release();
}

bool DataSourceRegistry::registerDataSource (DataSource* source)
{
    if (source == nullptr)
        return false;
    const auto name = source->getName();
    if (sources.count (name) != 0)
        return false;

    sources[name] = source;
    if (source->isPersistent())
        source->restoreState (getSavedState (name));
    return true;
}

void DataSourceRegistry::unregisterDataSource (DataSource* source)
{
    if (source == nullptr)
        return;
    // Only the source that holds the name gives it up: a refused second
    // source of the same name leaves the first one registered.
    auto found = sources.find (source->getName());
    if (found != sources.end() && found->second == source)
        sources.erase (found);
}

DataSource* DataSourceRegistry::findDataSource (const juce::String& name) const
{
    auto found = sources.find (name);
    return found != sources.end() ? found->second : nullptr;
}

void DataSourceRegistry::setSettings (settings::SettingsManager* manager, int id)
{
    settingsManager = manager;
    settingId = id;
    load();
}

juce::String DataSourceRegistry::getSavedState (const juce::String& name) const
{
    auto found = savedStates.find (name);
    return found != savedStates.end() ? found->second : juce::String();
}

void DataSourceRegistry::load()
{
    if (settingsManager == nullptr)
        return;

    juce::PropertySet stored;
    detail::loadStoredPropertySet (settingsManager, settingId, rootElementName, stored);
    savedStates.clear();
    const auto& values = stored.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
        savedStates[values.getAllKeys()[i]] = values.getAllValues()[i];

    for (auto& [name, source] : sources)
        if (source->isPersistent())
            source->restoreState (getSavedState (name));
}

void DataSourceRegistry::storePersistentStates()
{
    for (auto& [name, source] : sources)
        if (source->isPersistent() && name.isNotEmpty())
            savedStates[name] = source->getState();
}

void DataSourceRegistry::save()
{
    juce::PropertySet stored;
    for (const auto& [name, state] : savedStates)
        stored.setValue (name, state);
    detail::saveStoredPropertySet (settingsManager, settingId, rootElementName, stored);
}
}
