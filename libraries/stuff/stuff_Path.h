#pragma once

// The path of a node inside a repository tree: absolute (from the root node),
// home (from the repository's default node) or relative (from a current node).

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Serializable.h>

namespace stuff
{
/** A kind and a list of decoded name components ("." is this node, ".." the
    parent). A plain value; used on the thread that holds it.

    Text form: "/" for absolute, "~" for home (then "/" before the first
    component), nothing for relative; the components percent-encoded and
    joined by "/". So "/", "~", "~/AllMusic", "/Music/AllMusic". */
class Path : public lube::Serializable, public lube::ClonableObject
{
public:
    enum Kind : int32_t
    {
        invalid = -1,
        absolute = 0,
        home = 1,
        relative = 2
    };

    /** A position over the components. */
    class Iterator
    {
    public:
        explicit Iterator (const Path& p) : path (&p) {}
        bool atEnd() const noexcept { return position >= path->components.size(); }
        /** The component at the position; the position moves on. */
        const juce::String& next() { return path->components.getReference (position++); }
        int getPosition() const noexcept { return position; }

    private:
        const Path* path;
        int position = 0;
    };

    /** A relative path without components (the starting node itself). */
    Path();
    explicit Path (Kind kind);
    explicit Path (const juce::String& text);
    Path (const Path& other);
    Path& operator= (const Path& other);
    ~Path() override;

    /** Replaces the content by the parsed text; true when the result is valid. */
    bool parse (const juce::String& text);

    juce::String toString() const;

    Kind getKind() const noexcept { return kind; }
    void setKind (Kind k) noexcept { kind = k; }
    const juce::StringArray& getComponents() const noexcept { return components; }
    int getNumComponents() const noexcept { return components.size(); }
    const juce::String& getComponent (int index) const { return components.getReference (index); }
    void addComponent (const juce::String& component) { components.add (component); }

    /** Not relative: the path never climbs above its start. */
    bool isValid() const;

    /** +1 for each plain component, -1 for each "..". */
    int depthChange() const;

    /** Valid, relative and without components. */
    bool isSelf() const;
    bool hasDotComponents() const;
    /** Absolute without "." or "..". */
    bool isCanonical() const;

    /** Removes each ".." with the component before it; a leading ".." is
        dropped. "." components stay. */
    void normalise();

    /** The other path's components are the first ones of this path (kinds are
        not compared). */
    bool startsWith (const Path& other) const;

    void prepend (const juce::String& component);

    /** Takes the other's kind and puts its components in front. */
    void prependPath (const Path& other);

    /** An absolute path stays; a home path gets the home path's components in
        front, a relative one the current path's; then it is normalised and
        becomes absolute. */
    void makeAbsolute (const Path& homePath, const Path& currentPath);

    /** A relative path of the components from the iterator's position on;
        invalid when one of them holds a character that names cannot hold. */
    Path tailFrom (const Iterator& from) const;

    /** True when the component holds one of the nine characters that a path
        component cannot hold. */
    static bool hasForbiddenCharacter (const juce::String& component);

    bool operator== (const Path& other) const;
    bool operator!= (const Path& other) const { return ! operator== (other); }

    // lube::Serializable
    juce::String serialize() const override { return toString(); }
    /** Paths are not read from token streams: always false. */
    bool parse (lube::TokenStream&) override { return false; }

    // lube::ClonableObject
    Path* clone() const override { return new Path (*this); }

    const juce::String& getClassName() const override;

private:
    Kind kind = relative;
    juce::StringArray components;
};

/** The UTF-8 bytes of the text; letters, digits and "-_.~" as they are, every
    other byte as "%" and two upper-case hexadecimal digits. */
juce::String percentEncode (const juce::String& text);

/** Reads "%" and two hexadecimal digits as one byte (non-hexadecimal
    characters skipped), every other character as itself, and reads the bytes
    back as UTF-8 up to the first zero byte. */
juce::String percentDecode (const juce::String& text);
}
