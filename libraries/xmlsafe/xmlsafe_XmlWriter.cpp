#include <xmlsafe/xmlsafe_XmlWriter.h>

namespace xmlsafe
{
namespace
{
void writeEscaped (juce::MemoryOutputStream& out, const juce::String& text, bool inAttribute)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case '&': out << "&amp;"; break;
            case '<': out << "&lt;"; break;
            case '>': out << "&gt;"; break;
            case '"': out << (inAttribute ? "&quot;" : "\""); break;
            case '\'': out << (inAttribute ? "&apos;" : "'"); break;
            default:
                // Line breaks and tabs in an attribute would be read back
                // as spaces, and a carriage return in a text as a line
                // feed; other control characters have no literal form.
                if (c < 0x20 && (inAttribute || (c != '\n' && c != '\t')))
                    out << "&#" << juce::String ((int) c) << ";";
                else
                    out.appendUTF8Char (c);
                break;
        }
    }
}

void writeElement (juce::MemoryOutputStream& out, const juce::XmlElement& element)
{
    if (element.isTextElement())
    {
        writeEscaped (out, element.getText(), false);
        return;
    }
    out << "<" << element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out << " " << element.getAttributeName (i) << "=\"";
        writeEscaped (out, element.getAttributeValue (i), true);
        out << "\"";
    }
    if (element.getFirstChildElement() == nullptr)
    {
        out << "/>";
        return;
    }
    out << ">";
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        writeElement (out, *child);
    out << "</" << element.getTagName() << ">";
}
} // namespace

juce::String toSingleLine (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    writeElement (out, element);
    return out.toUTF8();
}
} // namespace xmlsafe
