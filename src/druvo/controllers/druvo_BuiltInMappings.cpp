#include <druvo/controllers/druvo_BuiltInMappings.h>

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace druvo
{
namespace
{
const std::vector<BuiltInController> familyControllers {
    { "Quorvel", "PARVO REMOTE", "2.01", "NOLVA" },
    { "Quorvel", "Parvo Control", "2.00", "Quorvel PARVO CONTROL" },
    { "Quorvel", "Parvo Control 2", "2.3 - 3 locs 3 pads", "Quorvel PARVO CONTROL 2" },
    { "Quorvel", "Parvo Control Pro", "2.3 - 3 locs 3 pads", "Quorvel PARVO CONTROL PRO" },
    { "Quorvel", "Parvo Control Pro 2", "2.30", "Quorvel PARVO CONTROL PRO 2" },
    { "Quorvel", "Zendo Control", "2.30", "Quorvel ZENDO CONTROL" },
    { "Akai", "LPD8", "2.00", "LPD8" },
    { "Akai", "MPD32", "2.00", "MPD32" },
    { "Akiyama", "Kuro / K2", "2.30", "MIDI Controller" },
    { "Allen & Heath", "Xone:DX", "1.50", "XONE:DX" },
    { "Allen & Heath", "Xone:K2", "2.00", "XONE:K2" },
    { "American Audio", "VMS2", "1.71", "VMS2" },
    { "American Audio", "VMS4", "2.00", "VMS4" },
    { "Denon", "DN-HC1000S", "1.40", "DN-HC1000S" },
    { "Denon", "DN-MC3000", "2.30", "MC3000" },
    { "Denon", "DN-MC6000", "2.30", "MC6000" },
    { "Denon", "DN-S1200", "1.50", "DN-S1200" },
    { "Denon", "DN-SC2000", "2.30", "DN-SC2000" },
    { "Denon", "MC2000", "2.30", "MC2000" },
    { "DJ-Tech", "i-Mix", "1.50", "i-Mix" },
    { "DJ-Tech", "i-Mix MK2", "1.50", "i-Mix MK2" },
    { "DJ-Tech", "i-Mix Reload", "1.50", "i-Mix Reload" },
    { "DJ-Tech", "i-Mix Reload MK2", "1.50", "i-Mix Reload MK2" },
    { "DJ-Tech", "VTT-101", "1.40", "VTT-101" },
    { "EKS", "Otus", "1.50", "Otus" },
    { "Electrix", "Tweaker", "2.30", "Tweaker" },
    { "Gemini", "FirstMix", "1.51", "firstmix" },
    { "Gemini", "FirstMIX I/O", "2.00", "FirstMIX i/O" },
    { "Gemini", "FirstMIX Pro", "2.00", "FirstMIX PRO" },
    { "GW", "MID-100", "2.0", "GW MID-100" },
    { "Hercules", "DJ Console 4-Mx", "2.30", "DJ Console 4-Mx" },
    { "Hercules", "DJ Console Mk4", "1.50", "DJ Console Mk4" },
    { "Hercules", "DJ Console Rmx", "1.50", "DJ Console Rmx" },
    { "Hercules", "DJConsole Rmx2", "2.30", "DJConsole Rmx2" },
    { "Hercules", "DJ Control Air", "2.30", "DJ Control Air" },
    { "Hercules", "DJControl Instinct", "2.30", "DJControl Instinct" },
    { "Hercules", "DJ Control MP3 e2", "1.50", "DJ Control MP3 e2" },
    { "Hercules", "DJ Control Steel", "1.50", "DJ Control Steel" },
    { "Ion", "Discover DJ", "1.40", "Discover DJ" },
    { "Kawei Electronic", "MIDI-1", "2.30", "MIDI-1" },
    { "", "MIDI 8S", "2.20", "MIDI 8S" },
    { "", "MIDI-10", "2.30", "MIDI 8" },
    { "Quorvel", "Parvo Control 2", "2.3 - 6 locators", "Quorvel PARVO CONTROL 2" },
    { "Quorvel", "Parvo Control 2", "2.3 - 6 pads", "Quorvel PARVO CONTROL 2" },
    { "Quorvel", "Parvo Control Pro", "2.3 - 6 locators", "Quorvel PARVO CONTROL PRO" },
    { "Quorvel", "Parvo Control Pro", "2.3 - 6 pads", "Quorvel PARVO CONTROL PRO" },
    { "Novation", "Dicer", "1.50", "Dicer" },
    { "Novation", "Twitch", "2.30", "Twitch" },
    { "Numark", "DJ2GO", "2.00", "DJ2GO" },
    { "Numark", "iDJ3", "1.40", "iDJ3" },
    { "Numark", "Mixdeck", "1.71", "Mixdeck" },
    { "Numark", "MixTrack Pro", "2.00", "MixTrack Pro" },
    { "Numark", "Omni Control", "1.50", "Omni Control" },
    { "Numark", "Stealth Control", "1.50", "Stealth Control" },
    { "Numark", "Total Control", "1.50", "Total Control" },
    { "Pioneer", "CDJ-350", "1.60", "PIONEER CDJ-350" },
    { "Pioneer", "CDJ-400", "1.40", "PIONEER CDJ-400" },
    { "Pioneer", "CDJ-850", "1.54", "PIONEER CDJ-850" },
    { "Pioneer", "CDJ-900", "1.40", "PIONEER CDJ-900" },
    { "Pioneer", "CDJ-2000", "1.40", "PIONEER CDJ-2000" },
    { "Pioneer", "DDJ-ERGO", "2.30", "PIONEER DDJ-ERGO" },
    { "Pioneer", "MEP-7000 (SEP-C1)", "1.40", "PIONEER MEP-7000" },
    { "Reloop", "Digital Jockey", "1.50", "Digital Jockey" },
    { "Reloop", "Digital Jockey 2", "1.50", "Digital Jockey 2" },
    { "Reloop", "Digital Jockey 3 ME", "2.00", "Digital Jockey 3 ME" },
    { "Reloop", "Spin! 2+", "1.60", "Spin! 2+" },
    { "Stanton", "SCS.3d", "1.50", "SCS.3d" },
    { "SilverCrest", "SDJ 100 A1", "2.0", "SilverCrest SDJ 100 A1" },
    { "Vestax", "PMC-05ProIV", "1.50", "PMC-05ProIV" },
    { "Vestax", "Typhoon", "2.30", "Typhoon" },
    { "Vestax", "VCI-100", "2.30", "VCI-100" },
    { "Vestax", "VCI-100MKII", "2.30", "VCI-100MKII" },
    { "Vestax", "VCI-300/VCI-300MKII", "2.30", "VCI-300" },
    { "Vestax", "VCI-380", "2.10", "VCI-380" },
    { "Vestax", "VCI-400", "2.30", "VCI-400" },
    { "Vestax", "VCM-100", "1.50", "VCM-100" },
};

const std::vector<BuiltInController> editionControllers {
    { "Akiyama", "Kuro / K2", "2.30", "MIDI Controller" },
    { "Denon", "DN-SC2000", "2.30", "DN-SC2000" },
    { "Denon", "DN-MC3000", "2.30", "MC3000" },
    { "Gemini", "FirstMIX Pro", "2.00", "FirstMIX PRO" },
    { "Gemini", "FirstMIX I/O", "2.00", "FirstMIX i/O" },
    { "Gemini", "FirstMix", "1.51", "firstmix" },
    { "GW", "MID-100", "2.0", "GW MID-100" },
    { "Kawei Electronic", "MIDI-1", "2.30", "MIDI-1" },
    { "", "MIDI 8S", "2.20", "MIDI 8S" },
    { "", "MIDI-10", "2.30", "MIDI 8" },
    { "Quorvel", "Parvo Control", "2.00", "Quorvel PARVO CONTROL" },
    { "Quorvel", "Parvo Control 2", "2.3 - 6 locators", "Quorvel PARVO CONTROL 2" },
    { "SilverCrest", "SDJ 100 A1", "2.0", "SilverCrest SDJ 100 A1" },
};

juce::String escaped (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text))
        .replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

// One document per controller and version, made once and kept to the end
// of the process; the key is the family list's position.
std::string makeDocument (const BuiltInController& c, int position)
{
    // Controller ids of the built-in documents: one range of the maker's.
    const int id = 0x51000000 + position;
    juce::String xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<main>\n"
        << "  <version major=\"1\" minor=\"0\"/>\n"
        << "  <controller kind=\"midi\">\n"
        << "    <id ID=\"" << id << "\"/>\n"
        << "    <properties Model=\"" << escaped (c.model) << "\" Manufacturer=\"" << escaped (c.manufacturer)
        << "\" Version=\"" << escaped (c.version) << "\" Publisher=\"Quorvel\" PCDevice=\"" << escaped (c.pcDevice)
        << "\" MacDevice=\"\" HiRes=\"\"/>\n"
        << "    <icon/>\n"
        << "    <mappings>\n"
        << "      <input-mappings/>\n"
        << "      <output-mappings/>\n"
        << "    </mappings>\n"
        << "  </controller>\n"
        << "</main>\n";
    return xml.toStdString();
}

const std::vector<std::string>& familyDocuments()
{
    static const std::vector<std::string> documents = []
    {
        std::vector<std::string> made;
        made.reserve (familyControllers.size());
        for (size_t i = 0; i < familyControllers.size(); ++i)
            made.push_back (makeDocument (familyControllers[i], (int) i + 1));
        return made;
    }();
    return documents;
}

bool sameController (const BuiltInController& a, const BuiltInController& b)
{
    return juce::String (a.manufacturer) == b.manufacturer && juce::String (a.model) == b.model
           && juce::String (a.version) == b.version;
}

// The Pioneer CDJ players that also speak MIDI (the nexus speaks only HID).
bool isCdjMidiController (const BuiltInController& c)
{
    if (juce::String (c.manufacturer) != "Pioneer")
        return false;
    for (const char* model : { "CDJ-350", "CDJ-400", "CDJ-850", "CDJ-900", "CDJ-2000" })
        if (juce::String (c.model) == model)
            return true;
    return false;
}

BuiltInMappingDocument entryOf (const std::string& text, bool internal)
{
    return { text.c_str(), text.size(), internal };
}
}

const std::vector<BuiltInController>& getFamilyControllers() { return familyControllers; }
const std::vector<BuiltInController>& getEditionControllers() { return editionControllers; }

void appendFamilyMappings (std::vector<BuiltInMappingDocument>& list, bool leaveOutCdjMidiMappings)
{
    const auto& documents = familyDocuments();
    for (size_t i = 0; i < documents.size(); ++i)
        if (! (leaveOutCdjMidiMappings && isCdjMidiController (familyControllers[i])))
            list.push_back (entryOf (documents[i], i == 0));
}

void appendEditionMappings (std::vector<BuiltInMappingDocument>& list)
{
    const auto& documents = familyDocuments();
    for (const auto& controller : editionControllers)
        for (size_t i = 1; i < familyControllers.size(); ++i)
            if (sameController (controller, familyControllers[i]))
            {
                list.push_back (entryOf (documents[i], false));
                break;
            }
}
} // namespace druvo
