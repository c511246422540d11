#include "gorvi_Module.h"

#include "gorvi_NodeCommandProvider.h"
#include "gorvi_TracksCommandProvider.h"

#include <druvo/druvo_CollectionPort.h>

namespace gorvi
{
void initialise()
{
    druvo::getCollectionPort();
}

void shutdown()
{
    druvo::getCollectionPort().clear();
}

void registerCommandProviders()
{
    stuff::RowsCommandProvider::setInstance (new TracksCommandProvider());
    stuff::NodeCommandProvider::setInstance (createNodeCommandProvider().get());
}

void registerSettingsProviders (settings::SettingsManager&)
{
}
} // namespace gorvi
