#include <lube/lube_Library.h>

#include <lube/objects/lube_ColourObject.h>
#include <lube/objects/lube_ColourPaletteObject.h>
#include <lube/objects/lube_ObjectFactory.h>
#include <lube/objects/lube_PropertyNames.h>
#include <lube/objects/lube_StringListObject.h>
#include <lube/types/lube_Types.h>
#include <lube/types/lube_Value.h>

#include <memory>

namespace lube
{
LibraryHooks& getLibraryHooks()
{
    static LibraryHooks hooks;
    return hooks;
}

namespace
{
void registerPrototypes (ObjectFactory& factory)
{
    factory.addPrototype ("Colour", new ColourObject (juce::Colour (0xffffffff)));
    factory.addPrototype ("StringArray", new StringListObject());

    StringListObject example;
    example.addItem (Value ("foo"));
    example.addItem (Value ("bar"));
    example.addItem (Value ("baz"));
    factory.addPrototype ("ExampleStringList", example.clone());

    factory.addPrototype ("ColourPalette", new ColourPaletteObject());
}
}

void initialise()
{
    PropertyNames::getInstance();

    if (auto* factory = ObjectFactory::getInstance())
        registerPrototypes (*factory);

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
