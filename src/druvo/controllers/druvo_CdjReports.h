#pragma once

// The report layouts of the Pioneer CDJ players: reading the control bits and
// counters of an input report, and building the status, text, transfer and
// locator-mark output reports. Plain functions, no state.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace druvo::cdj
{
/** The part of an input report that carries every control. */
constexpr int inputBytes = 21;
using InputReport = std::array<juce::uint8, inputBytes>;

/** The long output report and the status record inside it. */
constexpr int longReportBytes = 65;
constexpr int statusBytes = 37;
using OutputReport = std::array<juce::uint8, longReportBytes>;

inline juce::uint32 word (const InputReport& r, int first) noexcept
{
    return (juce::uint32) r[(size_t) first] | ((juce::uint32) r[(size_t) first + 1] << 8)
           | ((juce::uint32) r[(size_t) first + 2] << 16) | ((juce::uint32) r[(size_t) first + 3] << 24);
}
inline juce::uint32 wordA (const InputReport& r) noexcept { return word (r, 1); }
inline juce::uint32 wordB (const InputReport& r) noexcept { return word (r, 5); }
inline bool bitA (const InputReport& r, int n) noexcept { return ((wordA (r) >> n) & 1u) != 0; }
inline bool bitB (const InputReport& r, int n) noexcept { return ((wordB (r) >> n) & 1u) != 0; }
inline int u16 (const InputReport& r, int first) noexcept { return r[(size_t) first] | (r[(size_t) first + 1] << 8); }
inline int s16 (const InputReport& r, int first) noexcept { return (int) (juce::int16) (juce::uint16) u16 (r, first); }

/** new - old of two 16-bit counters, corrected for wrap-around with the
    thresholds 0x4FFF and 0xCF00 and the given modulus. */
int counterSteps (int newValue, int oldValue, int modulus = 0x10000) noexcept;

/** The tempo slider (bytes 13-14) as 0..1, out-of-range values clamped. */
double tempoSliderPosition (const InputReport& r) noexcept;
/** The needle search strip (bytes 19-20) as 0..1, out-of-range values clamped. */
double stripPosition (const InputReport& r) noexcept;

//==============================================================================
/** The status record: byte 1 = 1, words C (bytes 5-8) and D (bytes 9-12). */
struct StatusReport
{
    std::array<juce::uint8, statusBytes> bytes {};

    StatusReport() { bytes[1] = 1; }
    void setC (int bit, bool on) noexcept { setBit (5, bit, on); }
    void setD (int bit, bool on) noexcept { setBit (9, bit, on); }
    bool getC (int bit) const noexcept { return getBit (5, bit); }
    bool getD (int bit) const noexcept { return getBit (9, bit); }

private:
    void setBit (int first, int bit, bool on) noexcept
    {
        auto& b = bytes[(size_t) (first + bit / 8)];
        const auto mask = (juce::uint8) (1u << (bit % 8));
        b = on ? (juce::uint8) (b | mask) : (juce::uint8) (b & ~mask);
    }
    bool getBit (int first, int bit) const noexcept { return (bytes[(size_t) (first + bit / 8)] >> (bit % 8)) & 1; }
};

/** Bits 0-11 the whole tempo, bits 12-15 its tenths. */
juce::uint16 encodeTempo (double bpm) noexcept;
/** The pitch in percent times 100, rounded, limited to -10000..10000. */
juce::int16 encodePitch (double percent) noexcept;
/** The message text: whole UTF-8 characters, at most as many as the text
    has and at most 12 bytes, zero-padded. */
std::array<juce::uint8, 12> encodeMessageText (const juce::String& text);

/** The pages of a text report (types 2, 3, 4, 6): the first 64 UTF-16 units,
    16 a page, at most 4 pages; an empty text gives one empty page. */
std::vector<OutputReport> textReports (int type, const juce::String& text);

/** Cuts a stream into transfer reports: 58 payload bytes a part for types 17
    and 18, 60 for type 19. */
std::vector<OutputReport> transferReports (int type, const std::vector<juce::uint8>& stream);

/** One line of a browse list. */
struct BrowseItem
{
    juce::String text;
    int flags = 0;
    int indent = 0;
};

/** The icon code of a browse line from its flags and the player's deck (-1
    the active deck, 0 to 3 decks A to D, anything else the general rule); the
    CDJ-900 has fewer icons for the last rules. */
int browseIcon (int flags, int deck, bool cdj900 = false) noexcept;
/** The browse list stream: per line its index, icon (bit 7 on the selected
    line), indent and text as UTF-16 (at most 128 units, 64 on the CDJ-900)
    and two zero bytes. */
std::vector<juce::uint8> browseListStream (const std::vector<BrowseItem>& items, int selected, int deck,
                                           bool cdj900 = false);

/** Round half to even of v * 25 / 256 (a peak value 0..255 as a bar height). */
int barHeight (int peak) noexcept;
} // namespace druvo::cdj

namespace druvo::cdj
{
/** new - old of the rotary selector of the CDJ-400 and CDJ-350, whose
    counter wraps at 0xFFFF and is corrected only close to the wrap. */
int smallSelectorSteps (int newValue, int oldValue) noexcept;

/** The UTF-8 bytes of a text, cut at a whole character within maxBytes. */
std::vector<juce::uint8> utf8Within (const juce::String& text, size_t maxBytes);

/** The short output report of the line and two-line players. */
constexpr int shortReportBytes = 37;

/** The byte string of one line of the CDJ-850's display: a heading is its
    text and a zero byte; another line carries its icon byte (1 for no icon,
    0 for a space), its selection byte, its indent and its text cut to 13
    minus indent bytes, marked as cut with the byte 14. An empty text is one
    zero byte. */
std::vector<juce::uint8> lineStream (const juce::String& text, int icon, int indent, bool selected, bool heading);
/** A line's reports (type 8): one, or two parts of 30 bytes; bytes past 60
    are not sent. */
std::vector<OutputReport> lineReports (int line, const std::vector<juce::uint8>& stream);

/** One line of the CDJ-350's display as written into its report. */
struct TwoLineRow
{
    juce::String text;
    int icon = 0;   // 0: none
    int marker = 0; // 0: none
};
/** The CDJ-350's two-line report (type 7) of an upper and a lower line;
    texts are cut at whole characters. */
OutputReport twoLineReport (const TwoLineRow& upper, const TwoLineRow& lower);
} // namespace druvo::cdj
