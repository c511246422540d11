#include <stuff/stuff_Uri.h>

#include <stuff/stuff_ParsedQuery.h>
#include <stuff/stuff_RepositoryRegistry.h>

namespace stuff
{
namespace
{
bool isAsciiLetter (juce::juce_wchar c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

bool isSchemeName (const juce::String& scheme)
{
    if (scheme.isEmpty())
        return true;

    auto p = scheme.getCharPointer();
    if (! isAsciiLetter (p.getAndAdvance()))
        return false;

    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (! (isAsciiLetter (c) || isAsciiDigit (c) || c == '_' || c == '-'))
            return false;
    }
    return true;
}

Query* cloneIfValid (const Query* q)
{
    return q != nullptr && q->isValid() ? q->clone() : nullptr;
}
}

Uri::Uri() = default;

Uri::Uri (const juce::String& text)
{
    if (hasOnlyAcceptedCharacters (text))
        parse (text);
}

Uri::Uri (const RepositoryRoot& r, const Path& p) : root (r), path (p) {}

Uri::Uri (const RepositoryRoot& r, const Path& p, Query* q) : root (r), path (p), query (q) {}

Uri::Uri (const Uri& base, Query* q) : root (base.root), path (base.path), query (q) {}

Uri::Uri (const Uri& other) : lube::Object (other), lube::Serializable (other), lube::ClonableObject (other)
{
    copyFrom (other);
}

Uri& Uri::operator= (const Uri& other)
{
    if (this != &other)
        copyFrom (other);
    return *this;
}

Uri::~Uri() = default;

void Uri::copyFrom (const Uri& other)
{
    if (other.isNull())
    {
        root.clear();
        path = Path (Path::relative);
        query.reset();
        return;
    }

    root = other.root;
    path = other.path;
    query.reset (cloneIfValid (other.query.get()));
}

const juce::String& Uri::getClassName() const
{
    static const juce::String name ("Uri");
    return name;
}

bool Uri::hasOnlyAcceptedCharacters (const juce::String& text)
{
    static const juce::String punctuation ("_-.!*'();:@&=+$,/?%#[]~\"");

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! (isAsciiLetter (c) || isAsciiDigit (c) || punctuation.containsChar (c)))
            return false;
    }
    return true;
}

bool Uri::parse (const juce::String& text)
{
    root.clear();

    // Scheme: at least one character, then "://".
    const int colon = text.indexOfChar (':');
    if (colon < 1 || text.substring (colon + 1, colon + 3) != "//")
        return false;

    const auto scheme = percentDecode (text.substring (0, colon));
    int position = colon + 3;

    // Authority: up to the first "/" or "~" of the rest, else to "?" or the end.
    juce::String authority;
    const int length = text.length();
    if (position < length)
    {
        int end = -1;
        for (int i = position; i < length; ++i)
        {
            const auto c = text[i];
            if (c == '/' || c == '~')
            {
                end = i;
                break;
            }
        }
        if (end < 0)
        {
            end = text.indexOfChar (position, '?');
            if (end < 0)
                end = length;
        }
        authority = percentDecode (text.substring (position, end));
        position = end;
    }

    if (! isSchemeName (scheme))
        return false;

    root = RepositoryRoot (scheme, authority);

    // Path: up to "?" or the end.
    if (position < length)
    {
        int end = text.indexOfChar (position, '?');
        const bool hasQueryText = end >= 0;
        if (! hasQueryText)
            end = length;

        if (! path.parse (text.substring (position, end)))
            return false;

        position = hasQueryText ? end + 1 : length;
    }

    // Query: what is left, decoded.
    const auto queryText = percentDecode (text.substring (position));
    if (queryText.isEmpty())
    {
        query.reset();
        return true;
    }

    query = std::make_unique<ParsedQuery> (queryText);
    return query->isValid();
}

juce::String Uri::toString() const
{
    if (isNull())
        return "null://";

    juce::String text;
    text << root.getScheme() << "://";
    if (root.hasAuthority())
        text << percentEncode (root.getAuthority());
    text << path.toString();
    if (hasValidQuery())
        text << "?" << percentEncode (query->serialize());
    return text;
}

bool Uri::hasValidQuery() const
{
    return query != nullptr && query->isValid();
}

bool Uri::isWithin (const Uri& other, bool compareAuthority) const
{
    if (root.getScheme() != other.root.getScheme())
        return false;
    if (compareAuthority && root.getAuthority() != other.root.getAuthority())
        return false;
    return path.startsWith (other.path);
}

Uri Uri::withAuthority (const juce::String& authority) const
{
    if (authority == root.getAuthority())
        return *this;

    return Uri (RepositoryRoot (root.getScheme(), authority), path, cloneIfValid (query.get()));
}

bool Uri::operator== (const Uri& other) const
{
    return root == other.root && path.getKind() == other.path.getKind() && path.getComponents() == other.path.getComponents();
}

Uri Uri::canonical (const Uri& uri)
{
    if (uri.getPath().isCanonical())
        return uri;

    auto repository = RepositoryRegistry::getRepository (uri.getRoot(), false);
    if (repository == nullptr)
        return uri;

    return Uri (uri.getRoot(), repository->resolvePath (uri.getPath()),
                uri.hasValidQuery() ? uri.getQuery()->clone() : nullptr);
}
}
