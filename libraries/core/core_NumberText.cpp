#include <core/core_NumberText.h>

#include <array>
#include <charconv>
#include <cmath>
#include <climits>
#include <system_error>

namespace core
{
namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed (std::string_view text) noexcept
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);
    return text;
}

bool equalsIgnoringCase (std::string_view text, std::string_view lowerWord) noexcept
{
    if (text.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        auto c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

std::string nonFinite (double x)
{
    if (std::isnan (x))
        return "nan";
    return x < 0 ? "-inf" : "inf";
}

// std::to_chars in general form with a precision is printf's %g with that
// precision, in the C locale whatever the process locale is.
std::string formatGeneral (double x, int precision)
{
    std::array<char, 64> buffer {};
    auto [end, error] = std::to_chars (buffer.data(), buffer.data() + buffer.size(), x,
                                       std::chars_format::general, precision);
    if (error != std::errc())
        return {};
    return std::string (buffer.data(), end);
}
} // namespace

std::string formatNumber (double x)
{
    if (! std::isfinite (x))
        return nonFinite (x);
    return formatGeneral (x, 9);
}

std::string formatNumberExact (double x)
{
    if (! std::isfinite (x))
        return nonFinite (x);
    std::array<char, 64> buffer {};
    auto [end, error] = std::to_chars (buffer.data(), buffer.data() + buffer.size(), x);
    if (error != std::errc())
        return {};
    return std::string (buffer.data(), end);
}

std::string formatFixed (double x, int decimals)
{
    if (! std::isfinite (x))
        return nonFinite (x);
    decimals = decimals < 0 ? 0 : (decimals > 350 ? 350 : decimals);
    std::array<char, 720> buffer {};
    auto [end, error] = std::to_chars (buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return {};
    return std::string (buffer.data(), end);
}

std::string formatInteger (int64_t x)
{
    std::array<char, 32> buffer {};
    auto [end, error] = std::to_chars (buffer.data(), buffer.data() + buffer.size(), x);
    return error == std::errc() ? std::string (buffer.data(), end) : std::string();
}

std::optional<double> parseNumber (std::string_view text)
{
    text = trimmed (text);
    if (text.empty())
        return std::nullopt;

    bool negative = false;
    auto body = text;
    if (body.front() == '+' || body.front() == '-')
    {
        negative = body.front() == '-';
        body.remove_prefix (1);
    }
    if (body.empty() || body.front() == '+' || body.front() == '-')
        return std::nullopt;

    if (equalsIgnoringCase (body, "inf") || equalsIgnoringCase (body, "infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (equalsIgnoringCase (body, "nan"))
        return std::nan ("");

    // Only decimal digits, one point and one exponent: from_chars alone would
    // also take "inf", "nan(...)" and hexadecimal-looking forms in places.
    bool digits = false;
    bool point = false;
    size_t i = 0;
    for (; i < body.size(); ++i)
    {
        const char c = body[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && ! point)
            point = true;
        else
            break;
    }
    if (! digits)
        return std::nullopt;
    if (i < body.size())
    {
        if (body[i] != 'e' && body[i] != 'E')
            return std::nullopt;
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        if (i == body.size())
            return std::nullopt;
        for (; i < body.size(); ++i)
            if (body[i] < '0' || body[i] > '9')
                return std::nullopt;
    }

    double value = 0.0;
    auto [end, error] = std::from_chars (body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (end != body.data() + body.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
    {
        // Below the smallest double is zero; beyond the largest is refused.
        bool allZeroOrTiny = false;
        const auto e = body.find_first_of ("eE");
        if (e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-')
            allZeroOrTiny = true;
        if (! allZeroOrTiny)
            return std::nullopt;
        value = 0.0;
    }
    else if (error != std::errc())
    {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> parseNumber (std::string_view text, double low, double high)
{
    const auto value = parseNumber (text);
    if (! value || ! (*value >= low && *value <= high))
        return std::nullopt;
    return value;
}

std::optional<int64_t> parseInteger (std::string_view text, int64_t low, int64_t high)
{
    text = trimmed (text);
    if (text.empty())
        return std::nullopt;
    if (text.front() == '+')
    {
        text.remove_prefix (1);
        if (text.empty() || text.front() == '-' || text.front() == '+')
            return std::nullopt;
    }

    int64_t value = 0;
    auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<int> parseInt (std::string_view text)
{
    const auto value = parseInteger (text, INT_MIN, INT_MAX);
    if (! value)
        return std::nullopt;
    return (int) *value;
}

int64_t parseLeadingInteger (std::string_view text, int64_t low, int64_t high)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Kept within one digit of INT64_MAX, so neither the sum nor the sign overflows.
    int64_t value = 0;
    constexpr int64_t cap = INT64_MAX / 10;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value < cap ? value * 10 + (text[i] - '0') : INT64_MAX;
    if (negative)
        value = value == INT64_MAX ? INT64_MIN : -value;
    return value < low ? low : (value > high ? high : value);
}
} // namespace core
