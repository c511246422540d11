#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <core/core_Singleton.h>
#include <skarn_text/skarn_Strings.h>

namespace stuff
{
namespace
{
core::Singleton<RepositorySchemeRegistry>& repositorySchemeRegistryHolder()
{
    static core::Singleton<RepositorySchemeRegistry> h (core::Singleton<RepositorySchemeRegistry>::AfterDeletion::refuse);
    return h;
}
}

RepositorySchemeRegistry::RepositorySchemeRegistry() : core::Registry<RepositoryScheme, juce::String, uint32_t> (64) {}

RepositorySchemeRegistry::~RepositorySchemeRegistry()
{
    // Deleted by shut-down or by deleteInstance: either way it stays deleted.
    (void) repositorySchemeRegistryHolder().release();
    clear();
}

RepositorySchemeRegistry* RepositorySchemeRegistry::getInstance()
{
    return repositorySchemeRegistryHolder().get ([] { return new RepositorySchemeRegistry(); });
}

void RepositorySchemeRegistry::deleteInstance()
{
    delete repositorySchemeRegistryHolder().release();
}

RepositoryScheme* RepositorySchemeRegistry::registerScheme (const juce::String& name, RepositoryScheme* scheme)
{
    const core::Ref<RepositoryScheme> keep (scheme);
    if (scheme == nullptr || ! isValidKey (name, keep) || add (scheme, name) == 0)
        return nullptr;
    return scheme;
}

void RepositorySchemeRegistry::getNames (juce::StringArray& names) const
{
    std::vector<juce::String> keys;
    getKeys (keys);
    for (const auto& k : keys)
        names.add (k);
}

bool RepositorySchemeRegistry::isValidKey (const juce::String& name, const core::Ref<RepositoryScheme>&) const
{
    return skarn::isIdentifier (name);
}
}
