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

/** The step of shutdown() that belongs to the column factory, which is built
    on this library: called when set; the column factory sets it. */
struct LibraryHooks
{
    void (*deleteColumnFactory)() = nullptr;
};

LibraryHooks& getLibraryHooks();
}
