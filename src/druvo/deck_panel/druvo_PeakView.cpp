#include <druvo/deck_panel/druvo_PeakView.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck/druvo_QuietPlayerListener.h>
#include <druvo/waveform/druvo_PeakColumns.h>

#include <nolva/nolva_Module.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <cmath>

namespace druvo
{
namespace
{
constexpr int loadingBarHeight = 5;
} // namespace

// The cue point and the hot cues, passed to their markers.
class PeakView::Cues final : public QuietPlayerListener<CueListener>
{
public:
    explicit Cues (PeakView& o) : owner (o) {}

    void cueChanged (double positionMs, bool isReversed, bool valid) override
    {
        owner.cueMarkers[0]->cuePointChanged (positionMs, isReversed, valid);
    }
    void locatorPositionChanged (double positionMs, int locatorIndex, bool isReversed, bool present) override
    {
        if (locatorIndex < 0)
        {
            for (auto& marker : owner.cueMarkers)
                marker->locatorChanged (positionMs, locatorIndex, isReversed, present);
            return;
        }
        if (locatorIndex < 8)
            owner.cueMarkers[(size_t) locatorIndex + 1]->locatorChanged (positionMs, locatorIndex, isReversed, present);
    }
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}

private:
    PeakView& owner;
};

// The active loop, passed to its marker.
class PeakView::Loop final : public QuietPlayerListener<ActiveLoopListener>
{
public:
    explicit Loop (PeakView& o) : owner (o) {}

    void loopChanged (const LoopRange* range) override
    {
        owner.loopMarker.activeLoopChanged (range != nullptr ? *range : LoopRange());
        owner.refreshActiveRange();
    }

private:
    PeakView& owner;
};

PeakView::PeakView (Player& d, juce::Colour sideColour)
    : deck (d), colour (sideColour), loadingBar (sideColour, false), cues (std::make_unique<Cues> (*this)),
      loop (std::make_unique<Loop> (*this))
{
    setName ("peakView");
    peaks.setColour (colour);
    peaks.setAnchored (false);

    // The cue point is drawn last, over the hot cues.
    cueMarkers[0] = std::make_unique<CueMarkerTimeLine> (0, 0, true);
    for (int i = 1; i <= 8; ++i)
        cueMarkers[(size_t) i] = std::make_unique<CueMarkerTimeLine> (i, i, true);
    for (auto* layer : std::initializer_list<TimeLine*> { &peaks, &activeRange, &subGrid, &loopMarker })
        composed.addTimeLine (layer);
    for (int i = 1; i <= 8; ++i)
        composed.addTimeLine (cueMarkers[(size_t) i].get());
    composed.addTimeLine (cueMarkers[0].get());
    composed.addListener (this);

    addChildComponent (loadingBar);
    deck.addListener (this);
    deck.addListener (cues.get());
    deck.addListener (loop.get());
    deck.sendCurrentState (cues.get());
    deck.sendCurrentState (loop.get());
    trackChanged (&deck);
}

PeakView::~PeakView()
{
    detach();
    deck.removeListener (loop.get());
    deck.removeListener (cues.get());
    deck.removeListener (this);
    listenTo (nullptr);
    composed.removeListener (this);
    for (auto* child : std::vector<TimeLine*> (composed.getChildren()))
        composed.removeTimeLine (child);
}

juce::Rectangle<int> PeakView::getStripBounds() const
{
    auto area = getLocalBounds();
    if (loadingBar.isVisible())
        area.removeFromTop (loadingBarHeight);
    return area;
}

void PeakView::refreshActiveRange()
{
    activeRange.setRange (deck.getRemainingRange());
    repaint();
}

void PeakView::positionChanged (Player*, double)
{
    refreshActiveRange();
}

void PeakView::showProgress (bool shown, double fraction)
{
    loadingBar.setProgress (fraction);
    loadingBar.setVisible (shown);
    resized();
    repaint();
}

bool PeakView::isAnalyzing() const noexcept { return loadingBar.isVisible(); }

void PeakView::listenTo (tracks_db::CollectionTrack* track)
{
    if (attached != nullptr)
    {
        attached->removeAnalysisResultListener (this);
        attached->removeTaskListener (this);
    }
    attached = core::Ref<tracks_db::CollectionTrack> (track);
    if (attached != nullptr)
    {
        attached->addAnalysisResultListener (this);
        attached->addTaskListener (this);
    }
}

void PeakView::trackChanged (Player* p)
{
    if (p != &deck)
        return;
    peaks.setPeaks (nullptr, 0);
    sendRemotePeaks (nullptr);
    peaks.setMediaLength (deck.getTrackLengthMs());
    peaks.setPeakStep (5.0);
    loadingBar.setVisible (false);
    listenTo (deck.getLoadedTrack().get());
    if (attached != nullptr)
    {
        auto result = attached->getAnalysisResult();
        loadPeaks (result.get(), 1.0);
    }
    resized();
    refreshActiveRange();
}

void PeakView::analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts)
{
    if ((changedParts & tracks_db::AnalysisResult::peaksPart) == 0 || attached == nullptr)
        return;
    loadPeaks (result, 1.0);
    peaks.setMediaLength (deck.getTrackLengthMs());
    resized();
    repaint();
}

void PeakView::loadPeaks (tracks_db::AnalysisResult* result, double completeness)
{
    auto* buffer = loadResultPeaks (peaks, result, completeness);
    if (completeness >= 1.0)
        sendRemotePeaks (buffer);
}

void PeakView::sendRemotePeaks (const AudioPeakSampleBuffer* buffer)
{
    auto* module = Player::getRemoteModule();
    const int side = deck.getDeckNumber() != 1 ? 1 : 0;
    const int wanted = module != nullptr ? module->getPeakCount() : 0;
    if (buffer == nullptr || wanted <= 0)
    {
        remotePeaks.clear();
        if (module != nullptr)
            module->sendPeaks (nullptr, 0, side);
        return;
    }
    remotePeaks.resize ((size_t) wanted);
    overviewBytes (buffer->getRow (0), buffer->getLength(), remotePeaks.data(), wanted);
    module->sendPeaks (remotePeaks.data(), wanted, side);
}

void PeakView::resized()
{
    if (loadingBar.isVisible())
        loadingBar.setBounds (getLocalBounds().removeFromTop (loadingBarHeight));
    const double length = deck.getTrackLengthMs();
    if (getWidth() > 0 && length > 0.0)
        composed.setTimeScale (length / getWidth());
}

void PeakView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    const double length = deck.getTrackLengthMs();
    if (length <= 0.0 || getWidth() <= 0)
        return;
    const auto strip = getStripBounds();
    composed.draw (g, strip, 0.0, length);

    // The play head stands at the position.
    const double fraction = juce::jlimit (0.0, 1.0, deck.getPosition() / length);
    const int x = juce::roundToInt (fraction * getWidth());
    g.setColour (juce::Colours::white);
    g.fillRect (juce::jmin (x, getWidth() - 1), strip.getY(), 1, strip.getHeight());
}

void PeakView::paintOverChildren (juce::Graphics& g)
{
    if (isAnalyzing())
    {
        const auto text = TRANS ("Analyzing") + "...";
        const juce::Font font (16.0f, juce::Font::plain);
        g.setColour (juce::Colour (0xfff5f5f5));
        g.setFont (font);
        const int width = font.getStringWidth (text);
        g.drawText (text, (getWidth() - width) / 2, 0, width, getHeight() - loadingBarHeight, juce::Justification::centred, false);
    }
    if (endOfTrack && isOn())
        g.fillAll (juce::Colour (0, 255, 0).withAlpha (0.5f));
}

void PeakView::endOfTrackAlarmChanged (Player* p, bool alarm)
{
    if (p != &deck)
        return;
    endOfTrack = alarm;
    if (alarm)
    {
        if (auto* fast = skarn::FastBlinker::getInstance())
            fast->addElement (this);
    }
    else
    {
        detach();
    }
    repaint();
}

void PeakView::seekToPointer (int x)
{
    if (! isEnabled() || getWidth() <= 0)
        return;
    deck.seekToFraction (false, juce::jlimit (0.0, 1.0, (double) x / getWidth()), false, true);
}

void PeakView::mouseDown (const juce::MouseEvent& e) { seekToPointer (e.x); }
void PeakView::mouseDrag (const juce::MouseEvent& e) { seekToPointer (e.x); }

void PeakView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;
    const double step = e.mods.isShiftDown() ? 0.001 : e.mods.isCtrlDown() ? 1.0 : 0.1;
    const double amount = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (amount == 0.0)
        return;
    deck.nudgePosition ((double) std::lround (step * 1000.0 * amount), false, true);
}
} // namespace druvo
