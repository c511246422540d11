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

/** Steps of initialise() and shutdown() that belong to registries built on
    this library (the object factory and its prototypes, the column factory).
    Each is called when set; the part that owns the registry sets it. */
struct LibraryHooks
{
    void (*createObjectFactory)() = nullptr;
    void (*deleteObjectFactory)() = nullptr;
    void (*deleteColumnFactory)() = nullptr;
};

LibraryHooks& getLibraryHooks();
}
