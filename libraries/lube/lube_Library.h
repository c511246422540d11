#pragma once

// Start and end of the lube library: the process-wide registries.

namespace lube
{
/** Creates, in this order, the property-name table, the object factory (with
    its prototypes) and the type registry (with the built-in types). Called
    once at start-up, before any subsystem registers types or names. */
void initialise();

/** Deletes, in this order, the type registry, the object factory, the column
    factory and the property-name table. Called once at the end. */
void shutdown();

/** Steps of initialise() and shutdown() that belong to parts of the library
    built later on these registries: registering the object factory's
    prototypes (the colour, string-list and palette objects) and deleting the
    column factory. Each is called when set; the part that owns it sets it. */
struct LibraryHooks
{
    void (*registerPrototypes)() = nullptr;
    void (*deleteColumnFactory)() = nullptr;
};

LibraryHooks& getLibraryHooks();
}
