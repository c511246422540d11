#include <stuff/stuff_Path.h>

#include <skarn_text/skarn_Strings.h>

namespace stuff
{
namespace
{
bool isUnreserved (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '-' || c == '_' || c == '.' || c == '~';
}

int hexValue (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');
    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return (int) (c - 'A') + 10;
    return -1;
}
}

juce::String percentEncode (const juce::String& text)
{
    static const char* const digits = "0123456789ABCDEF";
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() * 3);

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;
        if (isUnreserved ((juce::juce_wchar) byte))
        {
            result << (char) byte;
        }
        else
        {
            const char escaped[] = { '%', digits[byte >> 4], digits[byte & 15], 0 };
            result << escaped;
        }
    }
    return result;
}

juce::String percentDecode (const juce::String& text)
{
    juce::MemoryBlock bytes;
    auto t = text.getCharPointer();

    while (! t.isEmpty())
    {
        const auto c = t.getAndAdvance();
        if (c == '%')
        {
            int value = 0;
            for (int i = 0; i < 2 && ! t.isEmpty(); ++i)
            {
                const int digit = hexValue (t.getAndAdvance());
                if (digit >= 0)
                    value = value * 16 + digit;
            }
            const auto byte = (char) value;
            bytes.append (&byte, 1);
        }
        else
        {
            // Decoding expects ASCII; anything else keeps its UTF-8 bytes.
            char utf8[8] = {};
            const auto n = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor (c);
            juce::CharPointer_UTF8 out (utf8);
            out.write (c);
            bytes.append (utf8, n);
        }
    }

    const auto* data = static_cast<const char*> (bytes.getData());
    size_t length = 0;
    while (length < bytes.getSize() && data[length] != 0)
        ++length;

    // Escapes may spell any bytes, UTF-8 or not.
    return skarn::stringFromUtf8OrLatin1 (data, length);
}

//==============================================================================
Path::Path() = default;

Path::Path (Kind k) : kind (k) {}

Path::Path (const juce::String& text)
{
    parse (text);
}

Path::Path (const Path& other) : lube::Object (other), lube::Serializable (other), lube::ClonableObject (other),
                                 kind (other.kind), components (other.components)
{
}

Path& Path::operator= (const Path& other)
{
    kind = other.kind;
    components = other.components;
    return *this;
}

Path::~Path() = default;

const juce::String& Path::getClassName() const
{
    static const juce::String name ("Path");
    return name;
}

bool Path::hasForbiddenCharacter (const juce::String& component)
{
    return component.containsAnyOf ("#\\/*?\"<>|");
}

bool Path::parse (const juce::String& text)
{
    kind = invalid;
    components.clearQuick();

    if (text.isEmpty())
    {
        kind = home;
        return true;
    }

    int position = 0;
    Kind parsedKind = relative;
    if (text.startsWithChar ('/'))
    {
        parsedKind = absolute;
        position = 1;
    }
    else if (text.startsWith (".."))
    {
        parsedKind = relative;
    }
    else if (text.startsWithChar ('.'))
    {
        parsedKind = relative;
        position = 1;
    }
    else if (text.startsWithChar ('~'))
    {
        parsedKind = home;
        position = 1;
    }

    const int length = text.length();
    int end = length;
    while (end > position && text[end - 1] == '/')
        --end;

    juce::StringArray parsed;
    while (position < end)
    {
        while (position < end && text[position] == '/')
            ++position;
        if (position >= end)
            break;

        int next = position;
        while (next < end && text[next] != '/')
            ++next;

        const auto raw = text.substring (position, next);
        if (hasForbiddenCharacter (raw))
            return false;

        parsed.add (percentDecode (raw));
        position = next;
    }

    kind = parsedKind;
    components = std::move (parsed);
    return isValid();
}

juce::String Path::toString() const
{
    juce::String text;
    if (kind == absolute)
        text << "/";
    else if (kind == home)
        text << (components.isEmpty() ? "~" : "~/");

    for (int i = 0; i < components.size(); ++i)
    {
        if (i > 0)
            text << "/";
        text << percentEncode (components.getReference (i));
    }
    return text;
}

bool Path::isValid() const
{
    if (kind == invalid)
        return false;
    if (kind == relative)
        return true;

    // An absolute or home path must never climb above its start, so the
    // depth is checked after every component, not only at the end.
    int depth = 0;
    for (const auto& c : components)
    {
        if (c == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (c != ".")
        {
            ++depth;
        }
    }
    return true;
}

int Path::depthChange() const
{
    int depth = 0;
    for (const auto& c : components)
    {
        if (c == "..")
            --depth;
        else if (c != ".")
            ++depth;
    }
    return depth;
}

bool Path::isSelf() const
{
    return isValid() && kind == relative && components.isEmpty();
}

bool Path::hasDotComponents() const
{
    for (const auto& c : components)
        if (c == "." || c == "..")
            return true;
    return false;
}

bool Path::isCanonical() const
{
    return kind == absolute && ! hasDotComponents();
}

void Path::normalise()
{
    juce::StringArray kept;
    int pendingParents = 0;

    for (int i = components.size(); --i >= 0;)
    {
        const auto& c = components.getReference (i);
        if (c == "..")
            ++pendingParents;
        else if (c != "." && pendingParents > 0)
            --pendingParents;
        else
            kept.insert (0, c);
    }

    components = std::move (kept);
}

bool Path::startsWith (const Path& other) const
{
    if (other.components.size() > components.size())
        return false;

    for (int i = 0; i < other.components.size(); ++i)
        if (other.components.getReference (i) != components.getReference (i))
            return false;

    return true;
}

void Path::prepend (const juce::String& component)
{
    components.insert (0, component);
}

void Path::prependPath (const Path& other)
{
    kind = other.kind;
    juce::StringArray joined (other.components);
    joined.addArray (components);
    components = std::move (joined);
}

void Path::makeAbsolute (const Path& homePath, const Path& currentPath)
{
    if (kind == absolute)
        return;

    juce::StringArray joined (kind == home ? homePath.components : currentPath.components);
    joined.addArray (components);
    components = std::move (joined);
    normalise();
    kind = absolute;
}

Path Path::tailFrom (const Iterator& from) const
{
    Path tail (relative);
    for (int i = from.getPosition(); i < components.size(); ++i)
    {
        const auto& c = components.getReference (i);
        if (hasForbiddenCharacter (c))
            return Path (invalid);
        tail.components.add (c);
    }
    return tail;
}

bool Path::operator== (const Path& other) const
{
    return kind == other.kind && components == other.components;
}
}
