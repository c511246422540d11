#include <druvo/sampler_panel/druvo_SampleStripView.h>

#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <tracks_db/tracks_db_CollectionTrack.h>

namespace druvo
{
SampleActiveLoopMarker::SampleActiveLoopMarker()
{
    marker.setOpacity (opacity);
    marker.addListener (this);
}

SampleActiveLoopMarker::~SampleActiveLoopMarker() { marker.removeListener (this); }

void SampleActiveLoopMarker::show (const LoopRange& loop) { marker.setRange (loop.valid ? loop : LoopRange()); }

void SampleActiveLoopMarker::loopSwitchedOn (SamplePlayer* player)
{
    if (player != nullptr)
        show (player->getActiveLoop());
}

void SampleActiveLoopMarker::loopSwitchedOff (SamplePlayer*) { show ({}); }
void SampleActiveLoopMarker::activeLoopChanged (SamplePlayer*, LoopRange loop) { show (loop); }

void SampleActiveLoopMarker::loopRangeChanged (SamplePlayer* player, double start, double length)
{
    if (player == nullptr || ! player->isSourceLooping())
        return;
    LoopRange loop;
    loop.set (start, length);
    loop.active = true;
    loop.setEngaged (true);
    show (loop);
}

void SampleActiveLoopMarker::setTimeScale (double msPerPixel)
{
    TimeLine::setTimeScale (msPerPixel);
    marker.setTimeScale (msPerPixel);
}

void SampleActiveLoopMarker::paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length)
{
    marker.draw (g, area, start, length);
}

//==============================================================================
StripView::StripView (SamplePlayer* playerToUse, juce::Colour padColour) : colour (padColour)
{
    setName ("StripView");
    setInterceptsMouseClicks (false, false);
    peaks.setColour (padColour);
    peaks.setAnchored (false);
    loopMarker.getMarker().setColour (padColour);
    composed.addTimeLine (&peaks);
    composed.addTimeLine (&loopMarker);
    composed.addListener (this);
    progress = std::make_unique<LoadingBar> (padColour, false);
    progress->setInterceptsMouseClicks (false, false);
    addChildComponent (*progress);
    setSamplePlayer (playerToUse);
}

StripView::~StripView()
{
    setSamplePlayer (nullptr);
    listenTo (nullptr);
    composed.removeListener (this);
    composed.removeTimeLine (&loopMarker);
    composed.removeTimeLine (&peaks);
    currentTrack = nullptr;
}

void StripView::setSamplePlayer (SamplePlayer* next)
{
    if (player != nullptr)
    {
        player->removeListener (&loopMarker);
        player->removeListener (this);
    }
    player = next;
    if (player == nullptr)
        return;
    sampleChanged (player);
    player->addListener (&loopMarker);
    player->addListener (this);
    player->sendCurrentState (this);
    player->sendCurrentState (&loopMarker);
}

double StripView::sampleLength() const { return player != nullptr ? player->getTrackLengthMs() : 0.0; }

bool StripView::isProgressShown() const { return progress->isVisible(); }

void StripView::listenTo (tracks_db::CollectionTrack* track)
{
    if (listened != nullptr)
    {
        listened->removeAnalysisResultListener (this);
        listened->removeTaskListener (this);
    }
    listened = track;
    if (listened != nullptr)
    {
        listened->addAnalysisResultListener (this);
        listened->addTaskListener (this);
    }
}

void StripView::applyScale()
{
    const double length = sampleLength();
    const bool shown = length > 0.0 && getWidth() > 0;
    peaks.setHidden (! shown);
    if (shown)
        composed.setTimeScale (length / getWidth());
    peaks.setMediaLength (length);
}

void StripView::sampleChanged (SamplePlayer* p)
{
    if (p != player)
        return;
    peaks.setPeaks (nullptr, 0);
    peaks.setPeakStep (peakGrainMs);
    applyScale();
    showProgress (false, 0.0);
    listenTo (nullptr);
    currentTrack = player != nullptr ? player->getTrack() : core::Ref<tracks::Track>();
    // A bank's sample shows its collection track's analysis.
    if (auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (currentTrack != nullptr ? currentTrack->getSourceTrack() : nullptr))
    {
        listenTo (collectionTrack);
        auto result = collectionTrack->getAnalysisResult();
        loadResultPeaks (peaks, result.get());
    }
    repaint();
}

void StripView::analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts)
{
    if ((changedParts & tracks_db::AnalysisResult::peaksPart) == 0 || listened == nullptr)
        return;
    loadResultPeaks (peaks, result);
    resized();
    repaint();
}

void StripView::showProgress (bool shown, double fraction)
{
    progress->setProgress (fraction);
    progress->setVisible (shown);
}

void StripView::taskProgressChanged (task::Task*, float percent)
{
    showProgress (true, percent / 100.0);
    resized();
}

void StripView::taskFinished (task::Task*)
{
    showProgress (false, 1.0);
    resized();
}

void StripView::taskCancelled (task::Task*)
{
    showProgress (false, 0.0);
    resized();
}

void StripView::resized()
{
    if (progress->isVisible())
        progress->setBounds (0, 0, getWidth(), progressHeight);
    applyScale();
    repaint();
}

void StripView::paint (juce::Graphics& g)
{
    const double length = sampleLength();
    if (length <= 0.0 || getWidth() <= 0)
        return;
    auto area = getLocalBounds();
    if (progress->isVisible())
        area.removeFromTop (progressHeight);
    composed.draw (g, area, 0.0, length);
}
} // namespace druvo
