#include <lube/lube_Library.h>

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

    if (auto* create = getLibraryHooks().createObjectFactory)
        create();

    Types::getInstance();
}

void shutdown()
{
    Types::deleteInstance();

    if (auto* deleteFactory = getLibraryHooks().deleteObjectFactory)
        deleteFactory();

    if (auto* deleteColumns = getLibraryHooks().deleteColumnFactory)
        deleteColumns();

    PropertyNames::deleteInstance();
}
}
