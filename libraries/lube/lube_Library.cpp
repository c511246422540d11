#include <lube/lube_Library.h>

#include <lube/lube_ColourObject.h>
#include <lube/lube_ColourPaletteObject.h>
#include <lube/lube_ObjectFactory.h>
#include <lube/lube_PropertyNames.h>
#include <lube/lube_StringListObject.h>
#include <lube/lube_Types.h>
#include <lube/lube_Value.h>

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
