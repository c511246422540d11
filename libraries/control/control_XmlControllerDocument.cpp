#include "control_XmlControllerDocument.h"

#include <core/core_RegularFile.h>
#include <settings/settings_FileWriter.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <cerrno>

namespace control
{
namespace
{
const char* kindText (int kind) { return kind == ControllerDocument::keyboardKind ? "keyboard" : "midi"; }

bool knownKind (int kind) noexcept { return kind == ControllerDocument::keyboardKind || kind == ControllerDocument::midiKind; }

/** The id attribute as written by any version: a decimal integer taken
    modulo 2^32. */
int parseId (const juce::String& text)
{
    return (int) (juce::uint32) text.trim().getLargeIntValue();
}
} // namespace

XmlControllerDocument::XmlControllerDocument (int kindToUse) : kind (kindToUse)
{
    createEmpty();
}

XmlControllerDocument::XmlControllerDocument (const juce::File& file, int kindToUse) : kind (kindToUse)
{
    createEmpty();
    if (! file.exists())
    {
        // A failure shows when the document cannot be read below.
        file.getParentDirectory().createDirectory();
        file.create();
    }
    setFile (file);
    setChangedFlag (false);
    if (loadDocument (file).failed())
    {
        createEmpty();
        kind = kindToUse;
        setChangedFlag (false);
    }
    flushPendingSave();
}

XmlControllerDocument::XmlControllerDocument (const char* text, int length, bool readOnlyToUse) : readOnly (readOnlyToUse)
{
    parse (juce::String::fromUTF8 (text, length));
}

XmlControllerDocument::~XmlControllerDocument()
{
    saveIfTimerRunning();
}

void XmlControllerDocument::createEmpty()
{
    root = std::make_unique<juce::XmlElement> ("main");
    root->createNewChildElement ("version");
    auto* controller = root->createNewChildElement ("controller");
    controller->createNewChildElement ("id");
    controller->createNewChildElement ("properties");
    controller->createNewChildElement ("icon");
    auto* m = controller->createNewChildElement ("mappings");
    m->createNewChildElement ("input-mappings");
    m->createNewChildElement ("output-mappings");
}

int XmlControllerDocument::kindFromText (const juce::String& text)
{
    if (text == "keyboard")
        return keyboardKind;
    if (text == "midi")
        return midiKind;
    return unknownKind;
}

bool XmlControllerDocument::parse (const juce::String& text)
{
    root = xmlsafe::parse (text, "controller document").element;
    const auto refuse = [this]
    {
        createEmpty();
        return false;
    };
    if (root == nullptr || ! root->hasTagName ("main"))
        return refuse();
    auto* version = root->getChildByName ("version");
    if (version == nullptr)
        return refuse();
    const int major = version->getIntAttribute ("major", 0);
    const int minor = version->getIntAttribute ("minor", 0);
    auto* controller = root->getChildByName ("controller");
    if (controller == nullptr)
        return refuse();

    const int readKind = kindFromText (controller->getStringAttribute ("kind"));
    if (readKind != unknownKind && readKind != kind)
    {
        kind = readKind;
        markChanged();
    }
    if (major != 1 && minor != 0)
        return refuse();

    auto* idElement = controller->getChildByName ("id");
    auto* properties = controller->getChildByName ("properties");
    auto* icon = controller->getChildByName ("icon");
    auto* m = controller->getChildByName ("mappings");
    if (idElement == nullptr || properties == nullptr || icon == nullptr || m == nullptr)
        return refuse();

    id = parseId (idElement->getStringAttribute ("ID"));
    for (int i = 0; i < ControllerInfo::numProperties; ++i)
    {
        const auto name = ControllerInfo::getPropertyName (i);
        if (properties->hasAttribute (name))
            info->setProperty (i, properties->getStringAttribute (name));
    }
    juce::MemoryBlock png;
    if (decodeBase64 (icon->getStringAttribute ("Data"), png) && png.getSize() > 0)
        info->setIcon (ControllerInfo::readPngIcon (png.getData(), png.getSize()));

    auto* input = m->getChildByName ("input-mappings");
    if (input == nullptr)
        return refuse();
    setInputMappings (*input, false);
    auto* output = m->getChildByName ("output-mappings");
    if (output == nullptr)
        return refuse();
    setOutputMappings (*output, false);
    return true;
}

juce::String XmlControllerDocument::getDocumentTitle()
{
    return info->getProperty (ControllerInfo::model) + "(" + info->getProperty (ControllerInfo::manufacturer) + ")";
}

juce::Result XmlControllerDocument::loadDocument (const juce::File& file)
{
    if (! file.exists())
        return juce::Result::fail ("File does not exist.");
    return parse (file.loadFileAsString()) ? juce::Result::ok() : juce::Result::fail ("Loading Failed");
}

juce::Result XmlControllerDocument::saveDocument (const juce::File& file)
{
    lastSaveError = 0;
    // A link is followed, so that it stays a link to the new file.
    const auto destination = core::followLinks (file);
    if (destination.isDirectory())
    {
        lastSaveError = EISDIR;
        return juce::Result::fail ("File could not be created");
    }
    if (destination.exists() && core::checkRegularFile (destination) == core::FileOpening::notAFile)
        return juce::Result::fail ("File could not be created");
    if (const auto made = destination.getParentDirectory().createDirectory(); made.failed())
    {
        lastSaveError = errno;
        return juce::Result::fail ("File could not be created");
    }

    // parse leaves at least the skeleton, so every element below exists.
    auto* version = root->getChildByName ("version");
    if (version == nullptr)
        version = root->createNewChildElement ("version");
    version->setAttribute ("major", "1");
    version->setAttribute ("minor", "0");

    auto* controller = root->getChildByName ("controller");
    if (controller == nullptr)
        controller = root->createNewChildElement ("controller");
    if (const int written = kindFromText (controller->getStringAttribute ("kind")); knownKind (written))
        kind = written;
    if (knownKind (kind))
        controller->setAttribute ("kind", kindText (kind));

    auto* idElement = controller->getChildByName ("id");
    if (idElement == nullptr)
        idElement = controller->createNewChildElement ("id");
    idElement->setAttribute ("ID", juce::String (id));

    auto* properties = controller->getChildByName ("properties");
    if (properties == nullptr)
        properties = controller->createNewChildElement ("properties");
    for (int i = 0; i < ControllerInfo::numProperties; ++i)
        properties->setAttribute (ControllerInfo::getPropertyName (i), info->getProperty (i));

    auto* icon = new juce::XmlElement ("icon");
    if (const auto image = info->getIcon(); image.isValid())
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;
        if (format.writeImageToStream (image, png))
            icon->setAttribute ("Data", encodeBase64 (png.getMemoryBlock()));
    }
    if (auto* old = controller->getChildByName ("icon"))
        controller->replaceChildElement (old, icon);
    else
        controller->addChildElement (icon);

    auto* copy = new juce::XmlElement (*mappings);
    if (auto* old = controller->getChildByName ("mappings"))
        controller->replaceChildElement (old, copy);
    else
        controller->addChildElement (copy);

    auto format = juce::XmlElement::TextFormat();
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    const auto text = root->toString (format);
    // What a write cut short by a kill left beside the file goes first.
    settings::FileWriter::removeLeftovers (destination);
    const auto written = settings::FileWriter::writeWhole (destination, text.toRawUTF8(), text.getNumBytesAsUTF8(), &lastSaveError);
    if (written.failed())
    {
        juce::Logger::writeToLog ("The mapping " + destination.getFullPathName() + " was not written: " + written.getErrorMessage());
        return juce::Result::fail ("Saving Failed");
    }
    return juce::Result::ok();
}

juce::File XmlControllerDocument::getLastDocumentOpened()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

int XmlControllerDocument::getKind()
{
    if (knownKind (kind))
        return kind;
    auto* controller = root != nullptr ? root->getChildByName ("controller") : nullptr;
    kind = controller != nullptr ? kindFromText (controller->getStringAttribute ("kind")) : unknownKind;
    return kind;
}

juce::String XmlControllerDocument::encodeBase64 (const juce::MemoryBlock& data)
{
    return data.toBase64Encoding();
}

bool XmlControllerDocument::decodeBase64 (const juce::String& text, juce::MemoryBlock& out)
{
    if (text.isEmpty())
        return false;
    // The framework takes the size before the dot as it stands: a negative or
    // oversized one from a damaged file would ask for any amount of memory.
    const auto dot = text.indexOfChar ('.');
    const auto size = text.substring (0, dot);
    if (dot <= 0 || ! size.containsOnly ("0123456789") || size.length() > 9
        || size.getLargeIntValue() > (juce::int64) (text.length() - dot - 1) * 6 / 8 + 1)
        return false;
    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (text))
        return false;
    out = std::move (decoded);
    return true;
}
} // namespace control
