#pragma once

// Where the beats of a track lie. Positions, lengths and offsets are in
// milliseconds from the start of the track; tempi are in beats per minute
// (one beat lasts 60000 / tempo ms). Four kinds: no beats yet, a constant
// tempo from a first beat, an explicit list of flagged beats, and a list of
// sub-grids for tracks whose tempo changes.
//
// Grids are changed on the message thread. The audio thread asks a grid it
// was handed for grid points and tempi only: getPreviousBeat, getNextBeat,
// getNearestBeat, getTempoAt, getFirstBeatPosition and
// getMasterDownBeatPosition never allocate, lock or wait.

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tracks
{
/** |x| <= 0.00001. */
inline bool isNearlyZero (double x) noexcept { return x >= -0.00001 && x <= 0.00001; }

/** A span of a track. */
struct BeatGridRange
{
    double start = 0.0, length = 0.0;
    bool operator== (const BeatGridRange& o) const noexcept { return start == o.start && length == o.length; }
};

class BeatGridBase
{
public:
    /** Grid flags ("Flags" of the stored form). */
    enum Flags : int32_t
    {
        constantTempo = 1,
        genericKept2 = 2,
        editedByUser = 4,
        composed = 8,
        genericKept16 = 16,
        genericMask = 0x16
    };

    /** Grid-point resolutions of getPreviousBeat and getNextBeat. */
    enum Resolution : int
    {
        eighthBeat = 0,
        quarterBeat = 1,
        halfBeat = 2,
        oneBeat = 3,
        twoBeats = 4,
        oneBar = 5,
        sixteenBeats = 6
    };

    /** A tempo of 0 is stored as 120. */
    BeatGridBase (double tempo, double trackLength, double gridStart, int32_t flags);
    BeatGridBase (const BeatGridBase& other);
    BeatGridBase& operator= (const BeatGridBase&) = delete;

    virtual bool isEdited() const { return (flags & editedByUser) != 0; }
    virtual bool isStraight() const { return (flags & constantTempo) != 0; }
    virtual ~BeatGridBase();

    virtual double getTempoAt (double position) const = 0;
    virtual bool isEmpty() const = 0;
    virtual void clear() = 0;
    virtual void setMasterDownBeatAt (double position) = 0;
    /** The position only chooses the sub-grid of a composed grid. */
    virtual double getMasterDownBeatPosition (double position = 0.0) const = 0;
    virtual double getFirstBeatPosition (double position = 0.0) const = 0;
    /** Tempi outside the open range 0 ... 1000, or equal to the current
        one, are ignored. */
    virtual void setTempo (double position, double tempo) = 0;
    virtual void shift (double position, double amount) = 0;
    virtual void moveBeat (double position, double amount) = 0;
    virtual void addSubGrid (double position, double tempo) = 0;
    virtual void removeSubGrid (double position) = 0;
    virtual BeatGridRange getRange (double position) const = 0;
    virtual double getPreviousBeat (double position, int resolution, double offset) const = 0;
    virtual double getNextBeat (double position, int resolution, double offset) const = 0;
    virtual juce::String getBeatLabel (double position) const = 0;
    virtual std::unique_ptr<BeatGridBase> clone() const = 0;
    /** The part from range.start on, rebased so that range.start is 0; null
        where the kind has no such part. */
    virtual std::unique_ptr<BeatGridBase> createSubGrid (BeatGridRange range) const = 0;
    virtual bool writeData (juce::XmlElement& data) const = 0;
    virtual bool readData (const juce::XmlElement& data) = 0;
    /** Draws the beats inside the view (start and length in ms) into the
        area, at a detail level of 0 (phrases only) to 7 (eighths). */
    virtual void drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                            int detail, int passedOn, bool highlight, bool style, double position);
    virtual void drawFirstBeatMarker (juce::Graphics& g, juce::Rectangle<int> area, double viewStart,
                                      double viewLength, int passedOn, bool highlight, bool style, double position);

    //==============================================================================
    /** The nearer of the previous and the next grid point; the next on a tie. */
    double getNearestBeat (double position, int resolution, double offset) const;
    /** The master downbeat on the nearer whole beat (the next on a tie);
        marks the grid as edited. */
    void setMasterDownBeatNear (double position);
    void snapGridStartToFirstBeat() { gridStart = getFirstBeatPosition (0.0); }
    bool isComposed() const noexcept { return (flags & composed) != 0; }

    /** A new "BeatGrid" element, owned by the caller. */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Reads a "BeatGrid" element into this grid (of the right kind); false
        when the element is not one or lacks "Info" or "Data", or its data do
        not fit the kind. */
    bool fromXml (const juce::XmlElement& element);

    int32_t getMasterDownBeat() const noexcept { return masterDownBeat; }
    int32_t getFlags() const noexcept { return flags; }
    void setFlags (int32_t newFlags) noexcept { flags = newFlags; }
    double getTempo() const noexcept { return tempo; }
    double getTrackLength() const noexcept { return trackLength; }
    void setTrackLength (double length) noexcept { trackLength = length; }
    double getGridStart() const noexcept { return gridStart; }
    void setGridStart (double start) noexcept { gridStart = start; }
    bool getDisplayOption() const noexcept { return displayOption; }
    void setDisplayOption (bool shown) noexcept { displayOption = shown; }

    /** The count the audio engine keeps while it holds the grid (0 at construction). */
    int incReferenceCount() noexcept { return ++referenceCount; }
    int decReferenceCount() noexcept { return --referenceCount; }
    int getReferenceCount() const noexcept { return referenceCount.load(); }

    /** Grey of every grid line. */
    static juce::Colour getLineColour() { return juce::Colour (188, 188, 188); }

protected:
    /** Marker kinds of drawing. */
    enum class Marker
    {
        firstBeat,
        phrase,
        bar
    };

    /** x of a position in the view, in single precision. */
    static int positionToX (double t, juce::Rectangle<int> area, double viewStart, double viewLength);
    static void drawTick (juce::Graphics& g, juce::Rectangle<int> area, int x, int length, float opacity);
    void drawMarkerLine (juce::Graphics& g, juce::Rectangle<int> area, int x, float opacity, Marker marker,
                         bool style, bool highlightedImages);
    static void drawSubdivisions (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                                  double beat, double interval, int detail, double limit);
    /** Draws one beat of the given classification. */
    void drawBeat (juce::Graphics& g, juce::Rectangle<int> area, int x, bool isMaster, bool isPhrase, bool isEight,
                   bool isBar, bool isThird, bool isFirst, int detail, bool highlight, bool style);

    bool displayOption = false;
    int32_t masterDownBeat = -1;
    int32_t flags = 0;
    double tempo = 120.0;
    double trackLength = 0.0;
    double gridStart = 0.0;

private:
    const juce::Image& getMarkerImage (Marker marker, bool style, bool highlighted, bool bottom);

    std::unique_ptr<juce::Image[]> markerImages; // 16 slots, made on first draw
    std::atomic<int> referenceCount { 0 };
};

/** No beats: every beat query answers the position asked. */
class EmptyBeatGrid : public BeatGridBase
{
public:
    EmptyBeatGrid();

    double getTempoAt (double) const override { return tempo; }
    bool isEmpty() const override { return true; }
    void clear() override {}
    void setMasterDownBeatAt (double) override {}
    double getMasterDownBeatPosition (double) const override { return 0.0; }
    double getFirstBeatPosition (double) const override { return 0.0; }
    void setTempo (double, double) override {}
    void shift (double, double) override {}
    void moveBeat (double, double) override {}
    void addSubGrid (double, double) override {}
    void removeSubGrid (double) override {}
    BeatGridRange getRange (double) const override { return {}; }
    double getPreviousBeat (double position, int, double) const override { return position; }
    double getNextBeat (double position, int, double) const override { return position; }
    juce::String getBeatLabel (double) const override { return {}; }
    std::unique_ptr<BeatGridBase> clone() const override;
    std::unique_ptr<BeatGridBase> createSubGrid (BeatGridRange) const override;
    bool writeData (juce::XmlElement&) const override { return true; }
    bool readData (const juce::XmlElement&) override { return true; }
    void drawBeats (juce::Graphics&, juce::Rectangle<int>, double, double, int, int, bool, bool, double) override {}
    void drawFirstBeatMarker (juce::Graphics&, juce::Rectangle<int>, double, double, int, bool, bool, double) override {}
};

/** A constant tempo from a first beat; the master downbeat index counts
    beats from the first beat. Grid points are computed arithmetically in
    constant time. */
class StraightBeatGrid : public BeatGridBase
{
public:
    StraightBeatGrid (double tempo, double firstBeat, double trackLength, double gridStart);
    StraightBeatGrid (double tempo, double firstBeat, double trackLength, double gridStart, int32_t flags);

    double getTempoAt (double) const override { return tempo; }
    bool isEmpty() const override { return gridStart > firstBeat || tempo <= 0.0; }
    void clear() override {}
    void setMasterDownBeatAt (double position) override;
    double getMasterDownBeatPosition (double = 0.0) const override;
    double getFirstBeatPosition (double = 0.0) const override { return firstBeat; }
    void setTempo (double position, double tempo) override;
    void shift (double position, double amount) override;
    void moveBeat (double position, double amount) override;
    void addSubGrid (double, double) override {}
    void removeSubGrid (double) override {}
    BeatGridRange getRange (double position) const override;
    double getPreviousBeat (double position, int resolution, double offset) const override;
    double getNextBeat (double position, int resolution, double offset) const override;
    /** "bar.beat" counted from the master downbeat (bar 1 beat 1 on it). */
    juce::String getBeatLabel (double position) const override;
    std::unique_ptr<BeatGridBase> clone() const override;
    std::unique_ptr<BeatGridBase> createSubGrid (BeatGridRange range) const override;
    bool writeData (juce::XmlElement& data) const override;
    bool readData (const juce::XmlElement& data) override;
    void drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength, int detail,
                    int passedOn, bool highlight, bool style, double position) override;

    /** Distance from the master downbeat even and not a multiple of 4. */
    bool isThirdBeatOfBar (int64_t beatIndex) const noexcept;
    double getBeatLength() const noexcept { return 60000.0 / tempo; }
    void setFirstBeat (double position) noexcept { firstBeat = position; }

private:
    double firstBeat = 0.0;
};

/** An explicit list of beats with flags, kept in ascending position order;
    the master downbeat is an index into the list. Grid points search the
    beats by bisection. */
class GenericBeatGrid : public BeatGridBase
{
public:
    /** Beat flags. */
    enum BeatFlags : uint8_t
    {
        masterDownBeatFlag = 1,
        barFlag = 2,
        phraseFlag = 4,
        thirdBeatFlag = 8,
        eightBeatsFlag = 16
    };

    struct Beat
    {
        double position = 0.0;
        uint8_t flags = 0;
    };

    /** Keeps only the flag values 2, 4 and 16. */
    GenericBeatGrid (double tempo, double trackLength, double gridStart, int32_t flags);

    double getTempoAt (double position) const override;
    bool isEmpty() const override { return beats.empty(); }
    void clear() override { beats.clear(); }
    void setMasterDownBeatAt (double position) override { markMasterDownBeat (position, true); }
    double getMasterDownBeatPosition (double = 0.0) const override;
    double getFirstBeatPosition (double = 0.0) const override { return beats.empty() ? 0.0 : beats.front().position; }
    void setTempo (double position, double tempo) override;
    void shift (double position, double amount) override;
    void moveBeat (double position, double amount) override;
    void addSubGrid (double, double) override {}
    void removeSubGrid (double) override {}
    BeatGridRange getRange (double position) const override;
    double getPreviousBeat (double position, int resolution, double offset) const override;
    double getNextBeat (double position, int resolution, double offset) const override;
    /** "bar.beat" counted from the master downbeat. */
    juce::String getBeatLabel (double position) const override;
    std::unique_ptr<BeatGridBase> clone() const override;
    std::unique_ptr<BeatGridBase> createSubGrid (BeatGridRange) const override { return nullptr; }
    bool writeData (juce::XmlElement& data) const override;
    bool readData (const juce::XmlElement& data) override;
    void drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength, int detail,
                    int passedOn, bool highlight, bool style, double position) override;

    /** Sets the master downbeat on the beat exactly at the position and, when
        asked, recomputes every beat's bar, phrase and third-beat flags. */
    void markMasterDownBeat (double position, bool recompute);
    /** Appends a beat (the list is sorted by readData, or by sortBeats). */
    void addBeat (double position, uint8_t beatFlags) { beats.push_back ({ position, beatFlags }); }
    void sortBeats();
    void setMasterDownBeatIndex (int32_t index) noexcept { masterDownBeat = index; }
    const std::vector<Beat>& getBeats() const noexcept { return beats; }

    std::unique_ptr<StraightBeatGrid> toStraightBeatGrid() const;

    /** Index of the beat, or -1 for none. */
    int findPreviousBeat (double position, int resolution) const;
    int findNextBeat (double position, int resolution) const;

private:
    static uint8_t flagsForDistance (int64_t distance, bool eightOnlyOffPhrase);

    std::vector<Beat> beats;
};

/** A list of sub-grids, each covering the track from its first beat up to
    the next one's first beat, kept in order of their first beats. */
class ComposedBeatGrid : public BeatGridBase
{
public:
    ComposedBeatGrid (double tempo, double trackLength);
    ComposedBeatGrid (double tempo, double trackLength, double gridStart, int32_t flags);
    /** Holds a clone of the grid as its only sub-grid. */
    explicit ComposedBeatGrid (const BeatGridBase& grid);

    bool isEdited() const override;
    bool isStraight() const override;
    double getTempoAt (double position) const override;
    bool isEmpty() const override { return subGrids.empty(); }
    void clear() override { subGrids.clear(); }
    void setMasterDownBeatAt (double position) override;
    double getMasterDownBeatPosition (double position = 0.0) const override;
    double getFirstBeatPosition (double position = 0.0) const override;
    void setTempo (double position, double tempo) override;
    void shift (double position, double amount) override;
    void moveBeat (double position, double amount) override;
    void addSubGrid (double position, double tempo) override;
    void removeSubGrid (double position) override;
    BeatGridRange getRange (double position) const override;
    double getPreviousBeat (double position, int resolution, double offset) const override;
    double getNextBeat (double position, int resolution, double offset) const override;
    /** "A ", "B " ... (the sub-grid) and the sub-grid's label. */
    juce::String getBeatLabel (double position) const override;
    std::unique_ptr<BeatGridBase> clone() const override;
    std::unique_ptr<BeatGridBase> createSubGrid (BeatGridRange range) const override;
    bool writeData (juce::XmlElement& data) const override;
    bool readData (const juce::XmlElement& data) override;
    void drawBeats (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength, int detail,
                    int passedOn, bool highlight, bool style, double position) override;
    void drawFirstBeatMarker (juce::Graphics& g, juce::Rectangle<int> area, double viewStart, double viewLength,
                              int passedOn, bool highlight, bool style, double position) override;

    /** Index of the sub-grid of the position, or -1. Strict: none before the
        first sub-grid's first beat. */
    int findSubGrid (double position, bool strict) const;
    int getNumSubGrids() const noexcept { return (int) subGrids.size(); }
    BeatGridBase* getSubGrid (int index) const { return subGrids[(size_t) index].get(); }
    /** Takes the grid and keeps the list in order. */
    void appendSubGrid (std::unique_ptr<BeatGridBase> grid);
    void sortSubGrids();

    std::unique_ptr<StraightBeatGrid> toStraightBeatGrid() const;

private:
    template <class Draw>
    void drawParts (juce::Rectangle<int> area, double viewStart, double viewLength, bool highlight, double position, Draw&& draw);

    std::vector<std::unique_ptr<BeatGridBase>> subGrids;
};

namespace BeatGrid
{
/** A new grid of the kind that the "BeatGrid" element's "Info" flags name,
    never null. The error text is empty on success and "Error" when the
    element is malformed (then the grid is empty): no "Info" or "Data", data
    that do not fit the kind, numbers that are not finite or lie beyond
    +-2^31 ms, or a straight grid whose "Bpm" is outside the open range
    0 ... 1000. */
std::unique_ptr<BeatGridBase> fromXml (const juce::XmlElement& element, juce::String& error);

/** Parses a document holding one "BeatGrid" element (the hardened reader
    reads it); a document that does not parse reads as an empty grid with
    the parser's message as the error text. */
std::unique_ptr<BeatGridBase> fromXmlText (const juce::String& text, juce::String& error);
}

/** The answer of the question box: true for OK. */
using BeatGridQuestion = std::function<bool (const juce::String& title, const juce::String& message)>;

/** Replaces the modal question box (for tests); an empty function restores it. */
void setBeatGridQuestionForTesting (BeatGridQuestion question);

/** Asks "Convert Beatgrid" before a grid without constant tempo (a generic
    or composed one) is replaced by its straight form. True when the grid has
    constant tempo, or is composed and composed grids are accepted, or the
    user agreed (the grid replaced); false on Cancel (the grid unchanged).
    Empty texts become the default title and message. */
bool askToMakeBeatGridConstant (std::unique_ptr<BeatGridBase>& grid, bool acceptComposed,
                                const juce::String& title = {}, const juce::String& message = {});

/** Makes the grid a composed one: an empty grid becomes an empty composed
    grid of the track length, any other kind is wrapped as the only sub-grid.
    True in every case. */
bool ensureComposedBeatGrid (std::unique_ptr<BeatGridBase>& grid, double trackLength);
}
