// The stored form of beat grids: one "BeatGrid" element with "Info" (the
// grid's fields) and "Data" (what the kind needs: a first beat, the beats, or
// one "SubGrid" per sub-grid).

#include "tracks_BeatGrid.h"

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <cmath>

namespace tracks
{
namespace
{
/** Positions, lengths and offsets beyond this (about 24 days) are not of
    any track. */
constexpr double maximumMilliseconds = 2147483648.0; // 2^31

/** An attribute's number through the XML library's conversion, or the
    default when absent. False for a text that is not finite ("nan", "inf",
    "1e400") or beyond the limit. */
bool readNumber (const juce::XmlElement& e, const char* name, double defaultValue, double limit, double& out)
{
    if (! e.hasAttribute (name))
    {
        out = defaultValue;
        return true;
    }
    const auto text = e.getStringAttribute (name).trim().toLowerCase();
    if (text.contains ("nan") || text.contains ("inf"))
        return false;
    out = text.getDoubleValue();
    return std::isfinite (out) && std::abs (out) <= limit;
}

/** A 32-bit integer attribute, or the default when absent; false when the
    text's number lies outside 32 bits. */
bool readInteger (const juce::XmlElement& e, const char* name, int defaultValue, int& out)
{
    double number = 0.0;
    if (! readNumber (e, name, (double) defaultValue, 2147483648.0, number))
        return false;
    if (number < -2147483648.0 || number > 2147483647.0)
        return false;
    out = e.hasAttribute (name) ? e.getIntAttribute (name) : defaultValue;
    return true;
}

struct InfoFields
{
    double bpm = 0.0, trackLength = 0.0, gridStart = 0.0;
    int masterDownBeat = 0, flags = 0;
};

bool readInfo (const juce::XmlElement& info, InfoFields& fields)
{
    return readNumber (info, "Bpm", 0.0, maximumMilliseconds, fields.bpm)
           && readNumber (info, "TrackLength", 0.0, maximumMilliseconds, fields.trackLength)
           && readNumber (info, "GridStart", 0.0, maximumMilliseconds, fields.gridStart)
           && readInteger (info, "MasterDownBeat", 0, fields.masterDownBeat) && readInteger (info, "Flags", 0, fields.flags);
}
}

std::unique_ptr<juce::XmlElement> BeatGridBase::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("BeatGrid");
    auto* info = element->createNewChildElement ("Info");
    info->setAttribute ("Bpm", tempo);
    info->setAttribute ("TrackLength", trackLength);
    info->setAttribute ("GridStart", gridStart);
    info->setAttribute ("MasterDownBeat", masterDownBeat);
    info->setAttribute ("Flags", flags);
    auto* data = element->createNewChildElement ("Data");
    writeData (*data);
    return element;
}

bool BeatGridBase::fromXml (const juce::XmlElement& element)
{
    if (element.getTagName() != "BeatGrid")
        return false;
    const auto* info = element.getChildByName ("Info");
    const auto* data = element.getChildByName ("Data");
    if (info == nullptr || data == nullptr)
        return false;

    InfoFields fields;
    if (! readInfo (*info, fields))
        return false;

    tempo = fields.bpm;
    trackLength = fields.trackLength;
    gridStart = fields.gridStart;
    masterDownBeat = fields.masterDownBeat;
    flags = fields.flags;
    return readData (*data);
}

//==============================================================================
bool StraightBeatGrid::writeData (juce::XmlElement& data) const
{
    data.createNewChildElement ("FirstBeat")->setAttribute ("Position", firstBeat);
    return true;
}

bool StraightBeatGrid::readData (const juce::XmlElement& data)
{
    // The grid steps beat by beat from its first beat: it needs a tempo.
    if (! (tempo > 0.0 && tempo < 1000.0))
        return false;

    const auto* first = data.getChildByName ("FirstBeat");
    if (first == nullptr)
        return false;

    double position = -1.0;
    if (! readNumber (*first, "Position", -1.0, maximumMilliseconds, position))
        return false;
    if (position < 0.0)
    {
        firstBeat = 0.0;
        return false;
    }
    firstBeat = position;
    return true;
}

bool GenericBeatGrid::writeData (juce::XmlElement& data) const
{
    for (const auto& beat : beats)
    {
        auto* e = data.createNewChildElement ("Beat");
        e->setAttribute ("Position", beat.position);
        e->setAttribute ("Flags", (int) beat.flags);
    }
    return true;
}

bool GenericBeatGrid::readData (const juce::XmlElement& data)
{
    std::vector<Beat> read;
    for (const auto* e : data.getChildWithTagNameIterator ("Beat"))
    {
        double position = -1.0;
        int beatFlags = 0;
        if (! readNumber (*e, "Position", -1.0, maximumMilliseconds, position) || ! readInteger (*e, "Flags", 0, beatFlags))
            return false;
        if (position < 0.0)
            continue;
        read.push_back ({ position, (uint8_t) (beatFlags & 0xff) });
    }
    beats = std::move (read);
    sortBeats();
    return true;
}

bool ComposedBeatGrid::writeData (juce::XmlElement& data) const
{
    for (const auto& sub : subGrids)
    {
        auto element = sub->toXml();
        auto* subElement = data.createNewChildElement ("SubGrid");
        for (int i = 0; i < element->getNumAttributes(); ++i)
            subElement->setAttribute (element->getAttributeName (i), element->getAttributeValue (i));
        for (auto* child : element->getChildIterator())
            subElement->addChildElement (new juce::XmlElement (*child));
    }
    return true;
}

bool ComposedBeatGrid::readData (const juce::XmlElement& data)
{
    subGrids.clear();
    for (const auto* child : data.getChildIterator())
    {
        if (child->getTagName() != "SubGrid")
        {
            subGrids.clear();
            return false;
        }

        juce::XmlElement element ("BeatGrid");
        for (int i = 0; i < child->getNumAttributes(); ++i)
            element.setAttribute (child->getAttributeName (i), child->getAttributeValue (i));
        for (const auto* grandChild : child->getChildIterator())
            element.addChildElement (new juce::XmlElement (*grandChild));

        juce::String error;
        auto sub = BeatGrid::fromXml (element, error);
        if (error.isEmpty())
            subGrids.push_back (std::move (sub));
    }
    sortSubGrids();
    return true;
}

//==============================================================================
std::unique_ptr<BeatGridBase> BeatGrid::fromXml (const juce::XmlElement& element, juce::String& error)
{
    error = {};
    auto failed = [&error]
    {
        error = "Error";
        return std::unique_ptr<BeatGridBase> (new EmptyBeatGrid());
    };

    const auto* info = element.getChildByName ("Info");
    if (info == nullptr)
        return failed();

    InfoFields fields;
    if (! readInfo (*info, fields))
        return failed();

    std::unique_ptr<BeatGridBase> grid;
    const int f = fields.flags;
    if ((f & BeatGridBase::composed) != 0)
        grid = std::make_unique<ComposedBeatGrid> (fields.bpm, fields.trackLength, fields.gridStart, f);
    else if ((f & BeatGridBase::constantTempo) != 0)
        grid = std::make_unique<StraightBeatGrid> (fields.bpm, 0.0, fields.trackLength, fields.gridStart, f);
    else if ((f & BeatGridBase::genericMask) != 0)
        grid = std::make_unique<GenericBeatGrid> (fields.bpm, fields.trackLength, fields.gridStart, f & BeatGridBase::genericMask);
    else
        grid = std::make_unique<EmptyBeatGrid>();

    if (! grid->fromXml (element))
        return failed();
    return grid;
}

std::unique_ptr<BeatGridBase> BeatGrid::fromXmlText (const juce::String& text, juce::String& error)
{
    auto parsed = xmlsafe::parse (text, "beat grid");
    if (! parsed)
    {
        error = parsed.getErrorMessage();
        return std::make_unique<EmptyBeatGrid>();
    }
    return fromXml (*parsed.element, error);
}
}
