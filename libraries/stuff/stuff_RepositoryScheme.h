#pragma once

// A kind of repository, registered under its scheme name.

#include <stuff/stuff_Repository.h>

namespace stuff
{
/** Makes the repositories of one scheme and tells the browser how to show
    them. */
class RepositoryScheme : public core::RefCounted
{
public:
    ~RepositoryScheme() override = default;

    virtual bool usesDefaultAuthority() const { return false; }
    /** The authority used when a root names none. */
    virtual juce::String getDefaultAuthority() const { return {}; }
    /** Whether the browser shows the node tree beside a folder node. */
    virtual bool showsNodeTree() const = 0;
    /** Whether the node tree shows the root node itself as an item. */
    virtual bool showsRootInTree() const = 0;
    /** The scheme's name for users, translated. */
    virtual juce::String getDisplayName() const = 0;
    /** The scheme name ("database-tracks"). */
    virtual juce::String getName() const = 0;
    /** A new, closed repository. */
    virtual core::Ref<Repository> createRepository() = 0;
};
}
