#pragma once

// The address of a repository, of a node in it and, after "?", of a selection
// of the node's rows: "database-tracks:///Music/AllMusic", "database-tracks://~".

#include <stuff/stuff_Path.h>
#include <stuff/stuff_RepositoryRoot.h>

#include <memory>

namespace stuff
{
class Query;

/** A root (scheme and authority), a path and an optional query that the Uri
    owns (copies clone it; an invalid query is not copied). Null when the
    scheme is empty; a null Uri prints "null://". Equality ignores the query.
    A plain value; used on the thread that holds it. */
class Uri : public lube::Serializable, public lube::ClonableObject
{
public:
    /** The null Uri: empty root, relative path without components, no query. */
    Uri();

    /** Parses the text; a character outside the ones Uri text may hold gives
        a null Uri. A text whose path or query does not parse leaves what was
        read before it (see parse). */
    explicit Uri (const juce::String& text);

    Uri (const RepositoryRoot& root, const Path& path);

    /** Takes ownership of the query (which may be null). */
    Uri (const RepositoryRoot& root, const Path& path, Query* query);

    /** The root and path of the base with a new query, which the Uri owns. */
    Uri (const Uri& base, Query* query);

    Uri (const Uri& other);
    Uri& operator= (const Uri& other);
    ~Uri() override;

    /** Parses the text without checking its characters first; true when the
        scheme, the path and the query (if any) all parsed. A step that fails
        keeps what the earlier steps stored. */
    bool parse (const juce::String& text);

    juce::String toString() const;

    bool isNull() const noexcept { return root.getScheme().isEmpty(); }
    bool hasScheme() const noexcept { return ! isNull(); }
    /** Scheme set and path valid. */
    bool isResolvable() const { return hasScheme() && path.isValid(); }
    bool hasValidQuery() const;
    /** Scheme set, path valid and a valid query present. */
    bool isValid() const { return isResolvable() && hasValidQuery(); }

    const RepositoryRoot& getRoot() const noexcept { return root; }
    const juce::String& getScheme() const noexcept { return root.getScheme(); }
    const juce::String& getAuthority() const noexcept { return root.getAuthority(); }
    const Path& getPath() const noexcept { return path; }
    /** The query, or null. */
    Query* getQuery() const noexcept { return query.get(); }

    /** Same scheme (and authority when asked), and this path starts with the
        other's path. */
    bool isWithin (const Uri& other, bool compareAuthority) const;

    Uri withAuthority (const juce::String& authority) const;
    Uri withoutAuthority() const { return withAuthority ({}); }

    bool operator== (const Uri& other) const;
    bool operator!= (const Uri& other) const { return ! operator== (other); }

    /** The Uri with an absolute path without "." or "..": a canonical path
        comes back as it is; any other is made absolute through the (not
        opened) repository of the root, keeping a valid query. A Uri whose
        repository cannot be had comes back unchanged. Uris are compared in
        this form. */
    static Uri canonical (const Uri& uri);

    /** True when every character of the text may stand in Uri text. */
    static bool hasOnlyAcceptedCharacters (const juce::String& text);

    // lube::Serializable
    juce::String serialize() const override { return toString(); }
    /** Uris are not read from token streams: always false. */
    bool parse (lube::TokenStream&) override { return false; }

    // lube::ClonableObject
    Uri* clone() const override { return new Uri (*this); }

    const juce::String& getClassName() const override;

private:
    void copyFrom (const Uri& other);

    RepositoryRoot root;
    Path path;
    std::unique_ptr<Query> query;
};
}
