#include <skarn/skarn_LayoutRectangle.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace skarn
{
namespace
{
// Results stay well inside the integer range, so that a rectangle's right
// and bottom edges can still be computed.
constexpr double coordinateLimit = 1 << 30;

/** The decimal number at the start of the text (white space skipped, optional
    sign, fraction and exponent); 0 when there is none or it is not finite. */
double readLeadingNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    if (first != last && *first == '+' && (last - first < 2 || first[1] != '-'))
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error != std::errc() || end == first || ! std::isfinite (value))
        return 0;
    return value;
}

double roundHalfEven (double v)
{
    // The default floating-point rounding mode rounds halves to the even neighbour.
    return std::nearbyint (juce::jlimit (-coordinateLimit, coordinateLimit, v));
}

int toCoordinate (double v)
{
    return (int) roundHalfEven (v);
}

int truncateToInt (double v)
{
    if (! std::isfinite (v))
        return 0;
    return (int) std::trunc (juce::jlimit (-coordinateLimit, coordinateLimit, v));
}

void parsePosition (const juce::String& token, double& value, uint8_t& flags)
{
    using R = LayoutRectangle;
    flags = token.containsChar ('r') ? R::anchorTrailing : token.containsChar ('c') ? R::anchorCentre : R::anchorLeading;
    const auto digits = token.removeCharacters ("rcRC");
    if (token.containsChar ('%'))
    {
        flags |= R::fromPercent;
        value = readLeadingNumber (digits.removeCharacters ("%")) / 100.0;
        return;
    }
    flags |= token.containsChar ('R') ? R::fromTrailing : token.containsChar ('C') ? R::fromCentre : R::fromLeading;
    value = readLeadingNumber (digits);
}

void parseSize (const juce::String& token, double& value, uint8_t& mode)
{
    using R = LayoutRectangle;
    if (token.containsChar ('%'))
    {
        mode = R::percent;
        value = readLeadingNumber (token.upToFirstOccurrenceOf ("%", false, false)) / 100.0;
        return;
    }
    mode = token.containsChar ('M') ? R::parentMinus : R::absolute;
    value = readLeadingNumber (token);
}

/** One axis: the position and the size against origin o and extent e. */
void computeAxis (double value, uint8_t flags, double sizeValue, uint8_t mode, int o, int e, int& position, int& size)
{
    using R = LayoutRectangle;
    double s;
    if (mode == R::percent)
        s = roundHalfEven (sizeValue * e);
    else if (mode == R::parentMinus)
        s = juce::jmax (0.0, e - roundHalfEven (sizeValue));
    else
        s = roundHalfEven (sizeValue);

    double reference;
    if ((flags & R::fromPercent) != 0)
        reference = e * value + o;
    else if ((flags & R::fromTrailing) != 0)
        reference = (double) o + e - value;
    else if ((flags & R::fromCentre) != 0)
        reference = value + o + e / 2;
    else
        reference = value + o;

    double p = reference;
    if ((flags & R::anchorTrailing) != 0)
        p = reference - s;
    else if ((flags & R::anchorCentre) != 0)
        p = reference - s * 0.5;

    position = toCoordinate (p);
    size = toCoordinate (s);
}
}

LayoutRectangle& LayoutRectangle::parse (const juce::String& text)
{
    // Every separator ends a token, so two in a row give an empty one.
    juce::String tokens[4];
    int index = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && index < 4;)
    {
        const auto c = p.getAndAdvance();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++index;
        else
            tokens[index] += juce::String::charToString (c);
    }
    parsePosition (tokens[0], x, xFlags);
    parsePosition (tokens[1], y, yFlags);
    parseSize (tokens[2], width, widthMode);
    parseSize (tokens[3], height, heightMode);
    return *this;
}

juce::Rectangle<int> LayoutRectangle::computeBounds (juce::Rectangle<double> parent) const
{
    int left, top, w, h;
    computeAxis (x, xFlags, width, widthMode, truncateToInt (parent.getX()), truncateToInt (parent.getWidth()), left, w);
    computeAxis (y, yFlags, height, heightMode, truncateToInt (parent.getY()), truncateToInt (parent.getHeight()), top, h);
    return { left, top, w, h };
}

void LayoutRectangle::applyTo (juce::Component& component) const
{
    juce::Rectangle<int> area;
    if (auto* parent = component.getParentComponent())
        area = parent->getLocalBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds()))
        area = display->userArea.withZeroOrigin();
    component.setBounds (computeBounds (area.toDouble()));
}
}
