#pragma once

// The composed timeline of a deck's waveform and its marker layers: lead-in
// and lead-out, the waveform dimmed outside the current beat-grid segment, the
// beat grid, the active loop, the eight hot cues and the cue point.
//
// The layers read their deck through TimeLineDeck (lead lengths, position, the
// current grid and its segment) and take the deck's changes through the
// operations named after its notifications; the deck's listener side forwards
// them (see PlayerTimeLine's deck operations).

#include <druvo/base/druvo_LoopRange.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <settings/settings_SettingsManager.h>

#include <array>
#include <memory>

namespace tracks
{
class BeatGridBase;
}

namespace druvo
{
class MediaSource;

/** What the deck waveform's layers read of their deck. */
class TimeLineDeck
{
public:
    virtual ~TimeLineDeck() = default;
    virtual double getLeadInLength() const = 0;
    virtual double getLeadOutLength() const = 0;
    virtual double getElapsedPosition() const = 0;
    /** The grid currently shown (the controller's current grid), or null. */
    virtual tracks::BeatGridBase* getCurrentBeatGrid() const = 0;
    /** The part of a composed grid in which the deck plays; empty for none. */
    virtual core::TimeRange getCurrentSegment() const = 0;
};

/** A cue point (index 0) or hot cue (1 to 8) with its label. */
class CueMarker : public TimeLine
{
public:
    CueMarker (int index, int row, bool compact);

    /** The label's top: 10 × row, compact 2 + 4 × row; 0 for row 0. */
    int getLabelOffset() const noexcept;
    int getLabelHeight() const noexcept;
    juce::Colour getDrawnColour() const noexcept;

    int index;
    juce::Colour colour;
    bool valid = false;
    bool reversed = false;
    double position = 0.0;
    int row;
    bool compact;

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;
    friend class CueMarkerTimeLine;
};

/** Follows one cue point or hot cue of the deck. */
class CueMarkerTimeLine : public TimeLine, public TimeLineListener
{
public:
    CueMarkerTimeLine (int index, int row, bool compact);
    ~CueMarkerTimeLine() override;

    /** The cue point moved (only the index-0 marker takes it). */
    void cuePointChanged (double position, bool reversed, bool valid);
    /** Hot cue locatorIndex + 1 changed; a negative index gives every marker the direction. */
    void locatorChanged (double position, int locatorIndex, bool reversed, bool valid);

    CueMarker& getMarker() noexcept { return marker; }
    void timeLineChanged (TimeLine*, const core::TimeRange& range) override { notifyChanged (range); }

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    CueMarker marker;
};

/** The loop: edge lines and a wedge from the entry edge to the exit point. */
class LoopMarker : public TimeLine
{
public:
    /** Takes the range and repaints when it differs. */
    void setRange (const LoopRange& range);
    const LoopRange& getRange() const noexcept { return range; }
    void setOpacity (float opacity);
    void setColour (juce::Colour colour);

    bool reversed = false;
    LoopRange range;
    bool engaged = false;
    float opacity = 1.0f;
    juce::Colour colour { juce::Colours::white };

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;
    friend class ActiveLoopMarker;
};

class ActiveLoopMarker : public TimeLine, public TimeLineListener
{
public:
    ActiveLoopMarker();
    ~ActiveLoopMarker() override;

    void activeLoopChanged (const LoopRange& range) { marker.setRange (range); }
    LoopMarker& getMarker() noexcept { return marker; }
    void timeLineChanged (TimeLine*, const core::TimeRange& range) override { notifyChanged (range); }

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    LoopMarker marker;
};

/** Striped bands before the track's start and after its end. Subscribed to
    a deck, it follows the deck's media itself. */
class LeadInOutMarker : public TimeLine, public ActiveMediaListener
{
public:
    void setDeck (const TimeLineDeck* d) noexcept { deck = d; }
    /** The deck's media changed (length in ms; no media without a source). */
    void mediaChanged (MediaSource* source);
    bool activeMediaChanged (MediaSource* source) override
    {
        mediaChanged (source);
        return hasMedia;
    }
    using ActiveMediaListener::leadInOutChanged;
    void leadInOutChanged() { notifyChanged ({}); }
    void setColour (juce::Colour c) { colour = c; }

    double mediaLength = 0.0;
    bool hasMedia = false;
    juce::Colour colour { juce::Colour (240, 135, 48) };
    int margin = 20;

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;
    void paintRegion (juce::Graphics& g, juce::Rectangle<int> area, const core::TimeRange& visible, double regionStart,
                      double regionLength, bool leadIn);

private:
    const TimeLineDeck* deck = nullptr;
};

/** What the beat-grid layers share: the grid shown is the controller's
    working grid (the deck's current grid while no controller is known), drawn
    while the "Show BeatGrid" setting is on or the controller's editor is
    shown. The controller is learnt from its notifications or given; the
    layer does not register with it (the owner does, and lets go of it before
    the controller goes). */
class BeatGridLayer : public TimeLine, public BeatGridControllerListener, public settings::SettingsListener
{
public:
    /** Reads "Show BeatGrid" from the settings (the program's when null) and
        follows its changes; with no settings or no such setting the grid
        shows. Settings given here must outlive the layer; the program's are
        let go of once the program withdraws them (at its end), so a layer
        that outlives them never reaches back into them. */
    explicit BeatGridLayer (settings::SettingsManager* settings = nullptr);
    ~BeatGridLayer() override;

    /** The settings followed; null when there are none or the program's
        were withdrawn. */
    settings::SettingsManager* getSettings() const noexcept;

    void setDeck (const TimeLineDeck* d) noexcept { deck = d; }
    const TimeLineDeck* getDeck() const noexcept { return deck; }
    void setController (BeatGridController* c);
    BeatGridController* getController() const noexcept { return controller; }
    /** The grid drawn: the controller's, else the deck's current one, else null. */
    tracks::BeatGridBase* getShownGrid() const;

    /** The deck's track changed: whether its identifier byte is 1. */
    virtual void trackChanged (bool isFirstDeck);
    void setShowGrid (bool show);

    // BeatGridControllerListener
    void editorShownChanged (BeatGridController* c, bool shown) override;
    void gridChanged (BeatGridController* c) override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    bool showGrid = true;
    bool editorShown = false;
    bool firstDeck = true;

protected:
    /** Whether the grid is drawn at all; then the grid, else null. */
    tracks::BeatGridBase* gridToDraw (double length) const;

private:
    settings::SettingsManager* settings = nullptr;
    bool programSettings = false;
    BeatGridController* controller = nullptr;
    const TimeLineDeck* deck = nullptr;
};

/** The deck's beat grid at a detail level that follows the time scale. */
class BeatGridTimeLine : public BeatGridLayer
{
public:
    using BeatGridLayer::BeatGridLayer;

    /** 7 below 2 ms per pixel down to 0 from 90 on. */
    static int detailLevel (double msPerPixel) noexcept;

    /** The deck adopted another grid (the one shown without a controller). */
    void deckGridChanged() { notifyChanged ({}); }
    void setStyleFlag (bool flag);

    bool styleFlag = false;

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;
};

/** The first-beat marks of the grid's sections; repaints when the current
    segment moves, not when the track changes. */
class SubGridMarkers : public BeatGridLayer
{
public:
    using BeatGridLayer::BeatGridLayer;

    void trackChanged (bool isFirstDeck) override { firstDeck = isFirstDeck; }
    void beatRangeChanged (BeatGridController*) override { notifyChanged ({}); }

protected:
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;
};

/** Draws a wrapped coloured layer, grey outside the current beat-grid segment. */
class SubGridEmphasizer : public BeatGridControllerListener, public TimeLine, public TimeLineListener
{
public:
    static juce::Colour outsideColour() { return juce::Colour (137, 137, 137); }

    explicit SubGridEmphasizer (ColouredTimeLine& wrapped);
    ~SubGridEmphasizer() override;

    void setDeck (const TimeLineDeck* d) noexcept { deck = d; }
    /** The controller whose beat range is the segment (not owned; not registered with). */
    void setController (BeatGridController* c);
    BeatGridController* getController() const noexcept { return controller; }
    /** The controller's beat range, else the deck's segment, else empty. */
    core::TimeRange getSegment() const;
    void segmentChanged() { notifyChanged ({}); }

    // BeatGridControllerListener
    void editorShownChanged (BeatGridController* c, bool) override { setController (c); }
    void beatRangeChanged (BeatGridController*) override { segmentChanged(); }
    void gridChanged (BeatGridController* c) override { setController (c); }

    void setHidden (bool shouldBeHidden) override;
    void timeLineChanged (TimeLine*, const core::TimeRange& range) override { notifyChanged (range); }

protected:
    void timeScaleChanged (double scale) override { wrapped.setTimeScale (scale); }
    void timeRangeChanged (const core::TimeRange& range) override { wrapped.setTimeRange (range); }
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override;

private:
    const TimeLineDeck* deck = nullptr;
    BeatGridController* controller = nullptr;
    ColouredTimeLine& wrapped;
};

/** The waveform of the deck's media. */
class ActiveMediaWaveform : public MediaWaveform
{
public:
    void mediaChanged (MediaSource* source) { setMedia (source); }
    /** The deck's direction: the reader reads backwards when the deck plays forwards in a reversed view. */
    void directionChanged (bool forward) { reader.setReversed (! forward); }
    /** Stores the colour without a repaint. */
    void setColour (juce::Colour c) override { colour = c; }
};

/** The deck's composed timeline, cached in two tiles. */
class PlayerTimeLine : public ComposedTimeLine
{
public:
    PlayerTimeLine();
    ~PlayerTimeLine() override;

    void setDeck (const TimeLineDeck* deck);
    const TimeLineDeck* getDeck() const noexcept { return deck; }
    /** The waveform's and the lead marks' colour. */
    void setColour (juce::Colour colour);
    /** Has the beat grid and the emphasis follow the deck's beat-grid
        controller (not owned; null lets go of it): they register with it and
        draw its working grid and beat range. Bind null before the controller
        is deleted. */
    void setBeatGridController (BeatGridController* controller);
    BeatGridController* getBeatGridController() const noexcept { return gridController; }

    // The deck's changes, forwarded by its listener side.
    void mediaChanged (MediaSource* source);
    void directionChanged (bool forward) { waveform.directionChanged (forward); }
    void cuePointChanged (double position, bool reversed, bool valid);
    void locatorChanged (double position, int locatorIndex, bool reversed, bool valid);
    void activeLoopChanged (const LoopRange& range) { loopMarker.activeLoopChanged (range); }
    void leadInOutChanged() { leadMarker.leadInOutChanged(); }
    void trackChanged (bool isFirstDeck) { beatGrid.trackChanged (isFirstDeck); }
    void beatGridChanged() { beatGrid.deckGridChanged(); }
    void segmentChanged() { emphasizer.segmentChanged(); }

    ActiveMediaWaveform& getWaveform() noexcept { return waveform; }
    CueMarkerTimeLine& getCueMarker() noexcept { return cueMarker; }
    CueMarkerTimeLine& getHotCueMarker (int i) noexcept { return *hotCues[(size_t) i]; }
    ActiveLoopMarker& getLoopMarker() noexcept { return loopMarker; }
    LeadInOutMarker& getLeadMarker() noexcept { return leadMarker; }
    BeatGridTimeLine& getBeatGrid() noexcept { return beatGrid; }
    SubGridEmphasizer& getEmphasizer() noexcept { return emphasizer; }

private:
    const TimeLineDeck* deck = nullptr;
    BeatGridController* gridController = nullptr;
    CueMarkerTimeLine cueMarker { 0, 0, false };
    std::array<std::unique_ptr<CueMarkerTimeLine>, 8> hotCues;
    ActiveLoopMarker loopMarker;
    ActiveMediaWaveform waveform;
    SubGridEmphasizer emphasizer { waveform };
    LeadInOutMarker leadMarker;
    BeatGridTimeLine beatGrid;
};
} // namespace druvo
