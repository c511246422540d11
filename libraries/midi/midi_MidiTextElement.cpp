#include "midi_MidiTextElement.h"
#include "midi_MidiSequence.h"

namespace midi
{
DenonMidiTextElement::DenonMidiTextElement (std::vector<int> h, std::vector<int> l, std::map<int, int> table)
    : high (std::move (h)), low (std::move (l)), codes (std::move (table))
{
}

int DenonMidiTextElement::getDisplayCode (juce::juce_wchar c)
{
    const int key = (int) (c & 0xffff);
    auto it = codes.find (key);
    if (it == codes.end())
        it = codes.emplace (key, 0x10).first;
    return it->second;
}

void DenonMidiTextElement::getMessages (juce::juce_wchar c, int position, int channel, MidiEvent& highEvent, MidiEvent& lowEvent)
{
    const int code = getDisplayCode (c);
    // A channel outside 1 to 16 is refused when the document is read; here
    // it is kept inside the status byte's channel bits.
    const auto status = (juce::uint8) (0xb0 | ((channel - 1) & 0x0f));
    highEvent = MidiEvent (juce::MidiMessage (status, high[(size_t) position] & 0x7f, (code >> 4) & 0x0f));
    lowEvent = MidiEvent (juce::MidiMessage (status, low[(size_t) position] & 0x7f, code & 0x0f));
}

void DenonMidiTextElement::render (const juce::String& text, MidiSequence& sequence, int channel)
{
    const int n = getNumPositions();
    const int length = text.length();
    for (int p = 0; p < n; ++p)
    {
        MidiEvent h, l;
        getMessages (p < length ? text[p] : ' ', p, channel, h, l);
        sequence.addStep (h, 0);
        sequence.addStep (l, 0);
    }
}

void DenonMidiTextElement::getBlankEvents (std::vector<MidiEvent>& out, int channel)
{
    for (int p = 0; p < getNumPositions(); ++p)
    {
        MidiEvent h, l;
        getMessages (' ', p, channel, h, l);
        out.push_back (h);
        out.push_back (l);
    }
}

namespace
{
// Printable ASCII shows its own code on both models, up to the right brace;
// the tilde has no entry. Later rows replace earlier ones.
std::map<int, int> printableTable()
{
    std::map<int, int> table;
    for (int c = 0x20; c <= 0x7d; ++c)
        table[c] = c;
    return table;
}

// Accented letters and symbols of the displays' upper code pages (Latin-1
// characters onto the glyphs that show them).
std::map<int, int> hc4500Table()
{
    auto table = printableTable();
    table[0x24] = 0xab; // dollar sign
    table[0x69] = 0x9e; // lower-case i
    const std::pair<int, int> extra[] = { { 0xe0, 0x80 }, { 0xe1, 0x81 }, { 0xe2, 0x82 }, { 0xe4, 0x83 },
                                          { 0xe7, 0x84 }, { 0xe8, 0x85 }, { 0xe9, 0x86 }, { 0xea, 0x87 },
                                          { 0xeb, 0x88 }, { 0xee, 0x89 }, { 0xef, 0x8a }, { 0xf4, 0x8b },
                                          { 0xf6, 0x8c }, { 0xf9, 0x8d }, { 0xfb, 0x8e }, { 0xfc, 0x90 },
                                          { 0xc4, 0x91 }, { 0xd6, 0x92 }, { 0xdc, 0x93 }, { 0xdf, 0x94 },
                                          { 0xf1, 0x95 }, { 0xd1, 0x96 }, { 0xb0, 0xa1 } };
    for (auto [c, code] : extra)
        table[c] = code;
    return table;
}

std::map<int, int> s3700Table()
{
    auto table = printableTable();
    const std::pair<int, int> extra[] = { { 0xe0, 0xc0 }, { 0xe1, 0xc1 }, { 0xe2, 0xc2 }, { 0xe4, 0xc4 },
                                          { 0xe7, 0xc7 }, { 0xe8, 0xc8 }, { 0xe9, 0xc9 }, { 0xea, 0xca },
                                          { 0xeb, 0xcb }, { 0xee, 0xce }, { 0xef, 0xcf }, { 0xf1, 0xd1 },
                                          { 0xf4, 0xd4 }, { 0xf6, 0xd6 }, { 0xf9, 0xd9 }, { 0xfb, 0xdb },
                                          { 0xfc, 0xdc }, { 0xdf, 0xdf }, { 0xb0, 0xb0 } };
    for (auto [c, code] : extra)
        table[c] = code;
    return table;
}

const std::vector<int> hcLine1High { 0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d };
const std::vector<int> hcLine1Low { 0x21, 0x22, 0x23, 0x24, 0x25, 0x27, 0x28, 0x29, 0x2a, 0x2b, 0x2c, 0x2d };
const std::vector<int> hcLine2High { 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19 };
const std::vector<int> hcLine2Low { 0x2e, 0x2f, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39 };

std::vector<int> joined (const std::vector<int>& a, std::initializer_list<int> b)
{
    auto r = a;
    r.insert (r.end(), b);
    return r;
}
}

DenonMidiTextElement* getDenonHC4500_1Element()
{
    static DenonMidiTextElement line (hcLine1High, hcLine1Low, hc4500Table());
    return &line;
}

DenonMidiTextElement* getDenonHC4500_2Element()
{
    static DenonMidiTextElement line (hcLine2High, hcLine2Low, hc4500Table());
    return &line;
}

DenonMidiTextElement* getDenonS3700_1Element()
{
    static DenonMidiTextElement line (joined (hcLine1High, { 0x58, 0x59, 0x5a, 0x5b }),
                                      joined (hcLine1Low, { 0x5c, 0x5d, 0x5e, 0x5f }), s3700Table());
    return &line;
}

DenonMidiTextElement* getDenonS3700_2Element()
{
    static DenonMidiTextElement line (joined (hcLine2High, { 0x6c, 0x6d, 0x6e, 0x6f }),
                                      joined (hcLine2Low, { 0x70, 0x75, 0x76, 0x77 }), s3700Table());
    return &line;
}

MidiTextElement* findMidiTextElement (const juce::String& kind)
{
    if (kind == "DENONHC4500_1") return getDenonHC4500_1Element();
    if (kind == "DENONHC4500_2") return getDenonHC4500_2Element();
    if (kind == "DENONS3700_1") return getDenonS3700_1Element();
    if (kind == "DENONS3700_2") return getDenonS3700_2Element();
    return nullptr;
}
}
