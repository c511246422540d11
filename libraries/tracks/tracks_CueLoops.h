#pragma once

// The 25 numbered cue points and loops of a track, with the compact
// MessagePack form the collection stores (property "cueLoops").

#include <stuff/stuff_BinaryStreams.h>

#include <lube/objects/lube_Comparable.h>

#include <array>

namespace tracks
{
/** Slots 0 to 24, each unoccupied or holding a start and an end in ms (equal
    for a cue point, different for a loop) and a name of at most 16
    characters. Slot 8 is the track's cue point. Indices outside 0 to 24 are
    refused (false, nothing changed). Shared by reference through the value of
    the "cueLoops" property; changed in place on the message thread. */
class CueLoops : public lube::Comparable
{
public:
    static constexpr int numSlots = 25;
    static constexpr int maximumNameLength = 16;
    /** Longer stored names are cut to this many bytes when read. */
    static constexpr int maximumStoredNameBytes = 127;

    CueLoops();
    CueLoops (const CueLoops& other);
    CueLoops& operator= (const CueLoops& other);
    ~CueLoops() override;

    static bool isValidIndex (int index) noexcept { return index >= 0 && index < numSlots; }

    bool contains (int index) const;
    int getNumOccupied() const;
    uint32_t getPresenceMask() const noexcept { return mask; }

    /** False when the slot is not occupied (outputs untouched). */
    bool getCueLoop (int index, double& start, double& end) const;
    /** The name, empty when the slot is not occupied. */
    juce::String getName (int index) const;

    /** Occupies the slot, or replaces start and end where they differ by
        more than 2^-52; true when something changed. */
    bool setCueLoop (int index, double start, double end);
    bool setCuePoint (int index, double position) { return setCueLoop (index, position, position); }
    /** Keeps the first 16 characters; true when the name changed. False for
        an unoccupied slot. */
    bool setName (int index, const juce::String& text);
    /** Empties the slot; false when it was not occupied. */
    bool remove (int index);

    /** Writes nothing for an empty set, else one array of the occupied slots
        in index order, each [index, start, end] or [index, start, end, name
        bytes]. */
    void pack (binary::Output& output) const;

    /** Adds what the input holds; false on any malformed element (what was
        read before it stays). No data at all is an empty set (true). */
    bool unpack (binary::Input& input);

    // lube::Comparable: only other sets compare. 0 for equal contents, else
    // by the number of occupied slots, then slot by slot.
    bool canCompare (const lube::Comparable& other) const override;
    int32_t compare (const lube::Comparable& other) const override;

    bool operator== (const CueLoops& other) const;
    bool operator!= (const CueLoops& other) const { return ! operator== (other); }

    const juce::String& getClassName() const override;

private:
    struct Slot
    {
        double start = 0.0, end = 0.0;
    };

    std::array<Slot, numSlots> slots {};
    uint32_t mask = 0;
    // Indexed by slot, as far as the last slot with a name (a missing one reads empty).
    juce::StringArray names;
    void storeName (int index, const juce::String& name);
};
}
