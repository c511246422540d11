#pragma once

// The registry of value types: every registered type singleton under a name
// and a 64-bit id. Built-in types have ids 0 to 30; other subsystems register
// theirs from 2001 (repository model) and 3001 (track model).

#include <lube/selections/lube_Id.h>
#include <lube/types/lube_Type.h>

#include <memory>
#include <vector>

namespace lube
{
class Types
{
public:
    /** The registry, created on first use (with the built-in types) under a
        process-wide lock. Once deleted by deleteInstance() it is not created
        again: the call then returns null. */
    static Types* getInstance();

    /** Deletes the registry (the type singletons stay). */
    static void deleteInstance();

    ~Types();

    /** Appends the type and makes it the type of the name and of the id,
        replacing earlier associations of the name or the id. Never refuses. */
    void add (const Type* type, const juce::String& name, const Id& id);

    /** Every registration's type, in registration order. */
    const std::vector<const Type*>& getTypes() const noexcept;

    /** The type last registered under the name or the id, or null. */
    const Type* getType (const juce::String& name) const;
    const Type* getType (const Id& id) const;

    /** The name or id under which the type was last registered; empty or null
        when it was never registered. */
    juce::String getName (const Type* type) const;
    Id getId (const Type* type) const;

private:
    Types();
    void addBuiltIns();

    struct Internals;
    std::unique_ptr<Internals> internals;
};
}
