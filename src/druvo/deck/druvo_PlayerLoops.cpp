// The deck's cue point, loop and locator operations on the message thread:
// the cue point is kept in step in the processor, the deck's cue loops and
// the loaded collection track; the active loop range is kept here and handed
// to the audio processor as a whole loop record; locators are the track's
// cue-loop slots after the cue point.

#include <druvo/deck/druvo_Player.h>

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

namespace druvo
{
namespace
{
using P = PlayerAudioProcessor;
constexpr double inLoopTolerance = 0.05;
} // namespace

bool Player::hasMediaSource() const noexcept
{
    return processor != nullptr && processor->getMediaSource() != nullptr;
}

double Player::getTempoAt (double positionMs, double factor) const
{
    return processor != nullptr ? processor->getTempoAt (positionMs) * factor : 0.0;
}

bool Player::isSourceLooping() const noexcept
{
    return hasMediaSource() && processor->getMediaSource()->isLooping();
}

int Player::getLoopAdjustMode() const noexcept
{
    return processor != nullptr ? processor->getLoopAdjustMode() : 0;
}

bool Player::setLoopAdjustMode (int mode)
{
    return processor != nullptr && processor->setLoopAdjustMode (mode) == mode;
}

bool Player::setCuePoint (bool snap, double positionMs, bool announce)
{
    if (! hasMediaSource() || ! (trackLengthMs > 0.0))
        return false;
    double target = positionMs == -1.0 ? processor->getElapsedPosition() : positionMs;
    if (snap && snapSizeIndex != resolutionNone)
        target += processor->quantizePosition (snapSizeIndex, 0.0);
    target = juce::jlimit (0.0, trackLengthMs, target);

    processor->setCuePoint (target / trackLengthMs);
    cueLoops.setCuePoint (cuePointEntry, target);
    if (loadedTrack != nullptr)
        loadedTrack->setCuePointPosition (true, target);
    if (announce)
        announceCuePointChanged();
    return true;
}

bool Player::setCuePointSnapped (double positionMs, bool announce)
{
    return setCuePoint (snapSizeIndex != resolutionNone, positionMs, announce);
}

void Player::recallCuePointFromTrack (const tracks::CueLoops& loops)
{
    double start = -1.0, end = -1.0;
    if (! loops.getCueLoop (cuePointEntry, start, end) || ! setCuePoint (false, start, true))
        return;
    // An absolute external control keeps the position its medium gives.
    if (! (processor->isExternallyControlled() && processor->getExternalControlMode() == P::absoluteMode))
        processor->seekTo (getCuePointPosition(), resolutionNone, false);
}

//==============================================================================
bool Player::setLoopInAtPosition()
{
    if (! hasMediaSource())
        return false;
    if (isSourceLooping())
        processor->disableLoop();
    LoopRange loop;
    loop.valid = true;
    loop.range = core::TimeRange (getPosition(), 0.0);
    activeLoop = loop;
    announceActiveLoopChanged (getActiveLoop());
    return true;
}

bool Player::setLoopOutAtPosition()
{
    if (! hasMediaSource() || ! activeLoop.valid)
        return false;
    const double start = activeLoop.range.start;
    const double end = getPosition();
    if (end <= start)
        return false;
    activeLoop.set (start, end - start);
    activeLoop.active = true;
    return setLoopFlags (true, true);
}

bool Player::setAutoLoop (double beats)
{
    if (! hasMediaSource() || beats <= 0.0)
        return false;
    const double start = activeLoop.valid ? activeLoop.range.start : getPosition();
    const double tempo = getTempoAt (start, 1.0);
    if (tempo <= 0.0)
        return false;
    autoLoopBeats = beats;
    activeLoop.set (start, beats * 60000.0 / tempo);
    activeLoop.active = true;
    return setLoopFlags (true, true);
}

bool Player::isPositionInLoop() const
{
    return hasMediaSource() && activeLoop.contains (getPosition(), inLoopTolerance);
}

bool Player::setLoopFlags (bool engaged, bool notify)
{
    if (! hasMediaSource() || ! activeLoop.isActive())
        return false;
    LoopRecord record;
    record.startMs = activeLoop.range.start;
    record.lengthMs = activeLoop.range.length;
    record.enabled = engaged;
    record.resolution = resolutionNone;
    processor->setLoop (record);
    activeLoop.engaged = engaged;
    if (notify)
    {
        auto loop = activeLoop;
        loop.setReversed (processor->isReverse());
        announceActiveLoopChanged (loop);
    }
    return true;
}

bool Player::reloopAction (bool on)
{
    if (! setLoopFlags (on, true))
        return false;
    if (on)
        processor->seekTo (activeLoop.entryPosition(), resolutionNone, true);
    return true;
}

bool Player::halveLoopRange()
{
    if (! activeLoop.isActive())
        return false;
    activeLoop.setLength (activeLoop.range.length * 0.5);
    return setLoopFlags (isSourceLooping() || activeLoop.engaged, true);
}

bool Player::doubleLoopRange()
{
    if (! activeLoop.isActive())
        return false;
    activeLoop.setLength (activeLoop.range.length * 2.0);
    return setLoopFlags (isSourceLooping() || activeLoop.engaged, true);
}

//==============================================================================
bool Player::storeLocator (int index, const tracks::CueLoop& loop)
{
    if (! hasMediaSource() || index < 0 || index >= numLocators)
        return false;
    const double start = loop.getStart() < 0.0 ? getPosition() : loop.getStart();
    const double end = loop.getEnd() < 0.0 ? start : loop.getEnd();
    cueLoops.setCueLoop (firstLocatorEntry + index, start, end);
    announceLocatorChanged (index);
    return true;
}

bool Player::removeLocator (int index)
{
    if (index < 0 || index >= numLocators || ! cueLoops.remove (firstLocatorEntry + index))
        return false;
    if (previewLocator == index)
        previewLocator = -1;
    announceLocatorChanged (index);
    return true;
}

bool Player::pressLocator (int index)
{
    const auto locator = getLocator (index);
    if (! hasMediaSource() || locator.getStart() < 0.0)
        return false;
    processor->seekTo (locator.getStart(), resolutionNone, true);
    if (! isPlaying())
    {
        previewLocator = index;
        processor->startPlayback (false);
    }
    return true;
}

bool Player::playLocator (int index)
{
    const auto locator = getLocator (index);
    if (! hasMediaSource() || locator.getStart() < 0.0)
        return false;
    if (previewLocator >= 0)
    {
        previewLocator = -1;
        processor->stopPlayback (true, true);
    }
    if (locator.isLoop())
    {
        activeLoop.set (locator.getStart(), locator.getEnd() - locator.getStart());
        activeLoop.active = true;
        setLoopFlags (true, true);
    }
    processor->seekTo (locator.getStart(), resolutionNone, true);
    return true;
}

void Player::endLocatorPreview()
{
    if (previewLocator < 0 || ! hasMediaSource())
        return;
    const auto locator = getLocator (previewLocator);
    previewLocator = -1;
    processor->stopPlayback (true, true);
    if (locator.getStart() >= 0.0)
        processor->seekTo (locator.getStart(), resolutionNone, true);
}

bool Player::moveLocator (int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= numLocators || toIndex < 0 || toIndex >= numLocators || fromIndex == toIndex)
        return false;
    double start = -1.0, end = -1.0;
    if (! cueLoops.getCueLoop (firstLocatorEntry + fromIndex, start, end))
        return false;
    const auto locatorName = cueLoops.getName (firstLocatorEntry + fromIndex);
    cueLoops.remove (firstLocatorEntry + fromIndex);
    cueLoops.setCueLoop (firstLocatorEntry + toIndex, start, end);
    cueLoops.setName (firstLocatorEntry + toIndex, locatorName);
    announceLocatorChanged (fromIndex);
    announceLocatorChanged (toIndex);
    return true;
}

bool Player::renameLocator (int index, const juce::String& newName)
{
    if (index < 0 || index >= numLocators || ! cueLoops.setName (firstLocatorEntry + index, newName))
        return false;
    announceLocatorChanged (index);
    return true;
}

void Player::requestStateRefresh (bool)
{
    announcePlaybackStateChanged();
}
} // namespace druvo
