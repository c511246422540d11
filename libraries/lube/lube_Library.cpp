#include <lube/lube_Library.h>

#include <lube/lube_ObjectFactory.h>
#include <lube/lube_PropertyNames.h>
#include <lube/lube_Types.h>

namespace lube
{
LibraryHooks& getLibraryHooks()
{
    static LibraryHooks hooks;
    return hooks;
}

void initialise()
{
    PropertyNames::getInstance();

    ObjectFactory::getInstance();
    if (auto* registerPrototypes = getLibraryHooks().registerPrototypes)
        registerPrototypes();

    Types::getInstance();
}

void shutdown()
{
    Types::deleteInstance();

    ObjectFactory::deleteInstance();

    if (auto* deleteColumns = getLibraryHooks().deleteColumnFactory)
        deleteColumns();

    PropertyNames::deleteInstance();
}
}
