#include <druvo/base/druvo_TextFunctions.h>

#include <skarn_text/skarn_Strings.h>

#include <unicode/ucnv.h>

#include <cstring>
#include <limits>
#include <vector>

namespace druvo
{
juce::String toZeroPaddedString (uint64_t value, int minimumDigits)
{
    int digits = 1;
    for (auto rest = value; rest > 9; rest /= 10)
        ++digits;

    static constexpr const char* zeros = "0000000000000000";
    const int padding = juce::jlimit (0, 16, minimumDigits - digits);
    return juce::String (zeros + (16 - padding)) + juce::String ((juce::uint64) value);
}

juce::String textFromUtf8 (const void* bytes, size_t size)
{
    return skarn::stringFromUtf8 (bytes, size);
}

juce::String encodeDisplayText (const juce::String& text)
{
    const auto utf16 = text.toUTF16();
    const auto sourceBytes = (size_t) juce::CharPointer_UTF16 (utf16).sizeInBytes() - sizeof (juce::CharPointer_UTF16::CharType);
    if (sourceBytes == 0 || sourceBytes > (size_t) (std::numeric_limits<int32_t>::max() / 2))
        return {};

    // The framework's UTF-16 is the machine's byte order; ICU is told which.
    std::vector<char> source (sourceBytes + 2, 0);
    std::memcpy (source.data(), utf16.getAddress(), sourceBytes);
    std::vector<char> target (sourceBytes + 2, 0);

    UErrorCode status = U_ZERO_ERROR;
    const auto length = ucnv_convert ("ASCII", juce::ByteOrder::isBigEndian() ? "UTF-16BE" : "UTF-16LE",
                                      target.data(), (int32_t) target.size() - 1, source.data(),
                                      (int32_t) sourceBytes, &status);
    if (U_FAILURE (status) || length <= 0)
        return {};
    return juce::String::fromUTF8 (target.data(), juce::jmin (length, (int32_t) target.size() - 1));
}
}
