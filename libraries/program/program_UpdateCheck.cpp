#include "program_UpdateCheck.h"

#include <skarn_text/skarn_Strings.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace program
{
juce::String decodeAnswerText (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toUTF8();
    const auto length = (int) utf8.sizeInBytes() - 1;
    const char* data = utf8.getAddress();

    for (int i = 0; i < length; ++i)
    {
        const char c = data[i];
        if (c == '+')
        {
            bytes.writeByte (' ');
        }
        else if (c == '%' && i + 2 < length
                 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[i + 1]) >= 0
                 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[i + 2]) >= 0)
        {
            const int high = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[i + 1]);
            const int low = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[i + 2]);
            bytes.writeByte ((char) ((high << 4) | low));
            i += 2;
        }
        else
        {
            bytes.writeByte (c);
        }
    }

    const auto* raw = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getDataSize();
    return skarn::stringFromUtf8 (raw, (size_t) size);
}

UpdateAnswer parseUpdateAnswer (const juce::String& documentText)
{
    UpdateAnswer answer;
    // The answer comes from the network: it is read within tight limits.
    xmlsafe::Limits limits;
    limits.maxBytes = size_t (1) << 20;
    limits.maxDepth = 32;
    limits.maxElements = 10000;
    const auto parsed = xmlsafe::parse (documentText, "update answer", limits);
    if (! parsed.wasOk())
    {
        juce::Logger::writeToLog ("Update check: " + parsed.getErrorMessage());
        answer.failed = true;
        return answer;
    }
    const auto& document = parsed.element;

    auto textOf = [] (const juce::XmlElement* element)
    {
        return element != nullptr ? decodeAnswerText (element->getAllSubText()) : juce::String();
    };

    answer.error = textOf (document->getChildByName ("error"));
    answer.message = textOf (document->getChildByName ("message"));
    if (auto* update = document->getChildByName ("update"))
    {
        answer.updateAvailable = true;
        answer.version = textOf (update->getChildByName ("version"));
        answer.description = textOf (update->getChildByName ("description"));
        answer.link = textOf (update->getChildByName ("link"));
    }
    return answer;
}

juce::URL makeUpdateUrl (const UpdateRequest& request)
{
    return juce::URL (request.endpoint)
        .withParameter ("action", "version")
        .withParameter ("applicationId", request.applicationId)
        .withParameter ("version", request.version);
}

bool isWebLink (const juce::String& link)
{
    const auto trimmed = link.trim();
    if (trimmed != link || link.containsAnyOf (" \t\r\n"))
        return false;
    const auto scheme = link.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    if (! link.contains ("://") || (scheme != "http" && scheme != "https"))
        return false;
    const auto host = juce::URL (link).getDomain();
    return host.isNotEmpty();
}

bool openWebLink (const juce::String& link)
{
    if (! isWebLink (link))
        return false;
    // The process object may go: the browser keeps running by itself.
    juce::ChildProcess process;
    return process.start (juce::StringArray { "xdg-open", link }, 0);
}

UpdateAnswer UpdateCheck::perform (const UpdateRequest& request)
{
    UpdateAnswer failed;
    failed.failed = true;
    if (! isWebLink (request.endpoint))
        return failed;

    // The parameters travel form-encoded in the body of a POST; an https
    // endpoint stays https.
    juce::WebInputStream webStream (makeUpdateUrl (request), true);
    {
        const juce::ScopedLock sl (lock);
        if (cancelled)
            return failed;
        stream = &webStream;
    }

    juce::String body;
    const bool connected = webStream.connect (nullptr);
    if (connected)
        body = webStream.readEntireStreamAsString();

    {
        const juce::ScopedLock sl (lock);
        stream = nullptr;
        if (cancelled || ! connected)
            return failed;
    }
    return parseUpdateAnswer (body);
}

void UpdateCheck::cancel()
{
    const juce::ScopedLock sl (lock);
    cancelled = true;
    if (stream != nullptr)
        stream->cancel();
}
}
