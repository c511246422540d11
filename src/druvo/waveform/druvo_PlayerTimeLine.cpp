#include <druvo/waveform/druvo_PlayerTimeLine.h>

#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/widgets/druvo_Palette.h>
#include <druvo/base/druvo_SettingIds.h>

#include <services/services_Services.h>
#include <tracks/tracks_BeatGrid.h>

#include <cmath>

namespace druvo
{
namespace
{
juce::Colour darkened (juce::Colour c, float amount)
{
    return Shade::darken (c, amount);
}
} // namespace

//==============================================================================
CueMarker::CueMarker (int i, int r, bool c) : index (i), colour (getPaletteColour (i)), row (r), compact (c) {}

int CueMarker::getLabelOffset() const noexcept
{
    if (row <= 0 || row > 8)
        return 0;
    return compact ? 2 + 4 * row : 10 * row;
}

int CueMarker::getLabelHeight() const noexcept
{
    if (index == 0)
        return compact ? 6 : 11;
    return compact ? 4 : 10;
}

juce::Colour CueMarker::getDrawnColour() const noexcept
{
    return index == 0 ? colour : darkened (colour, 0.9f);
}

void CueMarker::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (! valid || ! (length > 0.0))
        return;

    const int x = timeline::mapToX ({ start, length }, area, position);
    if (x < area.getX() - 12 || x > area.getRight() + 12)
        return;

    const auto c = getDrawnColour();
    g.setColour (c);
    g.fillRect (x, area.getY(), compact ? 1 : 2, area.getHeight());

    const juce::Rectangle<int> box (reversed ? x - 12 : x, area.getY() + getLabelOffset(), 12, getLabelHeight());

    if (index != 0)
    {
        const int h = box.getHeight();
        g.fillRect (box.getX(), box.getY() + h / 2, box.getWidth(), h - h / 2);
        g.setColour (darkened (c, 0.4f));
        g.fillRect (box.getX(), box.getY(), box.getWidth(), h / 2);
        if (! compact)
        {
            g.setColour (juce::Colour (211, 211, 211));
            g.setFont ((float) h);
            g.drawText (juce::String (index), box, juce::Justification::centred, false);
        }
        return;
    }

    if (compact)
    {
        g.fillRect (box);
        return;
    }

    g.drawRect (box, 1);
    const auto inner = box.reduced (1).toFloat();
    juce::Path triangle;
    if (! reversed)
        triangle.addTriangle (inner.getX(), inner.getY(), inner.getX(), inner.getBottom(), inner.getRight(), inner.getCentreY());
    else
        triangle.addTriangle (inner.getRight(), inner.getY(), inner.getRight(), inner.getBottom(), inner.getX(), inner.getCentreY());
    g.fillPath (triangle);
}

CueMarkerTimeLine::CueMarkerTimeLine (int index, int row, bool compact) : marker (index, row, compact)
{
    marker.addListener (this);
}

CueMarkerTimeLine::~CueMarkerTimeLine()
{
    marker.removeListener (this);
}

void CueMarkerTimeLine::cuePointChanged (double position, bool reversed, bool valid)
{
    juce::ignoreUnused (reversed);
    if (marker.index != 0)
        return;
    marker.valid = valid;
    marker.position = position;
    marker.notifyChanged ({});
}

void CueMarkerTimeLine::locatorChanged (double position, int locatorIndex, bool reversed, bool valid)
{
    if (locatorIndex < 0)
    {
        if (marker.reversed != reversed)
        {
            marker.reversed = reversed;
            marker.notifyChanged ({});
        }
        return;
    }

    if (marker.index != locatorIndex + 1)
        return;
    marker.valid = valid;
    marker.position = position;
    marker.notifyChanged ({});
}

void CueMarkerTimeLine::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    marker.draw (g, area, start, length);
}

//==============================================================================
void LoopMarker::setRange (const LoopRange& newRange)
{
    if (newRange == range)
        return;
    range = newRange;
    notifyChanged ({});
}

void LoopMarker::setOpacity (float o)
{
    opacity = o;
    notifyChanged ({});
}

void LoopMarker::setColour (juce::Colour c)
{
    colour = c;
    notifyChanged ({});
}

void LoopMarker::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    reversed = range.reversed;
    engaged = range.engaged;
    if (! (length > 0.0) || ! range.valid)
        return;

    const core::TimeRange visible { start, length };
    const bool active = range.isActive();
    const double loopStart = range.range.start;
    const double loopEnd = range.range.getEnd();
    const double entry = range.entryPosition();
    const auto inView = [&] (double t) { return t >= visible.start && t <= visible.getEnd(); };

    if (active ? ! timeline::overlaps (range.range, visible) : ! inView (entry))
        return;

    const auto edge = juce::Colour (colour).withAlpha (opacity);
    g.setColour (edge);
    const float top = (float) area.getY(), bottom = (float) area.getBottom();
    if (active)
    {
        for (double t : { loopStart, loopEnd })
            if (inView (t))
                g.drawVerticalLine (timeline::mapToX (visible, area, t), top, bottom);
    }
    else
    {
        g.drawVerticalLine (timeline::mapToX (visible, area, entry), top, bottom);
        return;
    }

    const double loopLength = range.range.length;
    if (! (loopLength > 0.0))
        return;

    // The wedge: full height at the entry edge, a point at the middle of the exit edge;
    // cut at the visible edges, where its half-height follows the same line.
    const double from = std::max (loopStart, visible.start);
    const double to = std::min (loopEnd, visible.getEnd());
    if (! (to > from))
        return;

    const float middle = (float) area.getY() + (float) area.getHeight() / 2.0f;
    const float halfHeight = (float) area.getHeight() / 2.0f;
    const auto half = [&] (double t) { return (float) (1.0 - std::abs (t - entry) / loopLength) * halfHeight; };
    const float x0 = timeline::mapToFloatX (visible, area, from);
    const float x1 = timeline::mapToFloatX (visible, area, to);

    juce::Path wedge;
    wedge.startNewSubPath (x0, middle - half (from));
    wedge.lineTo (x1, middle - half (to));
    wedge.lineTo (x1, middle + half (to));
    wedge.lineTo (x0, middle + half (from));
    wedge.closeSubPath();
    g.setColour (juce::Colour (colour).withAlpha (opacity * (engaged ? 0.45f : 0.25f)));
    g.fillPath (wedge);
}

ActiveLoopMarker::ActiveLoopMarker()
{
    marker.addListener (this);
}

ActiveLoopMarker::~ActiveLoopMarker()
{
    marker.removeListener (this);
}

void ActiveLoopMarker::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    marker.draw (g, area, start, length);
}

//==============================================================================
void LeadInOutMarker::mediaChanged (MediaSource* source)
{
    mediaLength = source != nullptr ? source->getLengthMs() : 0.0;
    hasMedia = source != nullptr;
    notifyChanged ({});
}

void LeadInOutMarker::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (! hasMedia || ! (length > 0.0))
        return;

    const double leadIn = deck != nullptr ? deck->getLeadInLength() : 0.0;
    const double leadOut = deck != nullptr ? deck->getLeadOutLength() : 0.0;
    const core::TimeRange visible { start, length };

    if (leadIn > 0.0 && timeline::overlaps ({ -leadIn, leadIn }, visible))
        paintRegion (g, area, visible, -leadIn, leadIn, true);
    if (leadOut > 0.0 && timeline::overlaps ({ mediaLength, leadOut }, visible))
        paintRegion (g, area, visible, mediaLength, leadOut, false);
}

void LeadInOutMarker::paintRegion (juce::Graphics& g, juce::Rectangle<int> area, const core::TimeRange& visible, double regionStart,
                                   double regionLength, bool leadIn)
{
    const float top = (float) (area.getY() + margin);
    const float bottom = (float) (area.getBottom() - margin);
    if (! (bottom > top))
        return;

    const long long seconds = std::llround (regionLength) / 1000;
    const long long count = seconds / 2 + (seconds % 2 != 0 ? 1 : 0);
    if (count <= 0)
        return;

    const float a = timeline::mapToFloatX (visible, area, leadIn ? regionStart : regionStart + regionLength);
    const float b = timeline::mapToFloatX (visible, area, leadIn ? regionStart + regionLength : regionStart);
    const float p = std::abs (b - a) / (float) (regionLength / 1000.0);
    const float height = bottom - top;

    g.setColour (colour.withAlpha (0.4f));
    g.fillRoundedRectangle (std::min (a, b), top, std::abs (b - a), height, 3.0f);
    g.drawHorizontalLine ((int) (top + height / 2.0f), std::min (a, b), std::max (a, b));

    g.setColour (colour.withAlpha (0.2f));
    float x = leadIn ? b - p : b;
    for (long long i = 0; i < count && i < 100000; ++i)
    {
        g.fillRoundedRectangle (x, top, p, height, 2.0f);
        x += leadIn ? -2.0f * p : 2.0f * p;
    }

    if (std::llround (regionLength / 1000.0) % 2 == 0)
    {
        const float left = leadIn ? a : a - p / 3.0f;
        g.fillRoundedRectangle (left, top, p / 3.0f, height, 1.0f);
    }
}

//==============================================================================
int BeatGridTimeLine::detailLevel (double s) noexcept
{
    if (s < 2.0) return 7;
    if (s < 10.0) return 6;
    if (s < 20.0) return 5;
    if (s < 30.0) return 4;
    if (s < 45.0) return 3;
    if (s < 80.0) return 2;
    if (s < 90.0) return 1;
    return 0;
}

void BeatGridTimeLine::setStyleFlag (bool flag)
{
    styleFlag = flag;
    notifyChanged ({});
}

void BeatGridTimeLine::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (auto* grid = gridToDraw (length))
        grid->drawBeats (g, area, start, length, detailLevel (timeScale), styleFlag ? 1 : 0, editorShown, firstDeck,
                         getDeck() != nullptr ? getDeck()->getElapsedPosition() : 0.0);
}

void SubGridMarkers::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    if (auto* grid = gridToDraw (length))
        grid->drawFirstBeatMarker (g, area, start, length, 0, editorShown, firstDeck,
                                   getDeck() != nullptr ? getDeck()->getElapsedPosition() : 0.0);
}

//==============================================================================
BeatGridLayer::BeatGridLayer (settings::SettingsManager* manager)
    : settings (manager != nullptr ? manager : program::getSettings()), programSettings (manager == nullptr)
{
    if (settings == nullptr)
        return;
    if (settings->hasSetting (SettingIds::showBeatGrid))
        showGrid = settings->getValue (SettingIds::showBeatGrid).getBool();
    settings->addListener (this);
}

BeatGridLayer::~BeatGridLayer()
{
    if (auto* followed = getSettings())
        followed->removeListener (this);
}

settings::SettingsManager* BeatGridLayer::getSettings() const noexcept
{
    // The program withdraws its settings before it deletes them.
    if (programSettings && program::getSettings() != settings)
        return nullptr;
    return settings;
}

void BeatGridLayer::setController (BeatGridController* c)
{
    controller = c;
    notifyChanged ({});
}

tracks::BeatGridBase* BeatGridLayer::getShownGrid() const
{
    if (controller != nullptr)
        return &controller->getGrid();
    return deck != nullptr ? deck->getCurrentBeatGrid() : nullptr;
}

tracks::BeatGridBase* BeatGridLayer::gridToDraw (double length) const
{
    if (! (showGrid || editorShown) || ! (length > 0.0))
        return nullptr;
    auto* grid = getShownGrid();
    return grid != nullptr && ! grid->isEmpty() ? grid : nullptr;
}

void BeatGridLayer::trackChanged (bool isFirstDeck)
{
    firstDeck = isFirstDeck;
    notifyChanged ({});
}

void BeatGridLayer::setShowGrid (bool show)
{
    showGrid = show;
    notifyChanged ({});
}

void BeatGridLayer::editorShownChanged (BeatGridController* c, bool shown)
{
    controller = c;
    editorShown = shown;
    notifyChanged ({});
}

void BeatGridLayer::gridChanged (BeatGridController* c)
{
    setController (c);
}

void BeatGridLayer::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == SettingIds::showBeatGrid)
        setShowGrid (manager.getValue (id).getBool());
}

//==============================================================================
SubGridEmphasizer::SubGridEmphasizer (ColouredTimeLine& w) : wrapped (w)
{
    wrapped.addListener (this);
}

SubGridEmphasizer::~SubGridEmphasizer()
{
    wrapped.removeListener (this);
}

void SubGridEmphasizer::setHidden (bool shouldBeHidden)
{
    TimeLine::setHidden (shouldBeHidden);
    wrapped.setHidden (shouldBeHidden);
}

void SubGridEmphasizer::setController (BeatGridController* c)
{
    controller = c;
    notifyChanged ({});
}

core::TimeRange SubGridEmphasizer::getSegment() const
{
    if (controller != nullptr)
        return { controller->getBeatRangeStart(), controller->getBeatRangeEnd() - controller->getBeatRangeStart() };
    return deck != nullptr ? deck->getCurrentSegment() : core::TimeRange();
}

void SubGridEmphasizer::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    const core::TimeRange visible { start, length };
    auto segment = getSegment(); // cut to the visible range below

    if (! (segment.length > 0.0) || ! timeline::intersect (segment, visible))
    {
        wrapped.draw (g, area, start, length);
        return;
    }

    const int x0 = std::clamp (timeline::mapToX (visible, area, segment.start), area.getX(), area.getRight());
    const int x1 = std::clamp (timeline::mapToX (visible, area, segment.getEnd()), area.getX(), area.getRight());
    const auto saved = wrapped.getColour();

    const auto part = [&] (int left, int right, double from, double to, juce::Colour c) {
        if (to - from == 0.0 || right - left <= 0)
            return;
        wrapped.ColouredTimeLine::setColour (c);
        wrapped.draw (g, { left, area.getY(), right - left, area.getHeight() }, from, to - from);
    };

    part (area.getX(), x0, start, segment.start, outsideColour());
    part (x0, x1, segment.start, segment.getEnd(), saved);
    part (x1, area.getRight(), segment.getEnd(), start + length, outsideColour());
    wrapped.ColouredTimeLine::setColour (saved);
}

//==============================================================================
PlayerTimeLine::PlayerTimeLine()
{
    for (int i = 0; i < 8; ++i)
        hotCues[(size_t) i] = std::make_unique<CueMarkerTimeLine> (i + 1, i + 1, false);

    leadMarker.setColour (juce::Colour (240, 135, 48));
    addTimeLine (&leadMarker);
    addTimeLine (&emphasizer);
    addTimeLine (&beatGrid);
    addTimeLine (&loopMarker);
    for (auto& cue : hotCues)
        addTimeLine (cue.get());
    addTimeLine (&cueMarker);
    setCaching (true, 2);
}

PlayerTimeLine::~PlayerTimeLine()
{
    setBeatGridController (nullptr);
    setDeck (nullptr);
    for (auto* child : std::vector<TimeLine*> (getChildren()))
        removeTimeLine (child);
}

void PlayerTimeLine::setDeck (const TimeLineDeck* d)
{
    deck = d;
    leadMarker.setDeck (d);
    beatGrid.setDeck (d);
    emphasizer.setDeck (d);
    notifyChanged ({});
}

void PlayerTimeLine::setBeatGridController (BeatGridController* controller)
{
    if (controller == gridController)
        return;
    if (gridController != nullptr)
    {
        gridController->removeListener (&emphasizer);
        gridController->removeListener (&beatGrid);
    }
    gridController = controller;
    if (gridController != nullptr)
    {
        gridController->addListener (&beatGrid);
        gridController->addListener (&emphasizer);
        beatGrid.editorShownChanged (gridController, gridController->isEditorShown());
    }
    else
        beatGrid.setController (nullptr);
    emphasizer.setController (gridController);
}

void PlayerTimeLine::setColour (juce::Colour colour)
{
    waveform.setColour (colour);
    leadMarker.setColour (colour);
}

void PlayerTimeLine::mediaChanged (MediaSource* source)
{
    waveform.mediaChanged (source);
    leadMarker.mediaChanged (source);
}

void PlayerTimeLine::cuePointChanged (double position, bool reversed, bool valid)
{
    cueMarker.cuePointChanged (position, reversed, valid);
}

void PlayerTimeLine::locatorChanged (double position, int locatorIndex, bool reversed, bool valid)
{
    cueMarker.locatorChanged (position, locatorIndex, reversed, valid);
    for (auto& cue : hotCues)
        cue->locatorChanged (position, locatorIndex, reversed, valid);
}
} // namespace druvo
