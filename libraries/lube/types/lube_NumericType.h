#pragma once

#include <lube/types/lube_BuiltinType.h>
#include <lube/text/lube_NumberFormatter.h>
#include <lube/text/lube_NumberText.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace lube
{
/** The open interval (low, high) of the numbers a numeric type shows. */
struct NumericLimits
{
    double low = 0.0;
    double high = 1.0;

    bool contains (double x) const noexcept { return x > low && x < high; }
};

/** A number held inline: numeric access, range, number formatter, display
    text through the formatter while the number lies in the type's range. */
template <class S>
class NumericType : public BuiltinType<S>
{
public:
    using Data = ValueData;
    using BuiltinType<S>::read;

    bool isNumeric (const Data&) const override { return true; }

    double getNumeric (const Data& data) const override { return (double) read (data); }

    /** Converts toward zero to the type's width (cut, two's complement) or
        stores the float or double; never refuses. */
    bool setNumeric (Data& data, double x) const override
    {
        if constexpr (std::is_floating_point_v<S>)
        {
            data.setScalar<S> ((S) x);
        }
        else
        {
            // Toward zero into 64 bits first (saturating: the conversion of a
            // number beyond 64 bits, or of NaN, is undefined), then cut.
            int64_t wide = 0;
            if (std::isnan (x))
                wide = 0;
            else if (x >= 9223372036854775808.0)
                wide = std::is_unsigned_v<S> && x < 18446744073709551616.0 ? (int64_t) (uint64_t) x : std::numeric_limits<int64_t>::max();
            else if (x < -9223372036854775808.0)
                wide = std::numeric_limits<int64_t>::min();
            else
                wide = (int64_t) x;
            data.setScalar<S> ((S) (uint64_t) wide);
        }
        return true;
    }

    /** The open interval of the numbers that the type shows and edits. */
    virtual NumericLimits getLimits() const
    {
        if constexpr (std::is_same_v<S, float>)
            return { (double) std::numeric_limits<float>::min(), (double) std::numeric_limits<float>::max() };
        else if constexpr (std::is_same_v<S, double>)
            return { std::numeric_limits<double>::min(), std::numeric_limits<double>::max() };
        else if constexpr (sizeof (S) == 8 && std::is_unsigned_v<S>)
            return { 0.0, 18446744073709551616.0 };
        else if constexpr (sizeof (S) == 8)
            return { -9223372036854775808.0, 9223372036854775808.0 };
        else
            return { (double) std::numeric_limits<S>::min(), (double) std::numeric_limits<S>::max() };
    }

    /** Digits after the point of the type's number formatter. */
    virtual int getDecimals() const { return std::is_floating_point_v<S> ? 3 : 0; }

    /** Default 0, step 0.01, both limits open. */
    void getNumericRange (const Data&, NumericRange& range) const override
    {
        const auto limits = getLimits();
        numbertext::fillNumericRange (range, limits.low, limits.high);
    }

    std::unique_ptr<NumberFormatter> createNumberFormatter (const Data&) const override
    {
        return std::make_unique<DecimalNumberFormatter> (getDecimals(), juce::String(), false);
    }

    /** The formatter's text while the number lies in the range, else empty. */
    juce::String prettyPrint (const Data& data) const override
    {
        const double x = this->getNumeric (data);
        if (! getLimits().contains (x))
            return {};
        DecimalNumberFormatter formatter (getDecimals(), {}, false);
        return formatter.format (x);
    }

    bool isSearchable (const Data&) const override { return true; }
    /** The search's verdict on the display text. */
    bool matches (const Data& data, const TextSearch& search) const override
    {
        return numbertext::searchMatches (search, this->prettyPrint (data));
    }

    int32_t compare (const Data& a, const Data& b) const override
    {
        const S x = read (a), y = read (b);
        // NaN comes first and equals only NaN, so that sorts get a strict
        // weak order.
        if constexpr (std::is_floating_point_v<S>)
        {
            const bool nx = std::isnan (x), ny = std::isnan (y);
            if (nx || ny)
                return nx && ny ? 0 : (nx ? -1 : 1);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        else if constexpr (std::is_integral_v<S> && sizeof (S) <= 2)
        {
            return (int32_t) x - (int32_t) y;
        }
        else
        {
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    }

    juce::String serialize (const Data& data) const override
    {
        if constexpr (std::is_floating_point_v<S>)
            return numbertext::formatReal ((double) read (data));
        else if constexpr (std::is_unsigned_v<S>)
            return juce::String ((juce::uint64) read (data));
        else
            return juce::String ((juce::int64) read (data));
    }

    /** Reads what serialize writes; a number outside the type's width (or
        beyond the float or double range) is refused, not cut. */
    bool parse (Data& data, TokenStream& stream) const override
    {
        if constexpr (std::is_floating_point_v<S>)
        {
            double x = 0;
            if (! numbertext::readReal (stream, x))
                return false;
            if (std::isfinite (x) && std::abs (x) > (double) std::numeric_limits<S>::max())
                return false;
            data.setScalar<S> ((S) x);
            return true;
        }
        else if constexpr (std::is_unsigned_v<S>)
        {
            uint64_t x = 0;
            if (! numbertext::readUnsigned (stream, (uint64_t) std::numeric_limits<S>::max(), x))
                return false;
            data.setScalar<S> ((S) x);
            return true;
        }
        else
        {
            int64_t x = 0;
            if (! numbertext::readSigned (stream, (int64_t) std::numeric_limits<S>::min(), (int64_t) std::numeric_limits<S>::max(), x))
                return false;
            data.setScalar<S> ((S) x);
            return true;
        }
    }
};

/** An integer type. */
template <class S>
class IntegralType : public NumericType<S>
{
    static_assert (std::is_integral_v<S>);
};
}
