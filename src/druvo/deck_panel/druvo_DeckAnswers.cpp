#include <druvo/deck_panel/druvo_DeckAnswers.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/waveform/druvo_PeakColumns.h>

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

namespace druvo
{
DeckAnswers::~DeckAnswers()
{
    if (PlayerComponent::getOutputs() == this)
        PlayerComponent::setOutputs (nullptr);
}

std::shared_ptr<const std::vector<std::uint8_t>> DeckAnswers::readPeaks (const Player& deck)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    const auto& track = deck.getLoadedTrack();
    if (track == nullptr)
        return bytes;
    auto result = const_cast<tracks_db::CollectionTrack&> (*track).getAnalysisResult();
    if (result == nullptr || ! result->hasPeaks())
        return bytes;
    tracks_db::AnalysisPeaks copied;
    result->copyPeaks (copied);
    const auto& left = copied.getLeft();
    const auto count = std::min ((size_t) std::max (0, (int) copied.getCount()), left.size());
    bytes->assign (left.data(), left.data() + count);
    return bytes;
}

DeckAnswers::Snapshot DeckAnswers::read (const Player& deck, bool withPeaks)
{
    Snapshot s;
    s.elapsedMs = deck.getPosition();
    s.lengthMs = deck.getTrackLengthMs();
    if (auto* processor = deck.getAudioProcessor())
        s.slipMs = processor->getSlipPosition();
    if (deck.getAudioProcessor() != nullptr && deck.isTrackLoaded())
        s.cueMs = deck.getCuePointPosition();
    for (int n = 0; n < (int) s.locatorMs.size(); ++n)
        s.locatorMs[(size_t) n] = deck.getLocatorLoop (n).getStart();
    const auto loop = deck.getActiveLoop();
    if (loop.isActive())
    {
        s.loopStartMs = loop.range.start;
        s.loopEndMs = loop.range.getEnd();
    }
    if (const auto& track = deck.getLoadedTrack(); track != nullptr)
    {
        s.title = track->getPresentedText (tracks::property::name);
        s.artist = track->getPresentedText (tracks::property::artist);
        s.album = track->getPresentedText (tracks::property::album);
        s.genre = track->getPresentedText (tracks::property::genre);
        const auto& bpm = track->getValue (lube::Id (tracks::property::bpm));
        s.bpm = bpm.isDefined() ? bpm.getNumeric() : 0.0;
    }
    if (withPeaks)
        s.peaks = readPeaks (deck);
    return s;
}

void DeckAnswers::publish (int index, Snapshot snapshot)
{
    if (index < 1 || index > maxDecks)
        return;
    std::shared_ptr<const Snapshot> made = std::make_shared<const Snapshot> (std::move (snapshot));
    {
        const std::lock_guard<std::mutex> hold (locks[(size_t) index - 1]);
        decks[(size_t) index - 1].swap (made);
    }
}

void DeckAnswers::withdraw (int index)
{
    if (index < 1 || index > maxDecks)
        return;
    std::shared_ptr<const Snapshot> gone;
    {
        const std::lock_guard<std::mutex> hold (locks[(size_t) index - 1]);
        decks[(size_t) index - 1].swap (gone);
    }
}

std::shared_ptr<const DeckAnswers::Snapshot> DeckAnswers::get (juce::uint8 deck) const
{
    const int index = deck == activeDeck ? active.load() : (int) deck;
    if (index < 1 || index > maxDecks)
        return nullptr;
    const std::lock_guard<std::mutex> hold (locks[(size_t) index - 1]);
    return decks[(size_t) index - 1];
}

template <typename T>
T DeckAnswers::field (juce::uint8 deck, T Snapshot::*member, T fallback) const
{
    auto s = get (deck);
    return s != nullptr ? (*s).*member : fallback;
}

double DeckAnswers::outputTimeSeconds (juce::uint8 deck) { return field (deck, &Snapshot::elapsedMs, 0.0) / 1000.0; }
double DeckAnswers::outputTimeSeconds2 (juce::uint8 deck) { return field (deck, &Snapshot::cueMs, -1.0) / 1000.0; }
double DeckAnswers::outputTimeSeconds3 (juce::uint8 deck) { return field (deck, &Snapshot::slipMs, 0.0) / 1000.0; }
double DeckAnswers::outputLengthSeconds (juce::uint8 deck) { return field (deck, &Snapshot::lengthMs, 0.0) / 1000.0; }

double DeckAnswers::outputLocator (juce::uint8 deck, int n)
{
    auto s = get (deck);
    if (s == nullptr || n < 0 || n >= (int) s->locatorMs.size())
        return 0.0;
    return s->locatorMs[(size_t) n] / 1000.0;
}

void DeckAnswers::outputLoopValue (juce::uint8 deck, double& start, double& end)
{
    start = field (deck, &Snapshot::loopStartMs, 0.0) / 1000.0;
    end = field (deck, &Snapshot::loopEndMs, 0.0) / 1000.0;
}

juce::String DeckAnswers::outputTrackText (juce::uint8 deck) { return field (deck, &Snapshot::title, juce::String()); }
juce::String DeckAnswers::outputTrackText2 (juce::uint8 deck) { return field (deck, &Snapshot::artist, juce::String()); }
juce::String DeckAnswers::outputTrackText3 (juce::uint8 deck) { return field (deck, &Snapshot::album, juce::String()); }
juce::String DeckAnswers::outputTrackGenre (juce::uint8 deck) { return field (deck, &Snapshot::genre, juce::String()); }
double DeckAnswers::outputTrackTempo (juce::uint8 deck) { return field (deck, &Snapshot::bpm, 0.0); }

void DeckAnswers::outputPeaks (juce::uint8 deck, juce::uint8* bytes, int& n)
{
    auto s = get (deck);
    if (s == nullptr || s->peaks == nullptr || s->peaks->empty() || n <= 0 || bytes == nullptr)
    {
        n = 0;
        return;
    }
    overviewBytes (s->peaks->data(), (int) s->peaks->size(), bytes, n);
}
} // namespace druvo
