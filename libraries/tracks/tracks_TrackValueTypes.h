#pragma once

// The value types of track fields. Each keeps its lube base type's data cell
// and overrides only what is particular to the field: display range, number
// formatter, display text, order, and the list of choices.

#include <lube/types/lube_AtomicStringType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_FloatType.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_Range.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Uint32Type.h>

namespace tracks
{
/** A numeric type shown through its own range and formatter: the display
    text is the formatter's text while the range contains the number (each
    limit closed or open), else empty. */
template <class Base>
class RangedNumericType : public Base
{
public:
    using Data = lube::ValueData;

    /** The range with its limits, default and step. */
    virtual lube::NumericRange makeRange() const = 0;
    virtual int getFormatterDecimals() const { return Base::getDecimals(); }
    virtual bool isNotANumberEmpty() const { return false; }

    void getNumericRange (const Data&, lube::NumericRange& range) const override { range = makeRange(); }

    std::unique_ptr<lube::NumberFormatter> createNumberFormatter (const Data&) const override
    {
        return std::make_unique<lube::DecimalNumberFormatter> (getFormatterDecimals(), juce::String(), isNotANumberEmpty());
    }

    juce::String prettyPrint (const Data& data) const override
    {
        const double x = this->getNumeric (data);
        if (! makeRange().contains (x))
            return {};
        const lube::DecimalNumberFormatter formatter (getFormatterDecimals(), {}, isNotANumberEmpty());
        return formatter.format (x);
    }
};

/** Orders not-a-number first and equal to itself, so that sorts see a
    strict weak order. */
int32_t compareNotANumberFirst (double a, double b) noexcept;

//==============================================================================
/** Gain in dB, shown with one decimal within [-12, +12]. */
class GainType : public RangedNumericType<lube::FloatType>
{
    LUBE_DECLARE_TYPE_INSTANCE (GainType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    lube::NumericRange makeRange() const override;
    int getFormatterDecimals() const override { return 1; }
    bool isNotANumberEmpty() const override { return true; }

protected:
    GainType() = default;
};

/** Tempo in BPM, shown with two decimals within [40, 500[; grouped into
    classes of 10 BPM. */
class TempoType : public RangedNumericType<lube::DoubleType>
{
    LUBE_DECLARE_TYPE_INSTANCE (TempoType)
    lube::NumericRange makeRange() const override;
    int getFormatterDecimals() const override { return 2; }
    int32_t compare (const Data& a, const Data& b) const override { return compareNotANumberFirst (read (a), read (b)); }
    bool isClassifiable (const Data&) const override { return true; }
    lube::Classifier* getClassifier (const Data&) const override;

protected:
    TempoType() = default;
};

/** Disc number, shown within [1, 99]. */
class DiscType : public RangedNumericType<lube::Int16Type>
{
    LUBE_DECLARE_TYPE_INSTANCE (DiscType)
    lube::NumericRange makeRange() const override;

protected:
    DiscType() = default;
};

class PlayCountType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (PlayCountType)

protected:
    PlayCountType() = default;
};

/** Track number, shown within [1, 99]. */
class TrackIndexType : public RangedNumericType<lube::Int32Type>
{
    LUBE_DECLARE_TYPE_INSTANCE (TrackIndexType)
    lube::NumericRange makeRange() const override;

protected:
    TrackIndexType() = default;
};

/** Year, shown within ]0, 9999]; its default is the current year. */
class YearType : public RangedNumericType<lube::Int32Type>
{
    LUBE_DECLARE_TYPE_INSTANCE (YearType)
    lube::NumericRange makeRange() const override;

protected:
    YearType() = default;
};

/** A code of the file-format table (0 "Unknown" to 19 "WEBM File"), ordered
    by its text without regard to case; other codes show empty and sort first. */
class FileFormatType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (FileFormatType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;

    static constexpr int numFormats = 20;
    /** The code's text, or empty outside the table. */
    static juce::String getFormatName (int code);

    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override;
    bool isEnumerable (const Data&) const override { return true; }
    lube::Index getNumItems (const Data&) const override { return lube::Index (numFormats); }
    lube::Index getItemIndex (const Data& data) const override { return lube::Index (read (data)); }
    void setItemIndex (Data& data, lube::Index index) const override;
    juce::String prettyPrint (const Data& data) const override { return getFormatName (read (data)); }

protected:
    FileFormatType() = default;
};

/** Kbps, negative for a variable bit rate: "320 kbps", "192 kbps (VBR)". */
class BitRateType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (BitRateType)
    juce::String prettyPrint (const Data& data) const override;

protected:
    BitRateType() = default;
};

/** Bits per sample: "1 bit", "24 bits"; 0 shows empty. */
class BitDepthType : public lube::Uint32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (BitDepthType)
    juce::String prettyPrint (const Data& data) const override;

protected:
    BitDepthType() = default;
};

class GenreType : public lube::LimitedInsensitiveStringType
{
    LUBE_DECLARE_TYPE_INSTANCE (GenreType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;

protected:
    GenreType() = default;
};

class KeyType : public lube::AtomicStringType
{
    LUBE_DECLARE_TYPE_INSTANCE (KeyType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;

protected:
    KeyType() = default;
};

/** 0 "Music", 1 "Video", 2 "Unknown". */
class MediaTypeType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (MediaTypeType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;

    static constexpr int numKinds = 3;
    bool isEnumerable (const Data&) const override { return true; }
    lube::Index getNumItems (const Data&) const override { return lube::Index (numKinds); }
    lube::Index getItemIndex (const Data& data) const override { return lube::Index (read (data)); }
    void setItemIndex (Data& data, lube::Index index) const override;
    juce::String prettyPrint (const Data& data) const override;

protected:
    MediaTypeType() = default;
};

/** A string type whose choices are a fixed list of texts. */
class OptionStringType : public lube::StringType
{
public:
    /** The texts stored for the options, in order (untranslated). */
    virtual const juce::StringArray& getStoredOptions() const = 0;

    bool isEnumerable (const Data&) const override { return true; }
    lube::Index getNumItems (const Data&) const override { return lube::Index ((int64_t) getStoredOptions().size()); }
    /** The position of the option whose translated text equals the cell's
        text exactly; 0 when none does. */
    lube::Index getItemIndex (const Data& data) const override;
    /** Stores the translated text of the option; an index outside the list
        leaves the cell unchanged. */
    void setItemIndex (Data& data, lube::Index index) const override;
};

/** "width x height", ordered by pixel count. */
class ResolutionType : public OptionStringType
{
    LUBE_DECLARE_TYPE_INSTANCE (ResolutionType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;

    /** "FullHD 1080p", "HDTV 720p", ... */
    static const juce::StringArray& getLabels();
    const juce::StringArray& getStoredOptions() const override;
    /** The pixel count of a "width x height" text (x without regard to case). */
    static int64_t getArea (const juce::String& text);
    int32_t compare (const Data& a, const Data& b) const override;
    /** The area: sorts read each text once. */
    bool getSortKey (const Data& data, int64_t& key) const override;
    /** Ordered by area, not by text. */
    bool appendSortText (const Data&, std::vector<juce::juce_wchar>&) const override { return false; }

protected:
    ResolutionType() = default;
};

/** "8 bits" ... "24 bits"; string order. */
class ColorBitDepthType : public OptionStringType
{
    LUBE_DECLARE_TYPE_INSTANCE (ColorBitDepthType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    const juce::StringArray& getStoredOptions() const override;

protected:
    ColorBitDepthType() = default;
};

/** "width:height", ordered by ratio in thousandths. */
class AspectRatioType : public OptionStringType
{
    LUBE_DECLARE_TYPE_INSTANCE (AspectRatioType)
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;
    const juce::StringArray& getStoredOptions() const override;
    /** width / height; 0 for a zero divisor or text that does not parse. */
    static double getRatio (const juce::String& text);
    int32_t compare (const Data& a, const Data& b) const override;
    /** Ordered by ratio, not by text. */
    bool appendSortText (const Data&, std::vector<juce::juce_wchar>&) const override { return false; }

protected:
    AspectRatioType() = default;
};

/** Frames per second: "25 fps"; 0 shows empty. */
class FrameRateType : public lube::DoubleType
{
    LUBE_DECLARE_TYPE_INSTANCE (FrameRateType)
    int32_t compare (const Data& a, const Data& b) const override { return compareNotANumberFirst (read (a), read (b)); }
    juce::String prettyPrint (const Data& data) const override;

protected:
    FrameRateType() = default;
};

/** Registers the track value types with lube::Types under their names and
    ids 3001 to 3017, in id order. The video types stay unregistered. */
void registerTrackValueTypes();
}
