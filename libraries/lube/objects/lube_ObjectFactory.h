#pragma once

// The process-wide factory of clonable objects, filled at start-up with the
// library's prototypes ("Colour", "StringArray", ...).

#include <lube/objects/lube_ClonableObject.h>
#include <core/core_Factory.h>

#include <string>

namespace lube
{
/** Creates clonable objects by key. One process-wide instance, created on
    first use and deleted by deleteInstance() at shut-down. */
class ObjectFactory : public core::PrototypeFactory<ClonableObject, std::string>
{
public:
    /** The factory, created on first use under a process-wide lock. Once
        deleted it is not created again: the call then returns null. */
    static ObjectFactory* getInstance();

    /** Deletes the factory and its prototypes (at shut-down). */
    static void deleteInstance();

private:
    ObjectFactory() = default;
};
}
