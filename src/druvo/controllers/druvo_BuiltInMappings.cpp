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

// The layout of the edition's controllers (README.md of this folder): deck A
// on MIDI channel 1, deck B on channel 2, the mixer's master section and the
// browser on channel 3.
struct InputRow
{
    const char* type;   // "Note", "CC" or "PW" (the pitch wheel)
    int parameter;
    const char* control; // the deck's control; "Mixer:" or "Tracker:" for those families, "%" the deck letter
    const char* preset;
};

const InputRow deckInputs[] = {
    { "Note", 0x10, "PlayPause", "Toggler Button" },
    { "Note", 0x11, "Cue", "Holder Button" },
    { "Note", 0x12, "CuePlay", "Trigger Button" },
    { "Note", 0x14, "Reverse", "Toggler Button" },
    { "Note", 0x18, "Locator1Control", "Holder Button" },
    { "Note", 0x19, "Locator2Control", "Holder Button" },
    { "Note", 0x1a, "Locator3Control", "Holder Button" },
    { "Note", 0x1b, "Locator4Control", "Holder Button" },
    { "Note", 0x1c, "Locator1Clear", "Trigger Button" },
    { "Note", 0x1d, "Locator2Clear", "Trigger Button" },
    { "Note", 0x1e, "Locator3Clear", "Trigger Button" },
    { "Note", 0x1f, "Locator4Clear", "Trigger Button" },
    { "Note", 0x20, "LoopIn", "Trigger Button" },
    { "Note", 0x21, "LoopOut", "Trigger Button" },
    { "Note", 0x22, "LoopOnOff", "Toggler Button" },
    { "Note", 0x23, "LoopHalve", "Trigger Button" },
    { "Note", 0x24, "LoopDouble", "Trigger Button" },
    { "Note", 0x28, "BendUp", "Holder Button" },
    { "Note", 0x29, "BendDown", "Holder Button" },
    { "Note", 0x2a, "PitchStepUp", "Holder Button" },
    { "Note", 0x2b, "PitchStepDown", "Holder Button" },
    { "Note", 0x30, "Tracker:LoadInPlayer%", "Trigger Button" },
    { "Note", 0x31, "Mixer:CueMonitor%", "Toggler Button" },
    { "CC", 0x07, "Mixer:Volume%", "Direct Fader/Knob" },
    { "CC", 0x08, "PitchValue", "Direct Fader/Knob" },
    { "CC", 0x09, "Mixer:BassGain%", "Direct Fader/Knob" },
    { "CC", 0x0a, "Mixer:MidGain%", "Direct Fader/Knob" },
    { "CC", 0x0b, "Mixer:TrebleGain%", "Direct Fader/Knob" },
    { "CC", 0x0c, "Mixer:Gain%", "Direct Fader/Knob" },
    { "PW", 0x00, "PitchBend", "Pitch Wheel" },
};

const InputRow masterInputs[] = {
    { "CC", 0x07, "Mixer:Crossfader", "Direct Fader/Knob" },
    { "CC", 0x08, "Mixer:MasterVolume", "Direct Fader/Knob" },
    { "CC", 0x09, "Mixer:CueMix", "Direct Fader/Knob" },
    { "CC", 0x0a, "Tracker:TracksBrowse", "Relative Integer Fader/Knob" },
};

// The lights: a note at 127 while the state holds.
struct LightRow
{
    int note;
    const char* control;
};

const LightRow deckLights[] = {
    { 0x10, "PlayPause" },      { 0x11, "CueDisplayOutput" }, { 0x14, "Reverse" },  { 0x15, "KeyLockOutput" },
    { 0x18, "Locator1Control" }, { 0x19, "Locator2Control" }, { 0x1a, "Locator3Control" },
    { 0x1b, "Locator4Control" }, { 0x20, "LoopInSet" },       { 0x21, "LoopOutSet" }, { 0x22, "LoopOnOff" },
    { 0x31, "Mixer:CueMonitor%" },
};

juce::String aliasOf (const juce::String& control, char deck)
{
    const auto name = control.replace ("%", juce::String::charToString ((juce::juce_wchar) deck));
    if (name.startsWith ("Mixer:"))
        return "fam(Mixer)." + name.fromFirstOccurrenceOf (":", false, false);
    if (name.startsWith ("Tracker:"))
        return "fam(Tracker)." + name.fromFirstOccurrenceOf (":", false, false);
    return "fam(Player)[" + juce::String (deck == 'A' ? "0x1" : "0x2") + "]." + name;
}

juce::String midiElement (const char* type, int parameter, int channel, const juce::String& extra = {})
{
    return juce::String ("<midi type=\"") + type + "\" parameter=\"0x" + juce::String::toHexString (parameter)
           + "\" channel=\"0x" + juce::String::toHexString (channel) + "\"" + extra + "/>";
}

juce::String inputMapping (const juce::String& events, const juce::String& alias, const char* preset)
{
    return "        <mapping><events>" + events + "</events><controls><control alias=\"" + alias
           + "\"/></controls><preset name=\"" + preset + "\"><parameters/></preset></mapping>\n";
}

juce::String outputMapping (const juce::String& alias, const juce::String& value, const juce::String& midi)
{
    return "        <mapping><control alias=\"" + alias + "\" value=\"" + value + "\"/>" + midi + "</mapping>\n";
}

juce::String layoutMappings()
{
    juce::String in, out;
    for (const char deck : { 'A', 'B' })
    {
        const int channel = deck == 'A' ? 1 : 2;
        for (const auto& row : deckInputs)
            in << inputMapping (midiElement (row.type, row.parameter, channel), aliasOf (row.control, deck), row.preset);
        // The jog: its touch (note 0x13) and its turns (CC 0x21, relative).
        in << inputMapping (midiElement ("Note", 0x13, channel) + midiElement ("CC", 0x21, channel), aliasOf ("ScratchJog", deck), "Touch");
        for (const auto& row : deckLights)
            out << outputMapping (aliasOf (row.control, deck), "true", midiElement ("Note", row.note, channel, " value=\"127\""));
        // End of the track: the light of note 0x16 blinks with the slow blinker.
        out << outputMapping (aliasOf ("EndOfTrackAlarm", deck), "true",
                              "<midi loop=\"true\"/>" + midiElement ("Note", 0x16, channel, " value=\"127\" duration=\"500\"")
                                  + midiElement ("Note", 0x16, channel, " value=\"0\" duration=\"500\""));
        // The channel's level: eight lights (notes 0x40 to 0x47) filling up.
        juce::String meter = "<midi fillingMap=\"true\"/>";
        for (int value : { 127, 0 })
            for (int light = 0; light < 8; ++light)
                meter << midiElement ("Note", 0x40 + light, channel, " value=\"" + juce::String (value) + "\"");
        out << outputMapping (juce::String ("fam(Mixer).Channel") + deck + "Meter", "%", meter);
    }
    for (const auto& row : masterInputs)
        in << inputMapping (midiElement (row.type, row.parameter, 3), aliasOf (row.control, 'A'), row.preset);
    return "      <input-mappings>\n" + in + "      </input-mappings>\n      <output-mappings>\n" + out
           + "      </output-mappings>\n";
}

bool sameController (const BuiltInController& a, const BuiltInController& b);

bool isEditionController (const BuiltInController& c)
{
    for (const auto& edition : editionControllers)
        if (sameController (c, edition))
            return true;
    return false;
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
        << (isEditionController (c) ? layoutMappings() : juce::String ("      <input-mappings/>\n      <output-mappings/>\n"))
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
