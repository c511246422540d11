#include "maquillage_SkinSource.h"

#include <filesystem>

namespace maquillage
{
namespace
{
// Entries larger than this are not read: a skin file is never this big, and a
// hostile archive must not make the program allocate without bound.
constexpr juce::int64 maxEntryBytes = 64 * 1024 * 1024;

juce::String decodeQueryPart (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    auto utf8 = text.toStdString();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const char c = utf8[i];
        if (c == '+')
            bytes.writeByte (' ');
        else if (c == '%' && i + 2 < utf8.size()
                 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 1]) >= 0
                 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 2]) >= 0)
        {
            const int hi = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 1]);
            const int lo = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 2]);
            bytes.writeByte ((char) (hi * 16 + lo));
            i += 2;
        }
        else
            bytes.writeByte (c);
    }
    return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getDataSize());
}

juce::String textFromBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

bool isInside (const std::filesystem::path& candidate, const std::filesystem::path& folder)
{
    auto c = candidate.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++c)
    {
        if (f->empty())
            continue;
        if (c == candidate.end() || *c != *f)
            return false;
    }
    return true;
}

// The debug window's own layout, the engine's one built-in document.
const char engineApplicationXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<application>
  <head>
    <style>
      <body width="850" height="700" background-color="ff000000"/>
      <toolbar width="100%" height="40" yPositionning="top"/>
      <toolbarButton width="auto" height="100%" xPositionning="left"/>
      <panelContainer width="100%" height="auto" yPositionning="top"/>
      <leftPanel width="30%" height="100%" xPositionning="left"/>
      <rightPanel width="auto" height="100%" xPositionning="left"/>
    </style>
  </head>
  <body class="body">
    <block class="toolbar">
      <block id="reloadLayoutAndStyle" class="toolbarButton"/>
      <block id="reloadLayout" class="toolbarButton"/>
      <block id="reloadStyle" class="toolbarButton"/>
    </block>
    <block class="panelContainer">
      <block id="leftPanel" class="leftPanel"/>
      <block id="rightPanel" class="rightPanel"/>
    </block>
  </body>
</application>
)";
}

//==============================================================================
juce::uint32 SkinSource::hashName (const juce::String& name) noexcept
{
    juce::uint32 hash = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        hash = hash * 31u + (juce::uint32) *p;
    return hash;
}

juce::String SkinSource::getReferencePath (const juce::String& reference)
{
    return reference.upToFirstOccurrenceOf ("?", false, false);
}

juce::String SkinSource::loadTextWithParameters (const juce::String& reference)
{
    auto text = loadText (getReferencePath (reference));
    if (! reference.containsChar ('?'))
        return text;

    const auto query = reference.fromFirstOccurrenceOf ("?", false, false);
    for (const auto& pair : juce::StringArray::fromTokens (query, "&", {}))
    {
        if (pair.isEmpty())
            continue;
        const auto key = decodeQueryPart (pair.upToFirstOccurrenceOf ("=", false, false));
        const auto value = decodeQueryPart (pair.fromFirstOccurrenceOf ("=", false, false));
        if (key.isNotEmpty())
            text = text.replace (key, value, false);
    }
    return text;
}

juce::Image SkinSource::getImage (const juce::String& path)
{
    auto image = loadImage (path);
    if (image.isNull() && path.isNotEmpty() && juce::File::isAbsolutePath (path))
        image = juce::ImageCache::getFromFile (juce::File (path));
    return image;
}

//==============================================================================
SkinSourceFile::SkinSourceFile (const juce::File& path)
{
    mainDocument = path.isDirectory() ? path.getChildFile ("application.xml") : path;
    root = mainDocument.getParentDirectory();
}

juce::File SkinSourceFile::resolve (const juce::String& path) const
{
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return {};

    const auto candidate = root.getChildFile (path);
    std::error_code error;
    const auto realRoot = std::filesystem::weakly_canonical (root.getFullPathName().toStdString(), error);
    if (error)
        return {};
    const auto realCandidate = std::filesystem::weakly_canonical (candidate.getFullPathName().toStdString(), error);
    if (error || ! isInside (realCandidate, realRoot))
        return {};
    return candidate;
}

juce::String SkinSourceFile::getMainDocumentText()
{
    return mainDocument.existsAsFile() ? mainDocument.loadFileAsString() : juce::String();
}

juce::String SkinSourceFile::loadText (const juce::String& path)
{
    const auto file = resolve (path);
    if (file == juce::File() || ! file.existsAsFile())
        return {};
    return file.loadFileAsString();
}

juce::Image SkinSourceFile::loadImage (const juce::String& path)
{
    const auto file = resolve (path);
    if (file == juce::File() || ! file.existsAsFile())
        return {};
    return juce::ImageCache::getFromFile (file);
}

//==============================================================================
SkinSourceZip::SkinSourceZip (const juce::File& zipFile)
    : SkinSourceFile (zipFile)
{
    if (zipFile.existsAsFile())
    {
        archive = std::make_unique<juce::ZipFile> (zipFile);
        mainEntryIndex = archive->getIndexOfFileName ("application.xml", false);
    }
}

SkinSourceZip::~SkinSourceZip() = default;

juce::MemoryBlock SkinSourceZip::readEntry (int index)
{
    juce::MemoryBlock block;
    if (archive == nullptr || index < 0)
        return block;

    if (auto* entry = archive->getEntry (index))
        if (entry->uncompressedSize > maxEntryBytes)
            return block;

    std::unique_ptr<juce::InputStream> stream (archive->createStreamForEntry (index));
    if (stream != nullptr)
        stream->readIntoMemoryBlock (block, maxEntryBytes);
    return block;
}

juce::String SkinSourceZip::getMainDocumentText()
{
    if (mainEntryIndex < 0)
        return {};
    const auto block = readEntry (mainEntryIndex);
    return textFromBytes (block.getData(), block.getSize());
}

juce::String SkinSourceZip::loadText (const juce::String& path)
{
    if (archive == nullptr)
        return {};
    const auto block = readEntry (archive->getIndexOfFileName (path.replaceCharacter ('\\', '/'), false));
    return textFromBytes (block.getData(), block.getSize());
}

juce::Image SkinSourceZip::loadImage (const juce::String& path)
{
    if (archive == nullptr)
        return {};
    const auto name = path.replaceCharacter ('\\', '/');
    const int index = archive->getIndexOfFileName (name, false);
    if (index < 0)
        return {};

    const auto hash = name.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isValid())
        return image;

    const auto block = readEntry (index);
    if (block.getSize() > 0)
    {
        image = juce::ImageFileFormat::loadFrom (block.getData(), block.getSize());
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}

//==============================================================================
SkinSourceBinaryData::SkinSourceBinaryData()
    : lookup (&SkinSourceBinaryData::getEngineResource)
{
}

SkinSourceBinaryData::SkinSourceBinaryData (Lookup l)
    : lookup (std::move (l))
{
}

const void* SkinSourceBinaryData::getEngineResource (const juce::String& name, int& size)
{
    static const juce::String mainName ("application.xml");
    if (hashName (name) == hashName (mainName) && name == mainName)
    {
        size = (int) sizeof (engineApplicationXml) - 1;
        return engineApplicationXml;
    }
    size = 0;
    return nullptr;
}

juce::String SkinSourceBinaryData::getMainDocumentText()
{
    return loadText ("application.xml");
}

juce::String SkinSourceBinaryData::loadText (const juce::String& path)
{
    if (lookup == nullptr)
        return {};
    int size = 0;
    const auto* data = lookup (path.replaceCharacter ('/', '\\'), size);
    return textFromBytes (data, data != nullptr && size > 0 ? (size_t) size : 0);
}

juce::Image SkinSourceBinaryData::loadImage (const juce::String& path)
{
    if (lookup == nullptr || path.isEmpty())
        return {};

    const auto hash = path.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isValid())
        return image;

    int size = 0;
    const auto* data = lookup (path.replaceCharacter ('/', '\\'), size);
    if (data == nullptr || size <= 0)
        return {};

    image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, hash);
    return image;
}
}
