#pragma once

// Where one skin's documents, scripts and images come from: a folder of files,
// a zip file, or data built into the program.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace maquillage
{
/** The files of one skin, addressed by relative paths written with "/". */
class SkinSource
{
public:
    virtual ~SkinSource() = default;

    /** The text of the main document "application.xml". */
    virtual juce::String getMainDocumentText() = 0;

    /** The text of a document named by a reference "path?key=value&key=value":
        loadText of the path with every key replaced, in query order, by its value. */
    virtual juce::String loadTextWithParameters (const juce::String& reference);

    /** The text of the file at a relative path, empty when missing. */
    virtual juce::String loadText (const juce::String& path) = 0;

    /** loadImage, falling back to the path read as a file path through the image cache. */
    virtual juce::Image getImage (const juce::String& path);

    /** Whether the source reads data built into the program. */
    virtual bool isBuiltIn() { return true; }

    /** The image at a relative path, a null image when missing. */
    virtual juce::Image loadImage (const juce::String& path) = 0;

    /** The framework's 32-bit string hash: 31 times the hash so far plus each code point. */
    static juce::uint32 hashName (const juce::String& name) noexcept;

    /** The reference's path: the text before the first "?". */
    static juce::String getReferencePath (const juce::String& reference);
};

/** A skin in a folder ("application.xml" in it) or named by its main ".xml" file.
    Paths are resolved in the main document's folder and never leave it: "..",
    absolute paths and links pointing outside read as missing. */
class SkinSourceFile : public SkinSource
{
public:
    explicit SkinSourceFile (const juce::File& path);

    juce::String getMainDocumentText() override;
    juce::String loadText (const juce::String& path) override;
    bool isBuiltIn() override { return false; }
    juce::Image loadImage (const juce::String& path) override;

    const juce::File& getMainDocumentFile() const noexcept { return mainDocument; }

    /** The file a relative path names inside the skin's folder, or a
        non-existent file when the path is absolute or leads outside it. */
    juce::File resolve (const juce::String& path) const;

protected:
    juce::File mainDocument;
    juce::File root;
};

/** A skin in a zip file: entries named exactly as the path (with "\" read as "/"). */
class SkinSourceZip : public SkinSourceFile
{
public:
    explicit SkinSourceZip (const juce::File& zipFile);
    ~SkinSourceZip() override;

    juce::String getMainDocumentText() override;
    juce::String loadText (const juce::String& path) override;
    juce::Image loadImage (const juce::String& path) override;

private:
    juce::MemoryBlock readEntry (int index);

    std::unique_ptr<juce::ZipFile> archive;
    int mainEntryIndex = -1;
};

/** A skin built into the program: resources named by skin paths with "\" for "/". */
class SkinSourceBinaryData : public SkinSource
{
public:
    /** Returns the bytes of a resource name and sets its size, or null and 0. */
    using Lookup = std::function<const void* (const juce::String& name, int& size)>;

    /** The engine's own built-in data: the layout of the layout debug window. */
    SkinSourceBinaryData();
    /** A built-in skin read through another lookup (the application's store). */
    explicit SkinSourceBinaryData (Lookup lookup);

    juce::String getMainDocumentText() override;
    juce::String loadText (const juce::String& path) override;
    juce::Image loadImage (const juce::String& path) override;

    /** The engine's own resources. */
    static const void* getEngineResource (const juce::String& name, int& size);

private:
    Lookup lookup;
};
}
