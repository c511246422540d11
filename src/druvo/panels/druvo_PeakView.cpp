#include <druvo/panels/druvo_PeakView.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/waveform/druvo_PeakColumns.h>

#include <nolva/nolva_Module.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <cmath>

namespace druvo
{
PeakView::PeakView (Player& d, juce::Colour sideColour) : deck (d), colour (sideColour)
{
    setName ("peakView");
    peaks.setColour (colour);
    peaks.setAnchored (false);
    deck.addListener (this);
    trackChanged (&deck);
}

PeakView::~PeakView()
{
    detach();
    deck.removeListener (this);
    listenTo (nullptr);
}

bool PeakView::isAnalyzing() const noexcept { return attached != nullptr && peaks.getPeaks() == nullptr; }

void PeakView::listenTo (tracks_db::CollectionTrack* track)
{
    if (attached != nullptr)
        attached->removeAnalysisResultListener (this);
    attached = core::Ref<tracks_db::CollectionTrack> (track);
    if (attached != nullptr)
        attached->addAnalysisResultListener (this);
}

void PeakView::trackChanged (Player* p)
{
    if (p != &deck)
        return;
    peaks.setPeaks (nullptr, 0);
    sendRemotePeaks (nullptr);
    peaks.setMediaLength (deck.getTrackLengthMs());
    peaks.setPeakStep (5.0);
    listenTo (deck.getLoadedTrack().get());
    if (attached != nullptr)
    {
        auto result = attached->getAnalysisResult();
        loadPeaks (result.get(), 1.0);
    }
    resized();
    repaint();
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
    const double length = deck.getTrackLengthMs();
    if (getWidth() > 0 && length > 0.0)
        peaks.setTimeScale (length / getWidth());
}

void PeakView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    const double length = deck.getTrackLengthMs();
    if (length <= 0.0 || getWidth() <= 0)
        return;
    peaks.draw (g, getLocalBounds(), 0.0, length);

    // The part already played is dimmed; the play head stands at the position.
    const double fraction = juce::jlimit (0.0, 1.0, deck.getPosition() / length);
    const int x = juce::roundToInt (fraction * getWidth());
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (0, 0, x, getHeight());
    g.setColour (juce::Colours::white);
    g.fillRect (juce::jmin (x, getWidth() - 1), 0, 1, getHeight());
}

void PeakView::paintOverChildren (juce::Graphics& g)
{
    if (isAnalyzing())
    {
        const auto text = TRANS ("Analyzing") + "...";
        const juce::Font font (16.0f, juce::Font::plain);
        g.setColour (juce::Colour (0xfff5f5f5));
        g.setFont (font);
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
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
