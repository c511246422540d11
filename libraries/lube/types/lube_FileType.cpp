#include <lube/types/lube_FileType.h>

#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

namespace lube
{
juce::File FileType::fileFromPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String FileType::serialize (const Data& data) const
{
    return StringType::encodeQuoted (read (data).getFullPathName());
}

bool FileType::parse (Data& data, TokenStream& stream) const
{
    const int kind = stream.peek (1);
    if (kind != ValueScanner::String && kind != ValueScanner::Identifier)
        return false;

    juce::String token;
    stream.next (token);
    const auto file = fileFromPath (kind == ValueScanner::String ? StringType::decodeQuoted (token) : token);

    if (auto* p = pointer (data))
        *p = file;
    else
        data.setPointer (new juce::File (file));
    return true;
}
}
