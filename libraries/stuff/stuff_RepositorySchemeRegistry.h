#pragma once

// The process-wide table of repository schemes by name.

#include <stuff/stuff_RepositoryScheme.h>

#include <core/core_Registry.h>

#include <juce_events/juce_events.h>

namespace stuff
{
/** Schemes by name, each with a running registration id. Made on first use
    (under a lock), deleted at shut-down; after that getInstance answers null
    and nothing makes it again. Used on the message thread. */
class RepositorySchemeRegistry : public core::Registry<RepositoryScheme, juce::String, uint32_t>,
                                 public juce::DeletedAtShutdown
{
public:
    ~RepositorySchemeRegistry() override;

    static RepositorySchemeRegistry* getInstance();
    /** Deletes the instance; it is not made again. */
    static void deleteInstance();

    /** Keeps a reference to the scheme under the name and answers it; a name
        that is not a scheme name, or is taken, is refused with null. */
    RepositoryScheme* registerScheme (const juce::String& name, RepositoryScheme* scheme);

    /** Every registered name, in name order. */
    void getNames (juce::StringArray& names) const;

    /** Whether the scheme may be registered under the name: a letter, then
        letters, digits, "_" or "-" (skarn::isIdentifier). The scheme is not
        looked at. */
    virtual bool isValidKey (const juce::String& name, const core::Ref<RepositoryScheme>& scheme) const;

private:
    RepositorySchemeRegistry();
    JUCE_DECLARE_NON_COPYABLE (RepositorySchemeRegistry)
};
}
