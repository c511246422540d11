#pragma once

// The name of one repository instance: a scheme and an authority.

#include <juce_core/juce_core.h>

namespace stuff
{
/** A scheme (the name the repository's scheme is registered under) and an
    authority (which instance; empty for single-instance schemes). Equal when
    both strings are equal, case-sensitively; ordered by scheme, then by
    authority. Keys the table of open repositories. */
class RepositoryRoot
{
public:
    RepositoryRoot() = default;
    RepositoryRoot (const juce::String& schemeName, const juce::String& authorityName)
        : scheme (schemeName), authority (authorityName)
    {
    }

    const juce::String& getScheme() const noexcept { return scheme; }
    const juce::String& getAuthority() const noexcept { return authority; }
    void setScheme (const juce::String& s) { scheme = s; }
    void setAuthority (const juce::String& a) { authority = a; }

    bool hasAuthority() const noexcept { return authority.isNotEmpty(); }
    void clear()
    {
        scheme.clear();
        authority.clear();
    }
    void clearAuthority() { authority.clear(); }

    bool operator== (const RepositoryRoot& o) const noexcept
    {
        return scheme.compare (o.scheme) == 0 && authority.compare (o.authority) == 0;
    }
    bool operator!= (const RepositoryRoot& o) const noexcept { return ! operator== (o); }
    bool operator< (const RepositoryRoot& o) const noexcept
    {
        if (const int c = scheme.compare (o.scheme); c != 0)
            return c < 0;
        return authority.compare (o.authority) < 0;
    }

private:
    juce::String scheme, authority;
};
}
