#include <druvo/sampler/druvo_PreviewPlayer.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/media/druvo_TrackFileOpener.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>
#include <druvo/widgets/druvo_DeckNoticeWindow.h>

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
namespace
{
/** The track's stored gain in decibels; 0 when its rows have no such column. */
float storedGainOf (tracks::Track& track)
{
    const lube::Id column (tracks::property::gainDb);
    if (! track.hasColumn (column))
        return 0.0f;
    const auto& value = track.getValue (column);
    return value.isDefined() ? (float) value.getNumeric() : 0.0f;
}

/** A collection track's missing mark, brought up to date. */
void markMissing (tracks::Track& track, bool missing)
{
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (&track);
    if (collectionTrack == nullptr || collectionTrack->isSourceMissing() == missing)
        return;
    if (missing)
        collectionTrack->addStatusItem (tracks::Track::missingFileKind);
    else
        collectionTrack->removeStatusItem (tracks::Track::missingFileKind);
}
} // namespace

PreviewPlayer::PreviewPlayer (TrackPreviewerAudioProcessor& p, settings::SettingsManager* s)
    : Refreshable ("PreviewPlayer", true),
      previewer (p),
      settings (s),
      looker (std::make_unique<BackgroundOpener<bool>> ([] { return true; }))
{
    previewer.addChangeListener (this);
    previewer.addListener (this);
    previewer.setWhenOpened ([this] (bool loaded) { opened (loaded); });
    if (settings != nullptr)
    {
        settings->addListener (this);
        settings->sendAllSettings (*this);
    }
}

PreviewPlayer::~PreviewPlayer()
{
    cancelPendingUpdate();
    follow (nullptr, false);
    previewer.setWhenOpened (nullptr);
    previewer.removeChangeListener (this);
    previewer.removeListener (this);
    if (settings != nullptr)
        settings->removeListener (this);
    previewTrack = nullptr;
}

void PreviewPlayer::follow (tracks::Track* track, bool on)
{
    if (following && previewTrack != nullptr)
        previewTrack->removeListener (this);
    following = false;
    if (on && track != nullptr)
    {
        track->addListener (this);
        following = true;
    }
}

bool PreviewPlayer::setTrack (tracks::Track* track)
{
    if (track == nullptr)
    {
        looker->cancel();
        follow (nullptr, false);
        previewTrack = nullptr;
        previewer.stop();
        loadedPath = {}; // the same file loads again later
        return true;
    }

    const auto path = track->getFilePath();
    if (path == loadedPath)
        return true;

    follow (nullptr, false);
    previewer.stop();
    if (const auto there = lookFor (*track); there.has_value() && ! *there)
        return false;

    pendingPath = path;
    previewTrack = core::Ref<tracks::Track> (track);
    follow (track, true);
    setTrackGain (storedGainOf (*track));
    if (previewOn)
        start();
    return true;
}

std::optional<bool> PreviewPlayer::lookFor (tracks::Track& track)
{
    const auto path = track.getFilePath();
    std::optional<bool> there;
    if (! juce::File::isAbsolutePath (path))
        there = false;
    else if (UiBehaviour::current().decksOpenFilesHere)
        there = juce::File (path).existsAsFile();
    else
        there = looker->open ([path] { return juce::File (path).existsAsFile(); },
                              [this, held = core::Ref<tracks::Track> (&track)] (bool found) { looked (held, found); }, quickLookMs);
    if (! there.has_value())
        return there;
    looker->cancel();
    markMissing (track, ! *there);
    return there;
}

void PreviewPlayer::looked (const core::Ref<tracks::Track>& track, bool there)
{
    markMissing (*track, ! there);
    if (there || track.get() != previewTrack.get())
        return;
    // Refused as setTrack refuses a file it finds missing at once; nothing
    // is held instead, the earlier track let go when this one was taken.
    follow (nullptr, false);
    previewer.stopAndRelease();
    if (isLoading())
        tellLoading (false, false);
    previewTrack = nullptr;
    pendingPath = {};
    loadedPath = {};
    tellListeners ([] (PreviewPlayerListener& l) { l.previewTrackRefused(); });
}

void PreviewPlayer::start()
{
    previewOn = true;
    if (pendingPath != loadedPath)
    {
        // Only a load that worked becomes the loaded path; after a failed one
        // nothing is loaded, so choosing any track again tries it afresh.
        if (previewer.loadTrack (pendingPath) && previewer.hasStream())
        {
            if (isLoading())
                tellLoading (false, false);
            loadedPath = pendingPath;
            previewer.setPosition (startPosition);
            previewer.start();
            lastPosition.store (startPosition, std::memory_order_relaxed);
        }
        else if (previewer.isOpening())
        {
            // Previewing starts when the file is open.
            loadedPath = {};
            if (! isLoading())
            {
                loadingSince = juce::Time::getMillisecondCounterHiRes();
                toldWaiting = false;
                setRefreshInterval (refreshMilliseconds);
                tellLoading (true, false);
            }
        }
        else
        {
            if (isLoading())
                tellLoading (false, false);
            loadedPath = {};
            if (previewer.getLastDiskTrouble().isNotEmpty() && previewTrack != nullptr)
                tellDiskTrouble (*previewTrack, previewer.getLastDiskTrouble());
        }
    }
    else
    {
        previewer.start();
    }

    if (! previewer.isPlaying())
        tellListeners ([] (PreviewPlayerListener& l) { l.previewStateChanged (true, false); });
}

void PreviewPlayer::stop()
{
    previewOn = false;
    previewer.stop();
    if (! previewer.isPlaying())
        tellListeners ([] (PreviewPlayerListener& l) { l.previewStateChanged (false, false); });
}

bool PreviewPlayer::isPlaying() const noexcept { return previewer.isPlaying(); }

void PreviewPlayer::setPosition (double fraction, bool store)
{
    previewer.setPosition (fraction);
    if (! store)
        return;
    startPosition = fraction;
    if (settings != nullptr)
        settings->setValue (positionSettingId, settings::PropertyValue (fraction));
}

void PreviewPlayer::setGain (float normalised) { previewer.setGain (normalised); }
float PreviewPlayer::getGain() const noexcept { return previewer.getGain(); }

void PreviewPlayer::setTrackGain (float decibels)
{
    previewer.setTrackGainDb (std::isnan (decibels) ? 0.0 : (double) decibels);
}

void PreviewPlayer::mute() { previewer.mute(); }
void PreviewPlayer::unmute() { previewer.unmute(); }

void PreviewPlayer::stopPreview()
{
    follow (nullptr, false);
    previewer.stopAndRelease();
    if (isLoading())
        tellLoading (false, false);
}

void PreviewPlayer::addListener (PreviewPlayerListener* listener)
{
    if (listener == nullptr)
        return;
    const auto at = std::lower_bound (listeners.begin(), listeners.end(), listener, std::less<>());
    if (at == listeners.end() || *at != listener)
        listeners.insert (at, listener);
}

void PreviewPlayer::removeListener (PreviewPlayerListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void PreviewPlayer::tellListeners (Call&& call)
{
    // By index, the count read again at every step: a listener may leave.
    for (size_t i = 0; i < listeners.size(); ++i)
        call (*listeners[i]);
}

void PreviewPlayer::tellPosition()
{
    const double position = getLastPosition();
    tellListeners ([position] (PreviewPlayerListener& l) { l.previewPositionChanged (position); });
}

void PreviewPlayer::tellLoading (bool loading, bool waiting)
{
    if (! loading)
        loadingSince = 0.0;
    tellListeners ([loading, waiting] (PreviewPlayerListener& l) { l.previewLoadingChanged (loading, waiting); });
}

void PreviewPlayer::opened (bool loaded)
{
    tellLoading (false, false);
    if (! previewer.isPlaying())
        setRefreshInterval (0);
    if (! loaded)
    {
        loadedPath = {};
        if (previewer.getLastDiskTrouble().isNotEmpty() && previewTrack != nullptr)
            tellDiskTrouble (*previewTrack, previewer.getLastDiskTrouble());
        tellListeners ([on = previewOn] (PreviewPlayerListener& l) { l.previewStateChanged (on, false); });
        return;
    }
    // The open that came is the pending track's (a newer one supersedes it).
    loadedPath = previewer.getLoadedPath();
    previewer.setPosition (startPosition);
    lastPosition.store (startPosition, std::memory_order_relaxed);
    if (previewOn && loadedPath == pendingPath)
        previewer.start();
}

void PreviewPlayer::tellDiskTrouble (tracks::Track& track, const juce::String& trouble)
{
    const auto& title = track.getValue (lube::Id (tracks::property::name));
    const auto shown = title.isDefined() && title.getPresentationText().isNotEmpty() ? title.getPresentationText()
                                                                                   : juce::File (track.getFilePath()).getFileName();
    const auto text = TRANS ("\"%s\" cannot be previewed: %w.").replace ("%s", shown).replace ("%w", trouble);
    tellDeckNotice (TRANS ("Preview"), text);
}

void PreviewPlayer::refresh (double)
{
    if (isLoading() && ! toldWaiting && juce::Time::getMillisecondCounterHiRes() - loadingSince >= waitingForDiskMs)
    {
        toldWaiting = true;
        tellLoading (true, true);
    }
    const double reported = previewer.getPosition();
    if (std::abs (reported - getLastPosition()) <= TrackPreviewerAudioProcessor::epsilon)
        return;
    lastPosition.store (reported, std::memory_order_relaxed);
    if (! previewer.isMuted())
        tellPosition();
}

void PreviewPlayer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &previewer)
        return;
    const bool playing = previewer.isPlaying();
    if (playing)
    {
        setRefreshInterval (refreshMilliseconds);
    }
    else
    {
        // An open in progress keeps the refresh: it tells the wait for the disk.
        setRefreshInterval (isLoading() ? refreshMilliseconds : 0);
        tellPosition();
    }
    const bool on = previewOn;
    tellListeners ([on, playing] (PreviewPlayerListener& l) { l.previewStateChanged (on, playing); });
    const double gain = previewer.getGain();
    tellListeners ([gain] (PreviewPlayerListener& l) { l.previewGainChanged (gain); });
    refreshNow();
}

void PreviewPlayer::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // Audio thread: a store and a posted update, nothing more.
    if (previewer.isPlaying() || index != 0)
        return;
    lastPosition.store (previewer.getPosition(), std::memory_order_relaxed);
    triggerAsyncUpdate();
}

void PreviewPlayer::handleAsyncUpdate() { tellPosition(); }

void PreviewPlayer::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == positionSettingId)
        startPosition = manager.getValue (id).getDouble();
}

void PreviewPlayer::rowChanged (stuff::Row*, lube::Id column, const lube::Value& value)
{
    if (column == lube::Id (tracks::property::gainDb))
        setTrackGain (value.isDefined() ? (float) value.getNumeric() : std::nanf (""));
}
} // namespace druvo
