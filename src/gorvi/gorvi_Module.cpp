#include "gorvi_Module.h"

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

void registerSettingsProviders (settings::SettingsManager&)
{
}
} // namespace gorvi
